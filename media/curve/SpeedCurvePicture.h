#pragma once

#include "media/curve/SpeedCurveLayout.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <vector>

namespace tesk {

// How a speed curve looks besides its nodes: the size, the font scale, the themed colours of
// the node markers and the time labels, and the pixels per control pixel.
struct SpeedCurveStyle {
    SpeedCurveGeometry geometry;
    double fontScale = 1;
    QColor markerFill = QColor(0xca, 0xff, 0xeb);
    QColor markerEdge = QColor(0x4d, 0x9b, 0x88);
    QColor timeColor = QColor(0x85, 0x96, 0xa5);
    double pixelRatio = 1;

    bool operator==(const SpeedCurveStyle&) const = default;
};

// The speed curve control's picture: the plot with its speed marks, the curve, and per node its
// handles, marker and time. A change of the nodes redraws only the pixels that show what moved;
// the still parts (the plot and its marks, the handles, the marker, the digits) are drawn once
// per style and copied in place. The picture is handed on in tiles: a change tells which.
class SpeedCurvePicture {
public:
    // Draws everything anew for the style.
    void restyle(const SpeedCurveStyle& style, const std::vector<SpeedCurvePlace>& places);

    // Redraws what differs between the places shown and `after`; answers the tiles drawn again
    // (none when nothing shows differently).
    std::vector<size_t> change(const std::vector<SpeedCurvePlace>& after);

    const QImage& image() const { return m_image; }
    const SpeedCurveStyle& style() const { return m_style; }
    // The tiles in control pixels, row by row.
    const std::vector<QRect>& tiles() const { return m_tiles; }

    // The pixels of the picture that show `area` of the control.
    QRect pixels(const QRect& area) const;

    // A drag step changes a few tiles; each is short enough that the software renderer copies it
    // on the GUI thread rather than splitting the copy over a thread pool, which costs more than
    // a copy this small.
    static constexpr int kTileWidth = 64;
    static constexpr int kTileHeight = 16;

private:
    struct Glyph {
        QImage image;
        double advance = 0;
    };

    void drawStill();
    // Everything of the picture inside each of `areas` (control pixels) drawn again.
    void draw(const std::vector<QRect>& areas);
    // What shows node `index` of `places`, added to `cover`.
    void cover(const std::vector<SpeedCurvePlace>& places, size_t index, std::vector<QRect>& cover) const;
    QSize labelSize(const QString& text) const;
    void drawLabel(class QPainter& painter, const QRect& box, const QString& text) const;

    SpeedCurveStyle m_style;
    std::vector<SpeedCurvePlace> m_places;
    QImage m_image;
    std::vector<QRect> m_tiles;
    int m_columns = 0;
    // The still parts.
    QImage m_plot;
    QImage m_leftHandle;
    QImage m_rightHandle;
    QImage m_marker;
    QHash<QChar, Glyph> m_glyphs;
    int m_labelHeight = 0;
};

} // namespace tesk
