/*
 * Filters one-byte alpha pictures and builds tinted outlines from them. Growing, shrinking and
 * blurring are separable: filterAlpha runs a row pass into a temporary picture and a column pass
 * back into the alpha, at a cost per pixel that does not depend on the radius. soften repeats the
 * blur, and MatteLengths turns lengths from the settings into radii and chains grow or shrink,
 * soften and invert in that order. The outline drawing grows a copy of the figure, subtracts the
 * figure, modulates the remaining band by style and paints it through tint.
 */
#include "render/MatteFilters.h"

#include "render/PixelMath.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tesk {

namespace {

// (sum + radius) div (2 × radius + 1) for a window sum of a blur, rounded to nearest. Up to a
// window of 1023 pixels one single-precision multiplication gives the exact quotient for every
// sum a window of alphas can reach (checked exhaustively) and lets the column pass run in vector
// registers; wider windows divide.
struct ScaledAverage {
    // The extra half keeps the product clear of whole numbers, so float error cannot tip the
    // truncation. At radius 1 a sum of 4 gives 5.5 / 3, truncated to 1, and a sum of 5 gives 6.5 /
    // 3, truncated to 2, just as (sum + 1) div 3 does.
    explicit ScaledAverage(int radius)
        : bias(float(radius) + 0.5f)
        , reciprocal(1.0f / float(2 * radius + 1))
    {
    }
    std::uint8_t operator()(std::uint32_t sum) const { return std::uint8_t((float(sum) + bias) * reciprocal); }

    float bias;
    float reciprocal;
};

struct DividedAverage {
    // Half the odd window, rounded down, is the radius, so adding it before the integer division
    // rounds to nearest.
    explicit DividedAverage(int radius)
        : bias(std::uint32_t(radius))
        , window(std::uint32_t(2 * radius + 1))
    {
    }
    std::uint8_t operator()(std::uint32_t sum) const { return std::uint8_t((sum + bias) / window); }

    std::uint32_t bias;
    std::uint32_t window;
};

// 2 × 511 + 1 = 1023, the widest window for which the float version is exact.
constexpr int widestScaledRadius = 511;

// Max and Min are passed as template arguments, so the filter loops are built for each of them and
// need no indirect call per pixel.
struct Max {
    static std::uint8_t apply(std::uint8_t a, std::uint8_t b) { return a > b ? a : b; }
};
struct Min {
    static std::uint8_t apply(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
};

// Maximum or minimum over the window o − r .. o + r of one line, with 0 standing for every
// position outside it: for a maximum that is the same as leaving them out (alphas are never
// below 0), for a minimum it makes a border of width r transparent. Prefix and suffix extremes
// over blocks of the window's width give each output from two reads, whatever the radius.
template <typename Op>
void extremeLine(const std::uint8_t* in, std::uint8_t* out, int length, int radius, std::vector<std::uint8_t>& work)
{
    const int window = 2 * radius + 1;
    const int padded = length + 2 * radius;
    // The padded line is rounded up to whole blocks: length 10 at radius 2 gives a window of 5, 14
    // padded positions, 3 blocks and 15 entries.
    const int blocks = (padded + window - 1) / window;
    const int total = blocks * window;
    // The buffer is reused from row to row, so it has to be zeroed again for the padding on both
    // sides to count as transparent.
    work.assign(std::size_t(total) * 3, 0);
    std::uint8_t* line = work.data();
    std::uint8_t* prefix = line + total;
    std::uint8_t* suffix = prefix + total;
    // Shifting the input by the radius turns the window around output o into the padded positions
    // o to o + window − 1.
    std::memcpy(line + radius, in, std::size_t(length));
    for (int start = 0; start < total; start += window) {
        const int end = start + window;
        std::uint8_t run = line[start];
        prefix[start] = run;
        for (int i = start + 1; i < end; ++i) {
            run = Op::apply(run, line[i]);
            prefix[i] = run;
        }
        run = line[end - 1];
        suffix[end - 1] = run;
        for (int i = end - 2; i >= start; --i) {
            run = Op::apply(run, line[i]);
            suffix[i] = run;
        }
    }
    // A window spans at most two blocks: the suffix covers its part in the first, the prefix its
    // part in the second. With window 5 and o = 3 these are positions 3 to 4 and 5 to 7. When o
    // starts a block both reads cover the same five values, which changes no extreme.
    for (int o = 0; o < length; ++o)
        out[o] = Op::apply(suffix[o], prefix[o + window - 1]);
}

template <typename Op> void extremeRows(const QImage& source, QImage& target, int radius)
{
    std::vector<std::uint8_t> work;
    for (int y = 0; y < source.height(); ++y)
        extremeLine<Op>(source.constScanLine(y), target.scanLine(y), source.width(), radius, work);
}

// The same over columns, a whole row of a strip at a time, so every inner loop runs along
// memory and the strip's prefix and suffix rows stay in the cache.
template <typename Op> void extremeColumns(const QImage& source, QImage& target, int radius)
{
    constexpr int strip = 256;
    const int width = source.width();
    const int height = source.height();
    const int window = 2 * radius + 1;
    const int padded = height + 2 * radius;
    const int blocks = (padded + window - 1) / window;
    const int total = blocks * window;
    // Rows of the buffers are `span` bytes apart for every strip; a narrower last strip fills only
    // its first `count` bytes.
    const int span = std::min(width, strip);
    std::vector<std::uint8_t> prefix(std::size_t(total) * span);
    std::vector<std::uint8_t> suffix(std::size_t(total) * span);
    const std::vector<std::uint8_t> zero(std::size_t(span), 0);
    for (int left = 0; left < width; left += strip) {
        const int count = std::min(strip, width - left);
        // Maps a padded row to the picture, with a shared row of zeros standing in above and below
        // it, so no padded copy of the strip is needed.
        const auto row = [&](int i) {
            const int p = i - radius;
            return p >= 0 && p < height ? source.constScanLine(p) + left : zero.data();
        };
        const auto line
            = [span](std::vector<std::uint8_t>& lines, int i) { return lines.data() + std::size_t(i) * span; };
        for (int start = 0; start < total; start += window) {
            const int end = start + window;
            std::memcpy(line(prefix, start), row(start), std::size_t(count));
            for (int i = start + 1; i < end; ++i) {
                const std::uint8_t* previous = line(prefix, i - 1);
                const std::uint8_t* current = row(i);
                std::uint8_t* result = line(prefix, i);
                for (int x = 0; x < count; ++x)
                    result[x] = Op::apply(previous[x], current[x]);
            }
            std::memcpy(line(suffix, end - 1), row(end - 1), std::size_t(count));
            for (int i = end - 2; i >= start; --i) {
                const std::uint8_t* next = line(suffix, i + 1);
                const std::uint8_t* current = row(i);
                std::uint8_t* result = line(suffix, i);
                for (int x = 0; x < count; ++x)
                    result[x] = Op::apply(next[x], current[x]);
            }
        }
        // The same two reads as in extremeLine, with whole rows in place of single bytes.
        for (int o = 0; o < height; ++o) {
            const std::uint8_t* a = line(suffix, o);
            const std::uint8_t* b = line(prefix, o + window - 1);
            std::uint8_t* result = target.scanLine(o) + left;
            for (int x = 0; x < count; ++x)
                result[x] = Op::apply(a[x], b[x]);
        }
    }
}

// Box blur of every row, outside positions counting as 0: the window sums are differences of
// running totals over the line padded with zeros, so the output loop runs in vector registers.
template <typename Average> void blurRows(const QImage& source, QImage& target, int radius)
{
    const int width = source.width();
    const int window = 2 * radius + 1;
    const Average average(radius);
    // Entry j holds the sum of the pixels before position j − radius. The first radius + 1 entries
    // are never written and stay 0, standing for the empty space on the left.
    std::vector<std::uint32_t> totals(std::size_t(width) + std::size_t(window), 0);
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* in = source.constScanLine(y);
        std::uint8_t* out = target.scanLine(y);
        std::uint32_t* total = totals.data() + radius + 1;
        std::uint32_t running = 0;
        for (int x = 0; x < width; ++x) {
            running += in[x];
            total[x] = running;
        }
        // The last `radius` entries repeat the full sum, so windows reaching past the right edge
        // add nothing.
        std::fill(total + width, totals.data() + totals.size(), running);
        const std::uint32_t* low = totals.data();
        const std::uint32_t* high = totals.data() + window;
        // high[o] − low[o] is the sum of pixels o − radius to o + radius. For 10, 20, 30 at radius
        // 1 the totals are 0, 0, 10, 30, 60, 60; output 0 sums 30 and gives 10, output 2 sums 50
        // and gives 17.
        for (int o = 0; o < width; ++o)
            out[o] = average(high[o] - low[o]);
    }
}

// Box blur of every column, with one running sum per column, swept row by row.
template <typename Average> void blurColumns(const QImage& source, QImage& target, int radius)
{
    const int width = source.width();
    const int height = source.height();
    const Average average(radius);
    std::vector<std::uint32_t> sums(width, 0);
    // Before the first output the sums hold rows 0 to radius, the part of the window of row 0 that
    // lies inside the picture.
    for (int i = 0; i <= radius && i < height; ++i) {
        const std::uint8_t* in = source.constScanLine(i);
        for (int x = 0; x < width; ++x)
            sums[x] += in[x];
    }
    for (int o = 0; o < height; ++o) {
        std::uint8_t* out = target.scanLine(o);
        for (int x = 0; x < width; ++x)
            out[x] = average(sums[x]);
        // Moves the window down to row o + 1: the row entering below is added and the one leaving
        // above is taken away. The leaving row is read after its output has been written, so
        // source and target must be different pictures.
        if (o + radius + 1 < height) {
            const std::uint8_t* in = source.constScanLine(o + radius + 1);
            for (int x = 0; x < width; ++x)
                sums[x] += in[x];
        }
        if (o - radius >= 0) {
            const std::uint8_t* in = source.constScanLine(o - radius);
            for (int x = 0; x < width; ++x)
                sums[x] -= in[x];
        }
    }
}

// The loops address pixels as single bytes, so any other format has to be converted before a scan
// line is touched.
void toAlpha8(QImage& alpha)
{
    if (alpha.format() != QImage::Format_Alpha8)
        alpha = alpha.convertToFormat(QImage::Format_Alpha8);
}

// Three box blurs of radius 1 up to 3, else of radius div 2.
int softenRadius(int radius)
{
    // Radius 10 gives three blurs of radius 5, which together reach 15 pixels. Zero still yields
    // 1, so callers that want no softening must not call soften.
    return radius <= 3 ? 1 : radius / 2;
}

// The looks of the outline styles.
enum OutlineLook {
    // The value 1, which the option tables also use, has no name here: like 0 it gets no
    // modulation and is drawn as a plain ring.
    SolidLook = 0,
    DashedLook = 2,
    TexturedLook = 3,
    WaveLook = 4,
    TexturedToo = 5,
    GlowLook = 6,
    TripleLook = 7,
    OffsetLook = 8,
};

} // namespace

void filterAlpha(QImage& alpha, int radius, bool grow, bool shrink)
{
    // Returning here also leaves the format as it was, so a caller cannot count on Alpha8 after a
    // radius of 0.
    if (radius <= 0 || alpha.isNull())
        return;
    toAlpha8(alpha);
    // Starts with undefined pixels, which is fine because the row pass writes every one of them.
    // The column pass then reads only from here.
    QImage temporary(alpha.size(), QImage::Format_Alpha8);
    // `grow` wins when both flags are set.
    if (grow) {
        extremeRows<Max>(alpha, temporary, radius);
        extremeColumns<Max>(temporary, alpha, radius);
    } else if (shrink) {
        extremeRows<Min>(alpha, temporary, radius);
        extremeColumns<Min>(temporary, alpha, radius);
    } else if (radius <= widestScaledRadius) {
        blurRows<ScaledAverage>(alpha, temporary, radius);
        blurColumns<ScaledAverage>(temporary, alpha, radius);
    } else {
        blurRows<DividedAverage>(alpha, temporary, radius);
        blurColumns<DividedAverage>(temporary, alpha, radius);
    }
}

void soften(QImage& alpha, int radius)
{
    const int blur = softenRadius(radius);
    // Repeated box blurs approach a Gaussian falloff, where a single one would give a straight
    // ramp.
    for (int pass = 0; pass < 3; ++pass)
        filterAlpha(alpha, blur, false, false);
}

void invert(QImage& alpha)
{
    if (alpha.isNull())
        return;
    toAlpha8(alpha);
    const int width = alpha.width();
    for (int y = 0; y < alpha.height(); ++y) {
        std::uint8_t* line = alpha.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = std::uint8_t(255 - line[x]);
    }
}

QImage clearAlpha(QSize size)
{
    QImage alpha(size, QImage::Format_Alpha8);
    // A new QImage holds undefined pixels until it is filled.
    alpha.fill(0);
    return alpha;
}

void unite(QImage& into, const QImage& alpha)
{
    const int width = into.width();
    for (int y = 0; y < into.height(); ++y) {
        std::uint8_t* line = into.scanLine(y);
        // Sizes are not compared: `alpha` needs at least the rows and columns of `into`, one byte
        // per pixel.
        const std::uint8_t* other = alpha.constScanLine(y);
        // Taking the maximum rather than the sum keeps overlaps from growing denser: 128 over 128
        // stays 128.
        for (int x = 0; x < width; ++x)
            line[x] = std::max(line[x], other[x]);
    }
}

QImage redrawn(const QImage& picture, const QTransform& transform)
{
    QImage result(picture.size(), picture.format());
    // Whatever the moved picture does not cover keeps this 0; parts pushed over the border are cut
    // off.
    result.fill(0);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawImage(QPointF(0, 0), picture);
    return result;
}

MatteLengths::MatteLengths(QSize image, QSizeF shown)
    : scale(shown.height() > 1 ? image.height() / shown.height() : image.height())
    , longest(std::max(image.width(), image.height()))
{
}

int MatteLengths::radius(double length) const
{
    // The sign is dropped because callers take the direction from the length itself: −3.2 at scale
    // 2 gives 6. The cap at the longer side bounds the buffers the filters allocate, and a window
    // that wide already spans the whole picture from any pixel.
    return std::min(longest, pixel::roundAway(std::abs(length) * scale));
}

void MatteLengths::shape(QImage& alpha, double expand, double feather, bool inverted) const
{
    // With `expand` 0 both flags are false, which would ask for a blur, but the radius is then 0
    // as well and nothing happens.
    filterAlpha(alpha, radius(expand), expand > 0, expand < 0);
    // The check is needed because soften turns a radius of 0 into a blur of 1.
    if (const int r = radius(feather); r > 0)
        soften(alpha, r);
    // Inverting last lets `expand` and `feather` act on the shape itself; done first, a positive
    // `expand` would grow the outside.
    if (inverted)
        invert(alpha);
}

void multiplyAlpha(QImage& image, const QImage& alpha)
{
    // A mask of another size leaves the picture unmultiplied.
    if (image.isNull() || alpha.size() != image.size())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage mask = alpha.format() == QImage::Format_Alpha8 ? alpha : alpha.convertToFormat(QImage::Format_Alpha8);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* weights = mask.constScanLine(y);
        auto* pixels = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 a = weights[x];
            // The arithmetic below would give back the same pixel for 255, so skipping it only
            // saves work.
            if (a == 255)
                continue;
            // Two channels per lane pair: (c × a + 128 + ((c × a + 128) >> 8)) >> 8 equals
            // (c × a + 127) div 255 for every pair of bytes, and no lane overflows.
            const quint32 p = pixels[x];
            // Red and blue sit 16 bits apart, leaving each product room for its full 16 bits. For
            // c = 200 and a = 128 the lane holds 25728, then 25828 after the correction, and its
            // high byte is 100.
            quint32 rb = (p & 0x00FF00FFu) * a + 0x00800080u;
            rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            quint32 ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
            // Alpha and green were shifted down for the multiplication, so their results already
            // lie in the high bytes where they belong and need no shift back.
            ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
            pixels[x] = rb | ag;
        }
    }
}

QImage tint(const QImage& alpha, QColor colour)
{
    if (alpha.isNull())
        return QImage();
    const QImage mask = alpha.format() == QImage::Format_Alpha8 ? alpha : alpha.convertToFormat(QImage::Format_Alpha8);
    const quint32 r = quint32(colour.red());
    const quint32 g = quint32(colour.green());
    const quint32 b = quint32(colour.blue());
    const quint32 k = quint32(colour.alpha());
    // The output depends on the alpha byte alone, so 256 premultiplied colours are worked out once
    // and the picture is a table lookup.
    std::array<quint32, 256> pixels{};
    for (quint32 a = 0; a < 256; ++a) {
        const quint32 f = (k * a + 127) / 255;
        // Colour channels are rounded down and therefore never exceed f, as premultiplied pixels
        // require. With k = 128, a = 255 and red 200, f is 128 and red becomes 100.
        pixels[a] = (f << 24) | ((r * f / 255) << 16) | ((g * f / 255) << 8) | (b * f / 255);
    }
    QImage result(mask.size(), QImage::Format_ARGB32_Premultiplied);
    const int width = mask.width();
    for (int y = 0; y < mask.height(); ++y) {
        const std::uint8_t* in = mask.constScanLine(y);
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = pixels[in[x]];
    }
    return result;
}

int outlineStyle(const QString& prefix, int type)
{
    // Option index to look: "无", "单层", "发光", "偏移", "三层", "手绘", "虚线", "剪纸" for the mask;
    // "无", "单层描边", "虚线描边", "撕纸描边", "手绘描边", "发光描边", "三层描边", "偏移描边",
    // "折纸描边" for the cut-out and the portrait.
    static constexpr std::array<int, 8> mask = {0, 1, 6, 8, 7, 5, 2, 3};
    static constexpr std::array<int, 9> other = {0, 1, 2, 3, 5, 6, 7, 8, 4};
    // Indexes are clamped at both ends. The same index can mean different looks: 2 is the glow (6)
    // for the mask but the dashes (2) for any other prefix.
    const int index = std::max(0, type);
    if (prefix == QLatin1String("maskOutline"))
        return mask[std::size_t(std::min<int>(index, int(mask.size()) - 1))];
    return other[std::size_t(std::min<int>(index, int(other.size()) - 1))];
}

MatteOutline matteOutline(const MatteOutlineLook& look, const QString& prefix)
{
    MatteOutline outline;
    outline.type = look.type;
    outline.style = outlineStyle(prefix, look.type);
    outline.enabled = look.enabled;
    // Still in displayed pixels; the drawing function applies the scale.
    outline.size = look.size;
    outline.colour = QColor(look.colour);
    // Set after the colour is assigned, since the assignment replaces the alpha too. An opacity of
    // 0.4 gives 102.
    outline.colour.setAlpha(pixel::roundAway(255 * look.opacity));
    return outline;
}

void outline(QPainter& painter, const QImage& alpha, const MatteOutline& look, double scale)
{
    if (look.type == 0 || alpha.isNull() || !look.enabled)
        return;
    const int style = look.style;
    const double size = scale * look.size;
    // Written as a negated comparison so that a NaN size also returns.
    if (!(size >= 0.1))
        return;
    const QColor colour = look.colour;

    QImage figure = alpha;
    toAlpha8(figure);
    // Both names share one pixel buffer until filterAlpha writes to the ring, which then gets its
    // own; the figure stays intact for the subtraction below.
    QImage ring = figure;
    const int grow = std::max(1, pixel::roundAway(size));
    filterAlpha(ring, grow, true, false);
    // The grown figure is softened before the figure is subtracted, so the glow fades outwards but
    // ends sharply at the figure.
    if (style == GlowLook)
        soften(ring, pixel::roundAway(1.5 * size));

    // Stripe and wave lengths follow the outline size, with lower limits that keep the divisors
    // below from coming near 0.
    const double dash = std::max(2 * size, 2.0);
    const double wave = std::max(size, 1.0);
    const int width = ring.width();
    for (int y = 0; y < ring.height(); ++y) {
        const std::uint8_t* inside = figure.constScanLine(y);
        std::uint8_t* line = ring.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Only what growing added remains: an edge pixel of 100 raised to 255 leaves 155.
            // Softening can drop the ring below the figure, for example at the picture's border,
            // hence the limit at 0.
            const int d = std::max(0, int(line[x]) - int(inside[x]));
            int value = d;
            if (style == TexturedLook || style == TexturedToo)
                value = int(d * (0.63 + 0.37 * std::sin(0.69 * x + 0.87 * y)));
            else if (style == DashedLook)
                value = pixel::toInt((x + y) / dash) % 3 == 2 ? 0 : d;
            else if (style == WaveLook)
                value = int((0.35 + 0.65 * std::abs(std::sin((x - y) / wave))) * d);
            line[x] = std::uint8_t(value);
        }
    }
    if (style == TripleLook) {
        QImage wide = ring;
        // Growing the finished band spreads it outwards and also back over the figure's edge. It
        // is painted at 35 % of the opacity before the main ring, so the ring lies on top.
        filterAlpha(wide, grow, true, false);
        QColor faint = colour;
        faint.setAlpha(pixel::roundAway(colour.alpha() * 0.35));
        painter.drawImage(QPointF(0, 0), tint(wide, faint));
    }
    // The offset look moves the finished ring right and down: a size of 10 shifts it by (10, 7).
    const QPointF at = style == OffsetLook ? QPointF(size, 0.7 * size) : QPointF(0, 0);
    painter.drawImage(at, tint(ring, colour));
}

} // namespace tesk
