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

// Exact n div d for the window sums of the blur (n < 256 × d), by one multiplication: with
// m = ceil(2^40 / d), (n × m) >> 40 equals n div d while n × d < 2^40, which holds for every
// window narrower than 65536 pixels; wider ones divide plainly.
struct WindowDivider {
    explicit WindowDivider(std::uint32_t divisor)
        : d(divisor)
        , m(((std::uint64_t(1) << 40) + divisor - 1) / divisor)
        , exact(divisor < 65536)
    {
    }
    std::uint32_t operator()(std::uint32_t n) const { return exact ? std::uint32_t((n * m) >> 40) : n / d; }

    std::uint32_t d;
    std::uint64_t m;
    bool exact;
};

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
    const int blocks = (padded + window - 1) / window;
    const int total = blocks * window;
    work.assign(std::size_t(total) * 3, 0);
    std::uint8_t* line = work.data();
    std::uint8_t* prefix = line + total;
    std::uint8_t* suffix = prefix + total;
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
    for (int o = 0; o < length; ++o)
        out[o] = Op::apply(suffix[o], prefix[o + window - 1]);
}

template <typename Op> void extremeRows(const QImage& source, QImage& target, int radius)
{
    std::vector<std::uint8_t> work;
    for (int y = 0; y < source.height(); ++y)
        extremeLine<Op>(source.constScanLine(y), target.scanLine(y), source.width(), radius, work);
}

// The same over columns, a whole row at a time, so every inner loop runs along memory.
template <typename Op> void extremeColumns(const QImage& source, QImage& target, int radius)
{
    const int width = source.width();
    const int height = source.height();
    const int window = 2 * radius + 1;
    const int padded = height + 2 * radius;
    const int blocks = (padded + window - 1) / window;
    const int total = blocks * window;
    std::vector<std::uint8_t> prefix(std::size_t(total) * width);
    std::vector<std::uint8_t> suffix(std::size_t(total) * width);
    const std::vector<std::uint8_t> zero(width, 0);
    const auto row = [&](int i) {
        const int p = i - radius;
        return p >= 0 && p < height ? source.constScanLine(p) : zero.data();
    };
    const auto line
        = [width](std::vector<std::uint8_t>& lines, int i) { return lines.data() + std::size_t(i) * width; };
    for (int start = 0; start < total; start += window) {
        const int end = start + window;
        std::memcpy(line(prefix, start), row(start), width);
        for (int i = start + 1; i < end; ++i) {
            const std::uint8_t* previous = line(prefix, i - 1);
            const std::uint8_t* current = row(i);
            std::uint8_t* result = line(prefix, i);
            for (int x = 0; x < width; ++x)
                result[x] = Op::apply(previous[x], current[x]);
        }
        std::memcpy(line(suffix, end - 1), row(end - 1), width);
        for (int i = end - 2; i >= start; --i) {
            const std::uint8_t* next = line(suffix, i + 1);
            const std::uint8_t* current = row(i);
            std::uint8_t* result = line(suffix, i);
            for (int x = 0; x < width; ++x)
                result[x] = Op::apply(next[x], current[x]);
        }
    }
    for (int o = 0; o < height; ++o) {
        const std::uint8_t* a = line(suffix, o);
        const std::uint8_t* b = line(prefix, o + window - 1);
        std::uint8_t* result = target.scanLine(o);
        for (int x = 0; x < width; ++x)
            result[x] = Op::apply(a[x], b[x]);
    }
}

// Box blur of every row: a running sum over the window, outside positions counting as 0.
void blurRows(const QImage& source, QImage& target, int radius)
{
    const int width = source.width();
    const WindowDivider divide(std::uint32_t(2 * radius + 1));
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* in = source.constScanLine(y);
        std::uint8_t* out = target.scanLine(y);
        std::uint32_t sum = 0;
        for (int i = 0; i <= radius && i < width; ++i)
            sum += in[i];
        for (int o = 0; o < width; ++o) {
            out[o] = std::uint8_t(divide(sum + std::uint32_t(radius)));
            if (o + radius + 1 < width)
                sum += in[o + radius + 1];
            if (o - radius >= 0)
                sum -= in[o - radius];
        }
    }
}

// Box blur of every column, with one running sum per column, swept row by row.
void blurColumns(const QImage& source, QImage& target, int radius)
{
    const int width = source.width();
    const int height = source.height();
    const WindowDivider divide(std::uint32_t(2 * radius + 1));
    std::vector<std::uint32_t> sums(width, 0);
    for (int i = 0; i <= radius && i < height; ++i) {
        const std::uint8_t* in = source.constScanLine(i);
        for (int x = 0; x < width; ++x)
            sums[x] += in[x];
    }
    const std::uint32_t bias = std::uint32_t(radius);
    for (int o = 0; o < height; ++o) {
        std::uint8_t* out = target.scanLine(o);
        for (int x = 0; x < width; ++x)
            out[x] = std::uint8_t(divide(sums[x] + bias));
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

void toAlpha8(QImage& alpha)
{
    if (alpha.format() != QImage::Format_Alpha8)
        alpha = alpha.convertToFormat(QImage::Format_Alpha8);
}

// Three box blurs of radius 1 up to 3, else of radius div 2.
int softenRadius(int radius)
{
    return radius <= 3 ? 1 : radius / 2;
}

int number(const QJsonObject& settings, const QString& key, int fallback)
{
    const QJsonValue value = settings.value(key);
    return value.isDouble() ? pixel::toInt(value.toDouble()) : fallback;
}

double real(const QJsonObject& settings, const QString& key, double fallback)
{
    const QJsonValue value = settings.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

// The looks of the outline styles.
enum OutlineLook {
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
    if (radius <= 0 || alpha.isNull())
        return;
    toAlpha8(alpha);
    QImage temporary(alpha.size(), QImage::Format_Alpha8);
    if (grow) {
        extremeRows<Max>(alpha, temporary, radius);
        extremeColumns<Max>(temporary, alpha, radius);
    } else if (shrink) {
        extremeRows<Min>(alpha, temporary, radius);
        extremeColumns<Min>(temporary, alpha, radius);
    } else {
        blurRows(alpha, temporary, radius);
        blurColumns(temporary, alpha, radius);
    }
}

void soften(QImage& alpha, int radius)
{
    const int blur = softenRadius(radius);
    for (int pass = 0; pass < 3; ++pass)
        filterAlpha(alpha, blur, false, false);
}

void invert(QImage& alpha)
{
    if (alpha.isNull())
        return;
    toAlpha8(alpha);
    for (int y = 0; y < alpha.height(); ++y) {
        std::uint8_t* line = alpha.scanLine(y);
        for (int x = 0; x < alpha.width(); ++x)
            line[x] = std::uint8_t(255 - line[x]);
    }
}

void multiplyAlpha(QImage& image, const QImage& alpha)
{
    if (image.isNull() || alpha.size() != image.size())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage mask = alpha.format() == QImage::Format_Alpha8 ? alpha : alpha.convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* weights = mask.constScanLine(y);
        auto* pixels = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 a = weights[x];
            if (a == 255)
                continue;
            const quint32 p = pixels[x];
            quint32 result = 0;
            for (int shift = 0; shift < 32; shift += 8)
                result |= ((((p >> shift) & 0xFFu) * a + 127) / 255) << shift;
            pixels[x] = result;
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
    std::array<quint32, 256> pixels{};
    for (quint32 a = 0; a < 256; ++a) {
        const quint32 f = (k * a + 127) / 255;
        pixels[a] = (f << 24) | ((r * f / 255) << 16) | ((g * f / 255) << 8) | (b * f / 255);
    }
    QImage result(mask.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y) {
        const std::uint8_t* in = mask.constScanLine(y);
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < mask.width(); ++x)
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
    const int index = std::max(0, type);
    if (prefix == QLatin1String("maskOutline"))
        return mask[std::size_t(std::min<int>(index, int(mask.size()) - 1))];
    return other[std::size_t(std::min<int>(index, int(other.size()) - 1))];
}

void outline(QPainter& painter, const QImage& alpha, const QJsonObject& settings, const QString& prefix, double scale)
{
    const int type = number(settings, prefix + QStringLiteral("Type"), 0);
    if (type == 0 || alpha.isNull())
        return;
    if (!settings.value(prefix + QStringLiteral("Enabled")).toBool(false))
        return;
    const int style = outlineStyle(prefix, type);
    const double size = scale * real(settings, prefix + QStringLiteral("Size"), 4);
    if (!(size >= 0.1))
        return;
    QColor colour(QRgb(quint32(number(settings, prefix + QStringLiteral("Color"), 0xFFFFFF)) & 0xFFFFFFu));
    const double opacity = std::clamp(real(settings, prefix + QStringLiteral("Opacity"), 100) / 100.0, 0.0, 1.0);
    colour.setAlpha(pixel::roundAway(255 * opacity));

    QImage figure = alpha;
    toAlpha8(figure);
    QImage ring = figure;
    const int grow = std::max(1, pixel::roundAway(size));
    filterAlpha(ring, grow, true, false);
    if (style == GlowLook)
        soften(ring, pixel::roundAway(1.5 * size));

    const double dash = std::max(2 * size, 2.0);
    const double wave = std::max(size, 1.0);
    for (int y = 0; y < ring.height(); ++y) {
        const std::uint8_t* inside = figure.constScanLine(y);
        std::uint8_t* line = ring.scanLine(y);
        for (int x = 0; x < ring.width(); ++x) {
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
        filterAlpha(wide, grow, true, false);
        QColor faint = colour;
        faint.setAlpha(pixel::roundAway(colour.alpha() * 0.35));
        painter.drawImage(QPointF(0, 0), tint(wide, faint));
    }
    const QPointF at = style == OffsetLook ? QPointF(size, 0.7 * size) : QPointF(0, 0);
    painter.drawImage(at, tint(ring, colour));
}

} // namespace tesk
