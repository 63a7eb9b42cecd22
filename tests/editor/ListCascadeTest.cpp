/*
 * Runs one editor through a chain of edits and, after each, compares the lists it hands out with
 * lists computed afresh from its current project. The steps share the editor and its undo history,
 * so each builds on the state the earlier ones left, and their order matters. Steps find clips by
 * id, or by their compound asset, at the moment they run, because positions shift as clips are
 * grouped, cut and pasted.
 */
#include "../media/MediaFixtures.h"
#include "TimelineBuilder.h"
#include "editor/Import/AssetList.h"
#include "editor/Lists/ClipLists.h"
#include "editor/Preview/PreviewProject.h"

#include <functional>

namespace tesk {
namespace {

// Two assets over a real file: clips "a" and "b" side by side, "c" (of the second asset) above
// them and a music clip.
Project cascadeProject()
{
    Timeline timeline;
    const QString media = testing::MediaFixtures::videoWithSound();
    timeline.project.assets = {
        test::TestAsset(QStringLiteral("asset"), media).lasting(1000).picture(320, 240).rate(25).sound(),
        test::TestAsset(QStringLiteral("take"), media).lasting(1000).picture(320, 240).rate(25).sound(),
    };
    timeline.magnetOff()
        .clip(QStringLiteral("a"), 0, 0, 400)
        .clip(QStringLiteral("b"), 0, 400, 400)
        .clip(QStringLiteral("c"), 1, 600, 400)
        .audio(QStringLiteral("m"), 0, 0, 500);
    // Index 2 is "c" because it is the third clip added above; adding a clip before it would hand
    // the second asset to another clip.
    timeline.project.clips[2].assetId = QStringLiteral("take");
    return timeline.project;
}

// One edit and the label shown when a check fails during it. The edit returns whether it took
// effect, and false ends the test.
struct CascadeStep {
    const char* name;
    std::function<bool(EditorController&)> edit;
};

// Position of the clip in the project as it is now, or -1 when no clip has the id, as for "c" once
// it has been cut.
int clipIndex(const EditorController& editor, const QString& id)
{
    const Project project = currentProject(editor);
    for (int i = 0; i < project.clips.size(); ++i) {
        if (project.clips.at(i).id == id)
            return i;
    }
    return -1;
}

// Position of the first clip whose asset the project knows as a virtual one, or -1 when there is
// none.
int compoundIndex(const EditorController& editor)
{
    const Project project = currentProject(editor);
    for (int i = 0; i < project.clips.size(); ++i) {
        if (project.virtualAsset(project.clips.at(i).assetId))
            return i;
    }
    return -1;
}

// After every step of an editing session the lists the editor keeps from one change to the next
// (rows, listed assets and compound parts refreshed only where the step reached) equal the lists
// built whole from the project, and the asset list is announced exactly when its rows changed.
TEST(ListCascade, ListsKeptAcrossEditsEqualListsBuiltWhole)
{
    OpenedEditor f(cascadeProject());
    EditorController& editor = *f;
    const CascadeStep steps[] = {
        {"a clip's gain", [](EditorController& e) { return e.setClipGain(QStringLiteral("b"), false, -6.0); }},
        {"an asset renamed in the library",
            [](EditorController& e) { return e.libraryAction(QStringLiteral("rename"), {1}, QStringLiteral("近景")); }},
        {"the rename undone",
            [](EditorController& e) {
                // The step reports success itself, so only the list comparisons judge the undo.
                e.undo();
                return true;
            }},
        {"and redone",
            [](EditorController& e) {
                e.redo();
                return true;
            }},
        {"two clips made a compound",
            [](EditorController& e) {
                e.selectIndices({clipIndex(e, QStringLiteral("a")), clipIndex(e, QStringLiteral("b"))}, {}, {});
                return e.createCompound(QStringLiteral("组"));
            }},
        {"the compound clip's gain",
            [](EditorController& e) {
                // Needs a compound clip to exist, since -1 is no valid position; the step before
                // has to have succeeded.
                return e.setClipGain(currentProject(e).clips.at(compoundIndex(e)).id, false, -3.0);
            }},
        {"a plain clip beside the compound",
            [](EditorController& e) { return e.setClipGain(QStringLiteral("c"), false, -2.0); }},
        {"the compound's asset renamed",
            [](EditorController& e) {
                const Project project = currentProject(e);
                const QString compound = project.clips.at(compoundIndex(e)).assetId;
                // The rename takes a position in the asset list, so the compound's asset id is
                // first turned into one.
                for (int i = 0; i < project.assets.size(); ++i) {
                    if (project.assets.at(i).id == compound)
                        return e.libraryAction(QStringLiteral("rename"), {i}, QStringLiteral("合成"));
                }
                return false;
            }},
        {"a clip cut from the timeline",
            [](EditorController& e) {
                e.selectIndices({clipIndex(e, QStringLiteral("c"))}, {}, {});
                return e.selectionAction(QStringLiteral("cut"));
            }},
        {"a second timeline", [](EditorController& e) { return e.addTimeline(); }},
        {"the cut clip pasted there", [](EditorController& e) { return e.selectionAction(QStringLiteral("paste")); }},
        {"back on the first timeline",
            [](EditorController& e) {
                const Project project = currentProject(e);
                return e.switchTimeline(
                    project.otherTimelines.constFirst().value(QStringLiteral("timelineId")).toString());
            }},
        {"the compound undone away",
            [](EditorController& e) {
                // Undoes as many edits as it takes for the compound clip to go; canUndo() ends the
                // loop when the history runs out first, and the step then fails.
                while (e.canUndo() && compoundIndex(e) >= 0)
                    e.undo();
                return compoundIndex(e) < 0;
            }},
    };
    QSignalSpy assetsAnnounced(&editor, &EditorController::assetsChanged);
    for (const CascadeStep& step : steps) {
        SCOPED_TRACE(step.name);
        // Each step is a user's action of its own, in a turn of the event loop of its own.
        QCoreApplication::processEvents();
        // Taken after pending events have run, so work left over from the previous step counts
        // neither in this snapshot nor in the spy cleared below.
        const QVariantList assetsBefore = editor.assets();
        assetsAnnounced.clear();
        ASSERT_TRUE(step.edit(editor));
        const Project project = currentProject(editor);
        EXPECT_EQ(editor.clips(), clipMaps(project, [&](int i) { return editor.clipKeyframes(i); }));
        EXPECT_EQ(editor.musicClips(), musicClipMaps(project));
        // A new cache for each step, so no preview computed for an earlier state can enter the
        // expected list.
        PreviewCache fresh;
        EXPECT_EQ(editor.compoundPreviews(), compoundPreviewsFor(fresh, project));
        // Checks both directions: changed rows need at least one signal, unchanged rows allow
        // none. No events are processed after the edit, so the signal must come during the edit
        // itself.
        EXPECT_EQ(!assetsAnnounced.isEmpty(), editor.assets() != assetsBefore);
    }
}

} // namespace
} // namespace tesk
