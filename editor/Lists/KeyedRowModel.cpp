/*
 * Keeps a model's rows in step with a given list in two passes. setRows first brings ids and order
 * in line through placeRows, then compares the values row by row and announces the roles that
 * differ. A role's number, name and value are tied by position alone, so the role list and each
 * row's values must share one order.
 */
#include "editor/Lists/KeyedRowModel.h"

namespace tesk {

KeyedRowModel::KeyedRowModel(QList<QByteArray> roles, QObject* parent)
    : IdRowModel(parent)
    , m_roles(std::move(roles))
{
}

void KeyedRowModel::setRows(const QList<KeyedRow>& rows)
{
    const qsizetype before = m_rows.size();
    QStringList ids;
    ids.reserve(rows.size());
    for (const KeyedRow& row : rows)
        ids.append(row.id);
    // A row placed new carries its values already.
    const auto build = [&rows](qsizetype i) { return rows.at(i); };
    // Fails, with the rows untouched, when an id repeats in either list. Both ways m_rows ends
    // with the ids of `rows` in the same order, which the pairing by index below relies on.
    if (!placeRows(
            m_rows, ids, [](const KeyedRow& row) { return row.id; }, build)) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    QList<QList<int>> roles(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        KeyedRow& own = m_rows[i];
        const KeyedRow& given = rows.at(i);
        for (qsizetype r = 0; r < m_roles.size(); ++r) {
            if (own.values.value(r) != given.values.value(r))
                roles[i] << Qt::UserRole + 1 + int(r);
        }
        own.values = given.values;
    }
    announceRoles(roles);
    if (m_rows.size() != before)
        emit countChanged();
}

int KeyedRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // A role outside the list gives an index out of range, such as -257 for Qt::DisplayRole, and
    // value() then returns an invalid variant.
    return m_rows.at(index.row()).values.value(role - Qt::UserRole - 1);
}

QHash<int, QByteArray> KeyedRowModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype r = 0; r < m_roles.size(); ++r)
        names.insert(Qt::UserRole + 1 + int(r), m_roles.at(r));
    return names;
}

} // namespace tesk
