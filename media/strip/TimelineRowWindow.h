#pragma once

#include <QSortFilterProxyModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tesk {

// The rows of a timeline list that lie in a time range, so a view makes items only for the clips
// near what it shows. A row is kept while [start, start + length) meets [fromMs, toMs], read
// from the source's "start" and "length" roles, or while the place `shownPlaces` gives its
// "clipId" does (a clip a drag or a trim shows elsewhere). An empty range keeps no row.
class TimelineRowWindow : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* rows READ sourceModel WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(qreal fromMs READ fromMs WRITE setFromMs NOTIFY rangeChanged)
    Q_PROPERTY(qreal toMs READ toMs WRITE setToMs NOTIFY rangeChanged)
    // Clip id → {start[, length]}: where a clip shows for now, when not at its own place; without a
    // length it keeps its own.
    Q_PROPERTY(QVariantMap shownPlaces READ shownPlaces WRITE setShownPlaces NOTIFY rangeChanged)

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setRows(QAbstractItemModel* rows);
    qreal fromMs() const { return m_fromMs; }
    void setFromMs(qreal ms);
    qreal toMs() const { return m_toMs; }
    void setToMs(qreal ms);
    const QVariantMap& shownPlaces() const { return m_shownPlaces; }
    void setShownPlaces(const QVariantMap& places);

signals:
    void rowsChanged();
    void rangeChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void findRoles();
    void rangeMoved();

    qreal m_fromMs = 0;
    qreal m_toMs = 0;
    QVariantMap m_shownPlaces;
    int m_startRole = -1;
    int m_lengthRole = -1;
    int m_idRole = -1;
};

} // namespace tesk
