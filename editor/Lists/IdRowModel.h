#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace tesk {

// Which entries of `sequence` (distinct values) form one longest increasing run, by index.
QList<bool> longestIncreasing(const QList<qsizetype>& sequence);

// A list model whose rows each hold a distinct id and follow a wanted list of ids in order: the
// rows whose ids went are removed, the ones that changed places are moved and the new ones are
// inserted, so a view keeps the delegates of every row that stayed, however the list changed.
class IdRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Brings `rows` (whose ids `rowId(row)` gives) to the ids of `wanted`, announcing each
    // removal, move and insertion; `build(i)` makes the row of `wanted[i]`. False, with nothing
    // changed, when an id repeats in either list: the caller then publishes the rows whole.
    template <typename Row, typename RowId, typename Build>
    bool placeRows(QList<Row>& rows, const QStringList& wanted, RowId rowId, Build build)
    {
        QHash<QString, qsizetype> target;
        QHash<QString, qsizetype> current;
        target.reserve(wanted.size());
        for (qsizetype i = 0; i < wanted.size(); ++i)
            target.insert(wanted.at(i), i);
        current.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            current.insert(rowId(rows.at(i)), i);
        if (target.size() != wanted.size() || current.size() != rows.size())
            return false;

        for (qsizetype last = rows.size() - 1; last >= 0; --last) {
            if (target.contains(rowId(rows.at(last))))
                continue;
            qsizetype first = last;
            while (first > 0 && !target.contains(rowId(rows.at(first - 1))))
                --first;
            beginRemoveRows(QModelIndex(), int(first), int(last));
            rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first;
        }

        // The longest run of rows already in order stays; every other row moves to just after
        // the row before it in the new order, taken in that order, which leaves all in order.
        QList<qsizetype> order;
        order.reserve(rows.size());
        for (const Row& row : std::as_const(rows))
            order.append(target.value(rowId(row)));
        const QList<bool> kept = longestIncreasing(order);
        if (kept.count(false) > 0) {
            QList<bool> stays(wanted.size(), false);
            for (qsizetype i = 0; i < order.size(); ++i)
                stays[order.at(i)] = kept.at(i);
            QList<qsizetype> places = order;
            std::sort(places.begin(), places.end());
            qsizetype previous = -1;
            for (qsizetype place : std::as_const(places)) {
                if (!stays.at(place)) {
                    const qsizetype from = order.indexOf(place);
                    const qsizetype to = previous < 0 ? 0 : order.indexOf(previous) + 1;
                    if (to != from && to != from + 1) {
                        beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to));
                        const qsizetype landing = from < to ? to - 1 : to;
                        rows.move(from, landing);
                        order.move(from, landing);
                        endMoveRows();
                    }
                }
                previous = place;
            }
        }

        for (qsizetype first = 0; first < wanted.size(); ++first) {
            if (current.contains(wanted.at(first)))
                continue;
            qsizetype last = first;
            while (last + 1 < wanted.size() && !current.contains(wanted.at(last + 1)))
                ++last;
            beginInsertRows(QModelIndex(), int(first), int(last));
            for (qsizetype i = first; i <= last; ++i)
                rows.insert(i, build(i));
            endInsertRows();
            first = last;
        }
        return true;
    }

    // Announces `roles[i]` for each row `i` that has any, neighbours with the same roles together.
    void announceRoles(const QList<QList<int>>& roles);
};

} // namespace tesk
