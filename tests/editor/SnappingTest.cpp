#include "editor/Timeline/Snapping.h"

#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

QJsonObject keyframes(const QString& property, const QList<qint64>& times)
{
    QJsonArray entries;
    for (qint64 time : times)
        entries.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), 1.0}});
    return QJsonObject{{property, entries}};
}

TEST(Snapping, TimelinePositionCandidatesAndRadius)
{
    // Clip "v" 10000-12000 with a keyframe 500 ms in, audio "a" 20000-21000, marker at 30000.
    Timeline timeline = Timeline().clip("v", 0, 10000, 2000).audio("a", 0, 20000, 1000);
    timeline.project.markers = {30000};
    timeline.project.clips[0].transform.visual.insert(QStringLiteral("keys"), keyframes("x", {500}));
    const Project& project = timeline.project;
    const qint64 playhead = 40000;

    const struct {
        const char* name;
        qint64 time;
        double pixelsPerSecond;
        bool moving;
        SelectionLists selection;
        qint64 expected;
    } rows[] = {
        {"justInsideTheRadius", 10079, 100, false, {}, 10000},
        {"exactlyAtTheRadiusStays", 10080, 100, false, {}, 10080},
        {"clipEnd", 12030, 100, false, {}, 12000},
        {"keyframe", 10520, 100, false, {}, 10500},
        {"audioStart", 19950, 100, false, {}, 20000},
        {"audioEnd", 21010, 100, false, {}, 21000},
        {"marker", 29990, 100, false, {}, 30000},
        {"playhead", 40070, 100, false, {}, 40000},
        {"timelineStart", 60, 100, false, {}, 0},
        {"negativeTimeSnapsToZero", -60, 100, false, {}, 0},
        {"negativeTimeFarAwayStillNotBeforeZero", -5000, 100, false, {}, 0},
        {"widerZoomShrinksTheRadius", 10079, 1000, false, {}, 10079},
        {"movingSelectionIgnoresItsOwnEdges", 10030, 100, true, {{0}, {}, {}}, 10030},
        {"movingSelectionIgnoresItsOwnKeyframes", 10510, 100, true, {{0}, {}, {}}, 10510},
        {"movingAudioIgnoresItsOwnEdges", 20030, 100, true, {{}, {0}, {}}, 20030},
        {"selectionCountsWhenNotMoving", 10030, 100, false, {{0}, {}, {}}, 10000},
        {"noZoomNoSnap", 10030, 0, false, {}, 10030},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(snapTimelineTime(project, playhead, row.selection, row.time, row.pixelsPerSecond, row.moving),
            row.expected);
    }

    Project off = project;
    off.autoSnap = false;
    EXPECT_EQ(snapTimelineTime(off, playhead, {}, -60, 100, false), -60);
    EXPECT_EQ(snapTimelineTime(off, playhead, {}, 10030, 100, false), 10030);
}

TEST(Snapping, TiesGoToTheCandidateTestedFirst)
{
    // The clip's end at 2000 and a marker at 2100 lie 50 ms either side of 2050.
    Timeline timeline = Timeline().clip("v", 0, 0, 2000);
    timeline.project.markers = {2100};
    // Markers come before clip edges in the timeline order.
    EXPECT_EQ(snapTimelineTime(timeline.project, 50000, {}, 2050, 100, false), 2100);
    // The pointer takes the earlier one.
    EXPECT_EQ(nearestCandidate(pointerSnapCandidates(timeline.project), 2050, 80), 2000);
}

TEST(Snapping, PointerCandidates)
{
    Timeline timeline = Timeline().clip("v", 0, 10000, 4000).clip("r", 1, 20000, 4000).audio("a", 0, 10000, 3000);
    Project& project = timeline.project;
    project.markers = {500, 10000};
    // A reversed clip shows source time m at start + (outMs - 1 - m); a marker at outMs is not shown.
    Clip& reversed = project.clips[1];
    reversed.inMs = 1000;
    reversed.outMs = 5000;
    reversed.reversed = true;
    reversed.markers = {1000, 5000};
    // Forward markers before inMs are not shown.
    project.clips[0].inMs = 100;
    project.clips[0].outMs = 4100;
    project.clips[0].markers = {50, 600};
    project.music[0].markers = {2999, 3000};
    project.clips[0].transform.visual.insert(QStringLiteral("keys"), keyframes("x", {100, 4100}));
    TextClip title;
    title.id = QStringLiteral("t");
    title.startMs = 30000;
    title.durationMs = 1500;
    title.markers = {700, 1500};
    project.texts.append(title);
    project.textTracks = {TrackState{}};

    EXPECT_EQ(pointerSnapCandidates(project),
        (QList<qint64>{0, 500, 10000, 10500, 12999, 13000, 14000, 20000, 23999, 24000, 30000, 30700, 31500}));
}

TEST(Snapping, NearestCandidateSearch)
{
    const QList<qint64> candidates{0, 1000, 1100, 5000};
    const struct {
        const char* name;
        qint64 time;
        double radius;
        qint64 expected;
    } rows[] = {
        {"predecessorInside", 1030, 80, 1000},
        {"successorCloser", 1070, 80, 1100},
        {"tieTakesTheEarlier", 1050, 80, 1000},
        {"exactHit", 1100, 80, 1100},
        {"atTheRadiusStays", 4920, 80, 4920},
        {"beyondTheLast", 5079, 80, 5000},
        {"atZero", 0, 80, 0},
        {"farFromEverything", 3000, 80, 3000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nearestCandidate(candidates, row.time, row.radius), row.expected);
    }
    EXPECT_EQ(nearestCandidate({}, 300, 80), 300);
}

TEST(Snapping, LibraryDragBlock)
{
    // Asset "asset" 600000 ms, asset "short" 2000 ms; clip "v" 10000-14000.
    Timeline timeline = Timeline().withAsset("short", 2000).clip("v", 0, 10000, 4000);
    const Project& project = timeline.project;

    const struct {
        const char* name;
        QVariantList assets;
        qint64 time;
        BlockSnap expected;
    } rows[] = {
        {"startOntoAClipEnd", {1}, 14050, {14000, true, 14000}},
        {"endOntoAClipStart", {1}, 8040, {8000, true, 10000}},
        {"repeatedAssetCountsOnce", {1, 1}, 8040, {8000, true, 10000}},
        {"secondAssetEndCountsAfterTheFirst", {1, 1, 0}, 14060, {14000, true, 14000}},
        {"unknownIndicesAreSkipped", {-1, 7, 1}, 8040, {8000, true, 10000}},
        {"zeroIsARealCandidate", {1}, 50, {0, true, 0}},
        {"nothingNear", {1}, 30000, {30000, false, -1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BlockSnap snap = snapBlock(project, 50000, {}, row.assets, false, row.time, 100);
        EXPECT_EQ(snap.start, row.expected.start);
        EXPECT_EQ(snap.snapped, row.expected.snapped);
        EXPECT_EQ(snap.guide, row.expected.guide);
    }

    Project off = project;
    off.autoSnap = false;
    const BlockSnap unsnapped = snapBlock(off, 0, {}, {1}, false, 14050, 100);
    EXPECT_EQ(unsnapped.start, 14050);
    EXPECT_FALSE(unsnapped.snapped);
    EXPECT_EQ(unsnapped.guide, -1);
}

TEST(Snapping, CandidatesThatWouldPlaceTheBlockBeforeZeroAreIgnored)
{
    // A 2000 ms asset whose end could land on the marker at 1000 only by starting at -1000,
    // 10 ms from the proposed start.
    Timeline timeline = Timeline().withAsset("short", 2000);
    timeline.project.markers = {1000};
    const BlockSnap snap = snapBlock(timeline.project, 50000, {}, {1}, false, -990, 100);
    EXPECT_EQ(snap.start, -990);
    EXPECT_FALSE(snap.snapped);
    EXPECT_EQ(snap.guide, -1);
    // The marker still takes the block's start.
    const BlockSnap start = snapBlock(timeline.project, 50000, {}, {1}, false, 1030, 100);
    EXPECT_EQ(start.start, 1000);
    EXPECT_EQ(start.guide, 1000);
}

TEST(Snapping, MovingSelectionBlock)
{
    // Selected: clip "s" 5000-6000 and audio "m" 7000-7500; others: clip "o" 20000-21000, text "t" 30000-31000.
    Timeline timeline = Timeline()
                            .clip("s", 0, 5000, 1000)
                            .clip("o", 0, 20000, 1000)
                            .audio("m", 0, 7000, 500)
                            .text("t", 0, 30000, 1000);
    const Project& project = timeline.project;
    const SelectionLists selection{{0}, {0}, {}};

    const struct {
        const char* name;
        qint64 time;
        BlockSnap expected;
    } rows[] = {
        // The block's first start lands on the other clip's end.
        {"firstStart", 21030, {21000, true, 21000}},
        // The selected audio clip's end (offset 2500) lands on the other clip's start.
        {"anItemsEnd", 17450, {17500, true, 20000}},
        // The selected audio clip's start (offset 2000) lands on the text's start.
        {"anItemsStart", 28040, {28000, true, 30000}},
        // Its own edges do not attract it: 5000 stays 5000 + 30.
        {"ownEdgesDoNotAttract", 5030, {5030, false, -1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BlockSnap snap = snapBlock(project, 90000, selection, {}, true, row.time, 100);
        EXPECT_EQ(snap.start, row.expected.start);
        EXPECT_EQ(snap.snapped, row.expected.snapped);
        EXPECT_EQ(snap.guide, row.expected.guide);
    }

    // A selected text clip is part of the block and no candidate.
    const BlockSnap text = snapBlock(project, 90000, {{}, {}, {"t"}}, {}, true, 30040, 100);
    EXPECT_EQ(text.start, 30040);
    EXPECT_FALSE(text.snapped);
}

// Clip "v" at 10-14 s and a marker at 17 s; `adjust` changes the timeline before it is opened.
struct SnapFixture : OpenedEditor {
    explicit SnapFixture(void (*adjust)(Timeline&) = nullptr)
        : OpenedEditor(snapProject(adjust))
    {
    }
    static Project snapProject(void (*adjust)(Timeline&))
    {
        Timeline timeline = Timeline().clip("v", 0, 10000, 4000);
        timeline.project.markers = {17000};
        if (adjust)
            adjust(timeline);
        return timeline.project;
    }
};

TEST(SnappingCommands, PointerListIsRebuiltAfterEveryChange)
{
    SnapFixture editor;
    EXPECT_EQ(editor->snapPointerPosition(14050, 100), 14000);
    // The playhead is no pointer candidate.
    editor->seekTimeline(20000);
    ASSERT_EQ(editor->playhead(), 20000);
    EXPECT_EQ(editor->snapPointerPosition(20030, 100), 20030);

    // An edit moves the candidates.
    EXPECT_EQ(editor->snapPointerPosition(15030, 100), 15030);
    ASSERT_TRUE(editor->trimClip(QStringLiteral("v"), false, false, 15000));
    EXPECT_EQ(editor->snapPointerPosition(15030, 100), 15000);

    // So does the undo of an edit.
    EXPECT_EQ(editor->snapPointerPosition(17040, 100), 17000);
    ASSERT_TRUE(editor->removeMarker(17000));
    EXPECT_EQ(editor->snapPointerPosition(17040, 100), 17040);
    editor->undo();
    EXPECT_EQ(editor->snapPointerPosition(17040, 100), 17000);
}

TEST(SnappingCommands, PointerClampsEvenWithSnappingOff)
{
    SnapFixture editor([](Timeline& timeline) { timeline.project.autoSnap = false; });
    EXPECT_EQ(editor->snapPointerPosition(-500, 100), 0);
    EXPECT_EQ(editor->snapPointerPosition(10030, 100), 10030);
    EXPECT_EQ(editor->snapTimelinePosition(-500, 100, false), -500);
    const qint64 limit = editor->timelineLimit();
    EXPECT_EQ(editor->snapPointerPosition(limit + 99, 100), limit);
    SnapFixture snapping;
    EXPECT_EQ(snapping->snapPointerPosition(-500, 0), 0);
}

TEST(SnappingCommands, PlacementMapAndTheMovingSelection)
{
    SnapFixture editor([](Timeline& timeline) { timeline.clip("w", 0, 30000, 4000); });
    editor->selectIndices({1}, {}, {});
    const QVariantMap map = editor->snapPlacement({}, true, 14040, 100);
    EXPECT_EQ(map, (QVariantMap{{"start", qlonglong(14000)}, {"snapped", true}, {"guide", qlonglong(14000)}}));
    // The selected clip's own edge: no pull while it moves, a pull in a timeline snap when it does not.
    EXPECT_EQ(editor->snapTimelinePosition(30040, 100, true), 30040);
    EXPECT_EQ(editor->snapTimelinePosition(30040, 100, false), 30000);
}

} // namespace
} // namespace tesk
