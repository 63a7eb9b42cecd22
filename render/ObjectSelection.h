#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

#include <functional>

namespace tesk {

// The object a brush stroke was drawn over, as an Alpha8 mask of the picture's size (255 inside,
// 0 outside, soft values along edges that were scaled up). A graph cut: colour models of object
// and background (16 × 16 × 16 histograms) seeded by the stroke and the picture's border,
// re-estimated over three rounds of maximum flow on a copy of at most 320 pixels on its longer
// side; the selection keeps what is connected to the stroke and is held to a disc around it
// when it would cover nearly the whole picture.
//
// `seeds` are points in picture fractions, one polyline; `brushSize` is the stroke's size.
// `cancelled` is polled throughout on the calling thread. Answers a null image for a null
// picture, no seeds, or a cancellation. Pure and re-entrant: several calls may run at once.
QImage identifyObject(
    const QImage& picture, const QList<QPointF>& seeds, double brushSize, const std::function<bool()>& cancelled);

} // namespace tesk
