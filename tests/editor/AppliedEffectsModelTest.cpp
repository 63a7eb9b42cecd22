/*
 * Gives AppliedEffectsModel whole lists through setEffects and checks both the rows it ends with
 * and the signals it sends on the way. The tests that own their model attach a
 * QAbstractItemModelTester in Fatal mode before the first list, so a badly announced change stops
 * the run. Announced is built only once the starting rows are in, so its counts cover just the
 * change under test. The last test reaches the model through an opened editor instead and follows
 * it through a range edit, a deletion, an undo and an empty selection.
 */
#include "editor/Canvas/AppliedEffectsModel.h"
#include "EditorTestSupport.h"
#include "TimelineBuilder.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tesk {
namespace {

using clipfx::AppliedEffect;

// Only the id, the name built from it and the end can differ between two of these rows. Rows made
// with the same arguments compare equal, so a changed end is the one difference a test brings in.
AppliedEffect effect(const QString& id, qint64 end = 1000)
{
    AppliedEffect row;
    row.id = id;
    row.clipId = QStringLiteral("clip");
    row.name = QStringLiteral("Effect ") + id;
    row.resourceKind = QStringLiteral("animation");
    row.end = end;
    row.length = 5000;
    return row;
}

// Reads through index() and data(), as a view would, so it checks the role lookup as well as the
// row order.
QStringList idsOf(const AppliedEffectsModel& model)
{
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.data(model.index(i), AppliedEffectsModel::EffectIdRole).toString();
    return ids;
}

// The signals one list change sent.
struct Announced {
    explicit Announced(AppliedEffectsModel* model)
        : changed(model, &QAbstractItemModel::dataChanged)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , reset(model, &QAbstractItemModel::modelReset)
    {
    }
    // Tests read the arguments of changed but only count the others. No test clears a spy, so the
    // counts add up over later setEffects calls.
    QSignalSpy changed, inserted, removed, moved, reset;
};

TEST(AppliedEffectsModel, AMovedRangeAnnouncesOneRoleOfOneRow)
{
    AppliedEffectsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEffects({effect("a"), effect("b"), effect("c")});
    Announced announced(&model);
    model.setEffects({effect("a"), effect("b", 1200), effect("c")});
    // This has to be an ASSERT, because first() on an empty list is undefined.
    ASSERT_EQ(announced.changed.count(), 1);
    const QList<QVariant> change = announced.changed.first();
    // Arguments 0 and 1 are the top left and bottom right index; both at row 1 means the range
    // holds b alone.
    EXPECT_EQ(change.at(0).toModelIndex().row(), 1);
    EXPECT_EQ(change.at(1).toModelIndex().row(), 1);
    // The end went from 1000 to 1200 and nothing else differs, so EndRole must be the only role
    // listed. An empty role list would tell views that everything may have changed.
    EXPECT_EQ(change.at(2).value<QList<int>>(), QList<int>{AppliedEffectsModel::EndRole});
    EXPECT_EQ(model.data(model.index(1), AppliedEffectsModel::EndRole).toLongLong(), 1200);
    EXPECT_EQ(announced.inserted.count() + announced.removed.count() + announced.moved.count(), 0);
    EXPECT_EQ(announced.reset.count(), 0);

    // The count is still the 1 from the call before, so this call added no signal.
    model.setEffects({effect("a"), effect("b", 1200), effect("c")});
    EXPECT_EQ(announced.changed.count(), 1) << "the same list again announces nothing";
}

TEST(AppliedEffectsModel, RowsFollowTheListByIdWithoutAReset)
{
    struct Case {
        const char* why;
        // The three numbers count signals, not rows. Emptying {a, b} expects 2 removals, so the
        // rows leave one at a time and not as one range.
        QStringList before;
        QStringList after;
        int inserted, removed, moved;
    };
    // In the fifth case a goes, leaving b, c, and one move puts c in front. In the last case {a,
    // a, b} becomes {a, b} with a move besides the removal, which fits b passing the second a
    // before that row is taken out.
    const QList<Case> cases{
        {"a swap is one move", {"a", "b"}, {"b", "a"}, 0, 0, 1},
        {"a new effect in the middle is one insert", {"a", "c"}, {"a", "b", "c"}, 1, 0, 0},
        {"a deleted effect is one removal", {"a", "b", "c"}, {"a", "c"}, 0, 1, 0},
        {"an emptied list removes every row", {"a", "b"}, {}, 0, 2, 0},
        {"the last to the front, the first gone", {"a", "b", "c"}, {"c", "b"}, 0, 1, 1},
        {"a second row of one id goes", {"a", "a", "b"}, {"a", "b"}, 0, 1, 1},
    };
    for (const Case& test : cases) {
        AppliedEffectsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QList<AppliedEffect> before;
        for (const QString& id : test.before)
            before << effect(id);
        model.setEffects(before);
        QList<AppliedEffect> after;
        for (const QString& id : test.after)
            after << effect(id);
        // Built between the two setEffects calls, so the inserts that fill the model are not
        // counted.
        Announced announced(&model);
        model.setEffects(after);
        EXPECT_EQ(idsOf(model), test.after) << test.why;
        // Equal ids could still hide stale values, so the stored rows are compared whole too.
        EXPECT_EQ(model.effects(), after) << test.why;
        EXPECT_EQ(announced.inserted.count(), test.inserted) << test.why;
        EXPECT_EQ(announced.removed.count(), test.removed) << test.why;
        EXPECT_EQ(announced.moved.count(), test.moved) << test.why;
        EXPECT_EQ(announced.reset.count(), 0) << test.why;
    }
}

// Random lists over a few ids, duplicates and changed values included: the model always ends as
// the list it was given, through signals the model tester accepts.
TEST(AppliedEffectsModel, AnyListIsTakenAsGiven)
{
    // The fixed seed gives the same lists on each run, so a failing round number can be
    // reproduced.
    QRandomGenerator random(140);
    // One model lives through the 300 rounds, so each list is applied on top of the one before it.
    AppliedEffectsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int round = 0; round < 300; ++round) {
        QList<AppliedEffect> list;
        // bounded(6) gives 0 to 5 rows, so empty lists occur too. With ids drawn from 0 to 4,
        // repeats are common.
        const int size = random.bounded(6);
        for (int i = 0; i < size; ++i) {
            AppliedEffect row = effect(QString::number(random.bounded(5)), 500 + random.bounded(3) * 100);
            row.enabled = random.bounded(2) == 0;
            list << row;
        }
        model.setEffects(list);
        ASSERT_EQ(model.effects(), list) << "round " << round;
        ASSERT_EQ(model.rowCount(), list.size());
        for (int i = 0; i < list.size(); ++i)
            ASSERT_EQ(model.data(model.index(i), AppliedEffectsModel::EffectEnabledRole).toBool(), list.at(i).enabled);
    }
}

// The controller keeps its model in line with `appliedClipEffects`: a range edit reaches the
// edited row alone, a deletion removes it, and an undo brings it back.
TEST(AppliedEffectsModel, TheControllerAnnouncesOnlyTheEditedRow)
{
    Project project = Timeline().clip(QStringLiteral("main"), 0, 0, 30000).project;
    QJsonArray effects;
    // Only the last entry names a kind; the empty text in the first two must read back as
    // "animation".
    for (int i = 0; i < 3; ++i)
        effects.append(QJsonObject{{"id", QString::number(i)}, {"type", 1}, {"start", 1000}, {"end", 3000},
            {"resourceKind", i == 2 ? "effect" : ""}});
    project.clips[0].transform.visual.insert(QStringLiteral("clipEffects"), effects);
    OpenedEditor editor(project);
    editor->selectIndices({0}, {}, {});
    auto* rows = qobject_cast<AppliedEffectsModel*>(editor->clipEffectRows());
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(idsOf(*rows), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(rows->data(rows->index(0), AppliedEffectsModel::ResourceKindRole).toString(), "animation")
        << "an entry without a kind is an animation";
    EXPECT_EQ(rows->data(rows->index(2), AppliedEffectsModel::ResourceKindRole).toString(), "effect");

    Announced announced(rows);
    // The two range edits belong to one gesture, yet the rows have to follow while it is still
    // open.
    editor->beginClipTransform();
    ASSERT_TRUE(editor->editClipEffect(QStringLiteral("main"), QStringLiteral("1"), 1000, 2500));
    ASSERT_TRUE(editor->editClipEffect(QStringLiteral("main"), QStringLiteral("1"), 1000, 2600));
    editor->endClipTransform();
    // Two edits changed the end, to 2500 and then 2600, so at least two signals are due. More are
    // allowed as long as they name row 1 alone.
    ASSERT_GE(announced.changed.count(), 2);
    for (const QList<QVariant>& change : std::as_const(announced.changed)) {
        EXPECT_EQ(change.at(0).toModelIndex().row(), 1);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 1);
    }
    EXPECT_EQ(rows->data(rows->index(1), AppliedEffectsModel::EndRole).toLongLong(), 2600);
    EXPECT_EQ(announced.inserted.count() + announced.removed.count() + announced.moved.count(), 0);

    // With true as the last argument the call removes the entry, as the ids below show.
    ASSERT_TRUE(editor->editClipEffect(QStringLiteral("main"), QStringLiteral("0"), 0, 1, true));
    EXPECT_EQ(idsOf(*rows), (QStringList{"1", "2"}));
    // One undo puts 0 back at its old place in front, not at the end.
    editor->undo();
    EXPECT_EQ(idsOf(*rows), (QStringList{"0", "1", "2"}));
    editor->selectIndices({}, {}, {});
    EXPECT_EQ(rows->rowCount(), 0) << "nothing inspected";
}

} // namespace
} // namespace tesk
