/*
 * Checks clip markers on three levels: a bare list, the clips of a project, and an open editor
 * with its undo history. The project level adds what the list can't know: the mapping from a
 * distance to a source time, the clip's bounds, locked lanes and busy clips. The tables give a
 * start state, an action and the expected outcome, and a refused action must leave the state as it
 * was. The last two tests cover keyframes: which ones count as enabled, and at which times a clip
 * lists them.
 */
#include "editor/Timeline/ClipMarkers.h"
#include "editor/Canvas/KeyframeSections.h"

#include "SilentOutput.h"
#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// Fills the list up to kClipMarkerLimit with even times, so an odd time is sure to be absent and
// 10 sits at index 5.
QList<qint64> fullList()
{
    QList<qint64> markers;
    for (int i = 0; i < kClipMarkerLimit; ++i)
        markers.append(i * 2);
    return markers;
}

TEST(ClipMarkers, EditMarkerRules)
{
    const QList<qint64> some{100, 300};
    QList<qint64> fullAfterRemoval = fullList();
    // With 10 gone, index 5 holds 12, so inserting 11 there gives 8, 11, 12: the sorted place
    // where the toggle must put it.
    fullAfterRemoval.removeOne(10);
    QList<qint64> fullWithOneMore = fullAfterRemoval;
    fullWithOneMore.insert(5, 11);
    // The offset names the marker to look for and the target is where a new or moved one goes. A
    // toggle at 200 with target 250 finds no 200 in {100, 300}, so it adds 250.
    const struct {
        const char* name;
        QList<qint64> before;
        const char* action;
        qint64 offset;
        qint64 target;
        bool changed;
        QList<qint64> after;
    } rows[] = {
        {"clearEmptiesTheList", some, "clear", 0, 0, true, {}},
        {"clearOnAnEmptyListRefuses", {}, "clear", 0, 0, false, {}},
        {"removeTakesTheEntry", some, "remove", 300, 300, true, {100}},
        {"removeOfAnAbsentEntryRefuses", some, "remove", 200, 200, false, some},
        {"toggleAddsInOrder", some, "toggle", 200, 200, true, {100, 200, 300}},
        {"toggleAddsAtTheFront", some, "toggle", 5, 5, true, {5, 100, 300}},
        {"toggleRemovesAPresentEntry", some, "toggle", 100, 100, true, {300}},
        {"toggleRemovesOffsetButAddsTarget", some, "toggle", 200, 250, true, {100, 250, 300}},
        {"the1025thMarkerIsRefused", fullList(), "toggle", 1, 1, false, fullList()},
        {"aFullListStillRemoves", fullList(), "toggle", 10, 10, true, fullAfterRemoval},
        {"removingOneMakesRoom", fullAfterRemoval, "toggle", 11, 11, true, fullWithOneMore},
        {"moveKeepsTheListSorted", some, "move", 100, 400, true, {300, 400}},
        {"moveOntoAnotherMarkerRefuses", some, "move", 100, 300, false, some},
        {"moveOfAnAbsentMarkerRefuses", some, "move", 150, 400, false, some},
        {"unknownActionRefuses", some, "shift", 100, 200, false, some},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<qint64> markers = row.before;
        EXPECT_EQ(editMarker(markers, QLatin1String(row.action), row.offset, row.target), row.changed);
        // Compared for refused rows too, so an edit that returns false must not have touched the
        // list.
        EXPECT_EQ(markers, row.after);
    }
}

// Clip "v" 10000-14000 (source 2000-6000), reversed clip "r" 20000-28000 (source 0-8000) on
// lane 1, audio clip "a" 0-3000, text clip "t" 30000-31500.
Project markerProject()
{
    Timeline timeline = Timeline().clip("v", 0, 10000, 4000).clip("r", 1, 20000, 8000).audio("a", 0, 0, 3000);
    timeline.text("t", 0, 30000, 1500);
    Project project = timeline.project;
    // Both ends move by 2000, which keeps the length at 4000 but makes source times differ from
    // distances; with inMs at 0 a mix-up of the two would go unnoticed.
    project.clips[0].inMs = 2000;
    project.clips[0].outMs = 6000;
    project.clips[1].reversed = true;
    return project;
}

// Distances run from the clip's left edge on the timeline, while markers are stored as source
// times. Forwards that is inMs + distance, 2000 + 500 = 2500. Reversed it is outMs - 1 - distance,
// so 0 gives 7999 and 1000 gives 6999. Valid distances run from 0 to the length minus 1.
TEST(ClipMarkers, StripCommandMapsDistancesToSourceTimes)
{
    const struct {
        const char* name;
        std::function<void(Project&)> setup;
        const char* id;
        const char* action;
        qint64 offset;
        qint64 target;
        bool changed;
        // A null check marks a refusal, for which the whole project is compared instead.
        std::function<void(const Project&)> check;
    } rows[] = {
        {"forwardClipStoresInPlusDistance", [](Project&) {}, "v", "toggle", 500, 500, true,
            [](const Project& p) { EXPECT_EQ(p.clips[0].markers, QList<qint64>{2500}); }},
        {"reversedClipFirstMillisecond", [](Project&) {}, "r", "toggle", 0, 0, true,
            [](const Project& p) { EXPECT_EQ(p.clips[1].markers, QList<qint64>{7999}); }},
        {"reversedMove", [](Project& p) { p.clips[1].markers = {7999}; }, "r", "move", 0, 1000, true,
            [](const Project& p) { EXPECT_EQ(p.clips[1].markers, QList<qint64>{6999}); }},
        {"audioClip", [](Project&) {}, "a", "toggle", 2999, 2999, true,
            [](const Project& p) { EXPECT_EQ(p.music[0].markers, QList<qint64>{2999}); }},
        {"textClipStoresTheDistance", [](Project&) {}, "t", "toggle", 1499, 1499, true,
            [](const Project& p) { EXPECT_EQ(p.texts[0].markers, QList<qint64>{1499}); }},
        {"textClipEndIsOutside", [](Project&) {}, "t", "toggle", 1500, 1500, false, nullptr},
        {"distanceAtTheClipsLength", [](Project&) {}, "v", "toggle", 4000, 4000, false, nullptr},
        {"negativeOffset", [](Project&) {}, "v", "toggle", -1, 0, false, nullptr},
        {"negativeTarget", [](Project& p) { p.clips[0].markers = {2000}; }, "v", "move", 0, -1, false, nullptr},
        {"targetBeyondTheClip", [](Project& p) { p.clips[0].markers = {2000}; }, "v", "move", 0, 4000, false, nullptr},
        {"lockedVideoLane", [](Project& p) { p.track(false, 1).locked = true; }, "r", "toggle", 0, 0, false, nullptr},
        {"lockedAudioLane", [](Project& p) { p.track(true, 0).locked = true; }, "a", "toggle", 0, 0, false, nullptr},
        {"lockedTextLane", [](Project& p) { p.textTracks[0].locked = true; }, "t", "toggle", 0, 0, false, nullptr},
        {"clearOnAnEmptyList", [](Project&) {}, "v", "clear", 0, 0, false, nullptr},
        {"unknownId", [](Project&) {}, "x", "toggle", 0, 0, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = markerProject();
        row.setup(project);
        // Copied after the setup, so a lock or marker the row put in place is not taken for a
        // change made by the command.
        const Project before = project;
        EXPECT_EQ(editClipMarkerIn(project, QLatin1String(row.id), QLatin1String(row.action), row.offset, row.target),
            row.changed);
        if (row.check)
            row.check(project);
        else
            EXPECT_EQ(project, before);
    }
}

TEST(ClipMarkers, MarkSelectedTogglesEachRecordOnItsOwn)
{
    Project project = markerProject();
    // "v" already has a marker at timeline 11000 (source 3000); "a" lies before it.
    project.clips[0].markers = {3000};
    // The copy "w" has the same position and source range as "v" but no marker. One call at 11000
    // must then remove 3000 from "v" and add it to "w".
    project.clips.append(project.clips[0]);
    project.clips[2].id = QStringLiteral("w");
    project.clips[2].lane = 2;
    project.clips[2].markers = {};
    // Lane 2 needs a third video lane to exist.
    project.videoLaneCount = 3;
    const auto never = [](const QString&) { return false; };

    EXPECT_TRUE(markSelectedIn(project, {{0, 2}, {0}, {"t"}}, 11000, never));
    EXPECT_TRUE(project.clips[0].markers.isEmpty());
    EXPECT_EQ(project.clips[2].markers, QList<qint64>{3000});
    // Selected, but "a" ends at 3000 and "t" starts at 30000, so 11000 lies in neither. They are
    // passed over without failing the call.
    EXPECT_TRUE(project.music[0].markers.isEmpty());
    EXPECT_TRUE(project.texts[0].markers.isEmpty());

    // At the reversed clip's first millisecond the source time is outMs - 1.
    EXPECT_TRUE(markSelectedIn(project, {{1}, {}, {}}, 20000, never));
    EXPECT_EQ(project.clips[1].markers, QList<qint64>{7999});

    // Busy clips, locked lanes and times outside every selected clip change nothing.
    const Project before = project;
    // 12000 lies inside "v" (10000-14000), so the busy callback alone causes this refusal.
    EXPECT_FALSE(markSelectedIn(project, {{0}, {}, {}}, 12000, [](const QString& id) { return id == "v"; }));
    project.track(false, 0).locked = true;
    EXPECT_FALSE(markSelectedIn(project, {{0}, {}, {}}, 12000, never));
    // Unlocked again so that the lock can't be the reason for the next refusals, and so that the
    // comparison with the earlier copy holds.
    project.track(false, 0).locked = false;
    EXPECT_FALSE(markSelectedIn(project, {{0}, {0}, {"t"}}, 50000, never));
    // Indices past the end and an unknown text id are skipped, not treated as errors.
    EXPECT_FALSE(markSelectedIn(project, {{9}, {9}, {"gone"}}, 12000, never));
    EXPECT_EQ(project, before);

    // A text clip is toggled at its own distance; its end is outside.
    EXPECT_TRUE(markSelectedIn(project, {{}, {}, {"t"}}, 30700, never));
    EXPECT_EQ(project.texts[0].markers, QList<qint64>{700});
    EXPECT_FALSE(markSelectedIn(project, {{}, {}, {"t"}}, 31500, never));
}

// Opens the marker project in an editor with silent output. With wait set to false the constructor
// returns while the project is still opening, and the test must call waitUntilOpen() itself.
struct ClipMarkerFixture : OpenedEditor {
    explicit ClipMarkerFixture(bool wait = true)
        : OpenedEditor(markerProject(), wait, test::silentOutput())
    {
    }
    // Returns a copy, so call it again after an edit to see the new state.
    Project project() const { return current(); }
};

TEST(ClipMarkerCommands, OneUndoPointPerChange)
{
    ClipMarkerFixture editor;
    // The clip has no markers yet, so the clear is refused, and a refused edit must not leave an
    // undo point.
    EXPECT_FALSE(editor->editClipMarker(QStringLiteral("v"), QStringLiteral("clear")));
    EXPECT_FALSE(editor->canUndo());

    // The project's media name no file: it plays, silent, on the clock.
    ASSERT_TRUE(test::playTimeline(*editor));
    ASSERT_TRUE(editor->editClipMarker(QStringLiteral("v"), QStringLiteral("toggle"), 500, 500));
    EXPECT_EQ(editor.project().clips[0].markers, QList<qint64>{2500});
    // The short forms leave out what is 0.
    ASSERT_TRUE(editor->editClipMarker(QStringLiteral("v"), QStringLiteral("move"), 500));
    EXPECT_EQ(editor.project().clips[0].markers, QList<qint64>{2000});
    ASSERT_TRUE(editor->editClipMarker(QStringLiteral("v"), QStringLiteral("clear")));
    EXPECT_TRUE(editor->isPlaying()) << "marker edits leave playback running";
    editor->togglePlayback();
    ASSERT_FALSE(editor->isPlaying());
    // One point each for the toggle, the move and the clear; starting and stopping playback adds
    // none.
    EXPECT_EQ(editor.undoDepth(), 3);

    editor->selectIndices({0}, {}, {});
    // 10000 is the first millisecond of "v", which maps to source time 2000, while 9000 lies
    // before the clip and is refused without an undo point.
    ASSERT_TRUE(editor->markSelectedClips(10000));
    EXPECT_EQ(editor.project().clips[0].markers, QList<qint64>{2000});
    EXPECT_FALSE(editor->markSelectedClips(9000));
    EXPECT_EQ(editor.undoDepth(), 4);
    // Takes back just the last marker, which returns to the empty list left by the clear.
    editor->undo();
    EXPECT_TRUE(editor.project().clips[0].markers.isEmpty());
}

TEST(ClipMarkerCommands, HeldEditorsAndBusyClipsRefuse)
{
    ClipMarkerFixture opening(false);
    ASSERT_TRUE(opening->isBusy());
    // Distance 20 is valid for the 3000 ms clip "a", so the refusal comes from the editor's state:
    // first still opening, later back at the projects.
    EXPECT_FALSE(opening->editClipMarker(QStringLiteral("a"), QStringLiteral("toggle"), 20, 20));
    opening.waitUntilOpen();
    EXPECT_FALSE(opening->canUndo());
    ASSERT_TRUE(opening->returnToProjects());
    EXPECT_FALSE(opening->editClipMarker(QStringLiteral("a"), QStringLiteral("toggle"), 20, 20));

    ClipMarkerFixture editor;
    // The running operation makes "v" busy, which must block both ways to mark it: by id and
    // through the selection.
    ASSERT_TRUE(editor->beginClipOperation(QStringLiteral("v"), false, "test", "test"));
    EXPECT_FALSE(editor->editClipMarker(QStringLiteral("v"), QStringLiteral("toggle"), 500, 500));
    editor->selectIndices({0}, {}, {});
    EXPECT_FALSE(editor->markSelectedClips(10500));
    // Another clip is free.
    EXPECT_TRUE(editor->editClipMarker(QStringLiteral("a"), QStringLiteral("toggle"), 10, 10));
    // Counts the edit of "a" alone, as the two refusals on "v" left no point.
    EXPECT_EQ(editor.undoDepth(), 1);
}

// Builds a keyframe array. The value is the same throughout because the tests look at times only.
QJsonArray entries(const QList<qint64>& times)
{
    QJsonArray array;
    for (qint64 time : times)
        array.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), 1}});
    return array;
}

TEST(ClipKeyframes, SectionSwitches)
{
    ClipTransform transform;
    // A reference, so the switches inserted further down act on the same transform.
    QJsonObject& visual = transform.visual;
    visual.insert(QStringLiteral("maskShapes"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")}}});
    visual.insert(QStringLiteral("maskOutlineEnabled"), true);
    visual.insert(QStringLiteral("strokeEnabled"), true);
    // Opacity counts as on while its blend switch is missing, but shadow, mask and grade count as
    // off. The outline's own switch is set here, yet it stays off until the mask is enabled as
    // well.
    const struct {
        const char* name;
        const char* key;
        bool enabled;
    } rows[] = {
        {"geometryIsAlwaysOn", "x", true},
        {"opacityWithoutABlendSwitch", "opacity", true},
        {"strokeBehindItsSwitch", "strokeSize", true},
        {"shadowSwitchedOff", "shadowBlur", false},
        {"maskShapeWhileMasksAreOff", "mask:s1:x", false},
        {"outlineNeedsTheMask", "maskOutlineColor", false},
        {"gradeBehindItsSectionSwitch", "gradeLutAmount", false},
        {"unknownKeyIsOn", "somethingElse", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keyframeSectionEnabled(transform, QLatin1String(row.key)), row.enabled);
    }
    visual.insert(QStringLiteral("maskEnabled"), true);
    visual.insert(QStringLiteral("blendEnabled"), false);
    EXPECT_TRUE(keyframeSectionEnabled(transform, QStringLiteral("mask:s1:x")));
    // The id inside the key must match an existing shape; "gone" is not in maskShapes.
    EXPECT_FALSE(keyframeSectionEnabled(transform, QStringLiteral("mask:gone:x")));
    EXPECT_TRUE(keyframeSectionEnabled(transform, QStringLiteral("maskOutlineColor")));
    EXPECT_FALSE(keyframeSectionEnabled(transform, QStringLiteral("opacity")));

    Clip clip = makeClip(QStringLiteral("a"), 0, 1000);
    EXPECT_TRUE(audioFrameEnabled(clip, QStringLiteral("volumeDb")));
    EXPECT_FALSE(audioFrameEnabled(clip, QStringLiteral("pan")));
    clip.audioSettings.insert(QStringLiteral("panEnabled"), true);
    EXPECT_TRUE(audioFrameEnabled(clip, QStringLiteral("pan")));
    // A detached clip has no active audio keyframes, even with panEnabled set.
    clip.audioSettings.insert(QStringLiteral("detached"), true);
    EXPECT_FALSE(audioFrameEnabled(clip, QStringLiteral("volumeDb")));
    EXPECT_FALSE(audioFrameEnabled(clip, QStringLiteral("pan")));
}

TEST(ClipKeyframes, DistinctTimesInsideTheClip)
{
    Clip clip = makeClip(QStringLiteral("a"), 1000, 5000);
    clip.transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("x"), entries({999, 1000, 3000, 5000})},
            {QStringLiteral("y"), entries({3000, 4999})}, {QStringLiteral("shadowBlur"), entries({2000})}});
    clip.audioSettings.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("volumeDb"), entries({1500})}, {QStringLiteral("pan"), entries({2500})}});
    // Each entry is a source time and its offset from inMs. 999 and 5000 fall outside the range
    // 1000 to 4999, and 3000 is listed once though x and y both have it. 2000 and 2500 are dropped
    // because shadow and pan are switched off.
    const QList<ClipKeyframe> expected{{1000, 0}, {1500, 500}, {3000, 2000}, {4999, 3999}};
    EXPECT_EQ(clipKeyframeTimes(clip), expected);
    // Keyframes run on the clip's own clock: a reversed clip lists the same offsets.
    clip.reversed = true;
    // Markers differ here: on a reversed clip their distances count back from outMs - 1.
    EXPECT_EQ(clipKeyframeTimes(clip), expected);

    Project project = markerProject();
    project.clips[0].transform.visual.insert(
        QStringLiteral("keys"), QJsonObject{{QStringLiteral("x"), entries({2500})}});
    OpenedEditor editor(project);
    EXPECT_EQ(editor->clipKeyframes(0),
        (QVariantList{QVariantMap{{"sourceTime", qlonglong(2500)}, {"offset", qlonglong(500)}}}));
    // An index outside the clip list gives an empty list.
    EXPECT_TRUE(editor->clipKeyframes(7).isEmpty());
    EXPECT_TRUE(editor->clipKeyframes(-1).isEmpty());
}

} // namespace
} // namespace tesk
