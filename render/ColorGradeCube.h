#pragma once

// The colour grader's inner pieces, shared by render/ColorGrade.cpp and its tests only: the
// colour lattice, its lookup, the .cube reader and the grade's colour function.

#include "model/settings/GradeLook.h"

#include <QString>
#include <QVector3D>
#include <QVector>

namespace tesk::grade {

// A 3D colour lattice of n points per axis; value (r, g, b) is element r + n·g + n²·b (red
// fastest, the row order of a .cube file). n = 0 is no lattice: colours pass through it.
// Shared read-only between threads once built.
struct Cube {
    int size = 0;
    QVector3D domainMin{0, 0, 0};
    QVector3D domainMax{1, 1, 1};
    QVector<QVector3D> values;
};

// The cube's colour for `colour`, by trilinear interpolation in single precision. Allocates
// nothing and never reads past the lattice; the result is not clamped.
QVector3D sample(const Cube& cube, QVector3D colour);

// Reads a .cube file into `cube`, which the caller passes in its default state. False with the
// reader's message for a file that cannot be read or is no valid 2–65 point 3D LUT; `cube` is
// then not to be used.
bool cubeFile(const QString& path, Cube& cube, QString* error);

// The curve's value at x: piecewise linear between its [x, y] points, the first y before the
// first point, the last y after the last; an empty curve gives x.
float curve(const GradeCurve& points, float x);

// The grade's colour function: the ten stages in their order on one colour, then the clamp to
// 0…1. `look` is the layer's grade, `lut` its loaded LUT (or none), `mean` and `deviation` the
// graded picture's channel statistics.
QVector3D transform(QVector3D colour, const GradeLook& look, const Cube& lut, QVector3D mean, QVector3D deviation);

} // namespace tesk::grade
