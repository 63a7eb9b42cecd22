/*
 * Checks that a drop or a move made through EditorController does what its preview announced, and
 * that a refused one leaves the project alone. The tests open a small fixed project, take a
 * snapshot and a preview, then commit through the same controller and compare the project, status
 * text, error signal and undo depth. planPlacement and planSelectionPlacement are given a copy of
 * the project, so the commit plan can be examined while the open project is still untouched.
 * Snapshot and preview must therefore be taken before the commit.
 */
#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// An open project: main lane a 0-10 s, b 10-20 s; lane 1 over 2-4 s; audio
// m 0-5 s; texts t0, t1 on lanes 0 and 1. Assets after the long one: v5, m4.
Project placementProject()
{
    // The ids are fixed, so two calls build equal projects and a test can compare the projects of
    // two editors. Drops name assets by index: 0 is the long asset, 1 is v5 and 2 is m4.
    const Project project = Timeline()
                                .withAsset("v5", 5000)
                                .withAsset("m4", 4000, true)
                                .clip("a", 0, 0, 10000)
                                .clip("b", 0, 10000, 10000)
                                .clip("over", 1, 2000, 2000)
                                .audio("m", 0, 0, 5000)
                                .text("t0", 0, 0, 1000)
                                .text("t1", 1, 3000, 1000)
                                .project;
    EXPECT_TRUE(project.valid());
    return project;
}

struct PlacementFixture : OpenedEditor {
    // With `wait` false the constructor returns while the project is still opening; call
    // waitUntilOpen() before reading project().
    explicit PlacementFixture(bool wait = true)
        : OpenedEditor(placementProject(), wait)
    {
    }
    Project project() const { return current(); }
};

// New items get fresh ids on every run; everything else must agree.
QVariantMap withoutNewIds(QVariantMap plan, const Project& before)
{
    QVariantList segments = plan.value(QStringLiteral("segments")).toList();
    for (QVariant& entry : segments) {
        QVariantMap segment = entry.toMap();
        const QString id = segment.value(QStringLiteral("id")).toString();
        const bool existing
            = std::any_of(before.clips.begin(), before.clips.end(), [&](const Clip& c) { return c.id == id; })
            || std::any_of(before.music.begin(), before.music.end(), [&](const MusicClip& c) { return c.id == id; })
            || std::any_of(before.texts.begin(), before.texts.end(), [&](const TextClip& c) { return c.id == id; });
        // Ids that were there before stay in the map, so a plan that names the wrong existing item
        // still compares as different.
        if (!existing)
            segment.remove(QStringLiteral("id"));
        // toMap() returned a copy, so the edited map has to be stored back through the reference.
        entry = segment;
    }
    plan.insert(QStringLiteral("segments"), segments);
    return plan;
}

template <class Item> bool newItemIn(const QList<Item>& before, const QList<Item>& after, qint64 start, int lane)
{
    // Being new is judged by id alone. An old item pushed to the same start and lane does not
    // count, which matters for drops that displace their neighbours.
    return std::any_of(after.begin(), after.end(), [&](const Item& item) {
        const bool existed
            = std::any_of(before.begin(), before.end(), [&](const Item& old) { return old.id == item.id; });
        return !existed && item.startMs == start && item.lane == lane;
    });
}

// A clip or audio clip that `after` holds and `before` did not, at that start and lane.
bool newItemAt(const Project& before, const Project& after, bool audio, qint64 start, int lane)
{
    return audio ? newItemIn(before.music, after.music, start, lane)
                 : newItemIn(before.clips, after.clips, start, lane);
}

struct DropRow {
    const char* name;
    QVariantList assets;
    qint64 position;
    // From 0 up this is a lane number, 200 plus a row number opens a new lane at that row, and -2
    // opens one under lane 0.
    int lane;
};

TEST(EditorPlacement, CommitsWhatThePreviewShowed)
{
    // With the magnet on, the 5 s clip dropped at 9 s goes to the nearest edge, 10 s, and pushes b
    // to 15 s. On lane 1 a drop at 3 s meets "over" (2-4 s) and moves right to 4 s.
    const QList<DropRow> rows = {
        {"magneticInsertOnTheMainLane", {1}, 9000, 0},
        {"overlapShiftOnLaneOne", {1}, 3000, 1},
        {"audioAndVideoTogether", {2, 1}, 30000, 1},
        {"newLaneAtTheTop", {1}, 0, 200},
        {"laneUnderTheMainLane", {2}, 0, -2},
    };
    for (const DropRow& row : rows) {
        // A new editor for each row keeps the rows independent, so the undo depth expected at the
        // end is 1 for each of them.
        PlacementFixture editor;
        const Project before = editor.project();
        const QVariantMap preview = editor->placementPreview(row.assets, false, row.position, row.lane);
        ASSERT_TRUE(preview.value(QStringLiteral("valid")).toBool()) << row.name;
        // The planner writes its result into the project it is given; the copy keeps the open
        // project as it was for placeAssets below.
        Project copy = before;
        const QVariantMap commit
            = editor->planPlacement(&copy, row.assets, false, row.position, row.lane, true).toMap();
        // Both plans made their own ids for the dropped items, so only the rest can be compared.
        EXPECT_EQ(withoutNewIds(preview, before), withoutNewIds(commit, before)) << row.name;

        ASSERT_TRUE(editor->placeAssets(row.assets, row.position, row.lane)) << row.name;
        EXPECT_EQ(editor->statusText(), QStringLiteral("素材已放入时间线")) << row.name;
        EXPECT_TRUE(editor->selectedClipIndexList().isEmpty()) << row.name;
        // The placed items stand where the preview drew them.
        for (const QVariant& entry : preview.value(QStringLiteral("segments")).toList()) {
            const QVariantMap segment = entry.toMap();
            EXPECT_TRUE(newItemAt(before, editor.project(), segment.value(QStringLiteral("audio")).toBool(),
                segment.value(QStringLiteral("start")).toLongLong(), segment.value(QStringLiteral("lane")).toInt()))
                << row.name;
        }
        EXPECT_TRUE(editor.project().valid()) << row.name;
        // One drop is one undo step, also when it adds an audio clip and a video clip together.
        EXPECT_EQ(editor.undoDepth(), 1) << row.name;
    }
}

TEST(EditorPlacement, RefusalsReachTheErrorSignalAndChangeNothing)
{
    PlacementFixture editor;
    const Project before = editor.project();
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // Lanes run from 0 to 31, so 32 is the first one refused.
    EXPECT_FALSE(editor->placeAssets({1}, 0, 32));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("时间位置或轨道数量超出范围。"));
    EXPECT_TRUE(editor.project() == before);
    EXPECT_FALSE(editor->canUndo());

    // Busy while the project opens: the preview holds `valid` alone and the commits say nothing.
    PlacementFixture opening(false);
    ASSERT_TRUE(opening->isBusy());
    QSignalSpy openingErrors(opening.editor.get(), &EditorController::error);
    const QVariantMap busyPreview = opening->placementPreview({1}, false, 0, 0);
    EXPECT_EQ(busyPreview, (QVariantMap{{QStringLiteral("valid"), false}}));
    EXPECT_EQ(opening->selectionPlacementPreview(0, 0, false, QStringLiteral("a")),
        (QVariantMap{{QStringLiteral("valid"), false}}));
    EXPECT_FALSE(opening->placeAssets({1}, 0, 0));
    EXPECT_FALSE(opening->moveSelectionTo(0, 0));
    EXPECT_FALSE(opening->moveSelectionAt(0, 0, false, QStringLiteral("a")));
    EXPECT_EQ(openingErrors.count(), 0);
    // The refused calls must not have been queued either: once open, the project equals the one
    // the first editor loaded from the same builder.
    opening.waitUntilOpen();
    EXPECT_TRUE(opening.project() == before);

    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(editor->placeAssets({1}, 0, 0));
    // With no project open the refusal is silent, so the count stays at the one error from lane
    // 32.
    EXPECT_EQ(errors.count(), 1);
}

TEST(EditorPlacement, BusyClipsMayNotBeMovedByADrop)
{
    PlacementFixture editor;
    // From here on b counts as busy; the tests below depend on which edits would shift it.
    ASSERT_TRUE(editor->beginClipOperation(
        QStringLiteral("b"), false, QStringLiteral("visualProcessing"), QStringLiteral("x")));
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // A magnetic insert before b would move it.
    EXPECT_FALSE(editor->placeAssets({1}, 9000, 0));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("素材正在处理中，不能移动该片段。"));
    // After b nothing busy moves.
    EXPECT_TRUE(editor->placeAssets({1}, 21000, 0));
    // A selected busy clip refuses the move at once.
    editor->selectClip(1);
    // Index 1 is still b, because the clip just placed comes after the existing ones in the list.
    EXPECT_FALSE(editor->moveSelectionTo(40000, 1));
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("素材正在处理中。"));
}

TEST(EditorPlacement, MovesRecordOneUndoPointOrNone)
{
    PlacementFixture editor;
    editor->selectClip(2); // "over" on lane 1 at 2 s
    const int undo = editor.undoDepth();
    // A move to where the clip already stands succeeds but is no edit, so it must not add an undo
    // step.
    EXPECT_TRUE(editor->moveSelectionTo(2000, 1));
    EXPECT_EQ(editor.undoDepth(), undo);
    const QString status = editor->statusText();

    // With the second argument true the selection is what moves, and the asset list stays empty.
    const QVariantMap preview = editor->placementPreview({}, true, 30000, 1);
    ASSERT_TRUE(preview.value(QStringLiteral("valid")).toBool());
    EXPECT_TRUE(editor->moveSelectionTo(30000, 1));
    EXPECT_EQ(editor.undoDepth(), undo + 1);
    EXPECT_EQ(editor->statusText(), QStringLiteral("已移动所选素材"));
    EXPECT_NE(status, editor->statusText());
    EXPECT_EQ(editor.project().clips.at(2).startMs, preview.value(QStringLiteral("start")).toLongLong());
    // The moved clip keeps its index, so the selection still points at it.
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{2});

    // Several rows: the clip and the text move together; the preview is the commit.
    editor->selectIndices({2}, {}, {QStringLiteral("t1")});
    // Rows: t0, t1, video 1 ("over"), video 0, audio 0. Anchor "over" to the same row, later.
    const QVariantMap rowsPreview = editor->selectionPlacementPreview(50000, 2, false, QStringLiteral("over"));
    ASSERT_TRUE(rowsPreview.value(QStringLiteral("valid")).toBool())
        << rowsPreview.value(QStringLiteral("error")).toString().toStdString();
    Project copy = editor.project();
    // A move creates no items, so the two plans can be compared whole, ids included.
    EXPECT_EQ(
        editor->planSelectionPlacement(&copy, 50000, 2, false, QStringLiteral("over"), true).toMap(), rowsPreview);
    EXPECT_TRUE(editor->moveSelectionAt(50000, 2, false, QStringLiteral("over")));
    EXPECT_EQ(editor.undoDepth(), undo + 2);
    EXPECT_TRUE(editor.project() == copy);
    // The same drop again changes nothing and records nothing.
    EXPECT_TRUE(editor->moveSelectionAt(50000, 2, false, QStringLiteral("over")));
    EXPECT_EQ(editor.undoDepth(), undo + 2);

    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // The timeline has five rows, 0 to 4, so row 9 does not exist.
    EXPECT_FALSE(editor->moveSelectionAt(50000, 9, false, QStringLiteral("over")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("目标位置无效。"));
    EXPECT_EQ(editor.undoDepth(), undo + 2);
}

} // namespace
} // namespace tesk
