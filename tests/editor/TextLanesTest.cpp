/*
 * Checks the text lane functions directly on a Project, without an editor, so no undo step or
 * selection is involved. Lanes are appended, removed and used as move targets, and the tests
 * follow how clip lane numbers and the lane states stay in step. Hit tests by lane and by timeline
 * row, and the map that describes a selected clip, are checked on small fixed layouts. laneProject
 * names each clip after its first lane, so an id still tells where the clip came from after a
 * move.
 */
#include "editor/Text/TextLanes.h"
#include "../model/RenderingTestSupport.h"
#include "editor/Timeline/TrackRows.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

using renderingtest::textOn;

// Four text lanes; two clips on each lane, "L<lane>a" at 0-1000 and "L<lane>b" at 2000-3000.
Project laneProject()
{
    Project project;
    // Clips are appended lane by lane, so clip a of a lane is at index 2 * lane and clip b right
    // after it: texts[2] is L1a.
    for (int lane = 0; lane < 4; ++lane) {
        project.texts.append(textOn(QStringLiteral("L%1a").arg(lane), lane, 0, 1000));
        project.texts.append(textOn(QStringLiteral("L%1b").arg(lane), lane, 2000, 1000));
        project.textTracks.append(TrackState{});
    }
    return project;
}

// The ids come in the order of project.texts, not sorted by start.
QStringList idsOnLane(const Project& project, int lane)
{
    QStringList ids;
    for (const TextClip& clip : project.texts) {
        if (clip.lane == lane)
            ids.append(clip.id);
    }
    return ids;
}

TEST(TextLanes, AppendingStopsAtTheLimit)
{
    Project project;
    for (int i = 0; i < kMaxTextLanes; ++i)
        ASSERT_TRUE(appendTextLane(project));
    EXPECT_EQ(project.textTracks.size(), 256);
    EXPECT_EQ(project.textTracks.last(), TrackState{});
    EXPECT_FALSE(appendTextLane(project));
    EXPECT_EQ(project.textTracks.size(), 256);
}

TEST(TextLanes, RemovingALaneDeletesItsClipsAndRenumbersTheOnesAbove)
{
    Project project = laneProject();
    // Hiding lane 3 marks it, so its state can be told from the other lanes' default ones after
    // the removal.
    project.textTracks[3].visible = false;
    ASSERT_TRUE(removeTextLane(project, 1));
    EXPECT_EQ(project.textTracks.size(), 3);
    EXPECT_FALSE(project.textTracks[2].visible) << "lane 3's state moves down with it";
    EXPECT_EQ(idsOnLane(project, 0), (QStringList{"L0a", "L0b"}));
    EXPECT_EQ(idsOnLane(project, 1), (QStringList{"L2a", "L2b"}));
    EXPECT_EQ(idsOnLane(project, 2), (QStringList{"L3a", "L3b"}));
    EXPECT_TRUE(project.valid());

    // Three lanes are left, 0 to 2, so these are the nearest indices outside on either side.
    for (int lane : {-1, 3}) {
        Project unchanged = project;
        EXPECT_FALSE(removeTextLane(unchanged, lane)) << lane;
    }
    project.textTracks[0].locked = true;
    EXPECT_FALSE(removeTextLane(project, 0));
}

// The target lane is meant for the selected clip with the lowest lane, and the others keep their
// distance to it. With L1a and L3a sent to 0, the shift is -1 and they end on 0 and 2. An overlap
// doesn't refuse the move at this level: L1a lands on the same time as L0a and the call still
// succeeds.
TEST(TextLanes, MovesFollowTheTopmostSelectedClip)
{
    const struct {
        const char* name;
        QStringList ids;
        qint64 delta;
        int lane;
        // -1 locks nothing. The last two rows lock first the source and then the target lane of
        // the same move, since either must refuse it.
        int lockedLane;
        bool moved;
        // Expected lanes in the order of project.texts, not in the order of ids.
        QList<int> lanes;
    } rows[] = {
        {"lanesOneAndThreeToZero", {"L1a", "L3a"}, 0, 0, -1, true, {0, 2}},
        {"upOneLaneAndLater", {"L0b", "L1b"}, 500, 1, -1, true, {1, 2}},
        {"pastTheLastLane", {"L2a", "L3a"}, 0, 3, -1, false, {}},
        {"aboveTheFirstLane", {"L1a"}, 0, -1, -1, false, {}},
        {"outOfALockedLane", {"L1a"}, 0, 2, 1, false, {}},
        {"intoALockedLane", {"L1a"}, 0, 2, 2, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so that a move or a lock doesn't carry over into the next.
        Project project = laneProject();
        if (row.lockedLane >= 0)
            project.textTracks[row.lockedLane].locked = true;
        EXPECT_EQ(moveTextClips(project, row.ids, row.delta, row.lane), row.moved);
        if (!row.moved)
            continue;
        QList<int> lanes;
        for (const TextClip& clip : project.texts) {
            if (row.ids.contains(clip.id)) {
                lanes.append(clip.lane);
                EXPECT_EQ(clip.startMs, (clip.id.endsWith('a') ? 0 : 2000) + row.delta);
            }
        }
        EXPECT_EQ(lanes, row.lanes);
    }
}

TEST(TextLanes, HitTestsWithAndWithoutTolerance)
{
    Project project;
    // An end is exclusive: tieA covers 0 to 999. The time 1009 is then 10 ms past its last covered
    // one and 10 ms before tieB starts at 1019, an exact tie.
    project.texts = {textOn(QStringLiteral("early"), 0, 0, 1000), textOn(QStringLiteral("late"), 0, 5000, 500),
        textOn(QStringLiteral("other"), 1, 1000, 1000), textOn(QStringLiteral("tieA"), 2, 0, 1000),
        textOn(QStringLiteral("tieB"), 2, 1019, 500)};
    project.textTracks = {TrackState{}, TrackState{}, TrackState{}, TrackState{}};
    // The tolerance is measured from the last covered millisecond. For early that is 999, so with
    // a tolerance of 10 the time 1009 still hits and 1010, at a distance of 11, does not.
    const struct {
        const char* name;
        qint64 time;
        int lane;
        qint64 tolerance;
        const char* id;
    } rows[] = {
        {"covered", 500, 0, 0, "early"},
        {"lastCoveredMs", 999, 0, 0, "early"},
        {"gapWithoutTolerance", 1009, 0, 0, ""},
        {"lastCoveredMsPlusTheTolerance", 1009, 0, 10, "early"},
        {"justPastTheTolerance", 1010, 0, 10, ""},
        {"aStartWithinTheTolerance", 4995, 0, 10, "late"},
        {"laneOneHasItsOwnClip", 1500, 1, 0, "other"},
        {"equidistantClipsTakeTheLaterOne", 1009, 2, 20, "tieB"},
        {"anEmptyLane", 1500, 3, 1000, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(textClipIdAt(project, row.time, row.lane, row.tolerance), QLatin1String(row.id)) << row.name;

    // Timeline rows count text lanes down from -100, whatever the audio flag.
    for (bool audio : {false, true}) {
        // Row -101 is lane 1, where "other" covers 1000 to 1999, so 1500 hits and 2000 misses. Row
        // -103 is the empty lane 3.
        EXPECT_TRUE(rowHoldsClipAt(project, 1500, audio, -101)) << audio;
        EXPECT_FALSE(rowHoldsClipAt(project, 2000, audio, -101)) << audio;
        EXPECT_FALSE(rowHoldsClipAt(project, 1500, audio, -103)) << audio;
    }
}

TEST(TextLanes, SelectedMapHoldsTheNineEntries)
{
    Project project = laneProject();
    TextClip& clip = project.texts[2];
    clip.highlights = {QStringLiteral("重点")};
    clip.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "circle"}});
    clip.transform.rotation = 15;
    const QVariantMap map = selectedTextMap(project, QStringLiteral("L1a"));
    // QVariantMap returns its keys sorted, so the expected list has to be alphabetical, and any
    // added or missing entry fails the comparison.
    EXPECT_EQ(map.keys(),
        (QStringList{"fontSize", "graphic", "highlights", "id", "length", "start", "subtitle", "text", "transform"}));
    EXPECT_TRUE(map.value(QStringLiteral("graphic")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("highlights")).toStringList(), QStringList{QStringLiteral("重点")});
    EXPECT_EQ(map.value(QStringLiteral("length")).toLongLong(), 1000);
    EXPECT_EQ(map.value(QStringLiteral("subtitle")).toMap().value(QStringLiteral("graphic")).toMap().value("kind"),
        QVariant(QStringLiteral("circle")));
    EXPECT_EQ(map.value(QStringLiteral("transform")).toMap().value(QStringLiteral("rotation")).toDouble(), 15);
    EXPECT_TRUE(selectedTextMap(project, QStringLiteral("nope")).isEmpty());
}

} // namespace
} // namespace tesk
