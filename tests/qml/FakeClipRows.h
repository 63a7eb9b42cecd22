/*
 * Keeps the rows and role names as plain values and serves them both through the model interface
 * and through look-ups by id or by lane and time. The role list fixes the numbers that roleNames()
 * hands out and data() turns back into map keys. The look-ups scan the current rows from the top
 * on each call, so there is no index to keep in step with them.
 */
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// A list model over rows given as maps, one role per name in `roles`: the clip rows of the fake
// `editor`, made from what a test sets. A new list of the same length announces only the rows
// that differ, so the items of the other rows stay; any other list is published whole. The
// look-ups read each row's "clip" map as the editor's clip model reads its clips.
class FakeClipRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles)
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    QStringList roles() const { return m_roles; }
    void setRoles(const QStringList& roles)
    {
        // Attached views take up the role names again on a reset, which a mere dataChanged would
        // not bring about.
        beginResetModel();
        m_roles = roles;
        endResetModel();
    }

    QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList& rows)
    {
        // Counted up before any signal, so a handler that reads the revision already sees the new
        // number. It rises even when the new list equals the old one.
        ++m_revision;
        if (rows.size() != m_rows.size()) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            emit countChanged();
            emit revisionChanged();
            return;
        }
        // The old list is kept for the comparison because m_rows must hold the new one before
        // dataChanged goes out: receivers may call data() from inside the signal.
        const QVariantList before = m_rows;
        m_rows = rows;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (before.at(i) != rows.at(i))
                emit dataChanged(index(int(i)), index(int(i)));
        }
        emit revisionChanged();
    }

    int count() const { return int(m_rows.size()); }
    int revision() const { return m_revision; }

    Q_INVOKABLE int rowOf(const QString& clipId) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (clipOf(i).value(QStringLiteral("id")).toString() == clipId)
                return int(i);
        }
        return -1;
    }

    Q_INVOKABLE QVariantMap clipAt(int row) const
    {
        return row >= 0 && row < m_rows.size() ? clipOf(row) : QVariantMap();
    }

    Q_INVOKABLE QString clipIdAt(int lane, double timeMs) const
    {
        // The span is half-open: start 1000 and length 500 match 1000 but not 1500. A row without
        // a lane is passed over, since the missing value would convert to 0 and match lane 0.
        // Where clips overlap, the lowest row wins.
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const QVariantMap clip = clipOf(i);
            const double start = clip.value(QStringLiteral("start")).toDouble();
            if (clip.contains(QStringLiteral("lane")) && clip.value(QStringLiteral("lane")).toInt() == lane
                && start <= timeMs && timeMs < start + clip.value(QStringLiteral("length")).toDouble())
                return clip.value(QStringLiteral("id")).toString();
        }
        return {};
    }

    Q_INVOKABLE bool nearEdge(double timeMs, double thresholdMs, int lane, const QList<int>& skipRows) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const QVariantMap clip = clipOf(i);
            if (!clip.contains(QStringLiteral("lane")) || clip.value(QStringLiteral("lane")).toInt() != lane
                || skipRows.contains(int(i)))
                continue;
            const double start = clip.value(QStringLiteral("start")).toDouble();
            const double end = start + clip.value(QStringLiteral("length")).toDouble();
            // The threshold is inclusive on both sides of an edge: with 10, an end at 1500 matches
            // 1490 to 1510.
            if (qAbs(timeMs - start) <= thresholdMs || qAbs(timeMs - end) <= thresholdMs)
                return true;
        }
        return false;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Undoes the numbering of roleNames(): Qt::UserRole + 1 is name 0. Built-in roles such as
        // Qt::DisplayRole come out negative and yield an invalid value.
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

signals:
    void countChanged();
    void revisionChanged();

private:
    QVariantMap clipOf(qsizetype row) const { return m_rows.at(row).toMap().value(QStringLiteral("clip")).toMap(); }

    QStringList m_roles;
    QVariantList m_rows;
    int m_revision = 0;
};
