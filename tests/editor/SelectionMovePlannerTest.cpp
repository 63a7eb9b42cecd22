/*
 * Plans moves of a mixed selection onto other timeline rows or into the gaps between them, and
 * checks both the returned map and the edited project. Each call goes through one helper that
 * snapshots the project, fills the contexts and hands the live project to the planner, which
 * changes it in place even for a preview. Items keep their distances in time and rows, and lanes
 * left empty by a move disappear, so expected lane numbers are those after renumbering. A
 * selection on a single video row is answered by the placement planner with a different map.
 */
#include "editor/Selection/SelectionMovePlanner.h"
#include "editor/Selection/PlacementPlanner.h"

#include "TimelineBuilder.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Plans a move of `selection` in `project` the way the editor does.
QVariantMap plan(Project* project, const SelectionLists& selection, qint64 position, int row, bool insertion,
    const QString& anchor, bool commit = false, bool locked = false)
{
    // The planner edits *project while the context points at this copy for the state before the
    // move, so the copy has to stay alive until the call returns.
    const Project current = *project;
    PlacementContext placement;
    placement.selectedClips = selection.clips;
    placement.selectedAudio = selection.audio;
    placement.textsSelected = !selection.texts.isEmpty();
    // The callback accepts every project, so no refusal in these tests can come from it. Both
    // contexts receive the same one.
    placement.preservesBusyClips = [](const Project&) { return true; };
    SelectionMoveContext context;
    context.selection = selection;
    context.locked = locked;
    context.current = &current;
    context.preservesBusyClips = placement.preservesBusyClips;
    context.placement = placement;
    return planSelectionPlacement(project, position, row, insertion, anchor, commit, context).toMap();
}

QString errorOf(const QVariantMap& plan)
{
    // Gives an empty string when the plan has no error, so it can be printed in any assertion
    // message.
    return plan.value(QStringLiteral("error")).toString();
}

QVariantList segmentsOf(const QVariantMap& plan)
{
    return plan.value(QStringLiteral("segments")).toList();
}

// Rows without text lanes: video lane 1 (row 0), video lane 0 (row 1), audio lane 0 (row 2).
Project twoVideoRows()
{
    // Indices follow the order of the calls: clips 0, 1 and 2 are "top", "bottom" and "stay".
    // "bottom" starts 2500 ms after "top", a distance that a joint move has to keep.
    return Timeline()
        .magnetOff()
        .clip("top", 1, 4000, 1000)
        .clip("bottom", 0, 6500, 1000)
        .clip("stay", 0, 20000, 1000)
        .audio("a", 0, 0, 1000)
        .project;
}

struct RefusalRow {
    const char* name;
    // Held by value, so each row owns its project and an edit made for one case cannot reach
    // another.
    Project project;
    SelectionLists selection;
    qint64 position;
    int row;
    bool insertion;
    const char* anchor;
    const char* error;
    bool locked = false;
};

TEST(SelectionMovePlanner, RefusesMovesThatBreakTheRows)
{
    const SelectionLists both{{0, 1}, {}, {}};
    // Without music there is no audio row, so the row below the last video lane is missing instead
    // of being of the wrong kind.
    Project noAudio = twoVideoRows();
    noAudio.music.clear();
    Project lockedTarget
        = Timeline().magnetOff().clip("top", 2, 0, 1000).clip("mid", 1, 0, 1000).clip("low", 0, 5000, 1000).project;
    // This locks video lane 0, which is row 2 here. Dropping "top" on row 1 sends "mid" to row 2,
    // so the lock is met by the second item and not by the anchor.
    lockedTarget.videoTrack.locked = true;
    Project adjustmentTarget = lockedTarget;
    // Unlocked again, so that the refusal comes from the adjustment layer on lane 0. Its row uses
    // 9000 ms, well past "low" at 5000-6000, to keep an overlap from being the cause.
    adjustmentTarget.videoTrack.locked = false;
    adjustmentTarget.clips[2].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    Project texts = Timeline()
                        .magnetOff()
                        .text("t0", 0, 0, 1000)
                        .text("t1", 1, 0, 1000)
                        .text("stay", 1, 5000, 1000)
                        .clip("v", 0, 0, 1000)
                        .project;
    Project graphics = texts;
    // Both texts on lane 1 become graphics while t0 stays plain, which makes lane 1 a graphic lane
    // for t0.
    for (int i : {1, 2})
        graphics.texts[i].subtitle.insert(QStringLiteral("graphic"), QJsonObject{{QStringLiteral("shape"), 1}});
    // A text clip on a text lane that the project does not list.
    Project strayText = twoVideoRows();
    strayText.texts = {Timeline().text("stray", 3, 0, 1000).project.texts.at(0)};
    Project freeTarget = lockedTarget;
    freeTarget.videoTrack.locked = false;

    // Fresh lanes past the limit of their kind.
    Timeline fullVideo = Timeline().magnetOff();
    // Lanes 0 to 31 are all occupied. Moving c30 and c31 into a gap would empty two lanes, but the
    // fresh ones are counted before those go, so the move is still refused.
    for (int lane = 0; lane < 32; ++lane)
        fullVideo.clip(QStringLiteral("c%1").arg(lane), lane, 0, 1000);
    Project fullText
        = Timeline().magnetOff().text("t0", 0, 0, 1000).text("t1", 1, 0, 1000).clip("v", 0, 0, 1000).project;
    fullText.textTracks.resize(256);

    // With rows 0 to 2 the gap below the last is 3, so row 4 is invalid for any selection.
    // Dropping "top" on row 1 sends "bottom" to row 2, which is audio or absent, and the message
    // then suggests a gap. The overlap rows are traced the same way: at 4500 "mid" covers
    // 4500-5500 on lane 0 and meets "low" at 5000-6000, and t0 covers 4500-5500 on text lane 1 and
    // meets "stay" at 5000-6000.
    const QList<RefusalRow> rows = {
        {"lockedSelection", twoVideoRows(), both, 0, 1, false, "top", "所选素材不可移动。", true},
        {"negativeTime", twoVideoRows(), both, -1, 1, false, "top", "所选素材不可移动。"},
        {"nothingSelected", twoVideoRows(), {}, 0, 1, false, "top", "目标位置无效。"},
        {"anchorNotSelected", twoVideoRows(), both, 0, 1, false, "stay", "目标位置无效。"},
        {"rowPastTheGapBelow", twoVideoRows(), both, 0, 4, false, "top", "目标位置无效。"},
        {"itemOnALaneWithoutARow", strayText, {{0}, {}, {"stray"}}, 0, 1, false, "top", "目标位置无效。"},
        {"oneVideoRowOntoAudio", twoVideoRows(), {{1}, {}, {}}, 0, 2, false, "bottom", "轨道类型不匹配。"},
        {"oneVideoRowPastTheRows", twoVideoRows(), {{1}, {}, {}}, 0, 3, false, "bottom", "轨道类型不匹配。"},
        {"secondRowWouldBeAudio", twoVideoRows(), both, 0, 1, false, "top",
            "无法在保持多轨相对位置时放入该位置，请拖至轨道间隙。"},
        {"secondRowWouldBeMissing", noAudio, both, 0, 1, false, "top",
            "无法在保持多轨相对位置时放入该位置，请拖至轨道间隙。"},
        {"textRowBelowVideo", texts, {{0}, {}, {"t0"}}, 0, 3, true, "t0", "文字轨道保持在音视频轨道上方。"},
        {"lockedTargetLane", lockedTarget, {{0, 1}, {}, {}}, 0, 1, false, "top", "目标轨道已锁定。"},
        {"otherTrackKind", adjustmentTarget, {{0, 1}, {}, {}}, 9000, 1, false, "top", "目标轨道不支持此素材类型。"},
        {"plainTextOntoAGraphicLane", graphics, {{}, {}, {"t0"}}, 9000, 1, false, "t0", "目标轨道不支持此素材类型。"},
        {"overlapsAClip", freeTarget, {{0, 1}, {}, {}}, 4500, 1, false, "top", "目标位置有重叠素材。"},
        {"overlapsAText", texts, {{}, {}, {"t0"}}, 4500, 1, false, "t0", "目标位置有重叠字幕。"},
        {"insertionPastTheVideoLanes", fullVideo.project, {{30, 31}, {}, {}}, 0, 0, true, "c31", "轨道数量超限。"},
        {"insertionPastTheTextLanes", fullText, {{}, {}, {"t0", "t1"}}, 0, 0, true, "t0", "文字轨道数量超限。"},
    };
    for (const RefusalRow& r : rows) {
        Project project = r.project;
        // The messages are UTF-8 literals and are decoded explicitly before the comparison below;
        // the wording is part of what is checked.
        const QVariantMap result
            = plan(&project, r.selection, r.position, r.row, r.insertion, QString::fromUtf8(r.anchor), false, r.locked);
        EXPECT_FALSE(result.value(QStringLiteral("valid")).toBool()) << r.name;
        EXPECT_EQ(errorOf(result), QString::fromUtf8(r.error)) << r.name;
    }
}

TEST(SelectionMovePlanner, MovesSeveralRowsKeepingDistances)
{
    // Video lanes 2 (row 0), 1 (row 1), 0 (row 2); the selection sits on rows 0 and 1.
    Project project = Timeline()
                          .magnetOff()
                          .clip("top", 2, 4000, 1000)
                          .clip("mid", 1, 6500, 1000)
                          .clip("low", 0, 20000, 1000)
                          .project;
    // The selection starts at 4000 and is sent to 10000, a shift of 6000, so "mid" goes from 6500
    // to 12500. The anchor goes from row 0 to row 1 and "mid" follows by the same step, from row 1
    // to row 2.
    const QVariantMap result = plan(&project, {{0, 1}, {}, {}}, 10000, 1, false, QStringLiteral("top"));
    ASSERT_TRUE(result.value(QStringLiteral("valid")).toBool()) << errorOf(result).toStdString();
    // Fixes the number of keys, so adding one to the plan means changing this line too; the
    // segment size below works alike.
    EXPECT_EQ(result.size(), 4);
    EXPECT_EQ(result.value(QStringLiteral("start")).toLongLong(), 10000);
    const QVariantList segments = segmentsOf(result);
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments.at(0).toMap().value(QStringLiteral("start")).toLongLong(), 10000);
    EXPECT_EQ(segments.at(1).toMap().value(QStringLiteral("start")).toLongLong(), 12500);
    // Preview rows use the numbering from before the move. Once the top lane is gone the same two
    // clips sit on rows 0 and 1.
    EXPECT_EQ(segments.at(0).toMap().value(QStringLiteral("previewRow")).toInt(), 1);
    EXPECT_EQ(segments.at(1).toMap().value(QStringLiteral("previewRow")).toInt(), 2);
    EXPECT_EQ(segments.at(0).toMap().size(), 9);
    // The top lane emptied and went; the clips now share the rows below.
    EXPECT_EQ(project.clips.at(0).lane, 1);
    // "mid" at 12500-13500 and "low" at 20000-21000 fit on lane 0 together.
    EXPECT_EQ(project.clips.at(1).lane, 0);
    EXPECT_EQ(project.clips.at(2).lane, 0);
    EXPECT_EQ(project.videoLaneCount, 2);
    EXPECT_TRUE(result.value(QStringLiteral("displaced")).toList().isEmpty());
}

TEST(SelectionMovePlanner, TouchingIsNoOverlap)
{
    Project touching = Timeline()
                           .magnetOff()
                           .clip("top", 1, 0, 1000)
                           .clip("low", 0, 0, 1000)
                           .clip("stay", 0, 6000, 1000)
                           .text("t", 0, 0, 1000)
                           .project;
    // low ends exactly where stay starts.
    Project project = touching;
    // The text lane takes row 0, so row 1 is the lane "top" is already on and only the time
    // changes. "low" then covers 5000-6000; one millisecond later it ends at 6001 and overlaps
    // "stay".
    EXPECT_TRUE(plan(&project, {{0, 1}, {}, {}}, 5000, 1, false, QStringLiteral("top"))
                    .value(QStringLiteral("valid"))
                    .toBool());
    // The accepted plan has already moved the clips, so the second case needs a new copy.
    project = touching;
    EXPECT_EQ(errorOf(plan(&project, {{0, 1}, {}, {}}, 5001, 1, false, QStringLiteral("top"))),
        QStringLiteral("目标位置有重叠素材。"));
}

TEST(SelectionMovePlanner, InsertsFreshLanesInAGap)
{
    Project project
        = Timeline().magnetOff().clip("top", 2, 4000, 1000).clip("mid", 1, 6500, 1000).clip("low", 0, 0, 1000).project;
    // The position is where the earliest selected item goes, not the anchor: with "mid" as anchor
    // and position 0, "top" lands at 0 and "mid" at 2500. Two lanes are added to three and the two
    // emptied ones are dropped, which leaves three.
    const QVariantMap result = plan(&project, {{0, 1}, {}, {}}, 0, 0, true, QStringLiteral("mid"));
    ASSERT_TRUE(result.value(QStringLiteral("valid")).toBool()) << errorOf(result).toStdString();
    // Both segments report the gap's own number, although each gets a lane of its own.
    for (const QVariant& segment : segmentsOf(result))
        EXPECT_EQ(segment.toMap().value(QStringLiteral("previewRow")).toInt(), 0);
    // The old lanes emptied and went: "top" stays above "mid", "low" is lane 0.
    EXPECT_EQ(project.videoLaneCount, 3);
    EXPECT_EQ(project.clips.at(0).lane, 2);
    EXPECT_EQ(project.clips.at(1).lane, 1);
    EXPECT_EQ(project.clips.at(2).lane, 0);
    EXPECT_EQ(project.clips.at(0).startMs, 0);
    EXPECT_EQ(project.clips.at(1).startMs, 2500);
    EXPECT_TRUE(project.valid());
}

TEST(SelectionMovePlanner, MovesTextVideoAndAudioIntoAGap)
{
    // Rows: text 0, video 0, audio 0; the gap above the video row takes all three.
    Project project = Timeline()
                          .magnetOff()
                          .text("t", 0, 1000, 1000)
                          .clip("v", 0, 2000, 1000)
                          .audio("a", 0, 3000, 1000)
                          .clip("stay", 0, 9000, 1000)
                          .audio("bed", 0, 9000, 1000)
                          .text("caption", 0, 9000, 1000)
                          .project;
    // The unselected items on each lane keep the old lanes from emptying, so each kind ends with
    // two. The earliest start, 1000, goes to 20000 and the shift of 19000 applies to video and
    // audio as well.
    const QVariantMap result = plan(&project, {{0}, {0}, {"t"}}, 20000, 1, true, QStringLiteral("v"), true);
    ASSERT_TRUE(result.value(QStringLiteral("valid")).toBool()) << errorOf(result).toStdString();
    for (const QVariant& segment : segmentsOf(result))
        EXPECT_EQ(segment.toMap().value(QStringLiteral("previewRow")).toInt(), 1);
    // Rows now: text 0, new text, new video, video 0, new audio, audio 0 — renumbered.
    EXPECT_EQ(project.textTracks.size(), 2);
    // Lane numbers run in different directions: text and audio lanes count from the top down,
    // video lanes from the bottom up. The new lane nearest the gap is therefore text 1, video 1
    // and audio 0.
    EXPECT_EQ(project.texts.at(0).lane, 1);
    EXPECT_EQ(project.texts.at(1).lane, 0);
    EXPECT_EQ(project.clips.at(0).lane, 1);
    EXPECT_EQ(project.clips.at(1).lane, 0);
    EXPECT_EQ(project.music.at(0).lane, 0);
    EXPECT_EQ(project.music.at(1).lane, 1);
    EXPECT_EQ(project.texts.at(0).startMs, 20000);
    EXPECT_EQ(project.clips.at(0).startMs, 21000);
    EXPECT_EQ(project.music.at(0).startMs, 22000);
    EXPECT_TRUE(project.valid());
}

TEST(SelectionMovePlanner, OneVideoRowGoesToThePlacementPlanner)
{
    Project project = twoVideoRows();
    QVariantMap result = plan(&project, {{1}, {}, {}}, 9000, 1, false, QStringLiteral("bottom"));
    ASSERT_TRUE(result.value(QStringLiteral("valid")).toBool());
    // The "layout" key shows that the placement planner answered; plans made for several rows or
    // for text have exactly four keys.
    EXPECT_TRUE(result.contains(QStringLiteral("layout")));
    EXPECT_EQ(segmentsOf(result).at(0).toMap().value(QStringLiteral("previewRow")).toInt(), 1);

    project = twoVideoRows();
    // Row 3 is refused as a drop target but valid as an insertion, where it means the gap under
    // the audio row. Unlike a gap insertion of several rows, this one carries no preview row.
    result = plan(&project, {{1}, {}, {}}, 9000, 3, true, QStringLiteral("bottom"));
    ASSERT_TRUE(result.value(QStringLiteral("valid")).toBool());
    EXPECT_TRUE(result.contains(QStringLiteral("layout")));
    EXPECT_FALSE(segmentsOf(result).at(0).toMap().contains(QStringLiteral("previewRow")));
}

TEST(SelectionMovePlanner, OneTextRowIsPlannedHere)
{
    Project project
        = Timeline().magnetOff().text("t0", 0, 0, 1000).text("t1", 1, 0, 1000).clip("v", 0, 0, 1000).project;
    // Text lane 1 is row 1. t0 arrives at 3000-4000, clear of t1 at 0-1000, so they can share the
    // lane.
    const QVariantMap result = plan(&project, {{}, {}, {"t0"}}, 3000, 1, false, QStringLiteral("t0"));
    ASSERT_TRUE(result.value(QStringLiteral("valid")).toBool()) << errorOf(result).toStdString();
    EXPECT_EQ(result.size(), 4);
    const QVariantMap segment = segmentsOf(result).at(0).toMap();
    EXPECT_TRUE(segment.value(QStringLiteral("text")).toBool());
    EXPECT_EQ(segment.value(QStringLiteral("name")).toString(), QStringLiteral("t0"));
    // Text lane 0 emptied: t0 and t1 now share lane 0.
    EXPECT_EQ(project.texts.at(0).startMs, 3000);
    EXPECT_EQ(project.texts.at(0).lane, 0);
    EXPECT_EQ(project.textTracks.size(), 1);
}

TEST(SelectionMovePlanner, TextMainTrackPacksAroundTheMovedClip)
{
    // Main text lane 0: a 0-2 s, b 2-4 s, c 4-6 s; c moves to near b's start.
    Project project = Timeline()
                          .main({"a", "b", "c"})
                          .text("a", 0, 0, 2000)
                          .text("b", 0, 2000, 2000)
                          .text("c", 0, 4000, 2000)
                          .clip("v", 0, 0, 1000)
                          .project;
    // The drop at 2100 settles on the 2000 boundary: c takes 2000-4000 and b is pushed to
    // 4000-6000. The returned start is the settled time, not the requested one.
    const QVariantMap result = plan(&project, {{}, {}, {"c"}}, 2100, 0, false, QStringLiteral("c"));
    ASSERT_TRUE(result.value(QStringLiteral("valid")).toBool()) << errorOf(result).toStdString();
    EXPECT_EQ(result.value(QStringLiteral("start")).toLongLong(), 2000);
    EXPECT_EQ(project.texts.at(0).startMs, 0);
    EXPECT_EQ(project.texts.at(2).startMs, 2000);
    EXPECT_EQ(project.texts.at(1).startMs, 4000);
    // The list stays empty even though b moved, so it does not report the shifts made by packing
    // the main track.
    EXPECT_TRUE(result.value(QStringLiteral("displaced")).toList().isEmpty());
}

TEST(SelectionMovePlanner, OnlyTheCommitChecksTheProjectLimits)
{
    // A time the project may not hold: the preview still plans it.
    Project preview = Timeline().magnetOff().text("t0", 0, 0, 1000).text("t1", 1, 0, 1000).project;
    // Copied before the first plan, because a preview edits its project as well.
    Project commit = preview;
    // Row 0 is the lane t0 is already on, so nothing but the time can cause a refusal. The same
    // move passes as a preview and fails with the commit flag set, so a valid preview does not
    // promise a valid commit.
    EXPECT_TRUE(plan(&preview, {{}, {}, {"t0"}}, kMaxProjectTimeMs + 1, 0, false, QStringLiteral("t0"))
                    .value(QStringLiteral("valid"))
                    .toBool());
    EXPECT_EQ(errorOf(plan(&commit, {{}, {}, {"t0"}}, kMaxProjectTimeMs + 1, 0, false, QStringLiteral("t0"), true)),
        QStringLiteral("放置超出范围，原素材未改动。"));
}

} // namespace
} // namespace tesk
