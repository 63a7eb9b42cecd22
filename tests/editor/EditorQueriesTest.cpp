/*
 * Checks what the controller answers about its state: project name, readiness, duration, indexes
 * and selection. A bare EditorFixture stands for no open project, while OpenedEditor saves a built
 * project to disk and opens it, so the answers come from a loaded file. Where a rule depends on
 * being busy, a test starts a real import, asserts at once, then waits for idle before it goes on.
 * The EditorSelection tests delete or restore and check that clip, asset, audio selection and
 * playhead still agree.
 */
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tesk;
using tesk::testing::MediaFixtures;

namespace {

// Right after an import is handed a real file the controller is busy until the probe ends.
void startImport(EditorController& editor)
{
    // An ASSERT in a helper leaves just the helper, so the calling test carries on after a failure
    // here.
    editor.importVideos({QUrl::fromLocalFile(MediaFixtures::wav())});
    ASSERT_TRUE(editor.isBusy());
}

bool waitIdle(EditorController& editor)
{
    // qWaitFor runs the event loop between polls, which lets the import's results arrive. It
    // returns false after 60 s, so callers assert the result.
    return QTest::qWaitFor([&editor] { return !editor.isBusy(); }, 60000);
}

TEST(EditorQueries, ProjectNameFallsBackToTheFileThenToUntitled)
{
    EditorFixture none;
    EXPECT_EQ(none->projectName(), QStringLiteral("未命名作品"));

    Project named = projectWithClips(1);
    named.name = QStringLiteral("旅行");
    OpenedEditor withName(named);
    EXPECT_EQ(withName->projectName(), QStringLiteral("旅行"));

    // With an empty name the answer comes from the path OpenedEditor saves to, trip/trip.tesk,
    // without its suffix.
    OpenedEditor unnamed(projectWithClips(1));
    ASSERT_TRUE(currentProject(*unnamed.editor).name.isEmpty());
    EXPECT_EQ(unnamed->projectName(), QStringLiteral("trip")) << "the project file's name";
}

TEST(EditorQueries, ReadyNeedsMediaOrATextLane)
{
    EditorFixture none;
    EXPECT_FALSE(none->isReady());

    Project empty;
    OpenedEditor nothing(empty);
    ASSERT_TRUE(nothing->isEditing());
    EXPECT_FALSE(nothing->isReady()) << "an open project without media or text lanes";

    Project texts;
    TextClip title;
    title.id = QStringLiteral("title");
    title.text = QStringLiteral("旅行");
    title.durationMs = 1000;
    title.fontSize = 48;
    texts.texts = {title};
    // The single TrackState is the text lane. Assets stay empty, so readiness here can't come from
    // media.
    texts.textTracks = {TrackState{}};
    OpenedEditor lane(texts);
    ASSERT_TRUE(currentProject(*lane.editor).assets.isEmpty());
    EXPECT_TRUE(lane->isReady()) << "a text lane alone";

    OpenedEditor media(projectWithClips(1));
    EXPECT_TRUE(media->isReady());
    startImport(*media.editor);
    EXPECT_FALSE(media->isReady()) << "not while busy";
    ASSERT_TRUE(waitIdle(*media.editor));
    EXPECT_TRUE(media->isReady());
}

TEST(EditorQueries, DurationFollowsTheSelectedClipsAssetElseTheLibraryAsset)
{
    Project project = projectWithClips(2);
    // Asset 0 keeps its 10000 ms, so the two lengths tell which asset answered.
    project.assets[1].durationMs = 7000;

    Project library = project;
    library.clips.clear();
    OpenedEditor assets(library);
    ASSERT_EQ(assets->selectedClipIndex(), -1);
    assets->selectAsset(1);
    EXPECT_EQ(assets->duration(), 7000);
    assets->selectAsset(0);
    EXPECT_EQ(assets->duration(), 10000);

    OpenedEditor clips(project);
    clips->selectClip(0);
    ASSERT_EQ(clips->selectedClipIndex(), 0);
    // Picking a library asset leaves the clip selected, so both selections stand at once: clip 0
    // points to asset-0 with 10000 ms, the library to asset 1 with 7000 ms.
    clips->selectAsset(1);
    ASSERT_EQ(clips->selectedAssetIndex(), 1);
    EXPECT_EQ(clips->duration(), 10000) << "the clip's asset wins over the library asset";
    ASSERT_NE(clips->selectedSource(), nullptr);
    EXPECT_EQ(clips->selectedSource()->id, QStringLiteral("asset-0"));
    // A clip whose asset is gone: SelectionModel.TheSourceIsTheSelectedClipsAssetElseTheLibraryAsset.
}

TEST(EditorQueries, SelectAssetNotifiesOnlyRealChanges)
{
    OpenedEditor editor(projectWithClips(2));
    // Puts the selection on 0 before the spy exists, so the move to 1 is a real change whatever
    // opening the project had selected.
    editor->selectAsset(0);
    QSignalSpy selection(editor.editor.get(), &EditorController::selectionChanged);
    editor->selectAsset(1);
    EXPECT_EQ(editor->selectedAssetIndex(), 1);
    EXPECT_EQ(selection.count(), 1);
    // The same index again, one past the end of two assets, and a negative one: each leaves both
    // the index and the signal count alone.
    editor->selectAsset(1);
    editor->selectAsset(2);
    editor->selectAsset(-1);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(editor->selectedAssetIndex(), 1);

    startImport(*editor.editor);
    editor->selectAsset(0);
    EXPECT_EQ(editor->selectedAssetIndex(), 1) << "not while busy";
    ASSERT_TRUE(waitIdle(*editor.editor));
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
    // One call drives both flags: a moving window suspends the media and also counts as active
    // playback, and the release clears both.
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
    // A position inside the 4000 ms clip, so the return to 0 after the delete is a visible change.
    // The spy comes later and doesn't count this seek.
    editor->seekTimeline(1500);
    ASSERT_EQ(editor->playhead(), 1500);
    QSignalSpy playhead(editor.editor.get(), &EditorController::playheadChanged);
    editor->deleteSelected();
    ASSERT_TRUE(editor->clips().isEmpty());
    EXPECT_EQ(editor->selectedClipIndex(), -1);
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());
    EXPECT_EQ(editor->playhead(), 0);
    EXPECT_FALSE(editor->isPreviewReady());
    EXPECT_EQ(editor->selectedAssetIndex(), 0) << "the library keeps its asset";
    EXPECT_GE(playhead.count(), 1);
}

TEST(EditorSelection, AnIndexThatFellOffTheEndMovesToTheLastClip)
{
    OpenedEditor editor(projectWithClips(3));
    // Nothing in the selection lists, clip 2 current: the delete falls back to it.
    editor->selectClip(2);
    // Clearing empties the lists and the inspected index but keeps the current index at 2.
    editor->clearClipSelection();
    ASSERT_EQ(editor->selectedClipIndex(), 2);
    ASSERT_EQ(editor->inspectedClipIndex(), -1);
    editor->deleteSelected();
    ASSERT_EQ(editor->clips().size(), 2);
    // Two clips remain, so index 2 is past the end and becomes 1. Clip 0 fills 0 to 4000 ms, which
    // puts the start of clip 1 at 4000.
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
    // The musicClip helper puts the clip on lane 1, so lanes 0 and 1 must both exist.
    project.audioLaneCount = 2;
    OpenedEditor editor(project);
    editor->selectClip(0);
    editor->selectMusic(0);
    ASSERT_EQ(editor->selectedMusicIndex(), 0);
    // Restoring must not fall back to clip 0, which was selected before the music.
    editor->restoreSelection();
    EXPECT_EQ(editor->selectedMusicIndex(), 0);
    EXPECT_EQ(editor->selectedAudioIndexList(), QList<int>{0});
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());
    EXPECT_EQ(editor->selectedAssetIndex(), 1) << "the asset of the music clip";
}

} // namespace
