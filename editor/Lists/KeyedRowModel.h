#pragma once

#include "editor/Lists/IdRowModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

namespace tesk {

// One row of a keyed list: its id and the value of each role, in the model's role order.
struct KeyedRow {
    QString id;
    QVariantList values;

    bool operator==(const KeyedRow&) const = default;
};

// A list model of small rows known by id, for the timeline's marks (seams, ruler markers) that a
// view culls to what it shows. A new list moves, removes and inserts rows by id; a row that
// stayed announces only the roles whose values changed.
class KeyedRowModel : public IdRowModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The names of the roles, the first being Qt::UserRole + 1.
    explicit KeyedRowModel(QList<QByteArray> roles, QObject* parent = nullptr);

    // Takes `rows`; each row's values are in role order, a missing value reads as invalid.
    void setRows(const QList<KeyedRow>& rows);
    const QList<KeyedRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<KeyedRow> m_rows;
};

} // namespace tesk
