/*
 * Drives the two text list models through their setters and checks both the resulting rows and the
 * exact Qt notifications sent on the way. The models run inside Watched, which adds Qt's
 * consistency checks and signal spies; rowKeys and cueIds reduce the rows to ids for comparison.
 * Row content is read through data() with numeric roles, and the two models give the same number
 * different meanings. The spies count from construction on, so a test that measures a single step
 * clears them after its setup calls.
 */
#include "editor/Text/TextListModels.h"
#include "../model/RenderingTestSupport.h"
#include "app/UiLanguage.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace tesk {
namespace {

using renderingtest::textOn;

// A model under Qt's own consistency checks, with spies on its notifications.
template <typename Model> struct Watched {
    // The model has to stay the first member: members are built in declaration order and destroyed
    // in reverse, so the tester and the spies attach to a finished model and are gone before it
    // is.
    Model model;
    // In Fatal mode a broken model contract, such as a row signal that does not match the row
    // count, ends the test process instead of recording one failed expectation.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy inserts{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removes{&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy moves{&model, &QAbstractItemModel::rowsMoved};
    QSignalSpy changes{&model, &QAbstractItemModel::dataChanged};

    // Zero means that none of the five watched signals fired. Signals without a spy, such as
    // layoutChanged, do not enter the sum.
    int notifications() const
    {
        return int(resets.count() + inserts.count() + removes.count() + moves.count() + changes.count());
    }
    void clear()
    {
        for (QSignalSpy* spy : {&resets, &inserts, &removes, &moves, &changes})
            spy->clear();
    }
};

// A merged row appears here under its first clip's id alone, so four merged clips yield one key;
// the full membership is in the row's ids.
QStringList rowKeys(const TimelineTextModel& model)
{
    QStringList keys;
    for (const TimelineTextModel::Visible& row : model.rows())
        keys.append(row.ids.first());
    return keys;
}

TEST(TimelineTextModel, ShortClipsMergePerLaneAndBucket)
{
    Watched<TimelineTextModel> w;
    QList<TextClip> clips;
    // With a bucket of 100, the clips at 0, 25, 50 and 75 share a row that ends at 75 + 20 = 95.
    // The clip at 80 would end at exactly 100 and gets a row of its own.
    for (qint64 start : {0, 25, 50, 75, 80})
        clips.append(textOn(QStringLiteral("s%1").arg(start), 0, start, 20));
    // The marked clip (30 to 50) and "after" (60 to 80) are short and share lane 1 and its first
    // bucket, yet they stay apart: a clip with markers keeps its own row.
    TextClip marked = textOn(QStringLiteral("marked"), 0, 30, 20);
    marked.lane = 1;
    marked.markers = {5};
    clips.append(marked);
    clips.append(textOn(QStringLiteral("after"), 1, 60, 20));
    // A clip as long as the bucket, 100, is no longer short and does not merge.
    clips.append(textOn(QStringLiteral("long"), 2, 0, 100));
    clips.append(textOn(QStringLiteral("longNext"), 2, 100, 20));
    // The arguments are the view's start and end, the held clip ids, the merge bucket and the
    // first and last lane. A bucket of 0, as in the window test below, goes with unmerged rows.
    w.model.setViewport(0, 1000, {}, 100, 0, 255);
    w.model.setClips(clips);

    EXPECT_EQ(rowKeys(w.model), (QStringList{"s0", "s80", "marked", "after", "long", "longNext"}));
    const TimelineTextModel::Visible& merged = w.model.rows().first();
    EXPECT_EQ(merged.ids, (QStringList{"s0", "s25", "s50", "s75"}));
    const QVariantMap data = w.model.data(w.model.index(0), 256).toMap();
    EXPECT_EQ(data.value(QStringLiteral("text")).toString(), QStringLiteral("字幕 · 4"));
    EXPECT_EQ(data.value(QStringLiteral("start")).toLongLong(), 0);
    // The merged length runs from the first start to the last end, 0 to 95; it is not the sum of
    // the four lengths, which would be 80.
    EXPECT_EQ(data.value(QStringLiteral("length")).toLongLong(), 95);
    EXPECT_TRUE(data.value(QStringLiteral("aggregated")).toBool());
    // QVariantMap keeps its keys sorted, so the expected list is alphabetical. A key added to the
    // row map has to be added here at its sorted place.
    EXPECT_EQ(data.keys(),
        (QStringList{"aggregated", "enabled", "graphic", "id", "ids", "lane", "length", "markers", "start", "text"}));
    EXPECT_FALSE(w.model.data(w.model.index(1), 256).toMap().value(QStringLiteral("aggregated")).toBool());
    EXPECT_EQ(w.resets.count(), 0);
}

// A merged row's name is the one worded text of the rows: a change of language renames it with
// one data change of that row, back and forth, and leaves a model without merged rows silent.
TEST(TimelineTextModel, ALanguageChangeRenamesOnlyTheMergedRows)
{
    // The language object is shared by the whole process. The test sets "zh" itself before reading
    // the Chinese wording, and ends on "zh" so that later tests do not inherit English.
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("zh"));
    Watched<TimelineTextModel> merging;
    Watched<TimelineTextModel> plain;
    QList<TextClip> clips;
    for (qint64 start : {0, 25, 50})
        clips.append(textOn(QStringLiteral("s%1").arg(start), 0, start, 20));
    clips.append(textOn(QStringLiteral("long"), 1, 0, 1000));
    merging.model.setViewport(0, 1000, {}, 100, 0, 255);
    merging.model.setClips(clips);
    // Clips of length 1000 are far above the bucket of 100, and this model is given no viewport at
    // all, so it has no worded row to rename.
    plain.model.setClips({textOn(QStringLiteral("a"), 0, 0, 1000), textOn(QStringLiteral("b"), 1, 0, 1000)});
    ASSERT_EQ(rowKeys(merging.model), (QStringList{"s0", "long"}));
    const auto text = [](const TimelineTextModel& model, int row) {
        return model.data(model.index(row), 256).toMap().value(QStringLiteral("text")).toString();
    };
    const QString chinese = QStringLiteral("字幕 · 3");
    ASSERT_EQ(text(merging.model, 0), chinese);
    const QString plainText = text(plain.model, 0);
    merging.clear();
    plain.clear();

    language->setLanguage(QStringLiteral("en"));
    EXPECT_NE(text(merging.model, 0), chinese);
    // The English wording is left open; only the trailing count of merged clips, 3, has to survive
    // the change.
    EXPECT_TRUE(text(merging.model, 0).endsWith(QStringLiteral("3"))) << text(merging.model, 0).toStdString();
    ASSERT_EQ(merging.changes.count(), 1);
    EXPECT_EQ(merging.changes.first().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(merging.notifications(), 1);
    EXPECT_EQ(plain.notifications(), 0);
    EXPECT_EQ(text(plain.model, 0), plainText);

    language->setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(text(merging.model, 0), chinese);
    // The spies were not cleared after the first switch, so 2 means one further change for the way
    // back.
    EXPECT_EQ(merging.notifications(), 2);
    EXPECT_EQ(plain.notifications(), 0);
}

TEST(TimelineTextModel, RowsChangeOneAtATimeAndNeverReset)
{
    Watched<TimelineTextModel> w;
    QList<TextClip> clips{textOn(QStringLiteral("a"), 0, 0, 1000), textOn(QStringLiteral("b"), 0, 2000, 1000),
        textOn(QStringLiteral("c"), 1, 500, 1000)};
    // Markers are offsets from the clip's start, and the clip is 1000 long: 100 is served, while
    // 1000, exactly at the end, and 1500 are dropped.
    clips[1].markers = {100, 1000, 1500};
    w.model.setClips(clips);
    ASSERT_EQ(rowKeys(w.model), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(w.model.data(w.model.index(1), 256).toMap().value(QStringLiteral("markers")).toList(),
        QVariantList{qint64(100)});
    // Rows outside 0 to 2 and a role past 257 yield an invalid QVariant. The list is flat, so a
    // row used as a parent has no children.
    EXPECT_FALSE(w.model.data(w.model.index(-1), 256).isValid());
    EXPECT_FALSE(w.model.data(w.model.index(3), 256).isValid());
    EXPECT_FALSE(w.model.data(w.model.index(0), 258).isValid());
    EXPECT_EQ(w.model.rowCount(w.model.index(0)), 0);
    w.clear();

    // An equal list, with data of its own, changes nothing.
    QList<TextClip> equal = clips;
    // QList shares its data on copy. Detaching forces a separate buffer, so the silence below has
    // to come from comparing clips and not from a shared pointer.
    equal.detach();
    w.model.setClips(equal);
    EXPECT_EQ(w.notifications(), 0);

    // A new text is one data change of its row, with both roles.
    equal[2].text = QStringLiteral("改");
    w.model.setClips(equal);
    ASSERT_EQ(w.changes.count(), 1);
    EXPECT_EQ(w.changes.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(w.changes.first().at(2).value<QList<int>>(), (QList<int>{256, 257}));
    EXPECT_EQ(w.notifications(), 1);
    w.clear();

    // A clip moved to another lane moves its row; a removed clip removes one row.
    equal[0].lane = 2;
    // After this, "a" is on lane 2 and "c" on lane 1, and rows follow lanes, so the order becomes
    // c, a. The single removal counted below belongs to "b"; a move done as remove and insert
    // would make it two.
    equal.removeAt(1);
    w.model.setClips(equal);
    EXPECT_EQ(rowKeys(w.model), (QStringList{"c", "a"}));
    EXPECT_EQ(w.removes.count(), 1);
    EXPECT_EQ(w.resets.count(), 0);
}

TEST(TimelineTextModel, TheWindowReloadsOnlyWhenTheViewLeavesIt)
{
    Watched<TimelineTextModel> w;
    w.model.setClips({textOn(QStringLiteral("early"), 0, 100, 200), textOn(QStringLiteral("late"), 0, 4000, 200)});
    // The window adds a margin on both sides of the view: the view's own width, but at least 500.
    // The view 1000 to 2000 loads 0 to 3000, and the 100 wide view 3500 to 3600 loads 3000 to
    // 4100. That last window cuts "late" (4000 to 4200), which still shows because overlap is
    // enough.
    const struct {
        const char* name;
        qint64 start, end;
        qint64 windowStart, windowEnd;
        QStringList rows;
    } steps[] = {
        {"aFirstView", 1000, 2000, 0, 3000, {"early"}},
        {"insideTheWindow", 1500, 2500, 0, 3000, {"early"}},
        {"pastItsEnd", 2500, 3500, 1500, 4500, {"late"}},
        {"narrowedFarBelowTheWindow", 3500, 3600, 3000, 4100, {"late"}},
        {"aWiderViewInside", 3400, 3900, 3000, 4100, {"late"}},
    };
    for (const auto& step : steps) {
        w.model.setViewport(step.start, step.end, {}, 0, 0, 255);
        EXPECT_EQ(w.model.windowStart(), step.windowStart) << step.name;
        EXPECT_EQ(w.model.windowEnd(), step.windowEnd) << step.name;
        EXPECT_EQ(rowKeys(w.model), step.rows) << step.name;
    }

    // A wide view narrowed inside its window reloads at the same zoom.
    w.model.setViewport(10000, 20000, {}, 0, 0, 255);
    EXPECT_EQ(w.model.windowStart(), 0);
    EXPECT_EQ(w.model.windowEnd(), 30000);
    // The view 12000 to 13000 lies well inside 0 to 30000, but the window is now far too wide for
    // it, so it shrinks to start at 12000 - 1000 = 11000.
    w.model.setViewport(12000, 13000, {}, 0, 0, 255);
    EXPECT_EQ(w.model.windowStart(), 11000);
    EXPECT_EQ(w.resets.count(), 0);
}

TEST(TimelineTextModel, AHeldClipKeepsItsRow)
{
    Watched<TimelineTextModel> w;
    // Both clips are 10 long and adjacent on one lane, so without the hold they would merge in the
    // bucket of 100.
    w.model.setClips({textOn(QStringLiteral("held"), 3, 0, 10), textOn(QStringLiteral("next"), 3, 10, 10)});
    w.model.setViewport(0, 1000, {QStringLiteral("held")}, 100, 0, 255);
    EXPECT_EQ(rowKeys(w.model), (QStringList{"held", "next"})) << "a held clip is never merged into";
    w.model.setViewport(500000, 501000, {QStringLiteral("held")}, 100, 0, 255);
    EXPECT_EQ(rowKeys(w.model), QStringList{"held"});
    // A first lane of 256 with a last lane of -1 is an empty range. The held clip survives it, as
    // it survived the distant view above; once released, it goes too.
    w.model.setViewport(0, 1000, {QStringLiteral("held")}, 100, 256, -1);
    EXPECT_EQ(rowKeys(w.model), QStringList{"held"}) << "no text lane in view";
    w.model.setViewport(0, 1000, {}, 100, 256, -1);
    EXPECT_TRUE(rowKeys(w.model).isEmpty());
    EXPECT_EQ(w.resets.count(), 0);
}

TEST(TimelineTextModel, SelectionMarksWholeRowsInRuns)
{
    Watched<TimelineTextModel> w;
    w.model.setViewport(0, 1000, {}, 100, 0, 255);
    w.model.setClips({textOn(QStringLiteral("m1"), 0, 0, 20), textOn(QStringLiteral("m2"), 0, 30, 20),
        textOn(QStringLiteral("b"), 1, 0, 500), textOn(QStringLiteral("c"), 2, 0, 500),
        textOn(QStringLiteral("d"), 3, 0, 500)});
    ASSERT_EQ(rowKeys(w.model), (QStringList{"m1", "b", "c", "d"}));
    w.clear();
    // Row 0 is selected through "m2", its second clip, and rows 1 and 3 through their own ids. Row
    // 2 stays unselected and splits the change into two signals.
    w.model.setSelection({QStringLiteral("m2"), QStringLiteral("b"), QStringLiteral("d")});
    EXPECT_TRUE(w.model.data(w.model.index(0), 257).toBool()) << "one clip of a merged row marks the row";
    EXPECT_FALSE(w.model.data(w.model.index(2), 257).toBool());
    // Rows 0-1 and row 3: two runs, role 257 only.
    ASSERT_EQ(w.changes.count(), 2);
    EXPECT_EQ(w.changes.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(w.changes.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_EQ(w.changes.at(1).at(0).toModelIndex().row(), 3);
    EXPECT_EQ(w.changes.at(1).at(2).value<QList<int>>(), QList<int>{257});
    w.clear();
    // The same ids in another order are the same selection, so nothing is sent.
    w.model.setSelection({QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("m2")});
    EXPECT_EQ(w.notifications(), 0);
}

// The "imported" flag is what makes the clip a cue; a plain textOn clip is left out of the
// subtitle list. The source text is derived from the id so that a test can tell the rows apart.
TextClip cue(const QString& id, int lane, qint64 start, const QString& text)
{
    TextClip clip = textOn(id, lane, start, 500);
    clip.text = text;
    clip.subtitle.insert(QStringLiteral("imported"), true);
    clip.subtitle.insert(QStringLiteral("sourceText"), QStringLiteral("src-") + id);
    return clip;
}

QStringList cueIds(const SubtitleListModel& model)
{
    QStringList ids;
    for (const SubtitleListModel::Row& row : model.rows())
        ids.append(row.id);
    return ids;
}

TEST(SubtitleListModel, CuesInStartOrderNumberedBeforeTheSearch)
{
    Watched<SubtitleListModel> w;
    // "title" has no cue flag and gets no row. "c1" and "c1b" both start at 1000 and come out in
    // that order.
    QList<TextClip> clips{cue(QStringLiteral("c2"), 0, 2000, QStringLiteral("Hello world")),
        textOn(QStringLiteral("title"), 1, 0, 500), cue(QStringLiteral("c1"), 0, 1000, QStringLiteral("first")),
        cue(QStringLiteral("c1b"), 2, 1000, QStringLiteral("second HELLO")), cue(QStringLiteral("far"), 9, 0, "x")};
    // Three states cover lanes 0 to 2, so "far" on lane 9 has none to look up and must still get a
    // row.
    const QList<TrackState> tracks{TrackState{}, TrackState{}, TrackState{}};
    w.model.setClips(clips, tracks);
    EXPECT_EQ(cueIds(w.model), (QStringList{"far", "c1", "c1b", "c2"}));
    EXPECT_FALSE(w.model.rows().first().locked) << "a lane beyond the states is unlocked";
    const QModelIndex second = w.model.index(1);
    EXPECT_EQ(w.model.data(second, 257).toString(), QStringLiteral("first"));
    EXPECT_EQ(w.model.data(second, 258).toLongLong(), 1000);
    EXPECT_EQ(w.model.data(second, 259).toLongLong(), 500);
    EXPECT_EQ(w.model.data(second, 260).toInt(), 2);
    EXPECT_EQ(w.model.data(second, 261).toString(), QStringLiteral("src-c1"));
    EXPECT_FALSE(w.model.data(second, 263).isValid());
    EXPECT_EQ(w.model.roleNames().value(262), QByteArray("cueLocked"));

    QSignalSpy searched(&w.model, &SubtitleListModel::searchChanged);
    w.model.setSearch(QStringLiteral("hello"));
    EXPECT_EQ(cueIds(w.model), (QStringList{"c1b", "c2"}));
    // Numbers are given over the full list far, c1, c1b, c2 and survive the filter, so the first
    // match shows 3 and not 1. Matching ignores case: "hello" finds "second HELLO".
    EXPECT_EQ(w.model.rows().at(0).number, 3);
    EXPECT_EQ(w.model.rows().at(1).number, 4);
    w.model.setSearch(QStringLiteral("hello"));
    EXPECT_EQ(searched.count(), 1);
}

TEST(SubtitleListModel, ChangesTouchOnlyTheRowsThatChanged)
{
    Watched<SubtitleListModel> w;
    QList<TextClip> clips{cue(QStringLiteral("a"), 0, 0, "a"), cue(QStringLiteral("b"), 1, 1000, "b"),
        cue(QStringLiteral("c"), 0, 2000, "c")};
    QList<TrackState> tracks{TrackState{}, TrackState{}};
    w.model.setClips(clips, tracks);
    w.clear();
    w.model.setClips(clips, tracks);
    EXPECT_EQ(w.notifications(), 0) << "the same lists";

    // No clip changes here. The lock reaches the rows through their lane's state, so rows 0 and 2
    // change and row 1, on lane 1, does not.
    tracks[0].locked = true;
    w.model.setClips(clips, tracks);
    ASSERT_EQ(w.changes.count(), 2) << "only lane 0's rows";
    EXPECT_EQ(w.changes.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(w.changes.at(1).at(0).toModelIndex().row(), 2);
    EXPECT_TRUE(w.model.rows().at(2).locked);
    EXPECT_EQ(w.resets.count(), 0);
    w.clear();

    // Another order resets the rows.
    clips[2].startMs = 500;
    w.model.setClips(clips, tracks);
    EXPECT_EQ(cueIds(w.model), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(w.resets.count(), 1);
}

} // namespace
} // namespace tesk
