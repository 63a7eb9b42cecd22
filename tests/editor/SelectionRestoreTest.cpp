/*
 * Checks which clips, audio and library asset are selected again once a project's lists have
 * changed. Every row of one table starts from a fresh project, lets its function alter it, hands
 * the old focus to restoredSelection and compares the answer field by field. The rows cover
 * sequential projects, where the playhead goes to the start of the chosen clip, and positioned
 * ones, where it is kept.
 */
#include "EditorTestSupport.h"

#include "editor/Selection/SelectionRestore.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// Three clips of 4 s on the main track (assets 0-2) and music clip 0 on asset-1.
Project restoreProject()
{
    Project project = projectWithClips(3);
    project.music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-1"), 0, 1000)};
    project.audioLaneCount = 2;
    return project;
}

// Focus values read {inspectedClip, selectedClip, selectedMusic, selectedAsset}, with -1 for none.
// `arrange` runs after the project is built and before the selection is restored.
struct RestoreCase {
    const char* name;
    void (*arrange)(Project& project);
    SelectionFocus before;
    RestoredSelection expected;
};

void unchanged(Project&)
{
}

RestoredSelection sequential(SelectionFocus focus, QList<int> clips, QList<int> audio, qint64 position)
{
    // The two flags are keepPlayhead and clearMonitor. Positions follow from the 4 s clips: clip 2
    // starts at 2 × 4000 = 8000, clip 1 at 4000.
    return {focus, {clips, audio, {}}, false, false, position};
}

const RestoreCase kRestoreCases[] = {
    {"an index that fell off the end moves to the last clip", unchanged, {-1, 3, -1, 0},
        sequential({2, 2, -1, 2}, {2}, {}, 8000)},
    {"no current clip becomes the first", unchanged, {-1, -1, -1, 2}, sequential({0, 0, -1, 0}, {0}, {}, 0)},
    {"an inspected clip keeps the lists empty", unchanged, {1, 1, -1, 0}, sequential({1, 1, -1, 1}, {}, {}, 4000)},
    {"the current music keeps the audio selection and names the asset", unchanged, {-1, 0, 0, 0},
        sequential({-1, 0, 0, 1}, {}, {0}, 0)},
    {"a music index past the list is dropped", unchanged, {-1, 1, 5, 0}, sequential({1, 1, -1, 1}, {1}, {}, 4000)},
    {"no clip left empties the monitor and clamps the library asset", [](Project& project) { project.clips.clear(); },
        {-1, 1, -1, 5}, {{-1, -1, -1, 2}, {}, false, true, 0}},
    {"nothing left at all selects nothing",
        [](Project& project) {
            // With the assets gone as well, the library index becomes -1 too; in the row above
            // three assets remain, so index 5 is clamped to 2.
            project.clips.clear();
            project.music.clear();
            project.assets.clear();
        },
        {-1, 1, 0, 1}, {{-1, -1, -1, -1}, {}, false, true, 0}},
    {"a positioned project keeps the playhead and the library asset",
        [](Project& project) { project.positioned = true; }, {-1, 1, -1, 0},
        {{1, 1, -1, 0}, {{1}, {}, {}}, true, false, 0}},
    {"a positioned project's current music names the asset", [](Project& project) { project.positioned = true; },
        {-1, 1, 0, 0}, {{-1, 1, 0, 1}, {{}, {0}, {}}, true, false, 0}},
};

TEST(SelectionRestore, TheSelectionFollowsTheChangedLists)
{
    for (const RestoreCase& row : kRestoreCases) {
        // Puts the row's name into a failure message, since all rows share the assertions below.
        SCOPED_TRACE(row.name);
        Project project = restoreProject();
        row.arrange(project);
        const RestoredSelection restored = restoredSelection(project, row.before);
        EXPECT_EQ(restored.focus.inspectedClip, row.expected.focus.inspectedClip);
        EXPECT_EQ(restored.focus.selectedClip, row.expected.focus.selectedClip);
        EXPECT_EQ(restored.focus.selectedMusic, row.expected.focus.selectedMusic);
        EXPECT_EQ(restored.focus.selectedAsset, row.expected.focus.selectedAsset);
        EXPECT_EQ(restored.lists.clips, row.expected.lists.clips);
        EXPECT_EQ(restored.lists.audio, row.expected.lists.audio);
        // No row restores a text selection, so the list is expected empty throughout.
        EXPECT_TRUE(restored.lists.texts.isEmpty());
        EXPECT_EQ(restored.keepPlayhead, row.expected.keepPlayhead);
        EXPECT_EQ(restored.clearMonitor, row.expected.clearMonitor);
        EXPECT_EQ(restored.position, row.expected.position);
    }
}

} // namespace
} // namespace tesk
