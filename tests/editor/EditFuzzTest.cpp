/*
 * Drives an editor with random edits and checks that no step, undo or redo leaves an invalid
 * project. Each entry of the step table draws its arguments from one seeded generator, makes its
 * calls and returns a line describing them; the test joins these lines into the report of a
 * failing seed. Every seed gets a freshly opened editor, up to forty steps, then a walk back
 * through the history and forward again. The generator is shared by reference, so each draw shifts
 * all later choices of that seed.
 */
#include "TimelineBuilder.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tesk {

namespace {

// A timeline with clips on two video lanes, audio clips and a second timeline to switch to.
Project fuzzedProject()
{
    Timeline timeline;
    // Lane 0 is filled end to end, with cuts at 4000 and 7000 and its end at 12000; o1 covers 2000
    // to 5000 above it, and the audio leaves a gap from 6000 to 8000. Random times up to 15000 can
    // therefore land inside clips, in the gap or past the end.
    timeline.clip(QStringLiteral("v1"), 0, 0, 4000)
        .clip(QStringLiteral("v2"), 0, 4000, 3000)
        .clip(QStringLiteral("v3"), 0, 7000, 5000)
        .clip(QStringLiteral("o1"), 1, 2000, 3000)
        .audio(QStringLiteral("a1"), 0, 0, 6000)
        .audio(QStringLiteral("a2"), 0, 8000, 4000);
    // The marker step draws from these same two times, so change them together.
    timeline.project.markers = {1500, 9000};
    return timeline.project;
}

// One random edit through the controller's public calls: what it was, for the report of a failing seed.
using Step = std::function<std::string(EditorController&, std::mt19937&)>;

// Gives an index from 0 to count - 1, or -1 for an empty list, where the distribution's range
// would be invalid. Nothing is drawn in the empty case. The standard leaves the distribution's
// algorithm open, so a seed repeats its sequence only with the same standard library.
int pick(std::mt19937& random, int count)
{
    return count <= 0 ? -1 : std::uniform_int_distribution<int>(0, count - 1)(random);
}

// Unlike `pick`, the upper bound is included: a limit of 90 can give 90. A negative limit counts
// as 0.
qint64 timeIn(std::mt19937& random, qint64 limit)
{
    return std::uniform_int_distribution<qint64>(0, std::max<qint64>(0, limit))(random);
}

// Turns an index into an id, and the -1 that `pick` gives for an empty list into an empty string.
QString clipIdOf(EditorController& editor, bool audio, int index)
{
    const Project project = currentProject(editor);
    if (audio)
        return index >= 0 && index < project.music.size() ? project.music.at(index).id : QString();
    return index >= 0 && index < project.clips.size() ? project.clips.at(index).id : QString();
}

// Selects a random clip or music item, reports the kind through `audio` and returns the text that
// opens the step's line. When both lists are empty it selects nothing, and the caller still makes
// its edit, so edits without a target are tried too.
std::string selected(EditorController& editor, std::mt19937& random, bool* audio)
{
    const Project project = currentProject(editor);
    *audio = project.clips.isEmpty() || (!project.music.isEmpty() && pick(random, 3) == 0);
    // Music is taken when there are no clips, and otherwise one time in three if there is music.
    // The short-circuit skips that draw when either list is empty.
    const int index = pick(random, int(*audio ? project.music.size() : project.clips.size()));
    if (index < 0)
        return "nothing to select; ";
    if (*audio)
        editor.selectMusic(index, false);
    else
        editor.selectClip(index, false);
    return (*audio ? "selectMusic(" : "selectClip(") + std::to_string(index) + "); ";
}

// The test picks among these entries with equal odds. Results of the edits are not looked at,
// since a refused edit is a fair outcome as long as the project stays valid.
std::vector<Step> steps()
{
    return {
        [](EditorController& editor, std::mt19937& random) {
            bool audio = false;
            std::string done = selected(editor, random, &audio);
            const qint64 time = timeIn(random, 15000);
            // Each argument is drawn in its own statement: C++ does not fix the order in which
            // call arguments are evaluated, and the traced values must be the ones passed.
            const int lane = pick(random, 2);
            editor.moveSelectionTo(time, lane);
            return done + "moveSelectionTo(" + std::to_string(time) + ", " + std::to_string(lane) + ")";
        },
        [](EditorController& editor, std::mt19937& random) {
            const bool audio = pick(random, 3) == 0;
            const Project project = currentProject(editor);
            const int index = pick(random, int(audio ? project.music.size() : project.clips.size()));
            const qint64 time = timeIn(random, 15000);
            editor.splitSelection(time, index, audio);
            return "splitSelection(" + std::to_string(time) + ", " + std::to_string(index) + ", "
                + (audio ? "audio" : "video") + ")";
        },
        [](EditorController& editor, std::mt19937& random) {
            // Selects nothing itself, so the split meets whatever selection the earlier steps
            // left.
            const qint64 time = timeIn(random, 15000);
            editor.seekTimeline(time);
            editor.splitAtPlayhead();
            return "seekTimeline(" + std::to_string(time) + "); splitAtPlayhead()";
        },
        [](EditorController& editor, std::mt19937& random) {
            const bool audio = pick(random, 3) == 0;
            const Project project = currentProject(editor);
            const int index = pick(random, int(audio ? project.music.size() : project.clips.size()));
            const QString id = clipIdOf(editor, audio, index);
            const bool left = pick(random, 2) == 0;
            const qint64 edge = timeIn(random, 15000);
            editor.trimClip(id, audio, left, edge);
            return "trimClip(" + id.toStdString() + ", " + (audio ? "audio" : "video") + ", "
                + (left ? "left" : "right") + ", " + std::to_string(edge) + ")";
        },
        [](EditorController& editor, std::mt19937& random) {
            bool audio = false;
            std::string done = selected(editor, random, &audio);
            const qint64 time = timeIn(random, 15000);
            const bool left = pick(random, 2) == 0;
            editor.seekTimeline(time);
            editor.trimSelection(left);
            return done + "seekTimeline(" + std::to_string(time) + "); trimSelection(" + (left ? "left" : "right")
                + ")";
        },
        [](EditorController& editor, std::mt19937& random) {
            bool audio = false;
            std::string done = selected(editor, random, &audio);
            editor.deleteSelected();
            return done + "deleteSelected()";
        },
        [](EditorController& editor, std::mt19937& random) {
            bool audio = false;
            std::string done = selected(editor, random, &audio);
            const int rotation = int(timeIn(random, 90));
            // Shifts 0 to 200 down to -100 to 100, so negative offsets occur as well.
            const int x = int(timeIn(random, 200)) - 100;
            editor.setClipTransform({{QStringLiteral("rotation"), rotation}, {QStringLiteral("x"), x}});
            return done + "setClipTransform(rotation " + std::to_string(rotation) + ", x " + std::to_string(x) + ")";
        },
        [](EditorController& editor, std::mt19937& random) {
            // An earlier step may have moved or removed this marker, so calls for a missing one
            // are part of the mix.
            const qint64 from = pick(random, 2) == 0 ? 1500 : 9000;
            const qint64 to = timeIn(random, 15000);
            switch (pick(random, 3)) {
            case 0:
                editor.moveMarker(from, to);
                return "moveMarker(" + std::to_string(from) + ", " + std::to_string(to) + ")";
            case 1:
                editor.removeMarker(from);
                return "removeMarker(" + std::to_string(from) + ")";
            default:
                editor.seekTimeline(to);
                editor.clearClipSelection();
                editor.timelineAction(QStringLiteral("marker"));
                return "seekTimeline(" + std::to_string(to) + "); clearClipSelection(); timelineAction(marker)";
            }
        },
        [](EditorController& editor, std::mt19937& random) {
            const QString id = clipIdOf(editor, false, pick(random, int(currentProject(editor).clips.size())));
            const qint64 offset = timeIn(random, 3000);
            editor.editClipMarker(id, QStringLiteral("toggle"), offset, offset);
            return "editClipMarker(" + id.toStdString() + ", toggle, " + std::to_string(offset) + ")";
        },
        [](EditorController& editor, std::mt19937& random) {
            const QVariantList tabs = editor.timelines();
            // One outcome more than there are tabs: with two tabs, 0 and 1 switch and 2 adds a
            // timeline. The tab drawn may be the active one.
            const int index = pick(random, int(tabs.size()) + 1);
            if (index == tabs.size()) {
                editor.addTimeline();
                // The explicit std::string keeps both returns of the lambda the same type, which
                // its deduced return type requires.
                return std::string("addTimeline()");
            }
            const QString id = tabs.at(index).toMap().value(QStringLiteral("id")).toString();
            editor.switchTimeline(id);
            return "switchTimeline(" + id.toStdString() + ")";
        },
    };
}

std::string sequenceText(const std::vector<std::string>& sequence)
{
    std::string text;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        text += "\n  " + std::to_string(i + 1) + ". " + sequence[i];
    return text;
}

} // namespace

// Random edits through the public calls keep every project valid, and the history walks back to the
// opening project and forward to the last one.
TEST(EditFuzz, EverySeededSequenceStaysValidAndUndoesToTheOpeningProject)
{
    const std::vector<Step> edits = steps();
    int recorded = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        OpenedEditor opened(fuzzedProject());
        EditorController& editor = *opened;
        // Taken from the opened editor, not from `fuzzedProject`, so whatever opening does to a
        // project is not mistaken for a failed undo.
        const Project opening = opened.current();
        std::mt19937 random(seed);
        std::vector<std::string> sequence;
        bool failed = false;
        for (int i = 0; i < 40 && !failed; ++i) {
            sequence.push_back(edits[std::size_t(pick(random, int(edits.size())))](editor, random));
            const Project now = opened.current();
            // Checked after every step, so the last line of the reported sequence is the edit that
            // broke the project. The failure is not fatal, and the remaining seeds still run.
            if (!now.valid()) {
                ADD_FAILURE() << "seed " << seed << " left an invalid project after:" << sequenceText(sequence);
                failed = true;
            }
        }
        if (failed)
            continue;
        const Project last = opened.current();
        int depth = 0;
        // The bound ends the loop if undo never runs out. The history keeps 100 points, so a much
        // longer sequence could push out the opening state and fail the comparison below.
        while (editor.canUndo() && depth < 1000) {
            editor.undo();
            ++depth;
            if (!opened.current().valid()) {
                ADD_FAILURE() << "seed " << seed << ": undo step " << depth
                              << " gave an invalid project; sequence:" << sequenceText(sequence);
                failed = true;
                break;
            }
        }
        if (failed)
            continue;
        recorded += depth;
        EXPECT_TRUE(opened.current() == opening)
            << "seed " << seed << ": undo all does not give the opening project; sequence:" << sequenceText(sequence);
        // Exactly as many redos as undos; anything still left to redo would be a point that the
        // walk back did not make.
        for (int i = 0; i < depth; ++i)
            editor.redo();
        EXPECT_FALSE(editor.canRedo()) << "seed " << seed;
        EXPECT_TRUE(opened.current() == last)
            << "seed " << seed << ": redo all does not give the last project; sequence:" << sequenceText(sequence);
    }
    // Most random edits apply: a fuzzer whose edits are all refused proves nothing.
    EXPECT_GT(recorded, 20 * 12) << "undo points recorded over all seeds";
}

} // namespace tesk
