#include "render/BeautyEffects.h"
#include "render/BeautyGeometry.h"
#include "render/PixelMath.h"
#include "render/TransitionFields.h"

#include <QColor>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace tesk::beauty {

namespace {

using pixel::roundAway;

// The 2.2 power and its inverse as look-up tables: 8 bits into linear light, 16 bits back.
struct GammaTables {
    std::array<double, 256> toLinear{};
    std::vector<quint8> toGamma;
};

const GammaTables& gammaTables()
{
    static const GammaTables tables = [] {
        GammaTables t;
        for (int i = 0; i < 256; ++i)
            t.toLinear[size_t(i)] = std::pow(i / 255.0, 2.2);
        t.toGamma.resize(65536);
        for (int j = 0; j < 65536; ++j)
            t.toGamma[size_t(j)] = quint8(std::clamp(roundAway(std::pow(j / 65535.0, 1 / 2.2) * 255), 0, 255));
        return t;
    }();
    return tables;
}

// A round brush that raises the smoothing near its centre.
struct SkinStroke {
    double x;
    double y;
    double radiusSquared;
    double strength;
};

// A soft light that lifts dark circles and folds.
struct LocalLight {
    double x;
    double y;
    double radiusX;
    double radiusY;
    double strength;
};

// What one target's skin pass reads per pixel, prepared once.
struct SkinAmounts {
    double smoothing = 0;
    double white = 0;
    double tone = 0;
    double clarity = 0;
    double dark = 0;
    double fold = 0;
    std::vector<SkinStroke> strokes;
};

SkinAmounts skinAmounts(bool body, const BeautyPersonLook& look, const QRectF& box)
{
    const auto v = [&look](const char* key) { return look.fraction(QLatin1String(key)); };
    SkinAmounts amounts;
    if (body) {
        amounts.smoothing = v("bodySmooth");
        amounts.white = v("bodyWhite");
        return amounts;
    }
    amounts.smoothing = std::max({v("smooth"), 0.8 * v("blemish"), 0.4 * v("even"), 0.3 * v("plump")});
    amounts.white = v("white");
    amounts.tone = v("tone");
    amounts.clarity = v("clear");
    amounts.dark = v("dark");
    amounts.fold = v("fold");
    for (const BeautyStroke& stroke : look.strokes) {
        if (stroke.tool != QLatin1String("smooth") && stroke.tool != QLatin1String("blemish"))
            continue;
        const double radius = std::max(stroke.size * box.width(), 1.0);
        amounts.strokes.push_back({box.left() + stroke.x * box.width(), box.top() + stroke.y * box.height(),
            radius * radius, stroke.strength});
    }
    return amounts;
}

std::vector<LocalLight> localLights(
    const VisionPerson& person, const SkinAmounts& amounts, const QRectF& box, QSize size)
{
    std::vector<LocalLight> lights;
    const double w = box.width();
    const double h = box.height();
    for (const int landmark : {145, 374, 205, 425}) {
        const bool underEye = landmark == 145 || landmark == 374;
        const double a = underEye ? amounts.dark : amounts.fold;
        if (a == 0)
            continue;
        const QPointF p = point(person, landmark, size);
        if (underEye)
            lights.push_back({p.x(), p.y() + 0.03 * h, std::max(0.18 * w, 1.0), std::max(0.08 * h, 1.0), 0.16 * a});
        else
            lights.push_back({p.x(), p.y(), std::max(0.12 * w, 1.0), std::max(0.18 * h, 1.0), 0.16 * a});
    }
    return lights;
}

// The landmarks of the face's oval, in order around it.
constexpr std::initializer_list<int> kFaceOval = {10, 338, 297, 332, 284, 251, 389, 356, 454, 323, 361, 288, 397, 365,
    379, 378, 400, 377, 152, 148, 176, 149, 150, 136, 172, 58, 132, 93, 234, 127, 162, 21, 54, 103, 67, 109};

QPainterPath firstEye(const VisionPerson& person, QSize size)
{
    return polygon(person, {33, 160, 158, 133, 153, 144}, size);
}

QPainterPath secondEye(const VisionPerson& person, QSize size)
{
    return polygon(person, {362, 385, 387, 263, 373, 380}, size);
}

QPainterPath innerMouth(const VisionPerson& person, QSize size)
{
    return polygon(person, {78, 81, 13, 311, 308, 402, 14, 178}, size);
}

// The target's outline as coverage, without the eyes and the mouth of a face, painted through
// `painter` in the frame's pixels. The paths are its own, as painters on other threads paint
// the other bands of the mask at once.
void paintRegionMask(
    QPainter& painter, const VisionPerson& person, bool body, const QList<QPolygonF>& outline, QSize size)
{
    fillRegion(painter, outline, size);
    if (!body) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        const QBrush solid(Qt::black, Qt::SolidPattern);
        painter.fillPath(firstEye(person, size), solid);
        painter.fillPath(secondEye(person, size), solid);
        painter.fillPath(polygon(person, {61, 40, 0, 270, 291, 321, 17, 91}, size), solid);
    }
}

int channel(quint32 pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

// A finite value rounded half away from zero and limited to 0..top: limiting first keeps the
// rounding to the cheap non-negative case, with the same result.
int roundedWithin(double value, int top)
{
    return int(std::clamp(value, 0.0, double(top)) + 0.5);
}

// The alpha, red, green and blue bytes of a packed pixel.
std::array<int, 4> bytesOf(quint32 pixel)
{
    return {channel(pixel, 24), channel(pixel, 16), channel(pixel, 8), channel(pixel, 0)};
}

} // namespace

namespace {

// The side of the quarter picture for a side of `extent` pixels.
int quarterOf(int extent)
{
    return extent < 12 ? 2 : extent / 4;
}

// Whether `image` scales by exactly four: each quarter pixel averages four by four pixels on a
// grid from the corner, and each pixel on the way back blends the two quarter pixels on either
// side. A cut on that grid with two quarter pixels to spare around a need then changes none of
// the needed pixels. Other sizes scale by an uneven step and are made whole.
bool onQuarterGrid(const QImage& image)
{
    return quarterOf(image.width()) * 4 == image.width() && quarterOf(image.height()) * 4 == image.height();
}

// The cut of a picture on the quarter grid whose round trip holds the whole picture's pixels
// over `wanted` (within the picture, not empty).
QRect quarterCut(const QImage& image, const QRect& wanted)
{
    constexpr int margin = 8;
    const int left = std::max(0, wanted.left() - margin) / 4 * 4;
    const int top = std::max(0, wanted.top() - margin) / 4 * 4;
    const int right = std::min(image.width(), (wanted.right() + 1 + margin + 3) / 4 * 4);
    const int bottom = std::min(image.height(), (wanted.bottom() + 1 + margin + 3) / 4 * 4);
    return QRect(left, top, right - left, bottom - top);
}

// The quarter picture of the cut `rect` of `image` (see quarterCut), premultiplied ARGB32.
QImage quarterPicture(const QImage& image, const QRect& rect)
{
    const bool whole = rect == image.rect();
    const QImage source = whole ? image : image.copy(rect);
    return source
        .scaled(whole ? quarterOf(image.width()) : rect.width() / 4,
            whole ? quarterOf(image.height()) : rect.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Where one column (or row) of the way back up samples the quarter picture: the quarter pixel
// it starts from and the weight, of 256, of the one after it. The grid is centred, pixel
// centre on pixel centre, and held at the edges, as Qt's smooth scale holds it.
struct UpStep {
    int at;
    quint32 weight;
};

std::vector<UpStep> upSteps(int from, int to)
{
    std::vector<UpStep> steps(size_t(std::max(to, 0)));
    qint64 position = 0x8000LL * from / to - 0x8000;
    const qint64 step = (qint64(from) << 16) / to;
    for (UpStep& up : steps) {
        const int at = int(position >> 16);
        up.at = std::clamp(at, 0, from - 1);
        up.weight = at < 0 || at >= from - 1 ? 0 : quint32((position >> 8) & 0xFF);
        position += step;
    }
    return steps;
}

// a/256 of x and b/256 of y, byte by byte, the sums cut to whole bytes.
quint32 blend256(quint32 x, quint32 a, quint32 y, quint32 b)
{
    const quint32 redBlue = (((x & 0xFF00FFu) * a + (y & 0xFF00FFu) * b) >> 8) & 0xFF00FFu;
    return ((((x >> 8) & 0xFF00FFu) * a + ((y >> 8) & 0xFF00FFu) * b) & 0xFF00FF00u) | redBlue;
}

// Rows [first, end) of `quarter` scaled back up to `size` (bilinear, each row from the two
// quarter rows about it, down the column first, then along the row: Qt's smooth scale to the
// byte), the row `first` written at `out`.
void scaleUpRows(const QImage& quarter, QSize size, const std::vector<UpStep>& columns, const std::vector<UpStep>& rows,
    int first, int end, uchar* out, qsizetype stride)
{
    const int width = quarter.width();
    // The quarter row blended down its columns once, with the last pixel again after it, so that
    // every output pixel blends two neighbours of it.
    std::vector<quint32> blended(size_t(width) + 1);
    for (int y = first; y < end; ++y) {
        const UpStep down = rows[size_t(y)];
        const auto* upper = reinterpret_cast<const quint32*>(quarter.constScanLine(down.at));
        const auto* lower
            = reinterpret_cast<const quint32*>(quarter.constScanLine(std::min(down.at + 1, quarter.height() - 1)));
        for (int k = 0; k < width; ++k)
            blended[size_t(k)] = blend256(upper[k], 256 - down.weight, lower[k], down.weight);
        blended[size_t(width)] = blended[size_t(width) - 1];
        auto* row = reinterpret_cast<quint32*>(out + stride * (y - first));
        int x = 0;
        if (size.width() == 4 * width) {
            // Scaled by exactly four, the columns between quarter pixels k and k + 1 are 4k + 2 to
            // 4k + 5 at an eighth, three eighths, five eighths and seven eighths of the way.
            for (; x < 2; ++x)
                row[x] = blended[0];
            for (int k = 0; k + 1 < width; ++k, x += 4) {
                const quint32 a = blended[size_t(k)];
                const quint32 b = blended[size_t(k) + 1];
                row[x] = blend256(a, 224, b, 32);
                row[x + 1] = blend256(a, 160, b, 96);
                row[x + 2] = blend256(a, 96, b, 160);
                row[x + 3] = blend256(a, 32, b, 224);
            }
        }
        for (; x < size.width(); ++x) {
            const UpStep along = columns[size_t(x)];
            row[x]
                = blend256(blended[size_t(along.at)], 256 - along.weight, blended[size_t(along.at) + 1], along.weight);
        }
    }
}

// The round trip of the cut `rect` of `image`: its quarter picture, scaled back up in bands of
// rows on `pool`, each reading only the quarter rows about its own.
QImage roundTrip(const QImage& image, const QRect& rect, QThreadPool& pool)
{
    const QImage quarter = quarterPicture(image, rect);
    QImage blurred(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (quarter.isNull() || blurred.isNull())
        return blurred;
    const std::vector<UpStep> columns = upSteps(quarter.width(), rect.width());
    const std::vector<UpStep> rows = upSteps(quarter.height(), rect.height());
    uchar* bits = blurred.bits();
    const qsizetype stride = blurred.bytesPerLine();
    parallelRows(pool, 0, rect.height(), rect.width(), [&](int first, int end) {
        scaleUpRows(quarter, rect.size(), columns, rows, first, end, bits + stride * first, stride);
    });
    return blurred;
}

// Rows a band of the round trip spans at least: each band also scales the margin its cut adds.
constexpr int kBlurBandRows = 64;

} // namespace

QImage blurredRegion(const QImage& image, const QRect& needed, QRect& rect, QThreadPool& pool)
{
    const QRect wanted = needed & image.rect();
    const bool cut = onQuarterGrid(image) && !wanted.isEmpty();
    rect = cut ? quarterCut(image, wanted) : image.rect();
    // The round trip of a band of the cut's rows is, by the cut's reasoning, the cut's own there: the bands are scaled
    // on the pool at once, each over its own cut, and scaled back up straight into their rows.
    const int bands = cut ? std::min(pool.maxThreadCount(), rect.height() / kBlurBandRows) : 1;
    QImage blurred = bands < 2 ? QImage() : QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (blurred.isNull())
        return roundTrip(image, rect, pool);
    uchar* bits = blurred.bits();
    const qsizetype stride = blurred.bytesPerLine();
    const QRect cover = rect;
    parallelRows(pool, 0, bands, cover.width() * (cover.height() / bands), [&](int firstBand, int endBand) {
        for (int band = firstBand; band < endBand; ++band) {
            const int top = cover.top() + int(qint64(band) * cover.height() / bands);
            const int end = cover.top() + int(qint64(band + 1) * cover.height() / bands);
            // The band's columns are the need's, so its cut spans the cover's columns.
            const QRect bandCut = quarterCut(image, QRect(wanted.left(), top, wanted.width(), end - top));
            const QImage quarter = quarterPicture(image, bandCut);
            scaleUpRows(quarter, bandCut.size(), upSteps(quarter.width(), bandCut.width()),
                upSteps(quarter.height(), bandCut.height()), top - bandCut.top(), end - bandCut.top(),
                bits + stride * (top - cover.top()), stride);
        }
    });
    return blurred;
}

QRect retouchArea(const VisionPerson& person, bool body, QSize size)
{
    const QRect frame(QPoint(0, 0), size);
    // Everything beyond the frame is cut away, so the area is built from its in-frame part: a
    // record with coordinates far outside stays within whole numbers.
    QRect area = (bounds(person, size) & QRectF(frame)).toAlignedRect();
    if (body) {
        const auto pixelOf = [](double fraction, int extent) {
            return int(std::clamp(std::floor(extent * fraction), -1.0, double(extent)));
        };
        for (const QPolygonF& ring : beautyRegions(person, body).outline) {
            for (const QPointF& p : ring)
                area |= QRect(pixelOf(p.x(), size.width()), pixelOf(p.y(), size.height()), 1, 1);
        }
    }
    return area & frame;
}

bool retouchSkin(QImage& image, const VisionPerson& person, bool body, const BeautyPersonLook& look,
    const QString& folder, qint64 mediaMs, SharedPictures& shared, VisionCaches& vision, QThreadPool& pool)
{
    const QSize size = image.size();
    const QRectF box = bounds(person, size);
    const SkinAmounts amounts = skinAmounts(body, look, box);
    if (body ? amounts.smoothing == 0 && amounts.white == 0
             : amounts.smoothing == 0 && amounts.white == 0 && amounts.tone == 0 && amounts.clarity == 0
                && amounts.strokes.empty() && amounts.dark == 0 && amounts.fold == 0)
        return !body;
    if (!shared.skinFetched) {
        shared.skin = skinAtRenderSize(folder, mediaMs, size, vision);
        shared.skinFetched = true;
    }
    const QList<QPolygonF> outline = beautyRegions(person, body).outline;
    const QRect area = retouchArea(person, body, size);
    if (area.isEmpty())
        return false;
    // The blur is made once for every target of the render, from the picture as it is before the
    // first retouch that needs it; without the targets' areas it covers the frame.
    if (shared.blurred.isNull() && (amounts.smoothing > 0 || !amounts.strokes.empty() || amounts.clarity != 0))
        shared.blurred = blurredRegion(
            image, shared.retouched.isEmpty() ? image.rect() : shared.retouched | area, shared.blurredRect, pool);
    const double gain = std::pow(2.0, 0.55 * amounts.white);
    const std::vector<LocalLight> lights = body ? std::vector<LocalLight>() : localLights(person, amounts, box, size);
    const GammaTables& tables = gammaTables();
    const double offsets[3] = {8 * amounts.tone, 2 * amounts.tone, -6 * amounts.tone};
    const bool withSkin = !shared.skin.isNull();
    const bool withBlur = !shared.blurred.isNull();

    // Each pixel depends only on itself, its mask and the shared pictures, so bands of rows run
    // on the pool at once, each painting its rows of the mask first. The bands hang on the rows
    // alone (see paintInBands), so the mask's antialiased edges are the same whatever the pool.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto retouchRows = [&](int first, int end, const QImage& mask) {
        for (int y = first; y < end; ++y) {
            auto* row = reinterpret_cast<quint32*>(bits + stride * y);
            const quint8* maskRow = mask.constScanLine(y - first);
            const quint8* skinRow = withSkin ? shared.skin.constScanLine(y) : nullptr;
            const auto* blurRow = withBlur
                ? reinterpret_cast<const quint32*>(shared.blurred.constScanLine(y - shared.blurredRect.top()))
                : nullptr;
            const int blurLeft = shared.blurredRect.left();
            for (int x = area.left(); x <= area.right(); ++x) {
                const quint32 pixel = row[x];
                const auto [a, r, g, b] = bytesOf(pixel);
                double m = maskRow[x - area.left()] / 255.0;
                if (withSkin)
                    m *= skinRow[x] / 255.0;
                else if (body && !(r > 1.03 * b && r > 40 && g > 25))
                    continue;
                if (m == 0 || a == 0)
                    continue;
                double s = amounts.smoothing;
                for (const SkinStroke& stroke : amounts.strokes) {
                    const double q
                        = ((x - stroke.x) * (x - stroke.x) + (y - stroke.y) * (y - stroke.y)) / stroke.radiusSquared;
                    if (q < 1)
                        s = std::max(s, stroke.strength * (1 - q) * (1 - q));
                }
                double light = 0;
                for (const LocalLight& l : lights) {
                    const double q = ((x - l.x) / l.radiusX) * ((x - l.x) / l.radiusX)
                        + ((y - l.y) / l.radiusY) * ((y - l.y) / l.radiusY);
                    if (q < 1)
                        light += (1 - q) * l.strength;
                }
                light *= 1.4;
                const double k = 255.0 / a;
                const double c[3] = {r * k, g * k, b * k};
                const double luma = (0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]) / 255;
                const double lift = (1 - 0.65 * luma) * (gain - 1 + light) + 1;
                const quint32 blurPixel = withBlur ? blurRow[x - blurLeft] : 0;
                quint32 result = pixel & 0xFF000000u;
                for (int n = 0; n < 3; ++n) {
                    const int shift = 16 - 8 * n;
                    const double cb = withBlur ? channel(blurPixel, shift) * k : c[n];
                    const double d = c[n] - cb;
                    const double e
                        = c[n] + (cb - c[n]) * s * 0.65 / (1 + (d / 18) * (d / 18)) + d * amounts.clarity * 0.35;
                    const double lin = tables.toLinear[size_t(roundedWithin(e, 255))];
                    const double lifted = lift * lin / (lin * (lift - 1) + 1);
                    const int o = tables.toGamma[size_t(roundedWithin(lifted * 65535, 65535))];
                    const int out = roundedWithin(((o + offsets[n] - c[n]) * m + c[n]) / k, a);
                    result |= quint32(out) << shift;
                }
                row[x] = result;
            }
        }
    };
    const int bands = (area.height() + kPaintBandRows - 1) / kPaintBandRows;
    bandsOn(pool, 0, bands, area.width() * kPaintBandRows, [&](int firstBand, int endBand) {
        QImage mask(area.width(), kPaintBandRows, QImage::Format_Alpha8);
        for (int band = firstBand; band < endBand; ++band) {
            const int first = area.top() + band * kPaintBandRows;
            const int end = std::min(first + kPaintBandRows, area.bottom() + 1);
            mask.fill(0);
            {
                QPainter painter(&mask);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(-area.left(), -first);
                paintRegionMask(painter, person, body, outline, size);
            }
            retouchRows(first, end, mask);
        }
    });
    return !body;
}

namespace {

// The make-up palette, chosen by style number 1 to 8.
const std::array<QColor, 8>& palette()
{
    static const std::array<QColor, 8> colors = {QColor(QStringLiteral("#b72e50")), QColor(QStringLiteral("#e95649")),
        QColor(QStringLiteral("#ac4566")), QColor(QStringLiteral("#9e594b")), QColor(QStringLiteral("#e58c83")),
        QColor(QStringLiteral("#853b56")), QColor(QStringLiteral("#be6752")), QColor(QStringLiteral("#da5685"))};
    return colors;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

void brighten(
    QImage& image, const VisionPerson& person, const BeautyPersonLook& look, const QRect& area, QThreadPool& pool)
{
    const double eyeBright = look.fraction(QStringLiteral("eyeBright"));
    const double teeth = look.fraction(QStringLiteral("teeth"));
    if (!(eyeBright > 0) && !(teeth > 0))
        return;
    const QSize size = image.size();
    const QPainterPath eyes = firstEye(person, size).united(secondEye(person, size));
    const QPainterPath mouth = innerMouth(person, size);
    const QRectF eyeBox = eyes.boundingRect();
    const QRectF mouthBox = mouth.boundingRect();
    // contains() computes its paths' control boxes at its first call: computed here, the bands
    // below only read the paths.
    eyes.controlPointRect();
    mouth.controlPointRect();
    // Each pixel depends only on itself, so bands of rows run on the pool at once.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    parallelRows(pool, area.top(), area.bottom() + 1, area.width(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto* row = reinterpret_cast<quint32*>(bits + stride * y);
            for (int x = area.left(); x <= area.right(); ++x) {
                const quint32 pixel = row[x];
                const auto [a, r, g, b] = bytesOf(pixel);
                const int lo = std::min({r, g, b});
                if (lo <= 64 || std::max({r, g, b}) - lo > 70)
                    continue;
                const QPointF at(x, y);
                double k;
                if (eyeBox.contains(at) && eyes.contains(at))
                    k = eyeBright;
                else if (mouthBox.contains(at) && mouth.contains(at))
                    k = teeth;
                else
                    continue;
                if (!(k > 0))
                    continue;
                const auto lift
                    = [top = a, k](int c) { return quint32(std::min(top, pixel::toInt((255 - c) * k * 0.4 + c))); };
                row[x] = (pixel & 0xFF000000u) | lift(r) << 16 | lift(g) << 8 | lift(b);
            }
        }
    });
}

enum Category { Kit, Lipstick, Blush, Contour, Aegyo, Brow, Lash, Liner, Shadow, Lens, Highlight, Freckle };

bool among(Category category, std::initializer_list<Category> list)
{
    return std::find(list.begin(), list.end(), category) != list.end();
}

constexpr int kCategories = Freckle + 1;

// One category's make-up as the look chooses it: its style number (none below 1) and its amount.
struct MakeUpChoice {
    int style = 0;
    double amount = 0;
};

std::array<MakeUpChoice, kCategories> makeUpChoices(const BeautyPersonLook& look)
{
    static const QString names[kCategories]
        = {QStringLiteral("kit"), QStringLiteral("lipstick"), QStringLiteral("blush"), QStringLiteral("contour"),
            QStringLiteral("aegyo"), QStringLiteral("brow"), QStringLiteral("lash"), QStringLiteral("liner"),
            QStringLiteral("shadow"), QStringLiteral("lens"), QStringLiteral("highlight"), QStringLiteral("freckle")};
    std::array<MakeUpChoice, kCategories> choices;
    for (int index = 0; index < kCategories; ++index) {
        MakeUpChoice& choice = choices[size_t(index)];
        choice.style = pixel::toInt(look.number(QLatin1String("makeup:") + names[index], 0));
        if (choice.style > 0)
            choice.amount = look.number(QLatin1String("makeupAmount:") + names[index], 60) / 100;
    }
    return choices;
}

// A path the make-up draws, with the box it may paint in (its antialiased edge included).
struct Shape {
    QPainterPath path;
    QRectF reach;
};

Shape shapeOf(const QPainterPath& path)
{
    // The box is found here, before any band reads the path: a path finds it at its first
    // need and keeps it inside itself.
    return {path, path.controlPointRect().adjusted(-1, -1, 1, 1)};
}

// A path with elements of its own: a painter writes its cached outline into the path it
// draws, so painters on several threads never share one.
QPainterPath ownCopy(const QPainterPath& path)
{
    QPainterPath copy;
    copy.setFillRule(path.fillRule());
    copy.addPath(path);
    return copy;
}

// What the make-up of one face draws along, in pixels of the frame, made once for every band.
struct MakeUpShapes {
    Shape oval;
    Shape lips; // without the inner mouth
    Shape eyes[2];
    Shape bothEyes;
    // The outlines the eye liner and the brow pencil draw, stroked once.
    Shape eyeLines[2];
    Shape browLines[2];
    double eyePen = 1;
};

MakeUpShapes makeUpShapes(const VisionPerson& person, const QRectF& box, QSize size)
{
    MakeUpShapes shapes;
    shapes.oval = shapeOf(polygon(person, kFaceOval, size));
    shapes.lips = shapeOf(polygon(person, {61, 40, 37, 0, 267, 270, 291, 321, 314, 17, 84, 91}, size)
                              .subtracted(innerMouth(person, size)));
    const QPainterPath eyes[2] = {firstEye(person, size), secondEye(person, size)};
    const QPainterPath brows[2]
        = {polygon(person, {46, 53, 52, 65, 55, 70}, size), polygon(person, {276, 283, 282, 295, 285, 300}, size)};
    shapes.bothEyes = shapeOf(eyes[0].united(eyes[1]));
    shapes.eyePen = std::max(0.007 * box.width(), kThinnestBandLine);
    const auto stroked = [](const QPainterPath& path, double width) {
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::SquareCap);
        stroker.setJoinStyle(Qt::BevelJoin);
        return shapeOf(stroker.createStroke(path));
    };
    for (int k = 0; k < 2; ++k) {
        shapes.eyes[k] = shapeOf(eyes[k]);
        shapes.eyeLines[k] = stroked(eyes[k], shapes.eyePen);
        shapes.browLines[k] = stroked(brows[k], std::max(0.016 * box.width(), kThinnestBandLine));
    }
    return shapes;
}

// The chosen make-up through `painter`, whose clip holds it to the face, on the rows of `band`
// alone: what cannot reach them is passed over.
void paintMakeUp(QPainter& painter, const QRect& band, const VisionPerson& person,
    const std::array<MakeUpChoice, kCategories>& choices, const MakeUpShapes& shapes, const QRectF& box, QSize size)
{
    static const QColor highlightColor(QStringLiteral("#fff7da"));
    static const QColor contourColor(QStringLiteral("#745040"));
    static const QColor lineColor(QStringLiteral("#3e2430"));
    static const QColor freckleColor(QStringLiteral("#8c5641"));
    const double w = box.width();
    const double h = box.height();
    const auto at = [&](int landmark) { return point(person, landmark, size); };
    const auto reaches
        = [&band](const QRectF& reach) { return reach.bottom() >= band.top() && reach.top() <= band.bottom() + 1; };
    const auto fill = [&](const Shape& shape, const QColor& color) {
        if (reaches(shape.reach))
            painter.fillPath(ownCopy(shape.path), color);
    };
    const auto ellipse = [&](const QRectF& rect) {
        if (reaches(rect.adjusted(-1, -1, 1, 1)))
            painter.drawEllipse(rect);
    };
    for (int index = 0; index < kCategories; ++index) {
        const auto category = Category(index);
        const int style = choices[size_t(index)].style;
        if (style <= 0)
            continue;
        const QColor color = palette()[size_t(std::min(style, 8) - 1)];
        const double s = choices[size_t(index)].amount;
        if (among(category, {Lipstick, Kit})) {
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
            fill(shapes.lips, withAlpha(color, 0.65 * s));
            painter.restore();
        }
        if (among(category, {Blush, Kit, Contour, Highlight, Aegyo})) {
            const QColor glow = category == Highlight ? highlightColor : category == Contour ? contourColor : color;
            for (const int cheek : {50, 280}) {
                QPointF p = category == Highlight ? at(4) : at(cheek);
                if (category == Aegyo)
                    p.ry() -= 0.1 * h;
                QRadialGradient gradient(p, 0.2 * w);
                gradient.setColorAt(0, withAlpha(glow, 0.28 * s));
                gradient.setColorAt(1, withAlpha(glow, 0));
                painter.setPen(Qt::NoPen);
                painter.setBrush(gradient);
                ellipse(QRectF(p - QPointF(0.2 * w, 0.13 * h), QSizeF(0.4 * w, 0.26 * h)));
            }
        }
        if (category == Lens && reaches(shapes.bothEyes.reach)) {
            for (const int iris : {468, 473}) {
                painter.save();
                painter.setClipPath(ownCopy(shapes.bothEyes.path));
                painter.setPen(Qt::NoPen);
                painter.setBrush(withAlpha(color, 0.5 * s));
                const QPointF p = at(iris);
                ellipse(QRectF(p.x() - 0.045 * w, p.y() - 0.045 * w, 0.09 * w, 0.09 * w));
                painter.restore();
            }
        }
        if (among(category, {Liner, Lash, Shadow, Brow, Kit})) {
            const QColor ink = withAlpha(category == Shadow ? color : lineColor, 0.55 * s);
            for (int pass = 0; pass < 2; ++pass) {
                if (category == Shadow) {
                    fill(shapes.eyes[pass], ink);
                    continue;
                }
                fill(category == Brow ? shapes.browLines[pass] : shapes.eyeLines[pass], ink);
                if (category == Lash) {
                    painter.setPen(QPen(ink, shapes.eyePen, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                    const QPointF p = at(pass == 0 ? 159 : 386);
                    for (int i = -2; i <= 2; ++i) {
                        const QLineF lash(QPointF(p.x() + 0.025 * i * w, p.y()),
                            QPointF(p.x() + 0.025 * i * w + 0.01 * i * w, p.y() - 0.035 * h));
                        const double margin = shapes.eyePen + 1;
                        if (reaches(
                                QRectF(lash.p1(), lash.p2()).normalized().adjusted(-margin, -margin, margin, margin)))
                            painter.drawLine(lash);
                    }
                }
            }
        }
        if (category == Freckle) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(freckleColor, 0.5 * s));
            const double radius = std::max(0.004 * w, 0.5);
            const QPointF c = box.center();
            for (int i = 0; i < 28; ++i) {
                const QPointF p(c.x() + 0.3 * w * std::sin(7.23 * i), c.y() + (0.08 * std::cos(4.57 * i) + 0.02) * h);
                ellipse(QRectF(p.x() - radius, p.y() - radius, 2 * radius, 2 * radius));
            }
        }
    }
}

} // namespace

void brightenAndMakeUp(QImage& image, const VisionPerson& person, const BeautyPersonLook& look, QThreadPool& pool)
{
    const QRectF box = bounds(person, image.size());
    brighten(image, person, look, (box & QRectF(image.rect())).toAlignedRect(), pool);
    const std::array<MakeUpChoice, kCategories> choices = makeUpChoices(look);
    if (std::none_of(choices.begin(), choices.end(), [](const MakeUpChoice& choice) { return choice.style > 0; }))
        return;
    const QSize size = image.size();
    const MakeUpShapes shapes = makeUpShapes(person, box, size);
    // The face's outline clips every category but the lenses, which the eyes clip instead.
    QRectF reach = shapes.oval.reach;
    if (choices[Lens].style > 0)
        reach |= shapes.bothEyes.reach;
    const QRect rows = reach.toAlignedRect() & image.rect();
    paintInBands(image, rows.top(), rows.bottom() + 1, pool, [&](QPainter& painter, const QRect& band) {
        painter.setClipPath(ownCopy(shapes.oval.path));
        paintMakeUp(painter, band, person, choices, shapes, box, size);
    });
}

} // namespace tesk::beauty
