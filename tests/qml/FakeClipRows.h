#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// A list model over rows given as maps, one role per name in `roles`: the clip rows of the fake
// `editor`, made from what a test sets. A new list of the same length announces only the rows
// that differ, so the items of the other rows stay; any other list is published whole.
class FakeClipRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles)
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows)

public:
    using QAbstractListModel::QAbstractListModel;

    QStringList roles() const { return m_roles; }
    void setRoles(const QStringList& roles)
    {
        beginResetModel();
        m_roles = roles;
        endResetModel();
    }

    QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList& rows)
    {
        if (rows.size() != m_rows.size()) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        const QVariantList before = m_rows;
        m_rows = rows;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (before.at(i) != rows.at(i))
                emit dataChanged(index(int(i)), index(int(i)));
        }
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int name = role - Qt::UserRole - 1;
        if (!index.isValid() || index.row() >= m_rows.size() || name < 0 || name >= m_roles.size())
            return {};
        return m_rows.at(index.row()).toMap().value(m_roles.at(name));
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (qsizetype i = 0; i < m_roles.size(); ++i)
            names.insert(Qt::UserRole + 1 + int(i), m_roles.at(i).toUtf8());
        return names;
    }

private:
    QStringList m_roles;
    QVariantList m_rows;
};
