#pragma once

#include "media/curve/SpeedCurveLayout.h"
#include "media/curve/SpeedCurvePicture.h"

#include <QAbstractListModel>
#include <QColor>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tesk {

// The nodes of a speed curve in control pixels, one row per node, for the items that take the
// node drags: a change announces only the rows whose place changed.
class SpeedCurvePlaces : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { NodeXRole = Qt::UserRole + 1, LeftYRole, RightYRole, MiddleYRole, LabelledRole, TimeRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<SpeedCurvePlace>& places() const { return m_places; }
    void setPlaces(std::vector<SpeedCurvePlace> places);

private:
    std::vector<SpeedCurvePlace> m_places;
};

// The speed curve control's drawing: the plot with its speed marks, the curve through the nodes
// of the editor's speed settings, and per node its two speed handles, its marker and its time.
// Each change redraws only the pixels that show what moved, and hands the scene graph only the
// tiles of the picture that hold them. Item type of "Tesk.Media".
class SpeedCurvePlot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The editor's speed settings: `nodes` (each with `time`, `left`, `right`), `nodeTimes`, and
    // the playhead's `cursor` (0 to 1 of the curve's range) and `inClip`.
    Q_PROPERTY(QVariantMap settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(qreal fontScale READ fontScale WRITE setFontScale NOTIFY styleChanged)
    Q_PROPERTY(QColor markerFill READ markerFill WRITE setMarkerFill NOTIFY styleChanged)
    Q_PROPERTY(QColor markerEdge READ markerEdge WRITE setMarkerEdge NOTIFY styleChanged)
    Q_PROPERTY(QColor timeColor READ timeColor WRITE setTimeColor NOTIFY styleChanged)
    Q_PROPERTY(qreal plotWidth READ plotWidth NOTIFY plotChanged)
    Q_PROPERTY(qreal plotHeight READ plotHeight NOTIFY plotChanged)
    Q_PROPERTY(tesk::SpeedCurvePlaces* places READ places CONSTANT)
    // Where the playhead's line goes, and whether it shows (while the playhead is in the clip).
    Q_PROPERTY(qreal cursorX READ cursorX NOTIFY cursorChanged)
    Q_PROPERTY(bool cursorShown READ cursorShown NOTIFY cursorChanged)

public:
    explicit SpeedCurvePlot(QQuickItem* parent = nullptr);

    QVariantMap settings() const { return m_settings; }
    void setSettings(const QVariantMap& settings);
    qreal fontScale() const { return m_style.fontScale; }
    void setFontScale(qreal scale);
    QColor markerFill() const { return m_style.markerFill; }
    void setMarkerFill(const QColor& color);
    QColor markerEdge() const { return m_style.markerEdge; }
    void setMarkerEdge(const QColor& color);
    QColor timeColor() const { return m_style.timeColor; }
    void setTimeColor(const QColor& color);

    qreal plotWidth() const { return m_style.geometry.plotWidth(); }
    qreal plotHeight() const { return m_style.geometry.plotHeight(); }
    SpeedCurvePlaces* places() { return &m_places; }

    qreal cursorX() const { return m_style.geometry.nodeX(m_cursor); }
    bool cursorShown() const { return m_cursorShown; }

    const SpeedCurvePicture& picture() const { return m_picture; }

signals:
    void settingsChanged();
    void styleChanged();
    void plotChanged();
    void cursorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void relayout();
    void restyle();

    QVariantMap m_settings;
    std::vector<SpeedCurveNode> m_nodes;
    std::vector<double> m_times;
    double m_cursor = 0;
    bool m_cursorShown = false;
    SpeedCurveStyle m_style;
    SpeedCurvePlaces m_places;
    SpeedCurvePicture m_picture;
    // Whether the picture needs drawing anew for a new style.
    bool m_restyle = true;
    // Per tile of the picture, whether the scene graph still shows an older copy.
    std::vector<bool> m_stale;
    bool m_newGrid = true;
};

} // namespace tesk
