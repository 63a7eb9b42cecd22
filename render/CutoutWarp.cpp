/*
 * Moves a mask along a recorded motion by redrawing it in eight triangles. Records are parsed into
 * grids of nine points held as fractions of the frame. Warping picks the two frames around the
 * asked time, blends their grids, scales the base and blended grids to the mask's pixels and
 * paints each base triangle onto its moved counterpart. No state is kept between calls, so a
 * result depends on the arguments alone.
 */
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

// Nine [x, y] pairs; false for any other count.
bool readGrid(const QJsonValue& value, Grid& grid)
{
    const QJsonArray points = value.toArray();
    if (points.size() != 9)
        return false;
    for (int i = 0; i < 9; ++i) {
        // A coordinate that is missing or not a number reads as 0 and does not make the grid
        // unusable.
        const QJsonArray point = points.at(i).toArray();
        grid[std::size_t(i)] = QPointF(point.at(0).toDouble(), point.at(1).toDouble());
    }
    return true;
}

// The base grid and the grid at the time, in frame fractions; nothing when the motion is unusable.
std::optional<std::pair<Grid, Grid>> sample(const CutoutMotion& motion, qint64 timeMs)
{
    const std::vector<CutoutMotion::Frame>& frames = motion.frames;
    if (frames.empty() || !motion.usable)
        return std::nullopt;
    // The binary search relies on frames in increasing time; it finds the first one strictly later
    // than the asked time.
    const auto after = std::upper_bound(frames.begin(), frames.end(), timeMs,
        [](qint64 time, const CutoutMotion::Frame& frame) { return time < frame.time; });
    const std::size_t lo = std::size_t(after - frames.begin());
    // With frames at 0, 100 and 200, time 150 gives lo = 2, so the pair is 100 and 200 and u is
    // 0.5. Before the first frame, and from the last one on, both references name the same frame
    // and u is 0.
    const CutoutMotion::Frame& from = frames[lo == 0 ? 0 : lo - 1];
    const CutoutMotion::Frame& to = frames[std::min(lo, frames.size() - 1)];
    const double u = to.time - from.time > 0
        ? std::clamp(double(timeMs - from.time) / double(to.time - from.time), 0.0, 1.0)
        : 0.0;
    // One unreadable grid in the pair drops the result, even where u gives it no weight.
    if (!from.usable || !to.usable)
        return std::nullopt;
    Grid at;
    for (std::size_t i = 0; i < 9; ++i)
        at[i] = (1 - u) * from.points[i] + u * to.points[i];
    return std::make_pair(motion.base, at);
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
    // Taken as doubles so that halves survive: x = 10 with width 5 gives columns 10, 12.5 and 15.
    const double w = box.width();
    const double h = box.height();
    std::array<QPointF, 9> points;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            points[std::size_t(3 * row + column)] = QPointF(box.x() + w * column / 2, box.y() + h * row / 2);
    }
    return points;
}

CutoutMotion readCutoutMotion(const QJsonObject& motion)
{
    CutoutMotion result;
    result.usable = readGrid(motion.value(QStringLiteral("base")), result.base);
    const QJsonArray frames = motion.value(QStringLiteral("frames")).toArray();
    result.frames.reserve(std::size_t(frames.size()));
    for (const QJsonValue& value : frames) {
        const QJsonObject frame = value.toObject();
        CutoutMotion::Frame entry;
        entry.time = qint64(frame.value(QStringLiteral("time")).toDouble());
        entry.usable = readGrid(frame.value(QStringLiteral("points")), entry.points);
        // An unreadable frame keeps its place, so times next to it leave the mask unmoved instead
        // of blending across the gap.
        result.frames.push_back(entry);
    }
    return result;
}

CutoutTracking readCutoutTracking(const QJsonObject& tracking)
{
    CutoutTracking result;
    for (auto it = tracking.constBegin(); it != tracking.constEnd(); ++it) {
        const QJsonObject motion = it.value().toObject();
        if (!motion.isEmpty())
            result.insert(it.key(), readCutoutMotion(motion));
    }
    return result;
}

QImage warpCutoutMask(const QImage& mask, const CutoutMotion& motion, qint64 timeMs)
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
    // Source replaces alpha; blending would let it build up where triangles overlap.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // A cell is named by its top left point; 2 and 5 end a row and start none. Cell 4 gives the
    // triangles 4, 5, 8 and 4, 8, 7.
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
            // A collapsed triangle can have no such map; it is skipped and its area stays cleared.
            if (!QTransform::quadToQuad(parallelogram(a, b, c), parallelogram(p, q, r), piece))
                continue;
            QPainterPath triangle;
            triangle.addPolygon(QPolygonF({p, q, r}));
            triangle.closeSubpath();
            // The clip is in target pixels, so it is set before the piece's transform, which would
            // otherwise move it too.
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
