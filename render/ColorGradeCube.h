#pragma once

// The colour grader's inner pieces, shared by render/ColorGrade.cpp and its tests only: the
// colour lattice, its lookup, the .cube reader and the grade's colour function.

#include <QJsonArray>
#include <QJsonObject>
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

// A curve's [x, y] points as numbers (a missing coordinate reads as 0).
struct CurvePoint {
    double x = 0;
    double y = 0;
};
using CurvePoints = QVector<CurvePoint>;
CurvePoints curvePoints(const QJsonArray& points);

// The curve's value at x: piecewise linear between its [x, y] points, the first y before the
// first point, the last y after the last; an empty curve gives x.
float curve(const CurvePoints& points, float x);
float curve(const QJsonArray& points, float x);

// The merged grade settings as the colour function reads them: switches, choices, amounts
// (value / 100) and curves, read once per cube so that no lattice point looks up a key.
struct Stages {
    bool beat = false;
    int beatStyle = 0;
    float beatPulse = 0;
    float beatStrength = 0;

    bool smart = false;
    int smartScene = 0;
    float smartAmount = 0;

    bool clone = false;
    int clonePreset = 0;
    bool cloneReady = false;
    float cloneAmount = 0;
    float cloneMean[3] = {};
    float cloneDeviation[3] = {};

    bool correct = false;
    float correctAmount = 0;

    bool lut = false;
    float lutSkin = 0;
    float lutAmount = 0;

    bool adjust = false;
    int lookMode = 0;
    float temperature = 0, tint = 0, saturation = 0, vibrance = 0, brightness = 0, contrast = 0;
    float highlights = 0, shadows = 0, whites = 0, blacks = 0, brilliance = 0, fade = 0;

    struct HslRange {
        float centre = 0; // hue, 0…1
        float hue = 0;
        float saturation = 0;
        float lightness = 0;
    };
    bool hsl = false;
    QVector<HslRange> hslRanges;
    bool hueCurves = false;
    CurvePoints hueCurve[6];

    bool rgb = false;
    CurvePoints masterCurve;
    CurvePoints channelCurve[3];

    bool wheels = false;
    float wheelAmount = 0;
    float wheelPower = 2;
    float lift[3] = {}, gamma[3] = {}, gain[3] = {}, offset[3] = {};
};
Stages stages(const QJsonObject& merged);

// The grade's colour function: the ten stages in their order on one colour, then the clamp to
// 0…1. `settings` are the merged grade settings, `lut` the clip's loaded LUT (or none), `mean`
// and `deviation` the graded picture's channel statistics.
QVector3D transform(QVector3D colour, const Stages& settings, const Cube& lut, QVector3D mean, QVector3D deviation);
QVector3D transform(
    QVector3D colour, const QJsonObject& settings, const Cube& lut, QVector3D mean, QVector3D deviation);

} // namespace tesk::grade
