#include "EditorTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

TEST(EditorQueries, ProjectNameFallsBackToTheFileThenToUntitled)
{
    EditorFixture editor;
    EXPECT_EQ(editor->projectName(), QStringLiteral("未命名作品"));
    Access::project(*editor).name = QStringLiteral("旅行");
    EXPECT_EQ(editor->projectName(), QStringLiteral("旅行"));
}

TEST(EditorQueries, ReadyNeedsMediaOrATextLane)
{
    EditorFixture editor;
    EXPECT_FALSE(editor->isReady());
    Access::project(*editor).textTracks.append(TrackState());
    EXPECT_TRUE(editor->isReady());
    Access::busy(*editor) = true;
    EXPECT_FALSE(editor->isReady());
}

TEST(EditorQueries, DurationFollowsTheClipsAssetWithoutFallingBack)
{
    EditorFixture editor;
    Access::project(*editor) = projectWithClips(2);
    Access::project(*editor).assets[1].durationMs = 7000;
    Access::selectedAsset(*editor) = 1;
    EXPECT_EQ(editor->duration(), 7000);
    Access::selectedClip(*editor) = 0;
    EXPECT_EQ(editor->duration(), 10000);
    // A clip whose asset is gone plays nothing, even with a library asset selected.
    Access::project(*editor).clips[0].assetId = QStringLiteral("missing");
    EXPECT_EQ(editor->selectedSource(), nullptr);
    EXPECT_EQ(editor->duration(), 0);
}

TEST(EditorQueries, SelectAssetNotifiesOnlyRealChanges)
{
    EditorFixture editor;
    Access::project(*editor) = projectWithClips(2);
    QSignalSpy selection(editor.editor.get(), &EditorController::selectionChanged);
    editor->selectAsset(1);
    EXPECT_EQ(editor->selectedAssetIndex(), 1);
    EXPECT_EQ(selection.count(), 1);
    editor->selectAsset(1);
    editor->selectAsset(2);
    editor->selectAsset(-1);
    EXPECT_EQ(selection.count(), 1);
    Access::busy(*editor) = true;
    editor->selectAsset(0);
    EXPECT_EQ(editor->selectedAssetIndex(), 1);
}

TEST(EditorQueries, AssetIndexMatchesIdsExactly)
{
    EditorFixture editor;
    Access::project(*editor) = projectWithClips(3);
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
    EditorFixture editor;
    Access::project(*editor) = projectWithClips(1);
    Access::selectedClip(*editor) = 0;
    Access::playhead(*editor) = 1500;
    Access::project(*editor).clips.clear();
    QSignalSpy playhead(editor.editor.get(), &EditorController::playheadChanged);
    editor->restoreSelection();
    EXPECT_EQ(editor->selectedClipIndex(), -1);
    EXPECT_EQ(editor->playhead(), 0);
    EXPECT_FALSE(editor->isPreviewReady());
    EXPECT_EQ(editor->selectedAssetIndex(), 0);
    EXPECT_GE(playhead.count(), 1);
}

TEST(EditorSelection, AnIndexThatFellOffTheEndMovesToTheLastClip)
{
    EditorFixture editor;
    Access::project(*editor) = projectWithClips(3);
    Access::selectedClip(*editor) = 2;
    Access::project(*editor).clips.removeAt(2);
    editor->restoreSelection();
    EXPECT_EQ(editor->selectedClipIndex(), 1);
    EXPECT_EQ(editor->inspectedClipIndex(), 1);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{1});
    // Sequential layout: the playhead goes to the start of the current clip.
    EXPECT_EQ(editor->playhead(), 4000);
    EXPECT_EQ(editor->selectedAssetIndex(), 1);
}

TEST(EditorSelection, TheSelectedMusicKeepsTheAudioSelection)
{
    EditorFixture editor;
    Access::project(*editor) = projectWithClips(2);
    Access::project(*editor).music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-1"), 0, 1000)};
    Access::selectedClipIndices(*editor) = {0};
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
