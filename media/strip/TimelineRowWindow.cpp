/*
 * Narrows a source model to the rows whose time span touches a range. Every setter ignores an
 * unchanged value; those for the range and the shown places then share one path that reruns the
 * filter and signals the change. The filter reads data by role number, so the numbers are resolved
 * again whenever the source model changes.
 */
#include "media/strip/TimelineRowWindow.h"

namespace tesk {

void TimelineRowWindow::setRows(QAbstractItemModel* rows)
{
    if (rows == sourceModel())
        return;
    setSourceModel(rows);
    findRoles();
    emit rowsChanged();
}

void TimelineRowWindow::findRoles()
{
    m_startRole = m_lengthRole = m_idRole = -1;
    if (!sourceModel())
        return;
    const QHash<int, QByteArray> names = sourceModel()->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == "start")
            m_startRole = it.key();
        else if (it.value() == "length")
            m_lengthRole = it.key();
        else if (it.value() == "clipId")
            m_idRole = it.key();
    }
    // Rows may already have been filtered with the old role numbers while the model was being set,
    // so they are filtered again with the new ones.
    invalidateRowsFilter();
}

void TimelineRowWindow::setFromMs(qreal ms)
{
    if (ms == m_fromMs)
        return;
    m_fromMs = ms;
    rangeMoved();
}

void TimelineRowWindow::setToMs(qreal ms)
{
    if (ms == m_toMs)
        return;
    m_toMs = ms;
    rangeMoved();
}

void TimelineRowWindow::setShownPlaces(const QVariantMap& places)
{
    if (places == m_shownPlaces)
        return;
    m_shownPlaces = places;
    rangeMoved();
}

void TimelineRowWindow::rangeMoved()
{
    invalidateRowsFilter();
    emit rangeChanged();
}

bool TimelineRowWindow::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_toMs <= m_fromMs || m_startRole < 0 || m_lengthRole < 0)
        return false;
    // Both bounds count: a row at 400 with length 600 still meets a range that begins at 1000.
    const auto meets = [this](qreal start, qreal length) { return start <= m_toMs && start + length >= m_fromMs; };
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    const qreal length = row.data(m_lengthRole).toReal();
    if (meets(row.data(m_startRole).toReal(), length))
        return true;
    if (m_shownPlaces.isEmpty() || m_idRole < 0)
        return false;
    const auto shown = m_shownPlaces.constFind(row.data(m_idRole).toString());
    if (shown == m_shownPlaces.constEnd())
        return false;
    const QVariantMap place = shown->toMap();
    const QVariant shownLength = place.value(QStringLiteral("length"));
    // A row at 0 with length 500 and a shown start of 5000 is tested here as 5000 to 5500. A place
    // without a start reads as 0.
    return meets(place.value(QStringLiteral("start")).toReal(), shownLength.isValid() ? shownLength.toReal() : length);
}

} // namespace tesk
