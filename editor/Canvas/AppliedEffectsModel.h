#pragma once

#include "editor/Canvas/ClipEffectEdit.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>

namespace tesk {

// The inspected owner's applied effects as the inspector's cards read them. A new list is
// brought in by moving, inserting and removing rows by effect id, and a row whose values differ
// announces only its changed roles, so the answer to a range drag touches one role of one row
// and every card (with the handle being dragged) stays.
class AppliedEffectsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        EffectIdRole = Qt::UserRole + 1,
        ClipIdRole,
        EffectNameRole,
        // Offsets in ms from the owner's visible start.
        StartRole,
        EndRole,
        // The owner's length in ms.
        LengthRole,
        EffectEnabledRole,
        RangeModifiedRole,
        // "effect", "animation", ...: the catalogue kind of the entry.
        ResourceKindRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setEffects(const QList<clipfx::AppliedEffect>& effects);
    const QList<clipfx::AppliedEffect>& effects() const { return m_rows; }

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<clipfx::AppliedEffect> m_rows;
};

} // namespace tesk
