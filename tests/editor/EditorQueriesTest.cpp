#include "EditorTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

TEST(EditorQueries, ProjectNameFallsBackToTheFileThenToUntitled)
{
    EditorFixture closed;
    EXPECT_EQ(closed->projectName(), QStringLiteral("未命名作品"));
    OpenedEditor unnamed(projectWithClips(1));
    EXPECT_EQ(unnamed->projectName(), QStringLiteral("trip"));
    Project project = projectWithClips(1);
    project.name = QStringLiteral("旅行");
    OpenedEditor named(project);
    EXPECT_EQ(named->projectName(), QStringLiteral("旅行"));
}

TEST(EditorQueries, ReadyNeedsMediaOrATextLane)
{
    OpenedEditor empty{Project()};
    ASSERT_TRUE(empty->isEditing());
    EXPECT_FALSE(empty->isReady());
    Project project;
    project.textTracks.append(TrackState());
    OpenedEditor editor(project, false);
    EXPECT_TRUE(editor->isBusy());
    EXPECT_FALSE(editor->isReady());
    editor.waitUntilOpen();
    EXPECT_TRUE(editor->isReady());
}

TEST(EditorQueries, DurationFollowsTheClipsAssetWithoutFallingBack)
{
    Project project = projectWithClips(2);
    project.assets[1].durationMs = 7000;
    OpenedEditor editor(project);
    editor->clearClipSelection();
    editor->selectAsset(1);
    EXPECT_EQ(editor->duration(), 7000);
    editor->selectClip(0);
    EXPECT_EQ(editor->duration(), 10000);
}

TEST(EditorQueries, SelectAssetNotifiesOnlyRealChanges)
{
    OpenedEditor editor(projectWithClips(2), false);
    ASSERT_TRUE(editor->isBusy());
    editor->selectAsset(0);
    EXPECT_EQ(editor->selectedAssetIndex(), -1) << "refused while the project opens";
    editor.waitUntilOpen();
    editor->selectAsset(-1);
    QSignalSpy selection(editor.editor.get(), &EditorController::selectionChanged);
    editor->selectAsset(1);
    EXPECT_EQ(editor->selectedAssetIndex(), 1);
    EXPECT_EQ(selection.count(), 1);
    editor->selectAsset(1);
    editor->selectAsset(2);
    editor->selectAsset(-1);
    EXPECT_EQ(selection.count(), 1);
}

TEST(EditorQueries, AssetIndexMatchesIdsExactly)
{
    OpenedEditor editor(projectWithClips(3));
    EXPECT_EQ(editor->assetIndex(QStringLiteral("asset-2")), 2);
    EXPECT_EQ(editor->assetIndex(QStringLiteral("ASSET-2")), -1);
    EXPECT_EQ(editor->assetIndex(QString()), -1);
}

TEST(EditorQueries, RevealExportWithoutAnExportDoesNothing)
{
    EditorFixture editor;
    QSignalSpy anything(editor.editor.get(), &EditorController::changed);
    editor->revealExport();
    EXPECT_EQ(anything.count(), 0);
}

TEST(EditorQueries, WindowMovesSuspendTheTimelineMedia)
{
    EditorFixture editor;
    editor->setWindowMoving(true);
    EXPECT_TRUE(editor->timelineMediaObject()->suspended());
    EXPECT_TRUE(editor->timelineMediaObject()->playbackActive());
    editor->setWindowMoving(false);
    EXPECT_FALSE(editor->timelineMediaObject()->suspended());
    EXPECT_FALSE(editor->timelineMediaObject()->playbackActive());
}

TEST(EditorSelection, DeletingTheLastClipEmptiesTheMonitor)
{
    OpenedEditor editor(projectWithClips(1));
    editor->selectClip(0);
    editor->seekTimeline(1500);
    ASSERT_EQ(editor->playhead(), 1500);
    QSignalSpy playhead(editor.editor.get(), &EditorController::playheadChanged);
    editor->deleteSelected();
    ASSERT_TRUE(editor.current().clips.isEmpty());
    EXPECT_EQ(editor->selectedClipIndex(), -1);
    EXPECT_EQ(editor->playhead(), 0);
    EXPECT_FALSE(editor->isPreviewReady());
    EXPECT_EQ(editor->selectedAssetIndex(), 0);
    EXPECT_GE(playhead.count(), 1);
}

TEST(EditorSelection, AnIndexThatFellOffTheEndMovesToTheLastClip)
{
    OpenedEditor editor(projectWithClips(3));
    editor->selectClip(2);
    editor->deleteSelected();
    ASSERT_EQ(editor.current().clips.size(), 2);
    EXPECT_EQ(editor->selectedClipIndex(), 1);
    EXPECT_EQ(editor->inspectedClipIndex(), 1);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{1});
    // Sequential layout: the playhead goes to the start of the current clip.
    EXPECT_EQ(editor->playhead(), 4000);
    EXPECT_EQ(editor->selectedAssetIndex(), 1);
}

TEST(EditorSelection, TheSelectedMusicKeepsTheAudioSelection)
{
    Project project = projectWithClips(2);
    project.music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-1"), 0, 1000)};
    OpenedEditor editor(project);
    editor->selectClip(0);
    ASSERT_EQ(editor->selectedClipIndexList(), QList<int>{0});
    editor->restoreHistory([&] {
        HistoryEntry entry = editor->captureHistory();
        entry.clipIds.clear();
        entry.musicIds = {QStringLiteral("m")};
        return entry;
    }());
    ASSERT_EQ(editor->selectedMusicIndex(), 0);
    editor->restoreSelection();
    EXPECT_EQ(editor->selectedAudioIndexList(), QList<int>{0});
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());
    EXPECT_EQ(editor->selectedAssetIndex(), 1);
}

} // namespace
