/*
 * Holds what timeline row models have in common: the shared roles, and the marks for selection,
 * label colour and running operation. Subclasses supply each row's id, map, fades and marks
 * through virtual methods. Marks change either alone, through select and setOperations, or
 * together with a refresh, through takeMarks; each path compares with the stored mark first, so an
 * equal value counts as no change. A refresh ends with announceRefresh, which signals the new
 * revision and count.
 */
#include "editor/Lists/TimelineRowModel.h"

#include <cmath>

namespace tesk {

QString operationPrefix(const QVariantMap& operation)
{
    if (operation.isEmpty())
        return {};
    QString text = QLatin1Char('[') + operation.value(QStringLiteral("operation")).toString() + QStringLiteral(" · ")
        + operation.value(QStringLiteral("stage")).toString();
    const QVariant progress = operation.value(QStringLiteral("progress"));
    // A missing or negative progress leaves the percentage out, while 0 shows as 0%. A progress of
    // 0.25 gives "[operation · stage 25%] ", with a trailing space so that a name can follow
    // directly.
    if (progress.isValid() && progress.toDouble() >= 0)
        text += QLatin1Char(' ') + QString::number(std::lround(progress.toDouble() * 100)) + QLatin1Char('%');
    return text + QStringLiteral("] ");
}

QList<bool> rowFlags(qsizetype size, const QList<int>& rows)
{
    QList<bool> flags(size, false);
    for (int row : rows) {
        // Rows outside the list are ignored, so a selection that still names a removed row does no
        // harm; a row given twice is flagged once.
        if (row >= 0 && row < size)
            flags[row] = true;
    }
    return flags;
}

QVariantMap TimelineRowModel::clipAt(int row) const
{
    return row >= 0 && row < rowCount() ? mapOf(row).toMap() : QVariantMap();
}

void TimelineRowModel::select(const QList<int>& rows)
{
    const QList<bool> selected = rowFlags(rowCount(), rows);
    // The callback stores the new flag and reports whether the row changed: going from row 1 to
    // row 2 touches those two rows and no others.
    changeRows(rowCount(),
        [&](qsizetype i) {
            RowMarks& marks = marksOf(i);
            if (marks.selected == selected.at(i))
                return false;
            marks.selected = selected.at(i);
            return true;
        },
        {SelectedRole});
}

void TimelineRowModel::setOperations(const QVariantMap& operations)
{
    changeRows(rowCount(),
        [&](qsizetype i) {
            // Compares the finished text, not the operation's map: a step from 0.251 to 0.254
            // reads 25% both times and leaves the row alone. A row without an operation gets an
            // empty prefix, which clears an earlier one.
            QString prefix = operationPrefix(operations.value(idOf(i)).toMap());
            RowMarks& marks = marksOf(i);
            if (marks.operationPrefix == prefix)
                return false;
            marks.operationPrefix = std::move(prefix);
            return true;
        },
        {OperationPrefixRole});
}

QHash<int, QByteArray> TimelineRowModel::roleNames() const
{
    return {{ClipRole, "clip"}, {RowRole, "row"}, {IdRole, "clipId"}, {SelectedRole, "selected"}, {FadesRole, "fades"},
        {LabelColorRole, "labelColor"}, {OperationPrefixRole, "operationPrefix"}};
}

QVariant TimelineRowModel::sharedData(qsizetype row, int role) const
{
    switch (role) {
    case ClipRole:
        return mapOf(row);
    case RowRole:
        return int(row);
    case IdRole:
        return idOf(row);
    case SelectedRole:
        return marksOf(row).selected;
    case FadesRole:
        return fadesOf(row);
    case LabelColorRole:
        return marksOf(row).labelColor;
    case OperationPrefixRole:
        return marksOf(row).operationPrefix;
    default:
        return {};
    }
}

// Stores the given marks in `marks` and returns the roles whose value differed, empty when none
// did; announcing them is left to the caller.
QList<int> TimelineRowModel::takeMarks(RowMarks* marks, const QString& id, bool selected, const ClipRowMarks& given)
{
    QList<int> roles;
    if (marks->selected != selected) {
        marks->selected = selected;
        roles << SelectedRole;
    }
    // An id without a colour gives an empty string, so a label that was taken away is cleared here
    // as well.
    QString color = given.labelColors.value(id).toString();
    if (marks->labelColor != color) {
        marks->labelColor = std::move(color);
        roles << LabelColorRole;
    }
    QString prefix = operationPrefix(given.operations.value(id).toMap());
    if (marks->operationPrefix != prefix) {
        marks->operationPrefix = std::move(prefix);
        roles << OperationPrefixRole;
    }
    return roles;
}

QVariantMap TimelineRowModel::fadesMap(qint64 fadeIn, qint64 fadeOut)
{
    return {{QStringLiteral("fadeIn"), fadeIn}, {QStringLiteral("fadeOut"), fadeOut}};
}

// `before` is the row count from before the refresh, so the caller has to read it before touching
// the rows. The two signals are independent: the revision rises for a changed value even if the
// count is the same.
void TimelineRowModel::announceRefresh(qsizetype before, bool changed)
{
    if (changed) {
        ++m_revision;
        emit revisionChanged();
    }
    if (rowCount() != before)
        emit countChanged();
}

} // namespace tesk
