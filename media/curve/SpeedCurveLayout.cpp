/*
 * Turns a speed curve's nodes and times into positions in control pixels, and those into the
 * rectangles its marks and stroke take up. Loose settings values become finite numbers first,
 * speedCurvePlaces then puts them on the plot through SpeedCurveGeometry, and speedCurveMarks and
 * coverSpeedCurveStroke work from the resulting places. Nothing here keeps results between calls,
 * so two sets of places can be compared to find what moved.
 */
#include "media/curve/SpeedCurveLayout.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// How long a piece of a stroke's cover runs along its longer axis: short enough that the cover
// stays close to a slanted line.
constexpr int kCoverPiece = 8;
// Half the stroke's width, with a pixel for its smoothed edge.
constexpr int kStrokeReach = 2;

// A missing entry, text that is no number, NaN and infinity give the fallback, so none of them
// gets into the layout's arithmetic.
double finiteOr(const QVariant& value, double fallback)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : fallback;
}

// A span of 20 px makes 3 pieces. A line of no length still makes one: around the point (10, 10)
// the reach turns an empty rectangle into 4 by 4 pixels.
void coverLine(std::vector<QRect>& cover, QPointF from, QPointF to)
{
    const double span = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    const int pieces = std::max(1, int(std::ceil(span / kCoverPiece)));
    for (int i = 0; i < pieces; ++i) {
        const QPointF a = from + (to - from) * (double(i) / pieces);
        const QPointF b = from + (to - from) * (double(i + 1) / pieces);
        const QRect piece = QRectF(a, b).normalized().toAlignedRect();
        cover.push_back(piece.adjusted(-kStrokeReach, -kStrokeReach, kStrokeReach, kStrokeReach));
    }
}

} // namespace

double SpeedCurveGeometry::plotWidth() const
{
    return std::max(1.0, size.width() - 32);
}

double SpeedCurveGeometry::plotHeight() const
{
    // 8 px stay free above the plot and 27 below it, where the time labels go.
    return std::max(1.0, size.height() - 35);
}

double SpeedCurveGeometry::ordinate(double speed) const
{
    // std::clamp would let NaN through, hence the test before it. The axis spans two decades, so
    // with a plot height of 100, 10x lies at 8, 1x at 58 and 0.1x at 108.
    const double s = std::clamp(std::isnan(speed) ? 1.0 : speed, 0.1, 10.0);
    return kTop + plotHeight() * (1 - std::log(s / 0.1) / std::log(100.0));
}

double SpeedCurveGeometry::nodeX(double time) const
{
    return kLeft + time * plotWidth();
}

std::vector<SpeedCurveNode> speedCurveNodes(const QVariantList& nodes)
{
    static const QString time = QStringLiteral("time");
    static const QString left = QStringLiteral("left");
    static const QString right = QStringLiteral("right");
    std::vector<SpeedCurveNode> result;
    result.reserve(size_t(nodes.size()));
    for (const QVariant& entry : nodes) {
        const QVariantMap node = entry.toMap();
        result.push_back(
            {finiteOr(node.value(time), 0), finiteOr(node.value(left), 1), finiteOr(node.value(right), 1)});
    }
    return result;
}

std::vector<double> speedCurveTimes(const QVariantList& times)
{
    std::vector<double> result;
    result.reserve(size_t(times.size()));
    for (const QVariant& time : times)
        result.push_back(finiteOr(time, 0));
    return result;
}

std::vector<SpeedCurvePlace> speedCurvePlaces(
    const std::vector<SpeedCurveNode>& nodes, const std::vector<double>& times, const SpeedCurveGeometry& geometry)
{
    std::vector<SpeedCurvePlace> places;
    places.reserve(nodes.size());
    const double plotW = geometry.plotWidth();
    for (size_t i = 0; i < nodes.size(); ++i) {
        SpeedCurvePlace place;
        place.x = geometry.nodeX(nodes[i].time);
        place.left = geometry.ordinate(nodes[i].left);
        place.right = geometry.ordinate(nodes[i].right);
        place.middle = (place.left + place.right) / 2;
        // The gap is measured to the previous node even if that one has no label. On a plot 400 px
        // wide, an inner node 0.08 further on is 32 px away and gets none; at 0.12 it is 48 px
        // away and gets one.
        place.labelled = i == 0 || i + 1 == nodes.size() || (nodes[i].time - nodes[i - 1].time) * plotW > 40;
        const double ms = i < times.size() ? times[i] : 0;
        place.time = QString::number(ms / 1000, 'f', 2) + QLatin1Char('s');
        places.push_back(std::move(place));
    }
    return places;
}

SpeedCurveMarks speedCurveMarks(const SpeedCurvePlace& place, const SpeedCurveGeometry& geometry, QSize label)
{
    // Whole pixels, as the marks are pictures copied in place.
    const int x = int(std::lround(place.x));
    SpeedCurveMarks marks;
    // The marker fills x - 6 to x + 5, the left handle ends at x - 8 and the right one begins at x
    // + 7, so they stay apart even when both speeds are equal.
    marks.leftHandle = QRect(x - 15, int(std::lround(place.left)) - 4, 8, 8);
    marks.rightHandle = QRect(x + 7, int(std::lround(place.right)) - 4, 8, 8);
    marks.marker = QRect(x - 6, int(std::lround(place.middle)) - 6, 12, 12);
    if (place.labelled) {
        const int width = std::max(50, label.width());
        marks.label = QRect(x - width / 2, int(std::lround(geometry.size.height())) - 20, width, label.height());
    }
    return marks;
}

void coverSpeedCurveStroke(const std::vector<SpeedCurvePlace>& places, size_t index, std::vector<QRect>& cover)
{
    // An index past the end adds nothing, so a caller can ask two lists of different lengths for
    // the same node.
    if (index >= places.size())
        return;
    const SpeedCurvePlace& node = places[index];
    if (index > 0) {
        const SpeedCurvePlace& before = places[index - 1];
        coverLine(cover, QPointF(before.x, before.right), QPointF(node.x, node.left));
        coverLine(cover, QPointF(node.x, node.left), QPointF(node.x, node.right));
    } else {
        coverLine(cover, QPointF(node.x, node.right), QPointF(node.x, node.right));
    }
}

} // namespace tesk
