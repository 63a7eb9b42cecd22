/*
 * Shows the speed curve as a Qt Quick item and offers its node places as a list model. Setters and
 * size changes only update the nodes, style and places and request a polish; updatePolish() then
 * redraws the picture and marks the tiles that changed as stale. updatePaintNode() uploads the
 * stale tiles as textures, one image node per tile. m_stale and m_newGrid carry the work from one
 * step to the next, with m_stale indexed like the picture's tiles.
 */
#include "media/curve/SpeedCurvePlot.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGTexture>
#include <cmath>

namespace tesk {

int SpeedCurvePlaces::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a row has no children.
    return parent.isValid() ? 0 : int(m_places.size());
}

QVariant SpeedCurvePlaces::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_places.size())
        return {};
    const SpeedCurvePlace& place = m_places[size_t(index.row())];
    switch (role) {
    case NodeXRole:
        return place.x;
    case LeftYRole:
        return place.left;
    case RightYRole:
        return place.right;
    case MiddleYRole:
        return place.middle;
    case LabelledRole:
        return place.labelled;
    case TimeRole:
        return place.time;
    default:
        return {};
    }
}

QHash<int, QByteArray> SpeedCurvePlaces::roleNames() const
{
    return {{NodeXRole, "nodeX"}, {LeftYRole, "leftY"}, {RightYRole, "rightY"}, {MiddleYRole, "middleY"},
        {LabelledRole, "labelled"}, {TimeRole, "time"}};
}

void SpeedCurvePlaces::setPlaces(std::vector<SpeedCurvePlace> places)
{
    // Another number of nodes resets the model, which makes views rebuild their delegates. With
    // the same number the rows stay, so a delegate lives on through a drag and hears only of the
    // roles that changed.
    if (places.size() != m_places.size()) {
        beginResetModel();
        m_places = std::move(places);
        endResetModel();
        return;
    }
    for (size_t i = 0; i < places.size(); ++i) {
        const SpeedCurvePlace& was = m_places[i];
        const SpeedCurvePlace& now = places[i];
        QList<int> roles;
        if (was.x != now.x)
            roles.append(NodeXRole);
        if (was.left != now.left)
            roles.append(LeftYRole);
        if (was.right != now.right)
            roles.append(RightYRole);
        if (was.middle != now.middle)
            roles.append(MiddleYRole);
        if (was.labelled != now.labelled)
            roles.append(LabelledRole);
        if (was.time != now.time)
            roles.append(TimeRole);
        // `was` refers to this element, so the comparisons come before the assignment. The signal
        // comes after it, as listeners read the new values back through data().
        m_places[i] = now;
        if (!roles.isEmpty()) {
            const QModelIndex row = index(int(i));
            emit dataChanged(row, row, roles);
        }
    }
}

SpeedCurvePlot::SpeedCurvePlot(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
}

void SpeedCurvePlot::setSettings(const QVariantMap& settings)
{
    static const QString nodes = QStringLiteral("nodes");
    static const QString times = QStringLiteral("nodeTimes");
    static const QString cursor = QStringLiteral("cursor");
    static const QString inClip = QStringLiteral("inClip");
    m_settings = settings;
    m_nodes = speedCurveNodes(settings.value(nodes).toList());
    m_times = speedCurveTimes(settings.value(times).toList());
    relayout();
    bool ok = false;
    double at = settings.value(cursor).toDouble(&ok);
    // NaN differs from itself, so letting it through would signal a cursor change with each new
    // settings map.
    at = ok && std::isfinite(at) ? at : 0;
    const bool shown = settings.value(inClip).toBool();
    if (at != m_cursor || shown != m_cursorShown) {
        m_cursor = at;
        m_cursorShown = shown;
        emit cursorChanged();
    }
    emit settingsChanged();
}

void SpeedCurvePlot::setFontScale(qreal scale)
{
    // Written as a negation so that NaN is turned away along with zero and negative scales.
    if (!(scale > 0) || scale == m_style.fontScale)
        return;
    m_style.fontScale = scale;
    restyle();
}

void SpeedCurvePlot::setMarkerFill(const QColor& color)
{
    if (color == m_style.markerFill)
        return;
    m_style.markerFill = color;
    restyle();
}

void SpeedCurvePlot::setMarkerEdge(const QColor& color)
{
    if (color == m_style.markerEdge)
        return;
    m_style.markerEdge = color;
    restyle();
}

void SpeedCurvePlot::setTimeColor(const QColor& color)
{
    if (color == m_style.timeColor)
        return;
    m_style.timeColor = color;
    restyle();
}

// Only notes that the style changed. Several setters before the next polish thus share one full
// redraw.
void SpeedCurvePlot::restyle()
{
    m_restyle = true;
    polish();
    emit styleChanged();
}

void SpeedCurvePlot::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item leaves the picture as it is.
    if (newGeometry.size() == oldGeometry.size())
        return;
    // relayout() places the nodes by this size, so it has to be set first. The polish is requested
    // here as well, because relayout() returns early when the places come out equal, as with no
    // nodes, while the plot still needs its new size.
    m_style.geometry.size = newGeometry.size();
    m_restyle = true;
    polish();
    relayout();
    emit plotChanged();
    emit cursorChanged();
}

void SpeedCurvePlot::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // The pixel ratio belongs to the window, so entering one or a change of its ratio calls for a
    // full redraw. Leaving a window passes null and needs none.
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemSceneChange && value.window)) {
        m_restyle = true;
        polish();
    }
}

void SpeedCurvePlot::relayout()
{
    std::vector<SpeedCurvePlace> placed = speedCurvePlaces(m_nodes, m_times, m_style.geometry);
    // New settings that put the nodes in the same places cause neither model signals nor a redraw.
    if (placed == m_places.places())
        return;
    m_places.setPlaces(std::move(placed));
    polish();
}

void SpeedCurvePlot::updatePolish()
{
    // m_restyle stays set here, so the full redraw happens once the item has a size.
    if (m_style.geometry.size.toSize().isEmpty())
        return;
    if (m_restyle) {
        if (window())
            m_style.pixelRatio = window()->effectiveDevicePixelRatio();
        m_picture.restyle(m_style, m_places.places());
        m_restyle = false;
        m_stale.assign(m_picture.tiles().size(), true);
        m_newGrid = true;
    } else {
        const std::vector<size_t> changed = m_picture.change(m_places.places());
        if (changed.empty())
            return;
        // Marks add up: a tile stays stale until updatePaintNode() has uploaded it, even if
        // further polishes come in between.
        for (const size_t tile : changed)
            m_stale[tile] = true;
    }
    update();
}

QSGNode* SpeedCurvePlot::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* shown = window();
    const std::vector<QRect>& tiles = m_picture.tiles();
    if (!shown || tiles.empty() || m_picture.image().isNull()) {
        // Returning null does not free the old node, so it is deleted here. The flag has the grid
        // built anew once there is something to show.
        delete old;
        m_newGrid = true;
        return nullptr;
    }
    QSGNode* root = old ? old : new QSGNode;
    // A missing old node means that the tile nodes are gone too, even if the picture's grid is
    // unchanged.
    if (m_newGrid || !old) {
        while (QSGNode* child = root->firstChild()) {
            root->removeChildNode(child);
            delete child;
        }
        for (size_t i = 0; i < tiles.size(); ++i) {
            QSGImageNode* tile = shown->createImageNode();
            // Tiles hold the picture at the window's pixel ratio, so smoothing would only blur
            // them.
            tile->setFiltering(QSGTexture::Nearest);
            root->appendChildNode(tile);
        }
        // Fresh nodes have no texture yet, so all tiles need an upload, whatever was marked
        // before.
        m_stale.assign(tiles.size(), true);
        m_newGrid = false;
    }
    QSGNode* child = root->firstChild();
    // The children were appended in tile order, so child i shows tile i.
    for (size_t i = 0; i < tiles.size() && child; ++i, child = child->nextSibling()) {
        if (!m_stale[i])
            continue;
        auto* tile = static_cast<QSGImageNode*>(child);
        const QImage part = m_picture.image().copy(m_picture.pixels(tiles[i]));
        QSGTexture* texture = shown->createTextureFromImage(part);
        // The tile keeps its former texture and stays stale, so the next pass tries again.
        if (!texture)
            continue;
        QSGTexture* previous = tile->texture();
        // With ownership off, the node leaves the former texture to this code, which frees it once
        // the new one is in place. On a fresh node `previous` is null and the delete does nothing.
        tile->setOwnsTexture(false);
        tile->setTexture(texture);
        delete previous;
        tile->setOwnsTexture(true);
        tile->setRect(QRectF(tiles[i]));
        // The target is in control pixels, the source in the texture's own: at a ratio of 2 a tile
        // of 64 by 16 shows 128 by 32.
        tile->setSourceRect(QRectF(QPointF(0, 0), part.size()));
        m_stale[i] = false;
    }
    return root;
}

} // namespace tesk
