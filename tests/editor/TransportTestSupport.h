#pragma once

#include "../media/MediaFixtures.h"
#include "editor/EditorController.h"
#include "media/audio/AudioOutputRoute.h"
#include "platform/NullAudioStream.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace tesk::test {

// Clips for the transport, in a folder named like a new project's media folder (Chinese
// characters and a space): 25 fps testsrc2 with a tone.
inline QString transportClip(const char* name, int seconds, bool sound = true)
{
    const QString file
        = testing::MediaFixtures::nonAsciiFolderName() + QStringLiteral("/transport-%1.mp4").arg(QLatin1String(name));
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=160x120:rate=25:duration=%1").arg(seconds)};
    if (sound) {
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds) << QStringLiteral("-c:a")
                  << QStringLiteral("aac") << QStringLiteral("-shortest");
    }
    arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:v")
              << QStringLiteral("libx264") << QStringLiteral("-g") << QStringLiteral("5");
    if (!testing::MediaFixtures::make(file, arguments))
        return {};
    return testing::MediaFixtures::folder() + QLatin1Char('/') + file;
}

// A controller whose timeline sound plays in real time into nothing.
struct TransportFixture {
    QTemporaryDir home;
    std::shared_ptr<platform::NullAudioRecord> sound = std::make_shared<platform::NullAudioRecord>();
    std::unique_ptr<EditorController> editor
        = std::make_unique<EditorController>(nullptr, home.path(), nullAudioRoute(sound));

    EditorController& operator*() { return *editor; }
    EditorController* operator->() { return editor.get(); }

    // Imports the files into a new project and waits for the batch.
    bool import(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths) {
            if (path.isEmpty())
                return false;
            urls << QUrl::fromLocalFile(path);
        }
        QStringList errors;
        QObject context;
        QObject::connect(
            editor.get(), &EditorController::error, &context, [&errors](const QString& message) { errors << message; });
        editor->importVideos(urls);
        const bool ended = QTest::qWaitFor([this] { return !editor->isBusy(); }, 60000)
            // The monitor settles on the frame at the playhead before a test looks at it.
            && QTest::qWaitFor([this] { return editor->isPreviewReady() || editor->clips().isEmpty(); }, 60000);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        return ended && editor->isEditing() && editor->assets().size() == paths.size()
            && editor->timelineDuration() > 0;
    }
    // Plays and waits until the output has started.
    bool play()
    {
        editor->togglePlayback();
        return editor->isPlaying() && QTest::qWaitFor([this] { return !editor->waitingForAudioOutput(); }, 60000)
            && editor->isPlaying();
    }
    bool waitForPlayhead(qint64 time)
    {
        return QTest::qWaitFor([this, time] { return editor->playhead() >= time || !editor->isPlaying(); }, 60000)
            && editor->playhead() >= time;
    }
};

} // namespace tesk::test
