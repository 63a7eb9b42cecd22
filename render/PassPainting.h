#pragma once

#include "render/PixelMath.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>

// Strokes, glows and random sequences shared by the painted effect passes.
namespace tesk::pixel {

// A soft disc of `colour` at `centre` that fades to clear at `radius`; nothing for a radius that is
// not positive.
void paintGlow(QPainter& painter, const QColor& colour, QPointF centre, double radius);

// The solid, bevel-joined pen of a pass's strokes.
inline QPen passPen(const QColor& colour, double width, Qt::PenCapStyle cap)
{
    return QPen(colour, width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// The n-th value in [0, 1) of a pass's random sequence; `shift` picks the sequence.
inline double passNoise(int n, int shift)
{
    return unitHash(quint32(n) * 0x9E3779B1u, shift);
}

} // namespace tesk::pixel
