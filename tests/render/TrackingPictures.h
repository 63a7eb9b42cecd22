/*
 * Draws synthetic grey frames of a textured square whose motion is known exactly. A constructor
 * seed fixes the texture, so the same seed gives the same pictures. For one motion, frame() draws
 * the moved square and map() tells where a point of the unmoved picture went, so a tracked
 * position can be compared with the true one. mask() marks the unmoved square.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRandomGenerator>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesk::testing {

// A square of smooth random texture (value noise over cells of five pixels) on a flat grey
// ground, drawn through a similarity about the square's centre: the pictures the region
// tracker's tests follow.
class TexturedSquare {
public:
    TexturedSquare(QSize frame, QRectF square, quint32 seed, bool flat = false)
        : m_frame(frame)
        , m_square(square)
        , m_flat(flat)
    {
        QRandomGenerator random(seed);
        // These count grid nodes, not cells. A width of 42 spans 8.4 cells and needs nodes 0 to 9:
        // eight whole cells, plus two for the cut-off cell and the closing node.
        m_columns = int(square.width() / kCell) + 2;
        m_rows = int(square.height() / kCell) + 2;
        m_grid.resize(std::size_t(m_columns) * std::size_t(m_rows));
        for (double& value : m_grid)
            value = 40 + random.bounded(180);
    }

    // Turn and scale act about the square's centre, then the shift is added. The defaults leave
    // the picture unmoved.
    struct Motion {
        QPointF shift;
        double degrees = 0;
        double scale = 1;
    };

    // Where a reference-frame position lies under the motion.
    QPointF map(QPointF p, const Motion& motion) const
    {
        const double angle = motion.degrees * M_PI / 180.0;
        const QPointF d = p - m_square.center();
        const double c = std::cos(angle) * motion.scale;
        const double s = std::sin(angle) * motion.scale;
        return m_square.center() + motion.shift + QPointF(c * d.x() - s * d.y(), s * d.x() + c * d.y());
    }

    // One grey byte per pixel, rows back to back.
    QByteArray frame(const Motion& motion) const
    {
        QByteArray bytes(m_frame.width() * m_frame.height(), char(kGround));
        const double angle = motion.degrees * M_PI / 180.0;
        // The inverse of map(): the turn is reversed and the scale divides, so it must not be
        // zero. Looking up a source point for each output pixel leaves no holes when the square
        // grows.
        const double c = std::cos(angle) / motion.scale;
        const double s = std::sin(angle) / motion.scale;
        const QPointF centre = m_square.center() + motion.shift;
        for (int y = 0; y < m_frame.height(); ++y) {
            for (int x = 0; x < m_frame.width(); ++x) {
                const QPointF d = QPointF(x, y) - centre;
                const QPointF u = m_square.center() + QPointF(c * d.x() + s * d.y(), -s * d.x() + c * d.y());
                if (u.x() >= m_square.left() && u.x() < m_square.right() && u.y() >= m_square.top()
                    && u.y() < m_square.bottom())
                    bytes[y * m_frame.width() + x] = char(qRound(texture(u - m_square.topLeft())));
            }
        }
        return bytes;
    }

    // The square as a region mask, shrunk by `inset` pixels on every side.
    QImage mask(int inset = 0) const
    {
        QImage mask(m_frame, QImage::Format_Alpha8);
        mask.fill(0);
        // QRect's bottom() is the last row inside, hence the <= below. Nothing is clipped, so the
        // box must lie within the frame.
        const QRect box = m_square.toRect().adjusted(inset, inset, -inset, -inset);
        for (int y = box.top(); y <= box.bottom(); ++y)
            std::fill_n(mask.scanLine(y) + box.left(), box.width(), uchar(255));
        return mask;
    }

    QRectF square() const { return m_square; }

private:
    static constexpr double kCell = 5;
    static constexpr int kGround = 128;

    double texture(QPointF p) const
    {
        if (m_flat)
            return 210;
        // The upper clamp keeps the node to the right in range: with 10 columns gx stops at 8.999,
        // so ix + 1 is at most 9.
        const double gx = std::clamp(p.x() / kCell, 0.0, m_columns - 1.001);
        const double gy = std::clamp(p.y() / kCell, 0.0, m_rows - 1.001);
        const int ix = int(gx);
        const int iy = int(gy);
        const double fx = gx - ix;
        const double fy = gy - iy;
        // Nodes lie row by row. The result blends the four around the point: x = 7.5 gives gx =
        // 1.5, halfway between columns 1 and 2.
        const auto at = [&](int i, int j) { return m_grid[std::size_t(j) * std::size_t(m_columns) + std::size_t(i)]; };
        return (1 - fy) * ((1 - fx) * at(ix, iy) + fx * at(ix + 1, iy))
            + fy * ((1 - fx) * at(ix, iy + 1) + fx * at(ix + 1, iy + 1));
    }

    QSize m_frame;
    QRectF m_square;
    bool m_flat = false;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<double> m_grid;
};

inline const uchar* pixels(const QByteArray& bytes)
{
    // The pointer borrows the array's storage, so the array must outlive it unchanged. Reading as
    // unsigned restores grey levels above 127 where char is signed.
    return reinterpret_cast<const uchar*>(bytes.constData());
}

} // namespace tesk::testing
