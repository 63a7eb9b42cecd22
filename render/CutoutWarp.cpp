#include "render/CutoutWarp.h"

#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <optional>

namespace tesk {

namespace {

using Grid = std::array<QPointF, 9>;

std::optional<Grid> grid(const QJsonValue& value)
{
    const QJsonArray points = value.toArray();
    if (points.size() != 9)
        return std::nullopt;
    Grid result;
    for (int i = 0; i < 9; ++i) {
        const QJsonArray point = points.at(i).toArray();
        result[std::size_t(i)] = QPointF(point.at(0).toDouble(), point.at(1).toDouble());
    }
    return result;
}

qint64 frameTime(const QJsonArray& frames, qsizetype index)
{
    return qint64(frames.at(index).toObject().value(QStringLiteral("time")).toDouble());
}

// The base grid and the grid at the time, in frame fractions; nothing when the motion is unusable.
std::optional<std::pair<Grid, Grid>> sample(const QJsonObject& motion, qint64 timeMs)
{
    const QJsonArray frames = motion.value(QStringLiteral("frames")).toArray();
    const std::optional<Grid> base = grid(motion.value(QStringLiteral("base")));
    if (frames.isEmpty() || !base)
        return std::nullopt;
    qsizetype lo = 0;
    qsizetype hi = frames.size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (frameTime(frames, mid) > timeMs)
            hi = mid;
        else
            lo = mid + 1;
    }
    const qsizetype previous = std::max<qsizetype>(0, lo - 1);
    const qsizetype next = std::min<qsizetype>(lo, frames.size() - 1);
    const qint64 t0 = frameTime(frames, previous);
    const qint64 t1 = frameTime(frames, next);
    const double u = t1 - t0 > 0 ? std::clamp(double(timeMs - t0) / double(t1 - t0), 0.0, 1.0) : 0.0;
    const std::optional<Grid> from = grid(frames.at(previous).toObject().value(QStringLiteral("points")));
    const std::optional<Grid> to = grid(frames.at(next).toObject().value(QStringLiteral("points")));
    if (!from || !to)
        return std::nullopt;
    Grid at;
    for (std::size_t i = 0; i < 9; ++i)
        at[i] = (1 - u) * (*from)[i] + u * (*to)[i];
    return std::make_pair(*base, at);
}

Grid scaled(const Grid& points, QSize size)
{
    Grid result;
    for (std::size_t i = 0; i < 9; ++i)
        result[i] = QPointF(points[i].x() * size.width(), points[i].y() * size.height());
    return result;
}

// The parallelogram on a triangle's corners, whose projective map is the triangle's affine one.
QPolygonF parallelogram(QPointF a, QPointF b, QPointF c)
{
    return QPolygonF({a, b, b + c - a, c});
}

} // namespace

std::array<QPointF, 9> cutoutControlPoints(const QRect& box)
{
    const double w = box.width();
    const double h = box.height();
    std::array<QPointF, 9> points;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            points[std::size_t(3 * row + column)] = QPointF(box.x() + w * column / 2, box.y() + h * row / 2);
    }
    return points;
}

QImage warpCutoutMask(const QImage& mask, const QJsonObject& motion, qint64 timeMs)
{
    QImage copy = mask;
    if (mask.isNull())
        return copy;
    const auto grids = sample(motion, timeMs);
    if (!grids)
        return copy;
    const Grid source = scaled(grids->first, mask.size());
    const Grid target = scaled(grids->second, mask.size());
    if (source == target)
        return copy;

    QImage warped(mask.size(), QImage::Format_Alpha8);
    warped.fill(0);
    QPainter painter(&warped);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const std::size_t cell : {0u, 1u, 3u, 4u}) {
        for (const std::array<std::size_t, 3>& corners : {std::array<std::size_t, 3>{cell, cell + 1, cell + 4},
                 std::array<std::size_t, 3>{cell, cell + 4, cell + 3}}) {
            const QPointF& a = source[corners[0]];
            const QPointF& b = source[corners[1]];
            const QPointF& c = source[corners[2]];
            const QPointF& p = target[corners[0]];
            const QPointF& q = target[corners[1]];
            const QPointF& r = target[corners[2]];
            QTransform piece;
            if (!QTransform::quadToQuad(parallelogram(a, b, c), parallelogram(p, q, r), piece))
                continue;
            QPainterPath triangle;
            triangle.addPolygon(QPolygonF({p, q, r}));
            triangle.closeSubpath();
            painter.resetTransform();
            painter.setClipPath(triangle);
            painter.setTransform(piece);
            painter.drawImage(QPointF(0, 0), mask);
        }
    }
    painter.end();
    return warped;
}

} // namespace tesk
