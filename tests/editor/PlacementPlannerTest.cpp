/*
 * Checks planPlacement directly, without an editor: given a project, asset indices or a selection,
 * a time and a lane, it returns a plan map and writes the planned arrangement into the project it
 * was handed. Tests therefore pass a copy wherever the starting project is needed again, then
 * compare the plan's fields with the clips in that copy. The sixth argument separates a preview
 * (false) from a commit (true); both alter the passed project, but the commit also checks the
 * limits of the whole project. The context supplies the selection, its state and the callback
 * about busy clips.
 */
#include "editor/Selection/PlacementPlanner.h"
#include "editor/Selection/SelectionModel.h"

#include "TimelineBuilder.h"

#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

PlacementContext dropContext()
{
    // The callback accepts whatever project it is shown, so busy clips never decide the outcome
    // here. Tests that move a selection fill in the remaining fields themselves.
    PlacementContext context;
    context.preservesBusyClips = [](const Project&) { return true; };
    return context;
}

// Assets after the long one: "v3" (3 s video), "v2" (2 s video), "m4" (4 s audio only).
Timeline library()
{
    // The magnet is off so that clips stay at the time asked for unless they overlap something. By
    // index the assets are 0 the long one, 1 v3, 2 v2 and 3 m4.
    return Timeline().magnetOff().withAsset("v3", 3000).withAsset("v2", 2000).withAsset("m4", 4000, true);
}

QVariantList segmentsOf(const QVariantMap& plan)
{
    return plan.value(QStringLiteral("segments")).toList();
}

QVariantMap segment(const QVariantMap& plan, int i)
{
    // value(i) gives an empty map when there is no such segment, so a short plan fails the
    // expectations instead of reading past the list.
    return segmentsOf(plan).value(i).toMap();
}

struct RefusalRow {
    const char* name;
    Project project;
    QVariantList assets;
    qint64 position;
    int lane;
    const char* error; // empty: accepted
};

TEST(PlacementPlanner, RefusesWhatItCannotPlace)
{
    // One video lane and one audio lane, each with a single item; most rows below start from this
    // project and change one thing.
    const Project plain = library().clip("c", 0, 0, 5000).audio("a", 0, 0, 5000).project;
    // Five rows: video lanes 2, 1, 0 above audio lanes 0 and 1.
    const Project fiveRows = library()
                                 .clip("v0", 0, 0, 1000)
                                 .clip("v1", 1, 0, 1000)
                                 .clip("v2", 2, 0, 1000)
                                 .audio("a0", 0, 0, 1000)
                                 .audio("a1", 1, 0, 1000)
                                 .project;
    // All 32 video lanes are taken, while the audio kind has none in use. This shows that the lane
    // limit is counted for each kind separately.
    Timeline full = library();
    for (int lane = 0; lane < 32; ++lane)
        full.clip(QStringLiteral("c%1").arg(lane), lane, 0, 1000);
    Project adjustment = plain;
    adjustment.clips[0].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    Project locked = plain;
    locked.videoTrack.locked = true;
    // A filter layer carries both flags, an adjustment layer only the first; video is refused on
    // either one.
    Project filter = plain;
    filter.clips[0].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    filter.clips[0].transform.visual.insert(QStringLiteral("gradeFilterLayer"), true);

    const char* range = "时间位置或轨道数量超出范围。";
    const char* gap = "目标轨道间隙已变化，请重新拖动。";
    const char* limit = "轨道数量已达上限。";
    // Lane -2 asks for one new lane under lane 0 and -33 for 32 of them. Added to the one video
    // lane in `plain` that makes 33, over the limit of 32, but it fits when the project holds
    // audio only. Values from 200 to 264 mean a gap between rows: five rows have gaps 200 to 205,
    // so 206 is in range but points at no gap. In the first row no entry is a usable index, since
    // the library ends at 3.
    const QList<RefusalRow> rows = {
        {"noUsableIndex", plain, {-1, 4, QStringLiteral("x"), 1.5}, 0, 0, "请选择要拖动的素材。"},
        {"laneMinus34", plain, {1}, 0, -34, range},
        {"laneMinus33AddsTooManyLanes", plain, {1}, 0, -33, limit},
        {"laneMinus33OnAKindWithoutItems", library().audio("a", 0, 0, 1000).project, {1}, 0, -33, ""},
        {"laneMinus2", plain, {1}, 0, -2, ""},
        {"laneMinus1", plain, {1}, 0, -1, range},
        {"lane31", plain, {1}, 0, 31, ""},
        {"lane32", plain, {1}, 0, 32, range},
        {"lane199", plain, {1}, 0, 199, range},
        {"lane200", plain, {1}, 0, 200, ""},
        {"laneBelowTheLastRow", fiveRows, {1}, 0, 205, ""},
        {"laneOnePastTheRows", fiveRows, {1}, 0, 206, gap},
        {"lane264PastTheRows", fiveRows, {1}, 0, 264, gap},
        {"lane265", fiveRows, {1}, 0, 265, range},
        {"negativeTime", plain, {1}, -1, 0, range},
        {"timePastTheLimit", plain, {1}, kMaxProjectTimeMs + 1, 0, range},
        {"timeAtTheLimitIsPlanned", plain, {1}, kMaxProjectTimeMs, 1, ""},
        {"insertIntoAFullKind", full.project, {1}, 0, 200, limit},
        {"insertAudioBesideAFullVideoKind", full.project, {3}, 0, 200, ""},
        {"videoOnAnAdjustmentLane", adjustment, {1}, 6000, 0, "目标轨道不支持此素材类型。"},
        {"audioIsNeverRefusedForItsKind", adjustment, {3}, 6000, 0, ""},
        {"videoOnAFilterLane", filter, {1}, 6000, 0, "目标轨道不支持此素材类型。"},
        {"lockedLane", locked, {1}, 6000, 0, "目标轨道已锁定或轨道数量超限。"},
    };
    for (const RefusalRow& row : rows) {
        // Planning alters the project it gets, so each row works on its own copy.
        Project project = row.project;
        const QVariantMap plan
            = planPlacement(&project, row.assets, false, row.position, row.lane, false, dropContext()).toMap();
        const QString error = QString::fromUtf8(row.error);
        // An accepted plan must be valid and carry no error text; a refused one must be the
        // reverse.
        EXPECT_EQ(plan.value(QStringLiteral("valid")).toBool(), error.isEmpty()) << row.name;
        EXPECT_EQ(plan.value(QStringLiteral("error")).toString(), error) << row.name;
        if (!error.isEmpty()) {
            // A refusal holds `valid` and `error` alone, so no half-made segments can be drawn
            // from it.
            EXPECT_EQ(plan.size(), 2) << row.name;
        }
    }
}

TEST(PlacementPlanner, DropsSeveralAssetsOneAfterAnother)
{
    Project project = library().clip("c", 0, 0, 5000).project;
    // Index 1 is listed twice but placed once, so three entries give two segments.
    const QVariantMap plan = planPlacement(&project, {1, 2, 1}, false, 10000, 1, false, dropContext()).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    ASSERT_EQ(segmentsOf(plan).size(), 2);
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("start")).toLongLong(), 10000);
    // The second asset starts where the first ends: 10000 plus the 3000 ms of v3.
    EXPECT_EQ(segment(plan, 1).value(QStringLiteral("start")).toLongLong(), 13000);
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("name")).toString(), QStringLiteral("v3.mp4"));
    EXPECT_EQ(segment(plan, 1).value(QStringLiteral("length")).toLongLong(), 2000);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(segment(plan, i).value(QStringLiteral("previewLane")).toInt(), 1);
        EXPECT_EQ(segment(plan, i).value(QStringLiteral("lane")).toInt(), 1);
        EXPECT_FALSE(segment(plan, i).value(QStringLiteral("audio")).toBool());
    }
    EXPECT_EQ(plan.value(QStringLiteral("start")).toLongLong(), 10000);
    // Nothing on lane 1 was in the way and the magnet is off, so the group stays at the time asked
    // for.
    EXPECT_FALSE(plan.value(QStringLiteral("shifted")).toBool());
    EXPECT_FALSE(plan.value(QStringLiteral("magneticInsert")).toBool());
    EXPECT_TRUE(plan.value(QStringLiteral("displaced")).toList().isEmpty());
    EXPECT_EQ(plan.value(QStringLiteral("layout")).toList().size(), 2);
    // The new clips hold the defaults of a fresh clip.
    ASSERT_EQ(project.clips.size(), 3);
    EXPECT_EQ(project.clips.at(1).assetId, QStringLiteral("v3"));
    EXPECT_EQ(project.clips.at(1).outMs, 3000);
    EXPECT_EQ(project.clips.at(1).volume, 1.0);
    // The plan and the altered project must share the new id, as callers use it to find the clip
    // that belongs to a segment.
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("id")).toString(), project.clips.at(1).id);
}

TEST(PlacementPlanner, InsertsLanesAtARowWithTheirStates)
{
    Project fiveRows = library()
                           .clip("v0", 0, 0, 1000)
                           .clip("v1", 1, 0, 1000)
                           .clip("v2", 2, 0, 1000)
                           .audio("a0", 0, 0, 1000)
                           .audio("a1", 1, 0, 1000)
                           .project;
    // One video lane and one audio lane get a distinct state, so the test can tell whether a
    // lane's state travels with it when its number changes.
    fiveRows.track(false, 2).muted = true;
    fiveRows.track(true, 1).solo = true;

    Project video = fiveRows;
    // The rows from the top are video 2, 1, 0 and audio 0, 1. Gap 201 lies between video 2 and
    // video 1, so the new lane takes number 2 and the old lane 2 becomes 3.
    QVariantMap plan = planPlacement(&video, {1}, false, 0, 201, false, dropContext()).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("lane")).toInt(), 2);
    EXPECT_EQ(video.clips.at(2).lane, 3);
    // The mute has to follow its lane from 2 to 3; left behind, it would silence the newly dropped
    // clip's lane instead.
    EXPECT_TRUE(video.track(false, 3).muted);
    EXPECT_FALSE(video.track(false, 2).muted);
    EXPECT_EQ(
        video.orderedTracks(), (QList<TrackRef>{{false, 3}, {false, 2}, {false, 1}, {false, 0}, {true, 0}, {true, 1}}));

    Project audio = fiveRows;
    // Gap 204 lies between audio 0 and audio 1. Audio lanes count downwards on screen, so the new
    // lane becomes 1 and the old lane 1 becomes 2.
    plan = planPlacement(&audio, {3}, false, 0, 204, false, dropContext()).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("lane")).toInt(), 1);
    EXPECT_TRUE(segment(plan, 0).value(QStringLiteral("audio")).toBool());
    EXPECT_EQ(audio.music.at(1).lane, 2);
    EXPECT_TRUE(audio.track(true, 2).solo);
    EXPECT_FALSE(audio.track(true, 1).solo);

    // Lane -2 puts one new lane under lane 0, raising the others.
    Project under = fiveRows;
    plan = planPlacement(&under, {1}, false, 0, -2, false, dropContext()).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("lane")).toInt(), 0);
    EXPECT_EQ(under.clips.at(0).lane, 1);
    EXPECT_EQ(under.clips.at(2).lane, 3);
    // Only lanes of the dropped kind are renumbered; the audio lanes keep their numbers.
    EXPECT_EQ(under.music.at(0).lane, 0);
    EXPECT_TRUE(under.track(false, 3).muted);
}

struct MagnetRow {
    const char* name;
    qint64 position;
    QMap<QString, qint64> starts; // by clip id, "new" for the dropped clip
    // Ids of the items that had to move, in the order the plan lists them; the comparison depends
    // on that order.
    QStringList displaced;
};

TEST(PlacementPlanner, InsertsMagneticallyAtTheNearestEdge)
{
    // a 0-10 s, b 10-20 s, c 20-30 s on the main lane; a 5 s clip is dropped.
    const Project main = Timeline()
                             .withAsset("v5", 5000)
                             .clip("a", 0, 0, 10000)
                             .clip("b", 0, 10000, 10000)
                             .clip("c", 0, 20000, 10000)
                             .project;
    // The drop time is compared with the clip edges. 19 s is nearest to 20 s, where b ends and c
    // starts, so the clip goes between them and c moves by 5 s. 8 s is nearest to 10 s. 5 s is
    // equally far from 0 and 10 s, and the earlier edge wins. At 90 s the last edge, 30 s, is the
    // nearest and nothing has to move.
    const QList<MagnetRow> rows = {
        {"touchingEdgesGoAfterTheFirst", 19000, {{"a", 0}, {"b", 10000}, {"new", 20000}, {"c", 25000}}, {"c"}},
        {"nearestEdgeWins", 8000, {{"a", 0}, {"new", 10000}, {"b", 15000}, {"c", 25000}}, {"b", "c"}},
        {"equallyFarGoesBeforeTheItem", 5000, {{"new", 0}, {"a", 5000}, {"b", 15000}, {"c", 25000}}, {"a", "b", "c"}},
        {"pastTheEnd", 90000, {{"c", 20000}, {"new", 30000}}, {}},
    };
    for (const MagnetRow& row : rows) {
        Project project = main;
        const QVariantMap plan = planPlacement(&project, {1}, false, row.position, 0, false, dropContext()).toMap();
        ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool()) << row.name;
        EXPECT_TRUE(plan.value(QStringLiteral("magneticInsert")).toBool()) << row.name;
        // The id of the dropped clip is made during planning, so it is read from the plan and
        // stands in for "new" in the table.
        const QString added = segment(plan, 0).value(QStringLiteral("id")).toString();
        for (auto it = row.starts.cbegin(); it != row.starts.cend(); ++it) {
            const QString id = it.key() == QLatin1String("new") ? added : it.key();
            // A start of -1 matches no expected value, so a clip that has vanished from the
            // project fails the row.
            qint64 start = -1;
            for (const Clip& clip : project.clips)
                start = clip.id == id ? clip.startMs : start;
            EXPECT_EQ(start, it.value()) << row.name << " " << it.key().toStdString();
        }
        QStringList displaced;
        for (const QVariant& entry : plan.value(QStringLiteral("displaced")).toList())
            displaced.append(entry.toMap().value(QStringLiteral("id")).toString());
        EXPECT_EQ(displaced, row.displaced) << row.name;
    }
}

TEST(PlacementPlanner, GroupsInsertMagneticallyOnlyWhereTheyFit)
{
    // An audio asset then a video asset: the main-lane part starts 4 s into the group.
    const Project main = Timeline()
                             .withAsset("v5", 5000)
                             .withAsset("m4", 4000, true)
                             .clip("a", 0, 0, 10000)
                             .clip("b", 0, 10000, 10000)
                             .audio("under", 0, 7000, 2000)
                             .project;
    // Inserting the video at 0 would put the audio, which comes 4 s earlier in the group, at -4 s.
    // The plan is refused rather than pulling the two apart.
    Project atStart = main;
    EXPECT_EQ(planPlacement(&atStart, {2, 1}, false, 0, 0, false, dropContext()).toMap().value(QStringLiteral("error")),
        QStringLiteral("组合无法在保持相对位置的同时插入主轨开头。"));
    // After a: the group starts at 6 s and its audio part meets the audio clip at 7 s.
    Project overlapping = main;
    EXPECT_EQ(planPlacement(&overlapping, {2, 1}, false, 10000, 0, false, dropContext())
                  .toMap()
                  .value(QStringLiteral("error")),
        QStringLiteral("组合的其他轨道发生重叠，无法插入主轨。"));
    // After b the audio part is free.
    Project free = main;
    // The video goes to 20 s, the end of b, and the audio to 16 s, so it fills 16-20 s and misses
    // the audio clip at 7-9 s.
    const QVariantMap plan = planPlacement(&free, {2, 1}, false, 20000, 0, false, dropContext()).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("start")).toLongLong(), 16000);
    EXPECT_EQ(segment(plan, 1).value(QStringLiteral("start")).toLongLong(), 20000);
}

TEST(PlacementPlanner, OverlapsPushTheGroupRight)
{
    Project project = library().clip("c", 0, 0, 1000).clip("x", 1, 10000, 5000).clip("y", 1, 15000, 3000).project;
    // The 3 s clip at 12 s overlaps x (10-15 s) and moves to 15 s, where it meets y (15-18 s) and
    // moves again to 18 s. Stopping after the first push would leave an overlap.
    const QVariantMap plan = planPlacement(&project, {1}, false, 12000, 1, false, dropContext()).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(plan.value(QStringLiteral("start")).toLongLong(), 18000);
    EXPECT_TRUE(plan.value(QStringLiteral("shifted")).toBool());
    // Shifting past an overlap and inserting at an edge are reported separately; with the magnet
    // off only the first applies.
    EXPECT_FALSE(plan.value(QStringLiteral("magneticInsert")).toBool());
}

TEST(PlacementPlanner, FirstAudioDropMakesAudioThePrimaryTrack)
{
    // The project starts without any clips, which is what lets an audio drop decide the primary
    // track.
    Project project = library().project;
    const QVariantMap plan = planPlacement(&project, {3}, false, 0, 0, true, dropContext()).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool())
        << plan.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_TRUE(project.primaryTrackAudio);
    ASSERT_EQ(project.music.size(), 1);
    // A new audio clip starts at half volume, whereas a new video clip starts at 1.0, and it uses
    // the full 4 s of its asset.
    EXPECT_EQ(project.music.at(0).volume, 0.5);
    EXPECT_EQ(project.music.at(0).outMs, 4000);
    EXPECT_TRUE(project.music.at(0).enabled);
}

TEST(PlacementPlanner, OnlyTheCommitChecksTheProjectLimits)
{
    // A timeline holds at most 128 clips: the preview still plans one more.
    Timeline full = library();
    for (int i = 0; i < 128; ++i)
        full.clip(QStringLiteral("c%1").arg(i), 0, i * 1000, 1000);
    // The starting project must be valid with exactly 128 clips; otherwise the refusal below could
    // come from something other than the added one.
    ASSERT_TRUE(full.project.valid());
    Project preview = full.project;
    EXPECT_TRUE(planPlacement(&preview, {1}, false, 0, 1, false, dropContext())
                    .toMap()
                    .value(QStringLiteral("valid"))
                    .toBool());
    Project commit = full.project;
    // Same drop with the commit flag set: the 129th clip now breaks the limit and the plan is
    // refused.
    EXPECT_EQ(
        planPlacement(&commit, {1}, false, 0, 1, true, dropContext()).toMap().value(QStringLiteral("error")).toString(),
        QStringLiteral("放置位置或素材数量无效。"));
}

TEST(PlacementPlanner, MovesWithinTheMagneticMainLane)
{
    // a 0-10 s, b 10-20 s, c 20-30 s on the main lane; c goes to a's end, b makes room after it.
    Project project = Timeline().clip("a", 0, 0, 10000).clip("b", 0, 10000, 10000).clip("c", 0, 20000, 10000).project;
    PlacementContext context = dropContext();
    context.selectedClips = {2};
    // c itself leaves the lane first. The nearest edge to 9 s is then a's end at 10 s, so c takes
    // 10-20 s and b goes to 20-30 s.
    const QVariantMap plan = planPlacement(&project, {}, true, 9000, 0, true, context).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool())
        << plan.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_TRUE(plan.value(QStringLiteral("magneticInsert")).toBool());
    // `shifted` is also set by the magnet: the clip was asked for at 9 s and stands at 10 s.
    EXPECT_TRUE(plan.value(QStringLiteral("shifted")).toBool());
    EXPECT_EQ(plan.value(QStringLiteral("start")).toLongLong(), 10000);
    EXPECT_EQ(project.clips.at(0).startMs, 0);
    EXPECT_EQ(project.clips.at(1).startMs, 20000);
    EXPECT_EQ(project.clips.at(2).startMs, 10000);
    ASSERT_EQ(segmentsOf(plan).size(), 1);
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("id")).toString(), QStringLiteral("c"));
    QStringList displaced;
    for (const QVariant& entry : plan.value(QStringLiteral("displaced")).toList())
        displaced.append(entry.toMap().value(QStringLiteral("id")).toString());
    // Only items outside the selection count as displaced, so c is not listed although it moved as
    // well.
    EXPECT_EQ(displaced, QStringList{QStringLiteral("b")});
}

// One refused move: the selection and the state the context reports about it, with the error
// expected in return.
struct MoveRow {
    const char* name;
    SelectionLists selection;
    bool textsSelected;
    bool busy;
    const char* error;
};

TEST(PlacementPlanner, MovesTheSelectionOrSaysWhyNot)
{
    Project base = library().clip("c0", 0, 0, 5000).clip("c1", 1, 1000, 2000).audio("a0", 0, 2000, 1000).project;
    // Texts and busy items are refused even though a clip is selected. In the last row 7 and 9 lie
    // past the two clips and the one audio clip, so nothing is left to move.
    const QList<MoveRow> rows = {
        {"textsSelected", {{0}, {}, {}}, true, false, "请单独移动文字或音视频素材。"},
        {"busySelection", {{0}, {}, {}}, false, true, "素材正在处理中。"},
        {"nothingInRange", {{7}, {9}, {}}, false, false, "请选择要拖动的素材。"},
    };
    for (const MoveRow& row : rows) {
        Project project = base;
        PlacementContext context = dropContext();
        context.selectedClips = row.selection.clips;
        context.selectedAudio = row.selection.audio;
        context.textsSelected = row.textsSelected;
        context.selectionBusy = row.busy;
        EXPECT_EQ(
            planPlacement(&project, {}, true, 0, 0, false, context).toMap().value(QStringLiteral("error")).toString(),
            QString::fromUtf8(row.error))
            << row.name;
    }

    Project locked = base;
    // It is the source lane that is locked here; the target, lane 0, is free, and the move is
    // refused all the same.
    locked.track(false, 1).locked = true;
    PlacementContext context = dropContext();
    context.selectedClips = {1};
    EXPECT_EQ(planPlacement(&locked, {}, true, 0, 0, false, context).toMap().value(QStringLiteral("error")).toString(),
        QStringLiteral("所选轨道已锁定。"));

    // Clip 1 and audio 0 move together, keeping their offsets and lane distances.
    Project moved = base;
    // `context` still selects clip 1, so the audio clip is added to it and both move as one group.
    context.selectedAudio = {0};
    // The position is where the earliest item goes. c1 starts at 1 s and a0 at 2 s, so moving to 8
    // s adds 7 s to both, giving 8 s and 9 s.
    const QVariantMap plan = planPlacement(&moved, {}, true, 8000, 2, false, context).toMap();
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(moved.clips.at(1).startMs, 8000);
    EXPECT_EQ(moved.music.at(0).startMs, 9000);
    EXPECT_EQ(moved.music.at(0).lane, 0); // audio lanes start again from 0 once emptied
    EXPECT_EQ(segment(plan, 0).value(QStringLiteral("previewLane")).toInt(), 2);
    // The lane to draw on can differ from the stored one: this audio clip is shown on 2 and stored
    // on 0.
    EXPECT_EQ(segment(plan, 1).value(QStringLiteral("previewLane")).toInt(), 2);
    EXPECT_TRUE(plan.value(QStringLiteral("displaced")).toList().isEmpty());
}

} // namespace
} // namespace tesk
