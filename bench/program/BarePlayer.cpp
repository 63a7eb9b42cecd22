// The bare baseline of the idle-memory benchmark: a Qt Quick window showing the first frame of a
// clip with a second player holding a song, each paused, as a plain Qt player would leave them.
// Usage: tesk_bare_player CLIP SONG
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("clipUrl"), QUrl::fromLocalFile(arguments.at(1)));
    engine.rootContext()->setContextProperty(QStringLiteral("songUrl"), QUrl::fromLocalFile(arguments.at(2)));
    engine.loadData(R"(
import QtQuick
import QtMultimedia
Window {
    width: 1600; height: 900; visible: true
    VideoOutput { id: picture; anchors.fill: parent }
    MediaPlayer {
        source: clipUrl; videoOutput: picture; audioOutput: AudioOutput {}
        onMediaStatusChanged: if (mediaStatus === MediaPlayer.LoadedMedia) pause()
    }
    MediaPlayer {
        source: songUrl; audioOutput: AudioOutput {}
        onMediaStatusChanged: if (mediaStatus === MediaPlayer.LoadedMedia) pause()
    }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
