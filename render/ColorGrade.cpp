/*
 * Grades a picture in two steps: the look's colour sections are baked into one cube, then
 * mapPixels looks each pixel up in it and adds what depends on position or on the beat. gradeImage
 * drives this: it takes the statistics if the look needs them, fetches or builds the cube, runs
 * mapPixels, then beatBlur, sharpen and the mask in that order. The passes here write into the
 * working picture through WritableRows, and the two that read neighbouring pixels take them from a
 * copy made beforehand.
 */
#include "render/ColorGrade.h"

#include "render/ColorGradePipeline.h"
#include "render/GradeBands.h"
#include "render/RenderCaches.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tesk {

namespace grade {

namespace {

// Pictures up to 512 × 512 are graded in the calling thread; larger ones in bands over the pool.
constexpr qint64 bandedPixels = 262144;
constexpr int gradeCubeCapacity = 8;

// A byte from a colour value: 0 below 0, 255 above 1, else the nearest integer, halves up.
inline int toByte(float value)
{
    // Negated so that NaN lands here too: comparing with NaN is false, and converting it to int
    // would be undefined.
    if (!(value > 0))
        return 0;
    if (value > 1)
        return 255;
    const float scaled = value * 255.0f;
    const int whole = int(scaled);
    // Testing the remainder avoids adding 0.5 in float, where the largest value below one half
    // would round up to 1.
    return scaled - float(whole) >= 0.5f ? whole + 1 : whole;
}

// Rounds like toByte but takes a value already on the 0 to 255 scale, so an overshoot such as 275
// ends at 255.
inline int roundedByte(float value)
{
    if (!(value > 0))
        return 0;
    if (value >= 255)
        return 255;
    const int whole = int(value);
    return value - float(whole) >= 0.5f ? whole + 1 : whole;
}

// The same formula as the lerp behind `sample`; another arrangement could round differently and
// break the exact match.
inline float lerp(float a, float b, float t)
{
    return a * (1 - t) + b * t;
}

// The lattice position of every 8-bit channel value, worked out once per grade the way
// `sample` works it out per call, so that the pixel pass gives exactly `sample`'s colours.
struct CubeLookup {
    // Borrowed from the cube, which must outlive the lookup with its values unchanged.
    const float* values = nullptr;
    int n = 0;
    int index[3][256];
    float fraction[3][256];

    // Expects a full lattice of at least two points a side and a domain of positive width; unlike
    // `sample`, it does not test for them.
    explicit CubeLookup(const Cube& cube)
        : values(reinterpret_cast<const float*>(cube.values.constData()))
        , n(cube.size)
    {
        // The lattice is read as a flat float array, three to a point, which holds only if
        // QVector3D has no padding.
        static_assert(sizeof(QVector3D) == 3 * sizeof(float));
        for (int k = 0; k < 3; ++k) {
            const float span = cube.domainMax[k] - cube.domainMin[k];
            for (int v = 0; v < 256; ++v) {
                float t = (float(v) / 255.0f - cube.domainMin[k]) / span;
                t = t > 0 ? (t < 1 ? t : 1) : 0;
                const float x = t * float(n - 1);
                // Stops at n - 2 because the pixel pass also reads the next point. With 33 points
                // over 0 to 1, byte 128 gives x = 16.06, so index 16 and fraction 0.06, while byte
                // 255 gives index 31 and fraction 1.
                index[k][v] = std::min(int(x), n - 2);
                fraction[k][v] = x - float(index[k][v]);
            }
        }
    }

    void sample(int r, int g, int b, float out[3]) const
    {
        const qsizetype gs = n;
        const qsizetype bs = qsizetype(n) * n;
        // Red varies fastest: the next red point is 1 away, the next green n away, the next blue n
        // * n away.
        const qsizetype base = index[0][r] + gs * index[1][g] + bs * index[2][b];
        const float fr = fraction[0][r];
        const float fg = fraction[1][g];
        const float fb = fraction[2][b];
        const float* v000 = values + 3 * base;
        const float* v010 = values + 3 * (base + gs);
        const float* v001 = values + 3 * (base + bs);
        const float* v011 = values + 3 * (base + bs + gs);
        for (int k = 0; k < 3; ++k) {
            const float c00 = lerp(v000[k], v000[3 + k], fr);
            const float c10 = lerp(v010[k], v010[3 + k], fr);
            const float c01 = lerp(v001[k], v001[3 + k], fr);
            const float c11 = lerp(v011[k], v011[3 + k], fr);
            out[k] = lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb);
        }
    }
};

// The rows of a picture that bands write at once: the picture is detached here, in the
// calling thread, since a band asking the picture for a row would detach it under the others.
struct WritableRows {
    uchar* bits;
    qsizetype stride;

    explicit WritableRows(QImage& picture)
        : bits(picture.bits())
        , stride(picture.bytesPerLine())
    {
    }
    QRgb* line(int y) const { return reinterpret_cast<QRgb*>(bits + stride * y); }
};

// What the pixel pass adds after the cube, read once per grade.
struct PixelLook {
    int beatStyle = 0;
    float beatAmount = 0;
    float grain = 0;
    float vignette = 0;
};

// Touches only rows `first` to `end` - 1, so bands can share one target. Colours stay floats
// through all the steps and are rounded once at the end; alpha passes through.
void mapPixels(
    const WritableRows& target, QSize size, const CubeLookup& cube, const PixelLook& look, int first, int end)
{
    const int width = size.width();
    const int height = size.height();
    const float flash = 0.25f * look.beatAmount;
    const float dim = 1 - 0.65f * look.beatAmount;
    for (int y = first; y < end; ++y) {
        QRgb* line = target.line(y);
        const float dy = (float(y) - float(height) * 0.5f) / float(height);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            float c[3];
            cube.sample(qRed(pixel), qGreen(pixel), qBlue(pixel), c);
            if (look.beatStyle == 1) {
                for (float& v : c)
                    v += flash;
            } else if (look.beatStyle == 3) {
                for (float& v : c)
                    v *= dim;
            }
            if (look.grain != 0) {
                // The noise is a hash of the position alone, so it repeats on each run and does
                // not depend on how rows are split into bands. All three channels get the same
                // amount, about ±0.07 at grain 1.
                const quint32 a = 73856093u * quint32(x + 1);
                const quint32 b = 19349663u * quint32(y + 1);
                const quint32 h = a ^ b;
                const int n = int((h ^ (h >> 13)) & 1023u);
                const float noise = float(n - 511) / 511.0f * look.grain * 0.07f;
                for (float& v : c)
                    v += noise;
            }
            if (look.vignette != 0) {
                const float dx = (float(x) - float(width) * 0.5f) / float(width);
                const float d = dx * dx + dy * dy;
                // Offsets are fractions of the width and height. At a corner d = 0.25 + 0.25, so
                // the full vignette applies; at the middle of a side d = 0.25 gives half of it.
                const float k = 2 * d <= 1 ? look.vignette * 2 * d : look.vignette;
                for (float& v : c)
                    v *= 1 - k;
            }
            line[x] = qRgba(toByte(c[0]), toByte(c[1]), toByte(c[2]), qAlpha(pixel));
        }
    }
}

// A horizontal five-tap motion blur of radius `radius`, alpha included.
void beatBlur(QImage& picture, int radius, bool parallel, QThreadPool& pool)
{
    const QImage source = picture.copy();
    const int width = picture.width();
    const WritableRows target(picture);
    int offsets[5];
    // Integer division pulls the inner taps towards zero: radius 3 gives -3, -1, 0, 1, 3, and
    // radius 1 gives -1, 0, 0, 0, 1, so the centre then counts three times.
    for (int k = -2; k <= 2; ++k)
        offsets[k + 2] = (k * radius) / 2;
    rows(pool, picture.height(), parallel, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            QRgb* line = target.line(y);
            for (int x = 0; x < width; ++x) {
                int sum[4] = {};
                for (const int offset : offsets) {
                    // Past either end the border pixel is repeated, so the divisor stays 5.
                    const QRgb tap = from[std::clamp(x + offset, 0, width - 1)];
                    sum[0] += qRed(tap);
                    sum[1] += qGreen(tap);
                    sum[2] += qBlue(tap);
                    sum[3] += qAlpha(tap);
                }
                line[x] = qRgba(sum[0] / 5, sum[1] / 5, sum[2] / 5, sum[3] / 5);
            }
        }
    });
}

// An unsharp mask against the mean of the four neighbours; the outer border stays as it is.
void sharpen(QImage& picture, float amount, bool parallel, QThreadPool& pool)
{
    const QImage source = picture.copy();
    const int width = picture.width();
    const WritableRows target(picture);
    const auto channel = [amount](int c, int up, int down, int left, int right) {
        const float mean = float(up + down + left + right) / 4.0f;
        // With c = 120, a neighbour mean of 100 and amount 0.5, the result is 130.
        return roundedByte(float(c) + (float(c) - mean) * amount);
    };
    rows(pool, picture.height() - 2, parallel, [&](int first, int end) {
        // Bands count from 0 over height - 2 rows; the shift by one keeps rows y - 1 and y + 1
        // inside the picture.
        for (int y = first + 1; y < end + 1; ++y) {
            const QRgb* above = reinterpret_cast<const QRgb*>(source.constScanLine(y - 1));
            const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            const QRgb* below = reinterpret_cast<const QRgb*>(source.constScanLine(y + 1));
            QRgb* line = target.line(y);
            for (int x = 1; x < width - 1; ++x) {
                const QRgb c = row[x];
                const QRgb u = above[x];
                const QRgb d = below[x];
                const QRgb l = row[x - 1];
                const QRgb r = row[x + 1];
                line[x] = qRgba(channel(qRed(c), qRed(u), qRed(d), qRed(l), qRed(r)),
                    channel(qGreen(c), qGreen(u), qGreen(d), qGreen(l), qGreen(r)),
                    channel(qBlue(c), qBlue(u), qBlue(d), qBlue(l), qBlue(r)), qAlpha(c));
            }
        }
    });
}

} // namespace

} // namespace grade

QImage gradeImage(const QImage& picture, const GradeLook& grade, RenderCaches& caches)
{
    using namespace grade;
    if (picture.isNull() || !grade.enabled)
        return picture;
    QImage working = picture.convertToFormat(QImage::Format_ARGB32);
    const bool parallel = qint64(working.width()) * working.height() > bandedPixels;

    // Reference matching and Correct shape the cube by the picture's own colours.
    QVector3D mean(0.5f, 0.5f, 0.5f);
    QVector3D deviation(0.2f, 0.2f, 0.2f);
    ColorStatistics statistics;
    // Has to happen before mapPixels overwrites the working pixels.
    if (grade.readsPicture()) {
        statistics = pictureStatistics(working);
        for (int k = 0; k < 3; ++k) {
            mean[k] = float(statistics.mean[k]);
            deviation[k] = float(statistics.deviation[k]);
        }
    }

    PixelLook look;
    // Styles 1 and 3 act in mapPixels and style 2 in beatBlur; 4 and 5 are pure colour changes and
    // are already in the cube.
    look.beatStyle = grade.beat ? grade.beatStyle : 0;
    look.beatAmount = grade.beatAmount;
    look.grain = grade.grain;
    look.vignette = grade.vignette;

    const QByteArray lutKey = grade.lut && !grade.lutPath.isEmpty() ? lutFileKey(grade.lutPath) : QByteArray();
    const QByteArray key = cubeKey(grade, statistics, lutKey);
    std::shared_ptr<const Cube> cube = cachedCube(caches.gradeCubes, key);
    if (!cube) {
        const std::shared_ptr<const Cube> lut
            = lutKey.isEmpty() ? std::make_shared<const Cube>() : lutCube(caches, grade.lutPath, lutKey);
        cube = publishCube(caches.gradeCubes, key, buildCube(caches, grade, *lut, mean, deviation), gradeCubeCapacity);
    }

    const CubeLookup lookup(*cube);
    // Detaches `working` from `picture` if they share pixels, so the mask step below still
    // receives the ungraded original.
    const WritableRows target(working);
    rows(caches.pixels(), working.height(), parallel,
        [&](int first, int end) { mapPixels(target, working.size(), lookup, look, first, end); });

    if (look.beatStyle == 2 && look.beatAmount > 0.001f) {
        // The blur scales with the picture: at width 1920 and amount 1 the radius is 23.
        const int radius = std::max(1, int(std::lround(double(working.width()) * look.beatAmount * 0.012)));
        beatBlur(working, radius, parallel, caches.pixels());
    }

    if (grade.sharpen > 0 && working.width() > 2 && working.height() > 2)
        sharpen(working, grade.sharpen, parallel, caches.pixels());

    if (grade.mask)
        applyGradeMask(working, picture, grade, caches);
    return working;
}

} // namespace tesk
