/*
 * Sets up the application's identity and media back end, loads the main QML document and runs the
 * event loop.
 */
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QUrl>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

int main(int argc, char* argv[])
{
    // Qt Multimedia decodes through its ffmpeg back end, as it does on Windows.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    // A default-constructed QSettings picks its store from these names, so they are set before
    // anything opens one.
    QGuiApplication::setOrganizationName(QStringLiteral("Tesk"));
    QGuiApplication::setApplicationName(QStringLiteral("Tesk"));
    QGuiApplication::setApplicationVersion(QStringLiteral("0.163.0"));
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlApplicationEngine engine;
    // Queued because load can fail before exec runs, and an exit called before the loop starts has
    // no effect.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tesk/Main.qml")));
    return app.exec();
}
