/*
 * Checks what the timeline's track rows are built from: the list of lanes with their state, the
 * items that changed position between two projects, the preview of the main track closing after a
 * lift, and the hit test for a time on a row. Most tests start from rowsProject, whose main clips
 * follow one another without explicit starts, so a start is the sum of the lengths before it until
 * makeExplicit writes it out. Expected positions are built with at() and compared as whole lists,
 * so their order counts too.
 */
#include "editor/Timeline/TrackRows.h"

#include "EditorTestSupport.h"
#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// Three main clips end to end (0, 4000, 8000) and two audio clips on lane 1.
Project rowsProject()
{
    Project project = projectWithClips(3);
    project.music = {musicClip(QStringLiteral("m0"), QStringLiteral("asset-0"), 0, 2000),
        musicClip(QStringLiteral("m1"), QStringLiteral("asset-0"), 6000, 2000)};
    // Lane 0 is declared but stays empty. The row list must leave it out, and the hit test must
    // find nothing on it.
    project.audioLaneCount = 2;
    return project;
}

// Returns the first entry that matches both values, or an empty map when none does, so callers
// check isEmpty first. A missing key reads as false or 0, which means an entry lacking both keys
// would be taken for video lane 0.
QVariantMap row(const QVariantList& rows, bool audio, int lane)
{
    for (const QVariant& entry : rows) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("audio")).toBool() == audio && map.value(QStringLiteral("lane")).toInt() == lane)
            return map;
    }
    return {};
}

// The four rows are video lanes 0, 1 and 2 and audio lane 1. With that audio lane soloed, it is
// the one row expected to be audible, even though video lanes 0 and 1 are visible.
TEST(TrackRows, ListsTheLanesInUseWithTheirTypeAndState)
{
    EXPECT_TRUE(rowsFor(Project()).isEmpty());

    Project project = rowsProject();
    project.videoLaneCount = 3;
    Clip adjustment = project.clips.at(0);
    // The copies of clip 0 need ids of their own, since ids identify clips.
    adjustment.id = QStringLiteral("adjust");
    adjustment.lane = 1;
    adjustment.startMs = 0;
    adjustment.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    Clip plain = project.clips.at(0);
    plain.id = QStringLiteral("plain");
    plain.lane = 1;
    Clip filter = project.clips.at(0);
    filter.id = QStringLiteral("filter");
    filter.lane = 2;
    filter.transform.visual.insert(QStringLiteral("gradeFilterLayer"), true);
    // The order matters: "adjust" precedes "plain" on lane 1, and the first clip in the list gives
    // the lane its type. Swapped, the row would no longer be expected to say "adjustment".
    project.clips << adjustment << plain << filter;
    project.track(false, 2).visible = false;
    project.track(true, 1).solo = true;

    const QVariantList rows = rowsFor(project);
    ASSERT_EQ(rows.size(), 4);
    QList<TrackRef> order;
    for (const QVariant& entry : rows) {
        const QVariantMap map = entry.toMap();
        // The sizes here and of the state map below pin the exact set of fields, so a field added
        // to a row has to be added to this test as well.
        EXPECT_EQ(map.size(), 5);
        EXPECT_TRUE(map.value(QStringLiteral("occupied")).toBool());
        order.append({map.value(QStringLiteral("audio")).toBool(), map.value(QStringLiteral("lane")).toInt()});
    }
    EXPECT_EQ(order, project.orderedTracks());

    struct TypeRow {
        const char* name;
        bool audio;
        int lane;
        const char* type;
        bool visible;
        bool solo;
        bool audible;
    };
    const QList<TypeRow> expected = {
        {"mainLaneWithoutStoredState", false, 0, "video", true, false, false},
        {"firstClipInListDecides", false, 1, "adjustment", true, false, false},
        {"hiddenFilterLaneIsNotAudible", false, 2, "filter", false, false, false},
        {"soloAudioLane", true, 1, "audio", true, true, true},
    };
    for (const TypeRow& e : expected) {
        const QVariantMap map = row(rows, e.audio, e.lane);
        ASSERT_FALSE(map.isEmpty()) << e.name;
        EXPECT_EQ(map.value(QStringLiteral("type")).toString(), QString::fromLatin1(e.type)) << e.name;
        const QVariantMap state = map.value(QStringLiteral("state")).toMap();
        EXPECT_EQ(state.size(), 5) << e.name;
        EXPECT_FALSE(state.value(QStringLiteral("locked")).toBool()) << e.name;
        EXPECT_FALSE(state.value(QStringLiteral("muted")).toBool()) << e.name;
        EXPECT_EQ(state.value(QStringLiteral("visible")).toBool(), e.visible) << e.name;
        EXPECT_EQ(state.value(QStringLiteral("solo")).toBool(), e.solo) << e.name;
        EXPECT_EQ(state.value(QStringLiteral("audible")).toBool(), e.audible) << e.name;
    }
}

// Builds one expected entry. Map equality covers the keys too, so a reported entry with an
// additional field would not match.
QVariantMap at(const QString& id, bool audio, qint64 start)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("audio"), audio}, {QStringLiteral("start"), start}};
}

TEST(TrackRows, ReportsOnlyItemsThatMoved)
{
    const Project before = rowsProject();

    // Laying an end-to-end timeline out explicitly moves nothing.
    Project explicitLayout = before;
    explicitLayout.makeExplicit();
    EXPECT_TRUE(shiftedPositions(before, explicitLayout, {}, {}, false).isEmpty());

    // New and removed items are never reported.
    Project added = before;
    Clip extra = makeClip(QStringLiteral("asset-0"), 0, 1000);
    extra.id = QStringLiteral("new");
    // Putting 1000 ms in front moves the summed starts from 0, 4000 and 8000 to 1000, 5000 and
    // 9000. The indices shift as well, so items have to be matched by id; m1 likewise moves to
    // index 0 below but keeps its start and is not reported.
    added.clips.prepend(extra);
    added.music.removeFirst();
    const QVariantList shifted = shiftedPositions(before, added, {}, {}, false);
    EXPECT_EQ(shifted,
        (QVariantList{at(QStringLiteral("clip-0"), false, 1000), at(QStringLiteral("clip-1"), false, 5000),
            at(QStringLiteral("clip-2"), false, 9000)}));

    // Selected items are skipped only when asked; clips come before audio clips.
    Project moved = before;
    // The starts are written out first so that moving clip-1 to 4500 leaves clip-2 at 8000 and out
    // of the result.
    moved.makeExplicit();
    moved.clips[1].startMs = 4500;
    moved.music[1].startMs = 7000;
    moved.music[0].startMs = 100;
    EXPECT_EQ(shiftedPositions(before, moved, {1}, {0}, false),
        (QVariantList{at(QStringLiteral("clip-1"), false, 4500), at(QStringLiteral("m0"), true, 100),
            at(QStringLiteral("m1"), true, 7000)}));
    // Index 7 lies beyond the three clips and has to be ignored.
    EXPECT_EQ(shiftedPositions(before, moved, {1, 7}, {0}, true), (QVariantList{at(QStringLiteral("m1"), true, 7000)}));
}

TEST(TrackRows, LiftedPreviewRefusesWhereTheMagnetCannotClose)
{
    Project magnet = rowsProject();
    magnet.mainMagnet = true;
    magnet.linkage = true;
    magnet.makeExplicit();
    // Clip 1 ends at 8000, so this leaves the 1 s gap that the lift has to close along with the
    // lifted clip's own span.
    magnet.clips[2].startMs = 9000;

    struct RefusalRow {
        const char* name;
        Project project;
        QList<int> clips;
    };
    // Each refused project differs from "magnet" in one respect. The same base gives positions at
    // the end of this test, so an empty result comes from that one change.
    Project off = magnet;
    off.mainMagnet = false;
    Project audioMain = magnet;
    audioMain.primaryTrackAnchors = {QStringLiteral("m0"), QStringLiteral("m1")};
    Project textMain = magnet;
    TextClip title;
    title.id = QStringLiteral("title");
    title.text = QStringLiteral("title");
    title.durationMs = 1000;
    title.fontSize = 48;
    textMain.texts = {title};
    textMain.textTracks = {TrackState{}};
    textMain.primaryTrackAnchors = {QStringLiteral("title")};
    Project filterMain = magnet;
    // The whole lane is marked, with both flags here and only the adjustment flag further down, so
    // a lane counts as a filter lane even when its clips also carry the adjustment flag.
    for (Clip& clip : filterMain.clips) {
        clip.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
        clip.transform.visual.insert(QStringLiteral("gradeFilterLayer"), true);
    }
    Project adjustmentMain = magnet;
    for (Clip& clip : adjustmentMain.clips)
        clip.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    Project locked = magnet;
    locked.videoTrack.locked = true;

    const QList<RefusalRow> rows = {
        {"magnetOff", off, {0}},
        {"audioMainTrack", audioMain, {0}},
        {"textMainTrack", textMain, {0}},
        {"filterMainTrack", filterMain, {0}},
        {"adjustmentMainTrack", adjustmentMain, {0}},
        {"nothingSelected", magnet, {}},
        {"primaryLaneLocked", locked, {0}},
    };
    for (const RefusalRow& r : rows)
        EXPECT_TRUE(liftedMainPositions(r.project, r.clips, {}).isEmpty()) << r.name;

    // Lifting clip 0 closes its 4 s and the 1 s gap; the audio clip after
    // clip 1 follows it; a selected audio clip is never listed.
    EXPECT_EQ(liftedMainPositions(magnet, {0}, {}),
        (QVariantList{at(QStringLiteral("clip-1"), false, 0), at(QStringLiteral("clip-2"), false, 4000),
            at(QStringLiteral("m1"), true, 2000)}));
    EXPECT_EQ(liftedMainPositions(magnet, {0}, {1}),
        (QVariantList{at(QStringLiteral("clip-1"), false, 0), at(QStringLiteral("clip-2"), false, 4000)}));
}

// What the timeline asks before it lets the playhead strip take a press: is a clip under this
// time on this row. Spans are half open; sequential clips are found at their summed starts.
TEST(TrackRows, FindsTheClipUnderATimeOnARow)
{
    // Three clips of 4000 ms end at 12000, so that time is already outside, while 4000 belongs to
    // the second clip. On audio lane 1, 3000 falls between m0, which ends at 2000, and m1, which
    // starts at 6000.
    const Project sequential = rowsProject();
    const Project positioned = Timeline()
                                   .clip("main", 0, 1000, 2000)
                                   .clip("upper", 1, 5000, 1000)
                                   .audio("sound", 0, 0, 3000)
                                   .text("title", 0, 2000, 500)
                                   .text("caption", 1, 9000, 1000)
                                   .project;
    struct HitRow {
        const char* name;
        // A reference, so both projects must outlive the rows; they are locals of the same test.
        const Project& project;
        qint64 time;
        bool audio;
        // Text lanes share this number with the video lanes by counting down from -100: row = -100
        // - lane, so "caption" on text lane 1 is row -101. Such rows are asked with audio false.
        int lane;
        bool hit;
    };
    const QList<HitRow> rows = {
        {"sequentialSecondClipAtItsSummedStart", sequential, 4000, false, 0, true},
        {"sequentialPastTheLastClip", sequential, 12000, false, 0, false},
        {"audioLaneOneClip", sequential, 6500, true, 1, true},
        {"audioLaneOneGap", sequential, 3000, true, 1, false},
        {"audioLaneWithoutClips", sequential, 500, true, 0, false},
        {"mainClipStartIsInside", positioned, 1000, false, 0, true},
        {"mainClipEndIsOutside", positioned, 3000, false, 0, false},
        {"beforeTheMainClip", positioned, 999, false, 0, false},
        {"upperLaneOnlyItsOwnClip", positioned, 1500, false, 1, false},
        {"upperLaneClip", positioned, 5500, false, 1, true},
        {"audioClipUnderTheSameTime", positioned, 1500, true, 0, true},
        {"textLaneZeroIsRowMinus100", positioned, 2200, false, -100, true},
        {"textLaneOneIsRowMinus101", positioned, 9500, false, -101, true},
        {"textOfAnotherLane", positioned, 2200, false, -101, false},
        {"textTimeWithoutVideoOnThatLaneNumber", positioned, 9500, false, 1, false},
    };
    for (const HitRow& r : rows)
        EXPECT_EQ(rowHoldsClipAt(r.project, r.time, r.audio, r.lane), r.hit) << r.name;
}

} // namespace
} // namespace tesk
