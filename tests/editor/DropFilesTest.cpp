/*
 * Drops file URLs on an editor and checks what reaches the library and the timeline. A drop of new
 * files starts an import that is still running when dropFiles() returns, so the tests wait for the
 * editor to be idle before they read the project. Files already in the library skip that import
 * and are placed at once. The return value tells only whether the drop was taken; later failures
 * arrive through the error signal.
 */
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "SilentMicrophone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

QUrl url(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Runs the event loop while it waits, so queued work can finish. Returns false if the editor is
// still busy after 60 seconds.
bool waitForBatch(EditorController& editor)
{
    return QTest::qWaitFor([&editor] { return !editor.isBusy(); }, 60000);
}

// A copy of a fixture under a name of the test's own.
QString copyOf(const QString& source, const QTemporaryDir& dir, const QString& name)
{
    const QString target = dir.filePath(name);
    // The copy fails if the target exists, so each name can be used once per directory. EXPECT is
    // used because ASSERT needs a function that returns void.
    EXPECT_TRUE(QFile::copy(source, target));
    return target;
}

TEST(DropFiles, AcceptsADragWithOneUsableFile)
{
    EditorFixture editor;
    QTemporaryDir dir;
    // A directory whose name ends like a video shows that the suffix alone does not make a URL
    // usable.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.mp4")));
    const QUrl folder = url(dir.filePath(QStringLiteral("folder.mp4")));
    const QUrl remote(QStringLiteral("https://example.com/clip.mp4"));
    const QUrl video = url(MediaFixtures::videoWithSound());
    EXPECT_FALSE(editor->canDropFiles({folder, remote}));
    EXPECT_FALSE(editor->canDropFiles({}));
    EXPECT_TRUE(editor->canDropFiles({folder, remote, video}));
}

TEST(DropFiles, RefusesWhileBusyOrWithoutALane)
{
    EditorFixture editor;
    const QUrl video = url(MediaFixtures::videoWithSound());
    // The file is usable here, so the refusal comes from the last argument, -1000. A value of -1
    // in the same place is accepted in a later test.
    EXPECT_FALSE(editor->dropFiles({video}, true, 0, -1000));
    EXPECT_FALSE(editor->dropFiles({url(QStringLiteral("/no/such/file.mp4"))}, false));
    EXPECT_FALSE(editor->isEditing()) << "a refused drop makes no project";

    // While the first drop's import runs, a second drop is refused.
    ASSERT_TRUE(editor->dropFiles({video}, false));
    // The import must still be running at this point, or the second drop would not meet a busy
    // editor.
    ASSERT_TRUE(editor->isBusy());
    EXPECT_FALSE(editor->dropFiles({url(MediaFixtures::wav())}, false));
    ASSERT_TRUE(waitForBatch(*editor));
    ASSERT_EQ(currentProject(*editor).assets.size(), 1);
    EXPECT_EQ(currentProject(*editor).assets.at(0).path, QFileInfo(video.toLocalFile()).absoluteFilePath());
}

TEST(DropFiles, RefusesWhileRecording)
{
    test::SilentMicrophone microphone;
    ASSERT_TRUE(microphone.start()) << microphone.errorText().toStdString();
    EditorFixture editor;
    editor->newProject();
    ASSERT_TRUE(test::startRecording(*editor));
    const QUrl video = url(MediaFixtures::videoWithSound());
    EXPECT_FALSE(editor->dropFiles({video}, false)) << "no drop on the library while recording";
    EXPECT_FALSE(editor->dropFiles({video}, true, 0, 0)) << "no drop on the timeline while recording";
    // A take stopped before any sound reached the disk is dropped, not listed.
    ASSERT_TRUE(test::waitForTake(*editor));
    ASSERT_TRUE(test::stopRecording(*editor));
    // Only the take came in.
    const Project project = currentProject(*editor);
    // The single asset is the recorded take. The path comparison rules out that it is the dropped
    // video.
    ASSERT_EQ(project.assets.size(), 1);
    EXPECT_NE(project.assets.at(0).path, QFileInfo(video.toLocalFile()).absoluteFilePath());
    EXPECT_TRUE(project.clips.isEmpty());
}

TEST(DropFiles, ALibraryDropMakesAProjectAndImportsEachFileOnce)
{
    EditorFixture editor;
    QTemporaryDir dir;
    const QString video = copyOf(MediaFixtures::videoWithSound(), dir, QStringLiteral("clip.mp4"));
    const QString link = dir.filePath(QStringLiteral("link.mp4"));
    ASSERT_TRUE(QFile::link(video, link));
    // Another letter case names another file on this system.
    const QString upper = copyOf(MediaFixtures::videoWithSound(), dir, QStringLiteral("CLIP.MP4"));
    // Four URLs give two assets: the link leads to the same file as "clip.mp4", the third URL
    // repeats the first, and only "CLIP.MP4" is a different file.
    ASSERT_TRUE(editor->dropFiles({url(video), url(link), url(video), url(upper)}, false));
    ASSERT_TRUE(waitForBatch(*editor));
    EXPECT_TRUE(editor->isEditing());
    const Project project = currentProject(*editor);
    ASSERT_EQ(project.assets.size(), 2);
    EXPECT_TRUE(project.clips.isEmpty());
    EXPECT_TRUE(project.music.isEmpty());

    // Dropped again on the library: nothing to import.
    const int undo = undoDepth(*editor);
    // A drop with nothing left to import still counts as accepted. It must start no batch and add
    // no undo point, which is why the depth was noted before.
    EXPECT_TRUE(editor->dropFiles({url(link)}, false));
    EXPECT_FALSE(editor->isBusy());
    EXPECT_EQ(editor->statusText(), QStringLiteral("素材已在素材库中"));
    EXPECT_EQ(undoDepth(*editor), undo);

    // Dropped on the timeline: placed at once, one undo point.
    EXPECT_TRUE(editor->dropFiles({url(link), url(upper)}, true, 0, 0));
    EXPECT_EQ(editor->statusText(), QStringLiteral("素材已加入时间线"));
    EXPECT_EQ(currentProject(*editor).clips.size(), 2);
    EXPECT_EQ(undoDepth(*editor), undo + 1);
    editor->undo();
    EXPECT_TRUE(currentProject(*editor).clips.isEmpty());
    EXPECT_EQ(currentProject(*editor).assets.size(), 2);
}

TEST(DropFiles, ATimelineDropIsPlacedWhenItsBatchEnds)
{
    EditorFixture editor;
    editor->newProject();
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // The second file is text under a video name: its probe fails, the first is placed.
    ASSERT_TRUE(editor->dropFiles(
        {url(MediaFixtures::videoWithSound()), url(MediaFixtures::textAsMp4()), url(MediaFixtures::wav())}, true, -1,
        -1));
    ASSERT_TRUE(editor->isBusy());
    ASSERT_TRUE(waitForBatch(*editor));
    const Project project = currentProject(*editor);
    // Three files were dropped and the broken one is left out, so the library gets two. The video
    // becomes a clip and the sound goes to the music list, in a project that remains unpositioned.
    ASSERT_EQ(project.assets.size(), 2);
    ASSERT_EQ(project.clips.size(), 1);
    ASSERT_EQ(project.music.size(), 1);
    EXPECT_EQ(project.music.at(0).startMs, 0);
    EXPECT_FALSE(project.positioned);
    EXPECT_EQ(editor->statusText(), QStringLiteral("素材已导入"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().startsWith(QStringLiteral("部分素材导入失败")));
    // Import and placement are one undo point.
    EXPECT_EQ(undoDepth(*editor), 1);
    editor->undo();
    EXPECT_TRUE(currentProject(*editor).assets.isEmpty());
}

TEST(DropFiles, APlacementThatFailsKeepsTheImportAndSaysWhy)
{
    EditorFixture editor;
    editor->newProject();
    editor->toggleTrackControl(false, QStringLiteral("locked"));
    ASSERT_TRUE(currentProject(*editor).videoTrack.locked);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // The drop is accepted although the track is locked. The lock shows only at placement, after
    // the import, so the asset stays and the reason comes as an error.
    ASSERT_TRUE(editor->dropFiles({url(MediaFixtures::videoWithSound())}, true));
    ASSERT_TRUE(waitForBatch(*editor));
    EXPECT_EQ(currentProject(*editor).assets.size(), 1);
    EXPECT_TRUE(currentProject(*editor).clips.isEmpty());
    ASSERT_EQ(errors.count(), 1);
    // The space at the end is part of the message and of the comparison.
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("视频轨道已锁定，素材已保留在素材库。 "));
}

} // namespace
} // namespace tesk
