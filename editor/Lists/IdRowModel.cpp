/*
 * Supports reordering rows with few moves and few signals: one function finds the rows that can
 * stay in place, the other joins equal role changes of neighbouring rows into one range.
 */
#include "editor/Lists/IdRowModel.h"

namespace tesk {

QList<bool> longestIncreasing(const QList<qsizetype>& sequence)
{
    // tails[k]: index of the smallest last value of an increasing run of length k + 1.
    QList<qsizetype> tails;
    QList<qsizetype> before(sequence.size(), -1);
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence.at(i),
            [&sequence](qsizetype index, qsizetype value) { return sequence.at(index) < value; });
        const qsizetype length = at - tails.begin();
        if (length > 0)
            before[i] = tails.at(length - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> kept(sequence.size(), false);
    // Follows the links back from the end of the longest run: for 2, 0, 1, 3 it marks indexes 3, 2
    // and 1, so only the row holding 2 has to move.
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = before.at(i))
        kept[i] = true;
    return kept;
}

void IdRowModel::announceRoles(const QList<QList<int>>& roles)
{
    qsizetype from = -1;
    // Runs one step past the last row so that a range reaching the end is announced too.
    for (qsizetype i = 0; i <= roles.size(); ++i) {
        if (from >= 0 && (i == roles.size() || roles.at(i) != roles.at(from))) {
            emit dataChanged(index(int(from)), index(int(i - 1)), roles.at(from));
            from = -1;
        }
        if (i < roles.size() && from < 0 && !roles.at(i).isEmpty())
            from = i;
    }
}

} // namespace tesk
