/*
 * Checks which rows of a source model TimelineRowWindow lets through for a time range, going by
 * each clip's start and length or by the place a drag shows it at. The tests fill a model with
 * three clips, change the range, the shown places or the source rows, and compare the ids read
 * back through the window.
 */
#include "media/strip/TimelineRowWindow.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QStringList>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

constexpr int kStart = Qt::UserRole + 1;
constexpr int kLength = Qt::UserRole + 2;
constexpr int kId = Qt::UserRole + 3;

// Clips a [0, 1000), b [2000, 3000), c [5000, 6000).
void fill(QStandardItemModel* rows)
{
    // The window is handed the model but not these role numbers; the names go with the model.
    rows->setItemRoleNames({{kStart, "start"}, {kLength, "length"}, {kId, "clipId"}});
    const struct {
        const char* id;
        int start;
    } clips[] = {{"a", 0}, {"b", 2000}, {"c", 5000}};
    for (const auto& clip : clips) {
        auto* item = new QStandardItem;
        item->setData(clip.start, kStart);
        item->setData(1000, kLength);
        item->setData(QString::fromLatin1(clip.id), kId);
        // The model takes ownership of the item.
        rows->appendRow(item);
    }
}

// Lists the ids in window order, so the comparisons check the order of rows too.
QStringList kept(const TimelineRowWindow& window)
{
    QStringList ids;
    for (int i = 0; i < window.rowCount(); ++i)
        ids << window.index(i, 0).data(kId).toString();
    return ids;
}

TEST(TimelineRowWindow, KeepsTheRowsThatMeetTheRangeOrShowThere)
{
    struct Row {
        const char* name;
        qreal from;
        qreal to;
        QVariantMap shown;
        QStringList ids;
    };
    // Gives no length, so the clip's own 1000 applies: b shows at 5300 to 6300 and meets 5200 to
    // 5400.
    const QVariantMap bMovedIn{{QStringLiteral("b"), QVariantMap{{QStringLiteral("start"), 5300}}}};
    const QVariantMap aTrimmedLonger{
        {QStringLiteral("a"), QVariantMap{{QStringLiteral("start"), 0}, {QStringLiteral("length"), 4500}}}};
    // Ends count as meeting: b ends at 3000, where one range begins. An empty range still keeps
    // nothing, though a starts right at 0.
    const Row rows[] = {
        {"an empty range keeps nothing", 0, 0, {}, {}},
        {"the whole timeline", 0, 10000, {}, {"a", "b", "c"}},
        {"inside one clip", 2100, 2900, {}, {"b"}},
        {"between clips", 3100, 4900, {}, {}},
        {"touching an end keeps the clip", 3000, 4900, {}, {"b"}},
        {"a clip a drag shows in the range", 5200, 5400, bMovedIn, {"b", "c"}},
        {"a trimmed clip's shown length", 4000, 4400, aTrimmedLonger, {"a"}},
    };
    QStandardItemModel source;
    fill(&source);
    TimelineRowWindow window;
    // Attached before the rows are set, so it watches each later change and aborts on inconsistent
    // model signals.
    QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::Fatal);
    window.setRows(&source);
    for (const Row& row : rows) {
        window.setShownPlaces(row.shown);
        // The ends are set one at a time on a window used for all cases, so the range can be
        // reversed for a moment: going from 2100–2900 to 3100–4900 passes through 3100–2900.
        window.setFromMs(row.from);
        window.setToMs(row.to);
        EXPECT_EQ(kept(window), row.ids) << row.name;
    }
}

TEST(TimelineRowWindow, FollowsTheSourceRows)
{
    QStandardItemModel source;
    fill(&source);
    TimelineRowWindow window;
    window.setRows(&source);
    window.setToMs(2500);
    ASSERT_EQ(kept(window), (QStringList{"a", "b"}));
    // c now starts before b but still comes last, as rows keep the source order and are not sorted
    // by time.
    source.item(2)->setData(1500, kStart);
    EXPECT_EQ(kept(window), (QStringList{"a", "b", "c"})) << "a clip moved into the range";
    source.removeRow(0);
    EXPECT_EQ(kept(window), (QStringList{"b", "c"}));
}

} // namespace
