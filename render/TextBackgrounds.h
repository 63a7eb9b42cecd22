#pragma once

#include "model/settings/TextLook.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace tesk {

// The box behind a styled text before the vertical centring shift: the glyph box `glyphs`
// grown by the margin p, sized by the width and height percentages and moved by the offsets
// (scaled by s).
QRectF textBackgroundRect(const TextStyleLook& style, const QRectF& glyphs, double p, double s);

// Paints the background box, speech or thought bubble or studio bubble of a styled text.
void paintTextBackground(
    QPainter& painter, const TextStyleLook& style, const QRectF& glyphs, double p, double s, double d0);

// Studio bubble number `index` (0..99) in `rect`, filled with the painter's brush; the
// painter's state is kept.
void studioBubble(
    QPainter& painter, const QRectF& rect, int index, const QColor& accent, double radius, double tail, double outline);

// The style colour `colour` (0xRRGGBB) with alpha percent/100 clamped to 0..1.
QColor styleTint(QRgb colour, double percent);

} // namespace tesk
