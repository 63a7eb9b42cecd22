#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "editor/Import/RecordingFile.h"

#include <QDir>
#include <QFile>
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
    EXPECT_EQ(first.size(), int(QStringLiteral("recording-.wav").size() + 36));
    const QMediaFormat format = recordingFormat();
    EXPECT_EQ(format.fileFormat(), QMediaFormat::Wave);
    EXPECT_EQ(format.audioCodec(), QMediaFormat::AudioCodec::Wave);
}

TEST(Recording, WithoutAMicrophoneNothingIsRecorded)
{
    EditorFixture editor;
    editor->newProject();
    ASSERT_TRUE(editor->isEditing());
    if (!Preferences::inputDevice().isNull())
        GTEST_SKIP() << "this machine has an audio input";
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->toggleRecording();
    EXPECT_FALSE(editor->isRecording());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("没有可用的麦克风。"));
    EXPECT_FALSE(QDir(recordingsFolder(editor->openProjectPath())).exists()
        && !QDir(recordingsFolder(editor->openProjectPath())).isEmpty());

    // Busy, or no project: not even the question of a device.
    editor->importVideos({QUrl::fromLocalFile(MediaFixtures::wav())});
    ASSERT_TRUE(editor->isBusy());
    editor->toggleRecording();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));
    ASSERT_TRUE(editor->returnToProjects());
    editor->toggleRecording();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(editor->generateMedia(QStringLiteral("freeze")));
}

TEST(Recording, AFinishedRecordingGoesOnANewLowestTrackAtItsStart)
{
    EditorFixture editor;
    editor->newProject();
    QTemporaryDir dir;
    const QString take = dir.filePath(QStringLiteral("recording-take.wav"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::wav(), take));
    // A clip and a music clip already there: rows video 0 and audio 0.
    ASSERT_TRUE(editor->dropFiles({QUrl::fromLocalFile(MediaFixtures::videoWithSound())}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));
    Access::project(*editor).music
        = {musicClip(QStringLiteral("bed"), Access::project(*editor).assets.at(0).id, 0, 500)};
    Access::project(*editor).music[0].lane = 0;
    ASSERT_TRUE(Access::project(*editor).valid());
    const qsizetype undo = Access::undoStack(*editor).size();

    // What the recorder's state handler leaves behind for the import.
    ImportState& state = Access::importState(*editor);
    state.recordingStart = 12000;
    state.pendingMediaKind = QStringLiteral("record");
    state.pendingMediaPath = take;
    ASSERT_TRUE(editor->dropFiles({QUrl::fromLocalFile(take)}, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));

    const Project& project = Access::project(*editor);
    ASSERT_EQ(project.music.size(), 2);
    const MusicClip& recorded = project.music.at(1);
    EXPECT_EQ(recorded.startMs, 12000);
    EXPECT_EQ(recorded.lane, 1);
    EXPECT_EQ(project.orderedTracks().constLast(), (TrackRef{true, 1}));
    EXPECT_TRUE(state.pendingMediaKind.isEmpty());
    EXPECT_EQ(Access::undoStack(*editor).size(), undo + 1);
    editor->undo();
    EXPECT_EQ(Access::project(*editor).music.size(), 1);
}

} // namespace
} // namespace tesk
