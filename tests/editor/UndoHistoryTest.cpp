/*
 * Checks the undo and redo bookkeeping and how a selection is turned into ids and back. The first
 * suite runs short step scripts against UndoHistory and uses the playhead as a tag to follow which
 * entry sits where. The capture and restore suites share historyProject(): historyEntry() turns
 * list positions into ids, selectionOfEntry() finds the positions again in the project stored with
 * the entry, and the last test joins the two. The tables hold ids and positions that fit only that
 * project, so a change to its order or ids changes what the rows mean.
 */
#include "editor/History/UndoHistory.h"
#include "editor/History/HistorySelection.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// An entry told apart by its playhead.
HistoryEntry point(qint64 tag)
{
    HistoryEntry entry;
    entry.playhead = tag;
    return entry;
}

// Tags count edits: 0 is the state before the first edit and n the state the nth edit made. So p3
// records the points 0, 1 and 2 and leaves 3 as the present state.
struct StepsCase {
    const char* name;
    // "p" records a point of the present state and makes an edit, "u" undoes,
    // "r" redoes, "d" takes the newest point back as the present state without
    // a redo step; a number repeats the step.
    QString steps;
    int undoCount;
    int redoCount;
    // Tags of the present state, the oldest and newest undo point and the
    // newest redo step; -1 where the list is empty.
    qint64 present;
    qint64 oldestUndo;
    qint64 newestUndo;
    qint64 newestRedo;
};

// Lets GoogleTest print the row's name when it fails, instead of a dump of the struct's bytes. The
// instances themselves are only numbered.
std::ostream& operator<<(std::ostream& out, const StepsCase& c)
{
    return out << c.name;
}

class UndoHistorySteps : public ::testing::TestWithParam<StepsCase> { };

TEST_P(UndoHistorySteps, KeepTheListsWithinTheLimit)
{
    const StepsCase& row = GetParam();
    UndoHistory history;
    qint64 present = 0;
    // Counts up and never steps back, so an edit made after an undo gets a tag no earlier state
    // had: in "p5 u3 p" the present state goes 5, 2, 6.
    qint64 edits = 0;
    for (const QString& token : row.steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A bare letter runs once, "p101" runs 101 times. A count that is not a number reads as 0,
        // and the step would silently not run.
        const int times = token.size() > 1 ? token.mid(1).toInt() : 1;
        for (int i = 0; i < times; ++i) {
            if (token.front() == QLatin1Char('p')) {
                // The point holds the state before the edit, so the present tag moves on only
                // after the push.
                history.push(point(present));
                present = ++edits;
            } else {
                const QChar step = token.front();
                // Undo and redo take the present state along because it becomes the step on the
                // other list; dropNewest() is given none and so has nothing to leave there. A
                // letter other than p, u or d runs as a redo.
                const std::optional<HistoryEntry> entry = step == QLatin1Char('d') ? history.dropNewest()
                    : step == QLatin1Char('u')                                     ? history.undo(point(present))
                                                                                   : history.redo(point(present));
                // An empty list gives no entry and the present state has to stay. In "p105 u101"
                // the last undo finds nothing and 5 remains.
                if (entry)
                    present = entry->playhead;
            }
            // The limit spans both lists together and is checked after each single step. After
            // "p100 u2 r" there are 99 undo points and 1 redo step, which is 100.
            ASSERT_LE(history.undoStack().size() + history.redoStack().size(), UndoHistory::kLimit);
        }
    }
    // New entries sit at the back of both lists. -1 cannot be mistaken for a tag, since tags start
    // at 0.
    const auto tag = [](const QList<HistoryEntry>& list, bool newest) {
        return list.isEmpty() ? qint64(-1) : (newest ? list.constLast() : list.constFirst()).playhead;
    };
    EXPECT_EQ(history.undoStack().size(), row.undoCount);
    EXPECT_EQ(history.redoStack().size(), row.redoCount);
    EXPECT_EQ(present, row.present);
    EXPECT_EQ(tag(history.undoStack(), false), row.oldestUndo);
    EXPECT_EQ(tag(history.undoStack(), true), row.newestUndo);
    EXPECT_EQ(tag(history.redoStack(), true), row.newestRedo);
}

// Two rows traced: p105 records the tags 0 to 104 and keeps 5 to 104, so a hundred undos end at 5
// with 6 as the newest redo step. In "p100 p d" the extra push drops tag 0, and taking point 100
// back does not return it: 1 to 99 remain, 99 points.
INSTANTIATE_TEST_SUITE_P(Steps, UndoHistorySteps,
    ::testing::Values(StepsCase{"the_101st_point_drops_the_oldest", "p101", 100, 0, 101, 1, 100, -1},
        StepsCase{"all_steps_back_reach_the_oldest_point_kept", "p105 u100", 0, 100, 5, -1, -1, 6},
        StepsCase{"an_undo_without_a_point_changes_nothing", "p105 u101", 0, 100, 5, -1, -1, 6},
        StepsCase{"nothing_recorded_nothing_to_step", "u r", 0, 0, 0, -1, -1, -1},
        StepsCase{"redo_walks_forward_again", "p3 u2 r2", 3, 0, 3, 0, 2, -1},
        StepsCase{"a_redo_without_a_step_changes_nothing", "p2 r", 2, 0, 2, 0, 1, -1},
        StepsCase{"a_new_point_empties_the_redo_list", "p5 u3 p", 3, 0, 6, 0, 2, -1},
        StepsCase{"interleaved_steps_move_entries_between_the_lists", "p100" + QString(" u2 r").repeated(30), 70, 30,
            70, 0, 69, 71},
        StepsCase{"redo_at_the_limit_drops_nothing", "p100 u100 r100", 100, 0, 100, 0, 99, -1},
        StepsCase{"a_point_taken_back_leaves_the_redo_list_the_push_cleared", "p3 u p d", 2, 0, 2, 0, 1, -1},
        StepsCase{"a_point_taken_back_from_a_full_list_keeps_the_oldest_lost", "p100 p d", 99, 0, 100, 1, 99, -1},
        StepsCase{"nothing_to_take_back", "d", 0, 0, 0, -1, -1, -1}));

// One undo after three pushes leaves the points 0 and 1 on the undo list and 3 on the redo list,
// so the rename and the clear are tested with neither list empty.
TEST(UndoHistory, ARenameReachesEveryPointAndClearEmptiesBoth)
{
    UndoHistory history;
    for (int i = 0; i < 3; ++i)
        history.push(point(i));
    ASSERT_TRUE(history.undo(point(3)));
    history.renameProject(QStringLiteral("Trip"));
    for (const HistoryEntry& entry : history.undoStack() + history.redoStack())
        EXPECT_EQ(entry.project.name, QStringLiteral("Trip"));
    history.clear();
    EXPECT_TRUE(history.undoStack().isEmpty());
    EXPECT_TRUE(history.redoStack().isEmpty());
}

// Clips a, b, c, music m0 and m1, assets asset-0 and asset-1.
Project historyProject()
{
    // The order of appending fixes the positions used in the tables: a, b, c are clips 0, 1, 2,
    // while m0 and m1 are music 0 and 1, and the assets count the same way.
    Project project;
    for (const char* id : {"asset-0", "asset-1"}) {
        Asset asset;
        asset.id = QString::fromLatin1(id);
        project.assets.append(asset);
    }
    for (const char* id : {"a", "b", "c"}) {
        Clip clip = makeClip(QStringLiteral("asset-0"), 0, 4000);
        clip.id = QString::fromLatin1(id);
        project.clips.append(clip);
    }
    for (const char* id : {"m0", "m1"}) {
        MusicClip clip;
        clip.id = QString::fromLatin1(id);
        clip.assetId = QStringLiteral("asset-1");
        project.music.append(clip);
    }
    return project;
}

// The selection goes in as positions and is expected back as ids; texts are ids on both sides.
struct CaptureCase {
    const char* name;
    HistorySelection present;
    QStringList clipIds;
    QStringList musicIds;
    QStringList textIds;
    QString clipId;
    QString assetId;
};

std::ostream& operator<<(std::ostream& out, const CaptureCase& c)
{
    return out << c.name;
}

class HistoryCapture : public ::testing::TestWithParam<CaptureCase> { };

TEST_P(HistoryCapture, KeepsTheSelectionByIds)
{
    const CaptureCase& row = GetParam();
    const Project project = historyProject();
    const HistoryEntry entry = historyEntry(project, row.present);
    EXPECT_TRUE(entry.project == project);
    EXPECT_EQ(entry.clipIds, row.clipIds);
    EXPECT_EQ(entry.musicIds, row.musicIds);
    EXPECT_EQ(entry.textIds, row.textIds);
    EXPECT_EQ(entry.clipId, row.clipId);
    EXPECT_EQ(entry.assetId, row.assetId);
    EXPECT_EQ(entry.playhead, row.present.playhead);
}

// In the first row the clips {2, 0} become c, a without being sorted, and the focused positions 2
// and 1 become clip c and asset-1. In the second, 5, -1 and 9 match nothing and are left out,
// while the focused clip 7 and asset 4 give empty ids. The playhead is not limited here; that
// happens on restore.
INSTANTIATE_TEST_SUITE_P(Capture, HistoryCapture,
    ::testing::Values(CaptureCase{"indices_become_ids_in_their_order", {{{2, 0}, {1}, {}}, {-1, 2, 1, 1}, 5000},
                          {"c", "a"}, {"m1"}, {}, "c", "asset-1"},
        CaptureCase{
            "stale_indices_are_skipped", {{{1, 5, -1}, {9, 0}, {}}, {-1, 7, -1, 4}, 0}, {"b"}, {"m0"}, {}, "", ""},
        CaptureCase{"text_ids_and_a_playhead_past_the_end_are_kept_as_they_are",
            {{{}, {}, {"t2", "t1"}}, {-1, -1, -1, -1}, 900000}, {}, {}, {"t2", "t1"}, "", ""}));

// The reverse of a capture row: ids and a raw playhead go in, positions and a playhead within the
// limit are expected.
struct RestoreCase {
    const char* name;
    QStringList clipIds;
    QStringList musicIds;
    QStringList textIds;
    QString clipId;
    QString assetId;
    qint64 playhead;
    HistorySelection restored;
};

std::ostream& operator<<(std::ostream& out, const RestoreCase& c)
{
    return out << c.name;
}

class HistoryRestore : public ::testing::TestWithParam<RestoreCase> { };

// Upper bound for the restored playhead. It is unrelated to UndoHistory::kLimit, which counts
// entries.
constexpr qint64 kLimit = 612000;

TEST_P(HistoryRestore, SelectsWhatIsStillThere)
{
    const RestoreCase& row = GetParam();
    HistoryEntry entry;
    entry.project = historyProject();
    entry.clipIds = row.clipIds;
    entry.musicIds = row.musicIds;
    entry.textIds = row.textIds;
    entry.clipId = row.clipId;
    entry.assetId = row.assetId;
    entry.playhead = row.playhead;
    const HistorySelection restored = selectionOfEntry(entry, kLimit);
    // Members are compared one by one so that a failure names the one that differs.
    EXPECT_EQ(restored.lists.clips, row.restored.lists.clips);
    EXPECT_EQ(restored.lists.audio, row.restored.lists.audio);
    EXPECT_EQ(restored.lists.texts, row.restored.lists.texts);
    EXPECT_EQ(restored.focus.inspectedClip, row.restored.focus.inspectedClip);
    EXPECT_EQ(restored.focus.selectedClip, row.restored.focus.selectedClip);
    EXPECT_EQ(restored.focus.selectedMusic, row.restored.focus.selectedMusic);
    EXPECT_EQ(restored.focus.selectedAsset, row.restored.focus.selectedAsset);
    EXPECT_EQ(restored.playhead, row.restored.playhead);
}

// Selected clips decide the current clip ahead of the stored clip id: c and a come back as {0, 2}
// with 0 current, although the id says c. That id counts only when neither clips nor texts are
// selected. Music becomes current, again the lowest, only without a selected clip. The playhead is
// held between 0 and the limit, both included.
INSTANTIATE_TEST_SUITE_P(Restore, HistoryRestore,
    ::testing::Values(RestoreCase{"clips_come_back_ascending_the_lowest_current", {"c", "a"}, {}, {}, "c", "", 5000,
                          {{{0, 2}, {}, {}}, {0, 0, -1, -1}, 5000}},
        RestoreCase{"ids_no_longer_there_are_dropped", {"gone", "b"}, {"gone"}, {}, "", "", 0,
            {{{1}, {}, {}}, {1, 1, -1, -1}, 0}},
        RestoreCase{"without_selected_clips_the_current_clip_follows_its_id", {}, {}, {}, "c", "", 0,
            {{{}, {}, {}}, {-1, 2, -1, -1}, 0}},
        RestoreCase{
            "a_current_clip_that_is_gone_leaves_none", {}, {}, {}, "gone", "", 0, {{{}, {}, {}}, {-1, -1, -1, -1}, 0}},
        RestoreCase{"a_selected_text_keeps_the_current_clip_unset", {}, {}, {"t"}, "c", "", 0,
            {{{}, {}, {"t"}}, {-1, -1, -1, -1}, 0}},
        RestoreCase{"music_is_current_when_no_clip_is_selected", {}, {"m1", "m0"}, {}, "", "", 0,
            {{{}, {0, 1}, {}}, {-1, -1, 0, -1}, 0}},
        RestoreCase{
            "music_beside_a_clip_is_not_current", {"a"}, {"m1"}, {}, "", "", 0, {{{0}, {1}, {}}, {0, 0, -1, -1}, 0}},
        RestoreCase{"the_asset_follows_its_id", {}, {}, {}, "", "asset-1", 0, {{{}, {}, {}}, {-1, -1, -1, 1}, 0}},
        RestoreCase{
            "an_asset_that_is_gone_selects_none", {}, {}, {}, "", "gone", 0, {{{}, {}, {}}, {-1, -1, -1, -1}, 0}},
        RestoreCase{"a_playhead_past_the_limit_stops_at_it", {}, {}, {}, "", "", 900000,
            {{{}, {}, {}}, {-1, -1, -1, -1}, kLimit}},
        RestoreCase{
            "a_playhead_before_zero_starts_at_it", {}, {}, {}, "", "", -50, {{{}, {}, {}}, {-1, -1, -1, -1}, 0}},
        RestoreCase{
            "a_playhead_on_the_limit_stays", {}, {}, {}, "", "", kLimit, {{{}, {}, {}}, {-1, -1, -1, -1}, kLimit}}));

TEST(HistoryRestore, ACapturedSelectionComesBackWhole)
{
    const Project project = historyProject();
    // A selection survives the round trip unchanged only in the form a restore produces: clips
    // ascending, the lowest one current, the playhead within the limit. With {2, 1} the clips
    // would come back as {1, 2} and the comparison would fail.
    const HistorySelection present{{{1, 2}, {}, {}}, {1, 1, -1, 0}, 7000};
    EXPECT_EQ(selectionOfEntry(historyEntry(project, present), kLimit), present);
}

} // namespace
} // namespace tesk
