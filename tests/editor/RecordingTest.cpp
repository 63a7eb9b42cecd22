/*
 * Checks the name and format of recording files, the cases where recording does not start, and
 * where a finished or interrupted take ends up in the project. The takes use a SilentMicrophone
 * that is started before recording and go through start, wait and stop, or a crash in place of the
 * stop. Imports run in the background, so the tests wait until the editor is no longer busy before
 * they go on.
 */
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "SilentMicrophone.h"
#include "editor/Import/RecordingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

TEST(Recording, FilesAreFreshWavFilesInTheRecordingsFolder)
{
    EXPECT_EQ(
        recordingsFolder(QStringLiteral("/projects/Trip/Trip.tesk")), QStringLiteral("/projects/Trip/recordings"));
    const QString first = recordingFileName();
    const QString second = recordingFileName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(QStringLiteral("recording-")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".wav")));
    // 36 characters stand between prefix and suffix, which makes 10 + 36 + 4 = 50 in all.
    EXPECT_EQ(first.size(), int(QStringLiteral("recording-.wav").size() + 36));
    const QAudioFormat format = recordingFormat();
    EXPECT_EQ(format.sampleRate(), 48000);
    EXPECT_EQ(format.channelCount(), 1);
    EXPECT_EQ(format.sampleFormat(), QAudioFormat::Int16);
}

TEST(Recording, WithoutAMicrophoneNothingIsRecorded)
{
    EditorFixture editor;
    editor->newProject();
    ASSERT_TRUE(editor->isEditing());
    // The missing device cannot be forced here, so the test only runs on a machine that has no
    // input.
    if (!Preferences::inputDevice().isNull())
        GTEST_SKIP() << "this machine has an audio input";
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->toggleRecording();
    EXPECT_FALSE(editor->isRecording());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("没有可用的麦克风。"));
    // The folder may exist, but a refused recording must not leave a file in it.
    EXPECT_FALSE(QDir(recordingsFolder(editor->openProjectPath())).exists()
        && !QDir(recordingsFolder(editor->openProjectPath())).isEmpty());

    // Busy, or no project: not even the question of a device.
    editor->importVideos({QUrl::fromLocalFile(MediaFixtures::wav())});
    // Makes sure the import is still running, so that the next toggle really happens while the
    // editor is busy.
    ASSERT_TRUE(editor->isBusy());
    editor->toggleRecording();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));
    ASSERT_TRUE(editor->returnToProjects());
    editor->toggleRecording();
    // Still the one error from before: neither the busy toggle nor the one without a project
    // reports anything.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(editor->generateMedia(QStringLiteral("freeze")));
}

TEST(Recording, AFinishedRecordingGoesOnANewLowestTrackAtItsStart)
{
    // Declared before the editor, so it is destroyed after it and outlasts any recording still
    // using it.
    test::SilentMicrophone microphone;
    ASSERT_TRUE(microphone.start()) << microphone.errorText().toStdString();
    EditorFixture editor;
    editor->newProject();
    // A clip and a music clip already there: rows video 0 and audio 0.
    ASSERT_TRUE(editor->dropFiles({QUrl::fromLocalFile(MediaFixtures::videoWithSound())}, true));
    // The second drop has to wait for the first import to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));
    ASSERT_TRUE(editor->dropFiles({QUrl::fromLocalFile(MediaFixtures::wav())}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));
    ASSERT_EQ(editor->musicClips().size(), 1);
    // The imports above have their own undo steps, so the take is measured against this depth.
    const int undo = undoDepth(*editor);

    editor->seekTimeline(1200);
    ASSERT_TRUE(test::startRecording(*editor));
    EXPECT_FALSE(editor->canUndo()) << "no undo while recording";
    ASSERT_TRUE(test::waitForTake(*editor));
    ASSERT_TRUE(test::stopRecording(*editor));

    const Project project = currentProject(*editor);
    ASSERT_EQ(project.music.size(), 2);
    const MusicClip& recorded = project.music.at(1);
    EXPECT_EQ(recorded.startMs, 1200);
    // The take gets the lane after the existing music clip's, and the next check shows that this
    // is the last track in order.
    EXPECT_EQ(recorded.lane, project.music.at(0).lane + 1);
    EXPECT_EQ(project.orderedTracks().constLast(), (TrackRef{true, recorded.lane}));
    EXPECT_TRUE(
        QFileInfo(project.assets.constLast().path).absolutePath() == recordingsFolder(editor->openProjectPath()));
    // The whole take is a single undo step, so one undo removes its clip again.
    EXPECT_EQ(undoDepth(*editor), undo + 1);
    editor->undo();
    EXPECT_EQ(currentProject(*editor).music.size(), 1);
}

TEST(Recording, ATakeCutOffByTheSoundServerSaysWhyAndKeepsWhatWasRecorded)
{
    test::SilentMicrophone microphone;
    ASSERT_TRUE(microphone.start()) << microphone.errorText().toStdString();
    EditorFixture editor;
    editor->newProject();
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    ASSERT_TRUE(test::startRecording(*editor));
    ASSERT_TRUE(test::waitForTake(*editor));
    microphone.crash();
    // Nobody calls stop here. The recording has to end by itself, and the busy state has to pass
    // before the project is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isRecording() && !editor->isBusy(); }, 60000));
    ASSERT_EQ(errors.count(), 1);
    // Only the beginning is compared, because the reason that follows it is not fixed by this
    // test.
    EXPECT_TRUE(errors.at(0).at(0).toString().startsWith(QStringLiteral("录音失败：")))
        << errors.at(0).at(0).toString().toStdString();
    const Project project = currentProject(*editor);
    ASSERT_EQ(project.music.size(), 1) << "the recorded part is on the timeline";
    EXPECT_TRUE(
        QFileInfo(project.assets.constLast().path).absolutePath() == recordingsFolder(editor->openProjectPath()));
}

} // namespace
} // namespace tesk
