/*
 * Reads .cube text into a lattice, looks colours up in such a lattice, and computes the graded
 * colour for a single input colour. cubeFile does the parsing and checking, and readCube wraps it
 * to validate a file and make a preview. transform sends a colour through the enabled stages in a
 * fixed order, each taking the previous stage's result, and the LUT stage reads the parsed lattice
 * through sample. No state is kept between calls, so a result depends only on the arguments and,
 * for the readers, on the file.
 */
#include "render/ColorGradeCube.h"

#include "platform/LocalFiles.h"
#include "render/ColorGrade.h"

#include <QByteArrayView>
#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk::grade {

namespace {

// The largest lattice has 65³ = 274625 rows, so this cap leaves about 122 bytes for each.
constexpr qint64 maxCubeBytes = 32LL * 1024 * 1024;
constexpr int maxCubeSize = 65;
constexpr qsizetype maxCubeRows = qsizetype(maxCubeSize) * maxCubeSize * maxCubeSize;

const char* const unreadableText = "无法读取 LUT 文件";
const char* const invalidText = "仅支持有效的 2–65 阶 3D .cube LUT";

// The length of the white space at `at` (0 for none): ASCII blanks, and the no-break space that
// text editors and spreadsheets leave after a value, which in UTF-8 takes two bytes.
qsizetype blankAt(const char* at, const char* end)
{
    const char c = *at;
    // The carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
        return 1;
    // The length test keeps the second byte from being read past the end of the content.
    if (c == '\xC2' && end - at >= 2 && at[1] == '\xA0')
        return 2;
    return 0;
}

bool finite(QVector3D v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Weighted so that two finite lattice values never overflow on their way to a blend.
float lerp(float a, float b, float t)
{
    return a * (1 - t) + b * t;
}

QVector3D lerp(QVector3D a, QVector3D b, float t)
{
    return QVector3D(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.z(), b.z(), t));
}

} // namespace

// Blends the eight lattice points around the colour, first along red, then green, then blue. A
// cube without a full lattice gives the colour back unchanged, and colours outside the domain read
// its border.
QVector3D sample(const Cube& cube, QVector3D colour)
{
    const int n = cube.size;
    if (n < 2 || cube.values.size() < qsizetype(n) * n * n)
        return colour;
    int index[3];
    float fraction[3];
    for (int k = 0; k < 3; ++k) {
        const float span = cube.domainMax[k] - cube.domainMin[k];
        // Written so that a NaN channel reads as the domain's start, never as a lattice index.
        float t = (colour[k] - cube.domainMin[k]) / span;
        t = t > 0 ? (t < 1 ? t : 1) : 0;
        const float x = t * float(n - 1);
        // Leaves room for the + 1 neighbours below: at t = 1 the last cell is used with fraction
        // 1, and a 2-point cube has index 0 throughout.
        index[k] = std::min(int(x), n - 2);
        fraction[k] = x - float(index[k]);
    }
    const QVector3D* v = cube.values.constData();
    const qsizetype g = n;
    const qsizetype b = qsizetype(n) * n;
    // Red varies fastest, which is the row order of .cube files, so cubeFile can append rows as
    // they come.
    const qsizetype base = index[0] + g * index[1] + b * index[2];
    const QVector3D c00 = lerp(v[base], v[base + 1], fraction[0]);
    const QVector3D c10 = lerp(v[base + g], v[base + g + 1], fraction[0]);
    const QVector3D c01 = lerp(v[base + b], v[base + b + 1], fraction[0]);
    const QVector3D c11 = lerp(v[base + b + g], v[base + b + g + 1], fraction[0]);
    return lerp(lerp(c00, c10, fraction[1]), lerp(c01, c11, fraction[1]), fraction[2]);
}

// Fills `cube` as it reads, so after a failure it may hold part of a lattice. A domain line the
// file lacks leaves that bound as the caller passed it.
bool cubeFile(const QString& path, Cube& cube, QString* error)
{
    const auto fail = [error](const char* text) {
        if (error)
            *error = QString::fromUtf8(text);
        return false;
    };
    const platform::FileRead read = platform::readRegularFile(path, maxCubeBytes);
    if (!read.ok())
        return fail(unreadableText);

    // One line at a time from the capped bytes: a file of empty lines costs nothing per line.
    const char* cursor = read.bytes.constData();
    const char* const end = cursor + read.bytes.size();
    // The file is UTF-8 text, which may open with a byte-order mark.
    if (read.bytes.startsWith("\xEF\xBB\xBF"))
        cursor += 3;
    // Only ends the loop; whether the file is accepted is decided by the checks after it.
    bool stopped = false;
    while (cursor < end && !stopped) {
        const char* newline = static_cast<const char*>(std::memchr(cursor, '\n', size_t(end - cursor)));
        const char* lineEnd = newline ? newline : end;
        // A # cuts off the rest of its line, so a comment may follow values.
        const char* hash = static_cast<const char*>(std::memchr(cursor, '#', size_t(lineEnd - cursor)));
        const char* contentEnd = hash ? hash : lineEnd;

        QByteArrayView tokens[4];
        int count = 0;
        for (const char* at = cursor; at < contentEnd;) {
            for (qsizetype skip = 0; at < contentEnd && (skip = blankAt(at, contentEnd)) > 0;)
                at += skip;
            const char* start = at;
            while (at < contentEnd && blankAt(at, contentEnd) == 0)
                ++at;
            if (at > start) {
                if (count < 4)
                    tokens[count] = QByteArrayView(start, at - start);
                // Counts past the four stored tokens, so a line of five words matches none of the
                // forms below and is passed over, instead of being taken for its first four.
                ++count;
            }
        }
        cursor = newline ? newline + 1 : end;
        if (count == 0 || tokens[0].startsWith("TITLE"))
            continue;

        if (count == 2 && tokens[0] == "LUT_3D_SIZE") {
            cube.size = tokens[1].toInt(); // not a number, or past 32 bits: 0
            if (cube.size < 2 || cube.size > maxCubeSize)
                stopped = true;
            else
                cube.values.reserve(qsizetype(cube.size) * cube.size * cube.size);
        } else if (count == 4 && (tokens[0] == "DOMAIN_MIN" || tokens[0] == "DOMAIN_MAX")) {
            const QVector3D domain(tokens[1].toFloat(), tokens[2].toFloat(), tokens[3].toFloat());
            (tokens[0] == "DOMAIN_MIN" ? cube.domainMin : cube.domainMax) = domain;
        } else if (count == 3) {
            bool ok[3] = {};
            const QVector3D row(tokens[0].toFloat(&ok[0]), tokens[1].toFloat(&ok[1]), tokens[2].toFloat(&ok[2]));
            // One NaN or infinity makes the sum non-finite, so one test covers all three. The size
            // test stops the list from growing far beyond the largest lattice.
            if (!ok[0] || !ok[1] || !ok[2] || !std::isfinite(row.x() + row.y() + row.z())
                || cube.values.size() > maxCubeRows)
                stopped = true;
            else
                cube.values.append(row);
        }
    }

    // Rows are counted only here, so the size line need not come before them. Size 33 needs
    // exactly 35937 rows.
    const int n = cube.size;
    // A domain bound that is no finite number would make every lookup's lattice index undefined.
    if (n < 2 || n > maxCubeSize || cube.values.size() != qsizetype(n) * n * n || !finite(cube.domainMin)
        || !finite(cube.domainMax))
        return fail(invalidText);
    // The width of the domain is the divisor in every lookup, so it must be above zero on each
    // axis.
    for (int k = 0; k < 3; ++k) {
        if (!(cube.domainMax[k] > cube.domainMin[k]))
            return fail(invalidText);
    }
    return true;
}

// Joins the points with straight lines and expects them in ascending x. No points give x back, and
// beyond either end the nearest point's y holds. With (0, 0), (0.5, 0.7) and (1, 1), x = 0.25 is
// halfway along the first line and gives 0.35.
float curve(const GradeCurve& points, float x)
{
    const qsizetype n = points.size();
    if (n == 0)
        return x;
    for (qsizetype i = 1; i < n; ++i) {
        const double x1 = points[i].x;
        if (x1 >= double(x)) {
            const double x0 = points[i - 1].x;
            const double t = std::clamp((double(x) - x0) / (x1 - x0), 0.0, 1.0);
            return float((1 - t) * points[i - 1].y + t * points[i].y);
        }
    }
    return float(points[n - 1].y);
}

namespace {

// The Rec. 709 weights add up to 1, so a grey keeps its own value.
float luma(QVector3D v)
{
    return 0.2126f * v.x() + 0.7152f * v.y() + 0.0722f * v.z();
}

QVector3D mix(QVector3D a, QVector3D b, float t)
{
    return a * (1 - t) + b * t;
}

// NaN comes out as 0, so no colour that leaves the grade is undefined.
float clamp01(float x)
{
    return x > 0 ? (x < 1 ? x : 1) : 0;
}

QVector3D clamp01(QVector3D v)
{
    return QVector3D(clamp01(v.x()), clamp01(v.y()), clamp01(v.z()));
}

QVector3D splat(float x)
{
    return QVector3D(x, x, x);
}

struct Hsl {
    float h, s, l;
};

// Converted once: each accessor of another colour model would convert again.
Hsl toHsl(QVector3D v)
{
    const QColor colour = QColor::fromRgbF(clamp01(v.x()), clamp01(v.y()), clamp01(v.z()), 1).toHsl();
    // QColor reports hue -1 for greys; 0 stands in for it, which is harmless because their
    // saturation is 0.
    return {std::max(0.0f, colour.hslHueF()), colour.hslSaturationF(), colour.lightnessF()};
}

// QColor accepts only components from 0 to 1, so callers wrap the hue and clamp the rest first.
QVector3D fromHsl(Hsl hsl)
{
    const QColor colour = QColor::fromHslF(hsl.h, hsl.s, hsl.l, 1).toRgb();
    return QVector3D(colour.redF(), colour.greenF(), colour.blueF());
}

// Unlike toHsl, keeps the -1 of greys, so lutStage can tell them from reds at hue 0.
float rawHue(QVector3D v)
{
    return QColor::fromRgbF(clamp01(v.x()), clamp01(v.y()), clamp01(v.z()), 1).hslHueF();
}

// Handles only the styles that are pure colour changes; the others leave the colour alone here and
// are applied to the pixels by gradeImage.
QVector3D beat(QVector3D v, const GradeLook& s)
{
    switch (s.beatStyle) {
    case 4:
        return v * 0.65f + splat(0.35f * luma(v));
    case 5: {
        Hsl hsl = toHsl(v);
        const float shift = s.beatPulse * s.beatStrength;
        hsl.h = std::fmod(hsl.h + shift * 0.5f, 1.0f);
        // fmod keeps the sign: hue 0.1 shifted by -0.3 gives -0.2, which becomes 0.8.
        if (hsl.h < 0)
            hsl.h += 1;
        return fromHsl(hsl);
    }
    default:
        return v;
    }
}

QVector3D smart(QVector3D v, const GradeLook& s)
{
    const float black = s.smartScene == 1 ? 0.18f : 0.07f;
    // Maps `black` to 0 and pushes white past 1: with 0.07, white becomes 0.93 / 0.881 = 1.06. The
    // excess stays available to later stages.
    const QVector3D stretched = (v - splat(black)) / (1 - 1.7f * black);
    const float y = luma(stretched);
    const QVector3D saturated = splat(y) + (stretched - splat(y)) * 1.1f;
    return mix(v, saturated, s.smartAmount);
}

QVector3D clone(QVector3D v, const GradeLook& s, QVector3D mean, QVector3D deviation)
{
    QVector3D target = v;
    switch (s.clonePreset) {
    case 0:
        if (s.cloneReady) {
            for (int k = 0; k < 3; ++k) {
                // Moves the picture's mean and spread onto the reference's. With mean 0.5,
                // deviation 0.1, reference mean 0.4 and deviation 0.2, a value of 0.55 becomes
                // 0.05 * 2 + 0.4 = 0.5. The floor of 0.04 avoids dividing by zero on a flat
                // picture, and the limits stop extreme stretching.
                const float ratio = std::clamp(s.cloneDeviation[k] / std::max(deviation[k], 0.04f), 0.25f, 4.0f);
                target[k] = (v[k] - mean[k]) * ratio + s.cloneMean[k];
            }
        }
        break;
    case 1:
        target = QVector3D(0.9f * v.x(), 1.02f * v.y(), 1.15f * v.z());
        break;
    case 2:
        target = (v - splat(0.04f)) * 1.15f + splat(0.08f);
        break;
    case 3:
        target = QVector3D(1.12f * v.x(), 0.98f * v.y(), 0.88f * v.z());
        break;
    case 4:
        target = QVector3D(1.18f * v.x(), 0.95f * v.y(), 0.75f * v.z());
        break;
    default:
        break;
    }
    return mix(v, target, s.cloneAmount);
}

// Scales each channel so that the picture's mean turns grey. A mean of (0.6, 0.5, 0.4) has luma
// 0.514, so red is multiplied by 0.86 and blue by 1.29; the limits 0.5 and 2 hold back strong
// casts.
QVector3D correct(QVector3D v, const GradeLook& s, QVector3D mean)
{
    const float ym = luma(mean);
    QVector3D balanced;
    for (int k = 0; k < 3; ++k)
        balanced[k] = std::clamp(ym / std::max(mean[k], 0.04f), 0.5f, 2.0f) * v[k];
    return mix(v, balanced, s.correctAmount);
}

QVector3D lutStage(QVector3D v, const GradeLook& s, const Cube& lut)
{
    const float h = rawHue(v);
    float weight = 0;
    if (h >= 0 && h < 0.14f) {
        // The LUT is weakened around hue 0.07. At lutSkin 1 it has no effect at 0.07, three
        // quarters of its strength at 0.035, and all of it from 0.14 on and for greys.
        const float f = 1 - std::fabs(h - 0.07f) / 0.07f;
        weight = f > 0 ? f * f : 0;
    }
    weight *= s.lutSkin;
    const float amount = s.lutAmount * (1 - weight);
    return mix(v, sample(lut, v), amount);
}

QVector3D adjust(QVector3D v, const GradeLook& s)
{
    const int look = s.lookMode;
    if (look >= 1 && look <= 3) {
        // Modes 1 to 3 give a grey led by red, green or blue: pure red becomes 0.80 in mode 1 but
        // 0.05 in mode 3.
        const float g = 0.25f * luma(v) + 0.75f * v[look - 1];
        v = splat(g);
    } else if (look == 4) {
        // Measures how far green exceeds both other channels; only that share turns to the fixed
        // pink, and the rest just has red and blue swapped.
        const float g = clamp01(2 * (v.y() - std::max(v.x(), v.z())));
        v = mix(QVector3D(v.z(), v.y(), v.x()), QVector3D(1.0f, 0.84f, 0.93f), g);
    } else if (look == 5) {
        v = splat(1) - v;
    } else if (look == 6) {
        for (int k = 0; k < 3; ++k)
            v[k] = std::round(5 * v[k]) / 5;
    }

    v[0] += 0.15f * s.temperature + 0.08f * s.tint;
    v[1] -= 0.08f * s.tint;
    v[2] -= 0.15f * s.temperature;

    // Scaling around the luma leaves the luma itself unchanged, so l is still right for the
    // vibrance step.
    const float l = luma(v);
    v = splat(l) + (v - splat(l)) * (1 + s.saturation);
    const float spread = std::max({v.x(), v.y(), v.z()}) - std::min({v.x(), v.y(), v.z()});
    // Fades as the channels move apart, so dull colours gain most and a spread of 1 gains nothing.
    const float vibrance = s.vibrance * (1 - clamp01(spread));
    v = splat(l) + (v - splat(l)) * (1 + vibrance);

    v = (v - splat(0.5f)) * (1 + s.contrast) + splat(0.5f + 0.4f * s.brightness);

    const float yt = clamp01(luma(v));
    const float ys = 1 - yt;
    // Higher powers keep whites and blacks nearer the ends: at yt = 0.8, highlights 1 adds 0.256
    // and whites 1 adds 0.164. Brilliance peaks at mid grey. One amount goes to all channels, so
    // their differences stay.
    const float d = 0.4f
        * (s.highlights * yt * yt + s.shadows * ys * ys + s.whites * yt * yt * yt * yt + s.blacks * ys * ys * ys * ys
            + s.brilliance * (0.5f - std::fabs(yt - 0.5f)));
    v += splat(d);

    return mix(v, v * 0.8f + splat(0.1f), s.fade);
}

// Turns a curve height of 0 to 1 into -1 to 1, with 0.5 meaning no change.
float hueCurve(const GradeLook& s, int i, float x)
{
    return (curve(s.hueCurve[i], x) - 0.5f) * 2;
}

QVector3D colourRanges(QVector3D v, const GradeLook& s)
{
    Hsl hsl = toHsl(v);
    if (s.hsl) {
        float dh = 0, ds = 0, dl = 0;
        for (const GradeLook::HslRange& range : s.hslRanges) {
            float distance = std::fabs(hsl.h - range.centre);
            // Hue is a circle: 0.95 and 0.05 are 0.1 apart, not 0.9.
            distance = std::min(distance, 1 - distance);
            float w = 1 - distance / 0.11f;
            w = w < 0 ? 0 : w * w;
            // Greys have no reliable hue, so the weight falls to 0 with saturation and is full
            // from 0.25 up.
            w *= clamp01(4 * hsl.s);
            dh += range.hue * 0.16f * w;
            ds += range.saturation * w;
            dl += range.lightness * 0.5f * w;
        }
        hsl.h = std::fmod(hsl.h + dh + 1, 1.0f);
        hsl.s = clamp01(hsl.s * (1 + ds));
        hsl.l = clamp01(hsl.l + dl);
    }
    if (s.hueCurves) {
        // All six curves read this snapshot, so their order does not matter. Curves 0, 1 and 2 go
        // by hue and change saturation, hue and lightness; 3 goes by lightness, 4 and 5 by
        // saturation.
        const Hsl before = hsl;
        hsl.h = std::fmod(before.h + 0.5f * hueCurve(s, 1, before.h) + 1, 1.0f);
        hsl.s = clamp01(before.s * (1 + hueCurve(s, 0, before.h)) * (1 + hueCurve(s, 3, before.l))
            * (1 + hueCurve(s, 4, before.s)));
        hsl.l = clamp01(before.l + 0.5f * hueCurve(s, 2, before.h) + 0.5f * hueCurve(s, 5, before.s));
    }
    return fromHsl(hsl);
}

// The master curve runs first, and each channel curve reads its output.
QVector3D rgbCurves(QVector3D v, const GradeLook& s)
{
    for (int k = 0; k < 3; ++k)
        v[k] = curve(s.channelCurve[k], curve(s.masterCurve, clamp01(v[k])));
    return v;
}

QVector3D wheels(QVector3D v, const GradeLook& s)
{
    // Clamped because pow of a negative base with a fractional exponent gives NaN.
    const float yt = clamp01(luma(v));
    const float ys = 1 - yt;
    const float p = s.wheelPower;
    for (int k = 0; k < 3; ++k) {
        // Lift is strongest at black, gain at white, gamma at mid grey, where 4 * 0.5 * 0.5 = 1;
        // offset acts equally at every brightness.
        const float delta
            = s.lift[k] * std::pow(ys, p) + 4 * s.gamma[k] * yt * ys + s.gain[k] * std::pow(yt, p) + s.offset[k];
        v[k] += 0.5f * s.wheelAmount * delta;
    }
    return v;
}

} // namespace

// The order matters, as each stage sees the previous result, which may lie outside 0 to 1. Stages
// that go through QColor clamp on entry; otherwise the excess lasts until the final clamp.
QVector3D transform(QVector3D colour, const GradeLook& s, const Cube& lut, QVector3D mean, QVector3D deviation)
{
    QVector3D v = colour;
    if (s.beat)
        v = beat(v, s);
    if (s.smart)
        v = smart(v, s);
    if (s.clone)
        v = clone(v, s, mean, deviation);
    if (s.correct)
        v = correct(v, s, mean);
    if (s.lut && lut.size > 0)
        v = lutStage(v, s, lut);
    if (s.adjust)
        v = adjust(v, s);
    if (s.hsl || s.hueCurves)
        v = colourRanges(v, s);
    if (s.rgb)
        v = rgbCurves(v, s);
    if (s.wheels)
        v = wheels(v, s);
    return clamp01(v);
}

} // namespace tesk::grade

namespace tesk {

bool readCube(const QString& path, QList<quint32>* preview, QString* error)
{
    grade::Cube cube;
    if (!grade::cubeFile(path, cube, error))
        return false;
    if (preview) {
        const auto channel = [](float value) -> quint32 {
            // Truncates instead of rounding, so 0.5 gives 127. cubeFile has rejected non-finite
            // rows, so the conversion is defined.
            return value < 0 ? 0 : value > 1 ? 255 : quint32(value * 255);
        };
        preview->clear();
        preview->reserve(cube.values.size());
        for (const QVector3D& row : std::as_const(cube.values))
            preview->append(0xFF000000u | channel(row.x()) << 16 | channel(row.y()) << 8 | channel(row.z()));
    }
    return true;
}

} // namespace tesk
