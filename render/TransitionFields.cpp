/*
 * Computes patterns that give a pixel of a frame one number, keeps some of them as per-pixel
 * images, and splits row work over a thread pool. threshold() holds the formulas and
 * cachedFieldIndex() names the ones that may be kept. cachedField() looks a field up by index and
 * size, builds it through renderRows() when it is missing and puts it in the caller's cache,
 * holding the cache's mutex only for the lookup and the insert. spreadBands() lets the calling
 * thread and pool helpers draw bands of rows from one atomic counter and returns once the last
 * band has finished.
 */
#include "render/TransitionFields.h"

#include "render/PixelMath.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace tesk {

using namespace pixel;

namespace {

// This is 320 x 240 pixels. Below it cachedField() keeps nothing and runBands() stays on the
// calling thread.
constexpr qint64 kFieldMinimumPixels = 76800;
// Counted in cells of 4 bytes, so the limit is 48 MiB of image. Index 118 needs 8 bytes a pixel
// and therefore counts its pixels twice.
constexpr qint64 kFieldPixelLimit = 12582912;

double hypotOf(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

double cell(double t)
{
    return toInt(t);
}

double hashAt(double i, double j)
{
    return cellHash(int(i), int(j));
}

} // namespace

double cellHash(int i, int j)
{
    // Unsigned arithmetic lets the products wrap without undefined behaviour, also for negative
    // cell numbers. Only the low 16 bits are used, so the result runs from 0 to 65535/65536 and
    // never reaches 1; cell (0, 0) gives exactly 0. No state is involved, so a cell has the same
    // number in every call and on every thread.
    quint32 d = quint32(i) * 0x5F356495u + quint32(j) * 0x9E3779B1u;
    d ^= d >> 16;
    d *= 0x85EBCA77u;
    d ^= d >> 13;
    return double(d & 0xFFFFu) / 65536.0;
}

// `u` and `v` run from 0 to 1 across and down the frame; x and y are the same position seen from
// the centre, -1 to 1. Many formulas carry weights or a divisor that bring their largest value to
// about 1: in case 240 a corner gives sqrt(1 + 0.25) = 1.118034, which is the divisor. `phase`
// shifts the patterns that use it, the others ignore it. An index without a case gets the plain
// ramp u.
double threshold(int index, double u, double v, double phase)
{
    const double x = 2 * u - 1;
    const double y = 2 * v - 1;
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    const double q = x * x + y * y;
    const double radius = std::sqrt(q);
    // With x as the first argument the angle is 0 straight down and grows towards the right. Cases
    // that start elsewhere call atan2 themselves: atan2(x, -y) starts at the top.
    const double theta = std::atan2(x, y);
    const double twoPi = 2 * M_PI;
    switch (index) {
    // Linear wipes.
    case 25:
        return 1 - u;
    case 26:
        return 1 - v;
    case 27:
    case 110:
        return v;
    case 28:
    case 190:
        return (u + v) / 2;
    case 117:
        return (2 * u + 1 - v) / 3;
    case 145:
    case 191:
        return (1 - u + v) / 2;
    case 192:
        return (u + 1 - v) / 2;
    case 193:
        return 1 - (u + v) / 2;
    case 236:
        return 0.62 * (1 - u) + 0.38 * (1 - v);
    // Shapes opening from the centre.
    case 30:
    case 114:
    case 123:
        // q is 2 in the corners, so halving it makes a corner exactly 1 and the middle of an edge
        // about 0.71. As x and y are relative to the frame, points of equal value form an ellipse
        // on a frame that is not square.
        return std::sqrt(q / 2);
    case 124:
        return 1 - std::sqrt(q / 2);
    case 31:
        return std::max(ax, ay);
    case 34:
        return (ax + ay) / 2;
    case 235:
        return 1 - (ax + ay) / 2;
    case 75:
    case 194:
        return ax;
    case 76:
        return ay;
    case 77:
        return std::min(ax, ay);
    case 79:
        return std::abs(u - v);
    case 147:
        return std::abs(u + v - 1);
    case 116:
        return 2 * std::min(std::abs(u + v - 1), std::abs(u - v));
    case 115:
        return (0.74 + 0.26 * v) * ax;
    case 238:
        return (0.2 * ay + 0.8) * ax;
    case 150:
        // The divisor is 0.8660254 + 0.5, the value in a corner where ax and ay are both 1. The
        // middle of the left or right edge gives about 0.634.
        return std::max(0.8660254 * ax + 0.5 * ay, ay) / 1.3660254;
    case 152:
        return 0.25 * std::max(ax, ay) + 0.75 * std::min(ax, ay);
    case 153: {
        const double m = ax - 0.56 > 0 ? ax - 0.56 : 0;
        return std::sqrt(y * y + m * m) / 1.093;
    }
    case 240:
        return std::sqrt(y * y + (ax - 0.5) * (ax - 0.5)) / 1.118034;
    case 241:
        // The test keeps a negative number out of the square root when y * y reaches or passes 1;
        // the root then counts as 0.
        return 1 - y * y > 0 ? 0.55 * u + 0.45 * (1 - std::sqrt(1 - y * y)) : 0.55 * u + 0.45;
    case 249:
        return 0.58 * hypotOf(ax - 0.52, ay - 0.46) + 0.47 * ax;
    case 32: {
        const double s = 0.37 + y - 0.78 * std::cbrt(x * x);
        return 0.57 * std::sqrt(s * s + x * x);
    }
    case 33:
        return (0.2 * std::cos(5 * std::atan2(x, -y)) + 0.5) * radius;
    // Radial outlines and rings.
    case 105:
        return (0.22 * tri(2.55 * theta) + 0.47) * radius;
    case 108:
        return (0.15 * std::cos(6 * theta) + 0.55) * radius;
    case 151:
        return (0.53 - 0.17 * std::cos(8 * theta)) * radius;
    case 154:
        return (0.51 - 0.19 * std::cos(4 * theta)) * radius;
    case 245:
        return (0.14 * std::cos(16 * theta) + 0.56) * radius;
    case 118:
        return (0.06 * tri(phase + 1.273 * theta) + 0.64) * radius;
    case 239:
        return (0.15 * fract(4 * theta / M_PI + phase) + 0.55) * radius;
    case 225:
        // 13 * theta lies between about -40.8 and 40.8, so adding 45 keeps the sector number
        // positive all the way round.
        return (0.18 * cellHash(3, toInt(13 * theta + 45)) + 0.52) * radius;
    case 243:
        return 0.36 * tri(3.5 * radius) + 0.45 * radius;
    case 109:
        return 0.15 * tri(5 * q - phase) + 0.6 * radius;
    // Angular sweeps.
    case 29:
        return fract(std::atan2(x, -y) / twoPi);
    case 146:
        return fract(std::atan2(-x, -y) / twoPi);
    case 233:
        return fract(std::atan2(y, x) / twoPi);
    case 242:
        return fract(1.45 * radius + std::atan2(y, x) / twoPi);
    case 148:
        // The angle is taken from the middle of the bottom edge. 1.001 instead of 1 keeps the
        // second argument above zero even at v = 1, so the angle stays within a quarter turn to
        // either side and the result within 0 to 1.
        return 2 * std::abs(std::atan2(x, 1.001 - v)) / M_PI;
    case 203:
        return fract(6 * std::atan2(x, 1.001 - v));
    case 247: {
        const double phi = std::atan2(x, 1.001 - v);
        return 0.14 * tri(5 * phi) + 0.54 * std::abs(phi);
    }
    // Stripes and grids.
    case 80:
        return fract(10 * v);
    case 81:
        return fract(12 * u);
    case 82:
        return fract(8 * u + 6 * v);
    case 84:
        return tri(8 * u);
    case 83:
        return toInt(10 * v) % 2 != 0 ? u : 1 - u;
    case 202:
        return toInt(10 * u) % 2 != 0 ? v : 1 - v;
    case 195:
        return y < 0 ? u : 1 - u;
    case 196:
        return x < 0 ? v : 1 - v;
    case 197: {
        const double w = x * y < 0 ? u : 1 - u;
        return 0.65 * w + 0.35 * v;
    }
    case 199: {
        const int k = toInt(3 * u);
        // Three columns, each starting 0.125 after the one to its left, the middle one running the
        // opposite way. The last column ends at 0.25 + 0.75 = 1.
        return 0.125 * k + 0.75 * (k == 1 ? v : 1 - v);
    }
    case 200:
        return fract(10 * u - 7 * v);
    case 201:
        return fract((8 * v + 3) * v);
    case 78:
        return std::max(tri(3 * v), tri(3 * u));
    case 198:
        return 0.5 * std::max(tri(6 * v), tri(8 * u)) + 0.5 * ((toInt(6 * v) + toInt(8 * u)) % 2);
    case 93:
        return 0.23 * tri(6 * u) * tri(6 * u) + 0.77 * v;
    case 107:
        return 0.18 * tri(8 * v) + 0.82 * u;
    case 113:
        return 0.3 * fract(40 * v) + 0.7 * u;
    case 234:
        return 0.3 * fract(32 * u) + 0.7 * v;
    case 237:
        return 0.38 * tri(4 * u) + 0.62 * v;
    case 211:
        return 0.21 * tri(4 * u) + 0.67 * (1 - v) + 0.12 * tri(11 * u);
    case 228:
        return 0.21 * tri(3 * v) + 0.68 * u + 0.11 * tri(11 * v);
    case 231:
        return 0.59 * std::min(tri(9 * v), tri(14 * u)) + 0.41 * v;
    case 244: {
        const double e = (toInt(30 * v) % 2) == (x > 0 ? 1 : 0) ? 0.07 : 0;
        return 0.47 * ax + 0.46 * v + e;
    }
    case 248: {
        const double a = 0.5 * tri(12 * u);
        // Two copies of one pattern, the second with its arguments shifted by 0.5; taking the
        // smaller of the two interleaves their cells.
        const double p = std::min(std::max(0.8660254 * 0.8660254 * tri(7 * v) + 0.5 * a, a), 1.0);
        const double b = 0.5 * tri(12 * u + 0.5);
        const double s = std::max(0.8660254 * 0.8660254 * tri(7 * v + 0.5) + 0.5 * b, b);
        return 1.36 * std::min(s, p) + 0.32 * u;
    }
    case 89:
        return 0.4 * hashAt(cell(6 * v), cell(10 * u)) + 0.42 * hypotOf(saw(10 * u), saw(6 * v));
    case 106:
        return 0.4 * hypotOf(saw(9 * u), saw(6 * v + phase)) + 0.4 * u;
    case 209:
        return 0.34 * radius + 0.36 * hypotOf(saw(15 * u), saw(10 * v));
    case 226:
        return 0.42 * (0.5 * std::sin(10 * u + 7 * phase) + 0.5) + 0.37 * hypotOf(saw(8 * u), saw(6 * v));
    case 227:
        return 0.58 * hypotOf(saw(4 * u + v), saw(3 * v)) + 0.16 * v;
    case 207:
        return 0.28 * (tri(8 * v) + tri(12 * u)) + 0.44 * hashAt(cell(8 * v), cell(12 * u));
    case 212:
        return 0.32 * hashAt(cell(9 * v), cell(14 * (u + v))) + 0.68 * std::max(tri(7 * u - 4 * v), tri(7 * u + 4 * v));
    case 229:
        return 0.46 * hashAt(cell(4 * v), cell(6 * u))
            + 0.54 * std::max(tri(0.1 * std::sin(12 * M_PI * u) + 4 * v), tri(0.1 * std::sin(8 * M_PI * v) + 6 * u));
    // Noise mixes.
    case 85:
        return 0.4 * hashAt(cell(180 * v), cell(300 * u)) + 0.6 * u;
    case 86:
        return hashAt(cell(13 * v), cell(18 * u + 8 * v));
    case 87:
        return 0.45 * tri(50 * u) * tri(30 * v) + 0.55 * hashAt(cell(30 * v), cell(50 * u));
    case 88:
        return hashAt(cell(14 * v), cell(23 * u));
    case 94:
        // A constant in place of one cell number makes the noise depend on the other axis alone,
        // which gives strips instead of blocks.
        return 0.44 * hashAt(1, cell(140 * u)) + 0.56 * v;
    case 95:
        return 0.16 * hashAt(cell(190 * v), 0) + 0.84 * u;
    case 96:
        return 0.16 * hashAt(0, cell(190 * u)) + 0.84 * v;
    case 97:
        return 0.1 * hashAt(cell(60 * v), cell(80 * u)) + 0.57 * radius + 0.08 * std::sin(40 * v + 33 * u);
    case 98:
        return 0.24 * hashAt(cell(80 * v), 1) + 0.58 * u + 0.18 * hashAt(cell(200 * v), cell(100 * u));
    case 99:
        return 0.35 * radius + 0.5 * hashAt(cell(21 * v), cell(26 * u));
    case 111:
        return 0.48 * hashAt(0, cell(42 * u)) + 0.52 * std::floor(32 * v) * 0.03125;
    case 112:
        return 0.3 * hashAt(cell(20 * v), cell(28 * u)) + 0.35 * (u + v);
    case 205:
        return 0.39 * radius + 0.44 * hashAt(cell(64 * v), cell(110 * u));
    case 206:
        return 0.44 * hashAt(cell(22 * v), cell(38 * u)) + 0.56 * (1 - v);
    case 208:
        return 0.39 * hashAt(cell(18 * v), cell(28 * (u + v))) + 0.61 * (1 - u);
    case 214:
        return 0.4 * hashAt(cell(45 * v), cell(85 * u)) + 0.6 * v;
    case 215:
        return 0.2 * hashAt(cell(130 * (u + v)), 1) + 0.4 * (u + 1 - v);
    case 216:
        return 0.1 * hashAt(cell(66 * v), cell(66 * u))
            + 0.58 * hypotOf(x + 0.08 * std::sin(24 * y), y + 0.06 * std::sin(17 * x));
    case 217:
        // The rows fall into six steps that add 0 to 0.32 in equal parts; with the weights 0.13
        // and 0.55 the sum stays at or below 1.
        return 0.13 * hashAt(cell(220 * v), 3) + std::floor(6 * v) * 0.32 / 5 + 0.55 * u;
    case 218:
        return 0.2 * hashAt(cell(180 * v), 7) + 0.67 * (1 - u) + 0.13 * hashAt(cell(165 * v), cell(48 * u));
    case 219:
        return 0.18 * hashAt(cell(9 * v), cell(11 * u)) + 0.45 * radius + 0.17 * hashAt(cell(20 * v), cell(30 * u));
    case 230:
        return 0.25 * hashAt(cell(16 * v), 4) + 0.75 * u;
    case 232:
        return 0.35 * hashAt(1, cell(44 * u)) + 0.65 * ax;
    case 246:
        return 0.31 * std::abs(0.17 * std::sin(24 * v) + x + 0.13 * hashAt(3, cell(48 * v))) + 0.52 * v
            + 0.07 * hashAt(cell(43 * v), cell(38 * u));
    // Waves.
    case 90:
        // The factor sin(pi * v) fades the wave out towards v = 0 and v = 1, so the pattern still
        // runs from 1 to 0 whatever the phase.
        return (1 - v) + 0.1 * std::sin(15 * u + 12 * phase) * std::sin(M_PI * v);
    case 91:
        return 0.06 * hashAt(cell(10 * v), cell(70 * u)) + 0.75 * (1 - v) + 0.13 + 0.09 * std::sin(43 * u + 15 * phase);
    case 92:
        // The offset makes room for both waves: the sum stays between 0.18 - 0.17 = 0.01 and 0.82
        // + 0.17 = 0.99.
        return 0.18 + 0.64 * u + 0.09 * std::sin(17 * v + 7 * u + 6 * phase) + 0.08 * std::sin(12 * u - 21 * v);
    case 149:
        return u + 0.11 * std::sin(M_PI * u) * std::sin(15 * v - 6 * phase);
    case 204:
        return fract(9 * v + 0.45 * std::sin(7 * u + 4 * phase));
    case 210:
        return u + 0.15 * std::sin(8 * v + 5 * phase) * std::sin(M_PI * u);
    case 213:
        return 0.09 * hashAt(cell(90 * v), 0) + 0.2 + 0.58 * u + 0.11 * std::sin(22 * v + 12 * u + 8 * phase);
    default:
        return u;
    }
}

// A kept field serves every phase, since the cache key holds only index and size. An index listed
// here must therefore ignore `phase` in threshold(), or have its own storage form in cachedField()
// that leaves the phase out, as 118 and 239 do.
bool cachedFieldIndex(int index)
{
    switch (index) {
    case 29:
    case 32:
    case 33:
    case 105:
    case 108:
    case 118:
    case 146:
    case 148:
    case 151:
    case 154:
    case 203:
    case 209:
    case 216:
    case 219:
    case 225:
    case 227:
    case 229:
    case 233:
    case 239:
    case 242:
    case 243:
    case 245:
    case 246:
    case 247:
    case 248:
    case 249:
        return true;
    default:
        return false;
    }
}

TransitionField cachedField(int index, QSize size, TransitionFieldCache& cache, QThreadPool& pool)
{
    const int width = size.width();
    const int height = size.height();
    const qint64 pixels = qint64(width) * qint64(height);
    // An empty field is a normal answer for a small frame or an index that is not kept, so callers
    // have to be ready for it.
    if (width <= 0 || height <= 0 || pixels < kFieldMinimumPixels || !cachedFieldIndex(index))
        return {};
    const QString key = QStringLiteral("%1:%2x%3").arg(index).arg(width).arg(height);
    {
        QMutexLocker lock(&cache.mutex);
        // The copy is made while the lock is held, because another thread's insert could evict and
        // delete the cached object right after.
        if (const TransitionField* known = cache.fields.object(key))
            return *known;
    }
    const bool angle = index == 118;
    if ((angle ? 2 * pixels : pixels) > kFieldPixelLimit)
        return {};
    // The image serves only as storage: RGBA64 gives the 8 bytes a double needs, ARGB32 the 4 of a
    // float or a packed pair. The pixels are not colours.
    QImage field(width, height, angle ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    if (field.isNull())
        return {};
    const bool floats = !angle && index != 239;
    QList<float> rowLow(floats ? height : 0);
    QList<float> rowHigh(floats ? height : 0);
    const int pieces = TransitionField::piecesPerRow(width);
    QList<float> pieceLow(floats ? qsizetype(pieces) * height : 0);
    QList<float> pieceHigh(floats ? qsizetype(pieces) * height : 0);
    // Detach the lists here, so that the bands write into the lists kept.
    float* pieceLows = pieceLow.data();
    float* pieceHighs = pieceHigh.data();
    renderRows(pool, field, [&](int row, quint32* line) {
        const double v = (row + 0.5) / height;
        const double y = 2 * v - 1;
        for (int c = 0; c < width; ++c) {
            const double u = (c + 0.5) / width;
            if (angle) {
                // Only the angle term of case 118 is stored, because the phase is added to it
                // inside tri(). `line` counts in 4-byte steps, so one double takes two of them.
                const double term = std::atan2(2 * u - 1, y) * 1.273;
                std::memcpy(line + 2 * c, &term, sizeof term);
            } else if (index == 239) {
                const double x = 2 * u - 1;
                // Case 239 is split into radius and angle, again without the phase. The radius is
                // at most sqrt(2), which becomes 63640 and fits the low 16 bits; the angle's
                // fraction, scaled to 65535, fills the high ones.
                const quint32 low = quint32(std::floor(std::sqrt(x * x + y * y) * 45000 + 0.5));
                const quint32 high = quint32(std::round(fract(4 * std::atan2(x, y) / M_PI) * 65535));
                line[c] = (high << 16) | (low & 0xFFFFu);
            } else {
                // Phase 0 stands for all phases here, as the remaining kept patterns do not read
                // it. memcpy stores the float's bits unchanged in the pixel.
                const float value = float(threshold(index, u, v, 0));
                std::memcpy(line + c, &value, sizeof value);
            }
        }
        if (floats) {
            const float* values = reinterpret_cast<const float*>(line);
            const auto [low, high] = std::minmax_element(values, values + width);
            // Each row writes only its own entries, so the bands need no lock.
            rowLow[row] = *low;
            rowHigh[row] = *high;
            for (int k = 0; k < pieces; ++k) {
                const int from = k * TransitionField::kFieldPiece;
                // The last piece of a row may be shorter than the others and ends at the width.
                const int to = std::min(from + TransitionField::kFieldPiece, width);
                const auto [pieceMin, pieceMax] = std::minmax_element(values + from, values + to);
                pieceLows[qsizetype(row) * pieces + k] = *pieceMin;
                pieceHighs[qsizetype(row) * pieces + k] = *pieceMax;
            }
        }
    });
    TransitionField stored{field, rowLow, rowHigh, pieceLow, pieceHigh};
    // The cost is in KiB, the image plus the four lists. A 1920 x 1080 float field comes to 8100
    // before the lists are added.
    const int cost
        = int((field.sizeInBytes() + 2 * (rowLow.size() + pieceLow.size()) * qsizetype(sizeof(float))) / 1024);
    QMutexLocker lock(&cache.mutex);
    ++cache.builds;
    // The lock was open during the build, so two threads may build the same field; the later
    // insert replaces the earlier one with equal values. The cache owns the new object and may
    // delete it at once if its cost is too high, which is why the local copy is returned.
    cache.fields.insert(key, new TransitionField(stored), cost);
    return stored;
}

QImage fieldFor(int index, QSize size, TransitionFieldCache& cache, QThreadPool& pool)
{
    return cachedField(index, size, cache, pool).image;
}

void parallelBands(QThreadPool& pool, QImage& image, const std::function<void(int, int)>& band)
{
    parallelRows(pool, 0, image.height(), image.width(), band);
}

void parallelRows(QThreadPool& pool, int first, int end, int width, const std::function<void(int, int)>& band)
{
    bandsOn(pool, first, end, width, band);
}

namespace {

// The bands of one runBands call, shared by the caller and the helpers it wakes. The rows are
// cut into several bands of equal pixels per thread, handed out through a counter: a thread that
// is done early takes the next band, so nobody waits for a slow or late thread, and the caller
// waits only for bands under way. A helper that starts after the last band has been taken finds
// the counter spent and leaves at once; what it reads lives as long as the helper. The last band
// to finish wakes the caller, once. The counters every thread writes sit on lines of their own,
// apart from the values every band reads.
struct BandWork {
    QThreadPool* pool = nullptr;
    int bands = 0;
    int first = 0;
    int height = 0;
    // The function and its context are only lent by the caller and have to stay valid until
    // spreadBands() returns.
    void (*band)(const void*, int, int) = nullptr;
    const void* context = nullptr;
    alignas(64) std::atomic_int next{0};
    alignas(64) std::atomic_int finished{0};
    // Helpers still to be woken.
    alignas(64) std::atomic_int asleep{0};
    QSemaphore done;
};

void takeBands(BandWork& work)
{
    // fetch_add gives each band number to one thread only. Counting past `bands` is harmless and
    // just ends the loop.
    for (int k = work.next.fetch_add(1); k < work.bands; k = work.next.fetch_add(1)) {
        // The end of one band is computed like the start of the next, so no row is skipped or done
        // twice: 10 rows in 4 bands split at 0, 2, 5, 7 and 10. The 64-bit product cannot
        // overflow.
        work.band(work.context, work.first + int(qint64(k) * work.height / work.bands),
            work.first + int(qint64(k + 1) * work.height / work.bands));
        if (work.finished.fetch_add(1) + 1 == work.bands)
            work.done.release();
    }
}

// Every thread that joins, the caller first, wakes up to two more helpers before it takes bands,
// so the wake-ups spread over the threads as a tree instead of queueing on the caller.
void wakeHelpers(const std::shared_ptr<BandWork>& work)
{
    // Several threads count `asleep` down at once and may take it below zero, so only a value that
    // was still positive earns a helper.
    for (int k = 0; k < 2 && work->next.load() < work->bands && work->asleep.fetch_sub(1) > 0; ++k) {
        // The lambda holds its own shared_ptr, so a helper that starts after the caller has
        // returned can still read the counters. It finds no band left and never touches the
        // caller's context.
        work->pool->start([work] {
            wakeHelpers(work);
            takeBands(*work);
        });
    }
}

} // namespace

void runBands(
    QThreadPool& pool, int first, int end, int width, void (*band)(const void*, int, int), const void* context)
{
    const int height = std::max(end - first, 0);
    // For a small area the whole range runs as one band on this thread. spreadBands() has no such
    // test and can be called directly where each row is costly.
    if (qint64(width) * height < kFieldMinimumPixels) {
        if (height > 0)
            band(context, first, end);
        return;
    }
    spreadBands(pool, first, end, band, context);
}

void spreadBands(QThreadPool& pool, int first, int end, void (*band)(const void*, int, int), const void* context)
{
    const int height = std::max(end - first, 0);
    const int threads = pool.maxThreadCount();
    if (height < 2 || threads < 2) {
        if (height > 0)
            band(context, first, end);
        return;
    }
    auto work = std::make_shared<BandWork>();
    work->pool = &pool;
    // Four bands a thread, but never more than there are rows, so no band is empty. 1080 rows on 8
    // threads make 32 bands of 33 or 34 rows.
    work->bands = std::min(height, threads * 4);
    work->first = first;
    work->height = height;
    work->band = band;
    work->context = context;
    // One less than the threads because the caller works too.
    work->asleep = std::min(threads, work->bands) - 1;
    wakeHelpers(work);
    // The caller takes bands itself, so the work gets done even if the pool is busy and no helper
    // ever starts.
    takeBands(*work);
    work->done.acquire();
}

void renderRows(QThreadPool& pool, QImage& image, const std::function<void(int, quint32*)>& row)
{
    // Detach once on this thread so that the bands write into one buffer.
    uchar* bits = image.bits();
    // Rows are found through the stride, as a QImage line can be padded beyond its pixels.
    const qsizetype stride = image.bytesPerLine();
    parallelBands(pool, image, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            row(y, reinterpret_cast<quint32*>(bits + stride * y));
    });
}

} // namespace tesk
