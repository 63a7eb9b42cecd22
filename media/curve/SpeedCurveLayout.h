#pragma once

#include <QRect>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <vector>

namespace tesk {

// One node of a speed curve: where it sits (0 to 1 of the curve's range) and the speeds just
// before and just after it.
struct SpeedCurveNode {
    double time = 0;
    double left = 1;
    double right = 1;
};

// The plot of a speed curve control of a size: speeds from 0.1x to 10x on a logarithmic axis,
// 10x at the top, the range of the curve across the plot's width.
struct SpeedCurveGeometry {
    QSizeF size;

    static constexpr double kLeft = 16;
    static constexpr double kTop = 8;

    double plotWidth() const;
    double plotHeight() const;
    // Speeds beyond 0.1x and 10x sit at the plot's edge.
    double ordinate(double speed) const;
    double nodeX(double time) const;

    bool operator==(const SpeedCurveGeometry&) const = default;
};

// A node in control pixels: its x, the heights of its two speeds and of its marker halfway
// between them, and its time label.
struct SpeedCurvePlace {
    double x = 0;
    double left = 0;
    double right = 0;
    double middle = 0;
    // The first and the last node, and any node more than 40 px right of the previous one.
    bool labelled = false;
    QString time;

    bool operator==(const SpeedCurvePlace&) const = default;
};

// The nodes and their output times (ms) as the editor's speed settings list them: a list of
// objects with `time`, `left` and `right`, and a list of numbers.
std::vector<SpeedCurveNode> speedCurveNodes(const QVariantList& nodes);
std::vector<double> speedCurveTimes(const QVariantList& times);

// Every node placed on the plot; a missing output time shows as 0.
std::vector<SpeedCurvePlace> speedCurvePlaces(
    const std::vector<SpeedCurveNode>& nodes, const std::vector<double>& times, const SpeedCurveGeometry& geometry);

// The pixels that show node `index` of `places` besides the curve: its two speed handles, its
// marker and its time label, in control pixels, given the label's size.
struct SpeedCurveMarks {
    QRect leftHandle;
    QRect rightHandle;
    QRect marker;
    // Empty when the node shows no time.
    QRect label;
};
SpeedCurveMarks speedCurveMarks(const SpeedCurvePlace& place, const SpeedCurveGeometry& geometry, QSize label);

// Small rectangles that together cover the 2 px stroke of the curve from node `index` - 1 to
// node `index` and its step at node `index`; the first node's part is where the curve starts.
void coverSpeedCurveStroke(const std::vector<SpeedCurvePlace>& places, size_t index, std::vector<QRect>& cover);

} // namespace tesk
