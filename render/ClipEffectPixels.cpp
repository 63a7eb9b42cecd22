/*
 * Runs a clip's effect passes over a picture on the CPU, in list order, each pass taking the
 * result of the one before. Transitions go to transitionLayer, types above 64 to studioPass, and
 * the other known types to the helpers here, driven by the phase and by a pulse that swells and
 * fades over it. Most helpers write into the picture itself when nobody else shares its pixels,
 * else into a scratch picture that is then swapped in. Row work is mostly handed to the thread
 * pool, and the helpers count on 32-bit premultiplied pixels, which the entry function ensures
 * before calling them.
 */
#include "render/ClipEffectPixels.h"

#include "render/PixelMath.h"
#include "render/TransitionFields.h"
#include "render/TransitionRenderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace tesk {

using namespace pixel;

namespace {

// The picture a pass writes its result into: the image itself when only the caller holds it,
// else a picture of the scratch (then handed back through `adopt`).
QImage& targetFor(QImage& image, EffectScratch& scratch)
{
    // Writing into a shared QImage would first copy all its pixels, only for them to be
    // overwritten; the scratch picture avoids that copy.
    return image.isDetached() ? image : scratch.picture(image.size());
}

// Must follow every targetFor once the rows are written. The addresses tell the two cases apart:
// the same object means the result is already in place.
void adopt(QImage& image, QImage& target, EffectScratch& scratch)
{
    if (&target != &image)
        scratch.swapInto(image);
}

// Source-atop of one premultiplied colour per column over every row: colour lands only where
// the layer has alpha, and the layer's alpha stays as it is.
void sourceAtopColumns(const QImage& source, QImage& target, const QRgb* colours, QThreadPool& pool)
{
    const int w = source.width();
    const uchar* bits = source.constBits();
    const qsizetype stride = source.bytesPerLine();
    const bool inPlace = &source == &target;
    renderRows(pool, target, [=](int y, quint32* line) {
        // In place, the row being written is also the source, which works because each pixel
        // depends only on itself.
        const quint32* in = inPlace ? line : reinterpret_cast<const quint32*>(bits + stride * y);
        for (int x = 0; x < w; ++x) {
            const quint32 d = in[x];
            const quint32 da = d >> 24;
            // The alpha cancels out: with layer alpha 128 and colour alpha 51, (51 * 128 + 128 *
            // 204) / 255 is 128 again.
            line[x] = da != 0 ? interpolate255(colours[x], da, d, 255 - (colours[x] >> 24)) : d;
        }
    });
}

// Builds the wash as a single row with QPainter, then lays it over the picture. Opacity follows
// the pulse, so the wash is gone at both ends of the phase.
void colourWash(QImage& image, int type, double p, double pulse, EffectScratch& scratch, QThreadPool& pool)
{
    const int w = image.width();
    // The wash only varies across the picture: paint one row of it and lay it over every row.
    QImage row(w, 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the painter blends over what is there, so the row
    // has to be cleared first.
    row.fill(Qt::transparent);
    {
        // The inner block ends the painter before the finished row is read below.
        QPainter painter(&row);
        const QRectF all(0, 0, w, 1);
        switch (type) {
        case 6:
            painter.setOpacity(0.9 * pulse);
            painter.fillRect(all, Qt::white);
            break;
        case 29:
            painter.setOpacity(0.75 * pulse);
            painter.fillRect(all, Qt::black);
            break;
        default: {
            painter.setOpacity((type == 7 ? 0.7 : 0.75) * pulse);
            // The band is one picture wide and moves right with the phase. At width 1000 and p =
            // 0.75 it runs from -250 to 750 with its peak at 250; past its ends the gradient stays
            // transparent.
            QLinearGradient leak(QPointF((p - 1) * w, 0), QPointF(p * w, 0));
            leak.setColorAt(0, Qt::transparent);
            leak.setColorAt(0.5, type == 7 ? QColor(255, 160, 60) : QColor(70, 160, 255));
            leak.setColorAt(1, Qt::transparent);
            painter.fillRect(all, leak);
            break;
        }
        }
    }
    QImage& target = targetFor(image, scratch);
    sourceAtopColumns(image, target, reinterpret_cast<const QRgb*>(row.constScanLine(0)), pool);
    adopt(image, target, scratch);
}

// Writes one row of a span reveal: the pixels inside the spans (pairs of first and end columns,
// in increasing order of first) come from `in`, every other pixel is transparent. `in` may be
// the row itself.
void writeSpans(const quint32* in, quint32* out, int width, const int (*spans)[2], int count)
{
    // Everything left of the cursor is final. A span that starts before it is cut to its unwritten
    // part: after [0, 5), the span [3, 8) adds only columns 5 to 7.
    int cursor = 0;
    for (int i = 0; i < count; ++i) {
        const int first = spans[i][0];
        const int end = spans[i][1];
        // Skips empty spans and those already covered, so the cursor never moves back and the
        // copied length stays positive.
        if (end <= first || end <= cursor)
            continue;
        if (first > cursor)
            std::memset(out + cursor, 0, size_t(first - cursor) * 4);
        const int from = std::max(first, cursor);
        // In place, the kept pixels are already where they belong and only the gaps get cleared.
        if (in != out)
            std::memcpy(out + from, in + from, size_t(end - from) * 4);
        cursor = end;
    }
    if (cursor < width)
        std::memset(out + cursor, 0, size_t(width - cursor) * 4);
}

// The aliased reveals (wipe, circle, blinds) keep the pixels whose centres lie inside their
// shapes, a row span at a time, and clear the rest.
void spanReveal(QImage& image, int type, double p, EffectScratch& scratch, QThreadPool& pool)
{
    QImage& target = targetFor(image, scratch);
    const int width = image.width();
    const double w = width;
    const double h = image.height();
    const uchar* bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    const bool inPlace = &target == &image;
    // Half the diagonal at p = 1, so the circle then reaches the corners: 500 for an 800x600
    // picture, and 250 at p = 0.5.
    const double radius = std::hypot(w, h) * p * 0.5;
    renderRows(pool, target, [&](int y, quint32* out) {
        const quint32* in = inPlace ? out : reinterpret_cast<const quint32*>(bits + stride * y);
        // Ten is the most a row can need: type 17 adds ten spans, the other types at most one. A
        // new shape with more has to enlarge this.
        int spans[10][2];
        int count = 0;
        auto span = [&](double left, double right) {
            // Column x has its centre at x + 0.5, so a centre exactly on the left edge is kept and
            // one on the right edge is not. With edges 2.5 and 4.5 the span is columns 2 and 3.
            // The limits keep it inside the row.
            spans[count][0] = std::max(0, int(std::ceil(left - 0.5)));
            spans[count][1] = std::min(width, int(std::ceil(right - 0.5)));
            ++count;
        };
        const double centre = y + 0.5;
        switch (type) {
        case 10:
            span(0, p * w);
            break;
        case 11: {
            const double dy = centre - h / 2;
            // Rows the circle misses get no span and are cleared whole; the test also keeps the
            // square root's argument positive.
            if (std::abs(dy) < radius) {
                const double half = std::sqrt(radius * radius - dy * dy);
                span(w / 2 - half, w / 2 + half);
            }
            break;
        }
        case 16:
            // Each of ten strips opens from its top. At height 100 and p = 0.3 the centres 0.5,
            // 1.5 and 2.5 of the first strip pass, so three rows in ten are kept. One match
            // settles the row, hence the stop at the first span.
            for (int i = 0; i < 10 && count == 0; ++i) {
                if (centre >= i * h / 10 && centre < i * h / 10 + p * h / 10)
                    span(0, w);
            }
            break;
        default: // 17
            // The same opening turned sideways: ten columns of strips, each growing from its left
            // edge, already in the increasing order writeSpans needs.
            for (int i = 0; i < 10; ++i)
                span(i * w / 10, i * w / 10 + p * w / 10);
            break;
        }
        writeSpans(in, out, width, spans, count);
    });
    adopt(image, target, scratch);
}

// Splits the reveals by how their edges are drawn: four types keep or clear whole pixels in
// spanReveal, the others fill a path with smoothed edges.
void clipReveal(QImage& image, int type, double p, EffectScratch& scratch, QThreadPool& pool)
{
    if (type == 10 || type == 11 || type == 16 || type == 17) {
        spanReveal(image, type, p, scratch, pool);
        return;
    }
    const double w = image.width();
    const double h = image.height();
    QPainterPath shape;
    switch (type) {
    case 32:
        shape.addRect((1 - p) * w, 0, p * w, h);
        break;
    // Grows from the middle: the margin on each side is half of what is still hidden.
    case 33:
        shape.addRect((1 - p) * w / 2, (1 - p) * h / 2, p * w, p * h);
        break;
    // Even strips grow from the left edge and odd ones from the right.
    case 38:
        for (int i = 0; i < 10; ++i)
            shape.addRect(i % 2 == 0 ? 0 : (1 - p) * w, i * h / 10, p * w, h / 10);
        break;
    default: // 39
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                // Even squares of the 8 by 8 board open in the first half of the phase, odd ones
                // in the second, each from its own centre. At p = 0.25 an even square has d = 0.5,
                // so half size and inset 0.25, while an odd one has d = -0.5 and stays shut.
                const double d = 2 * p - ((i + j) % 2);
                const double size = d < 0 ? 0 : d > 1 ? 1 : d;
                const double inset = d < 0 ? 0.5 : d > 1 ? 0 : (1 - d) / 2;
                shape.addRect((j + inset) * w / 8, (i + inset) * h / 8, size * w / 8, size * h / 8);
            }
        }
        break;
    }
    QImage& revealed = scratch.picture(image.size());
    // Without a picture to draw into, the image keeps its pixels and the reveal is skipped.
    if (revealed.isNull())
        return;
    revealed.fill(Qt::transparent);
    QPainter painter(&revealed);
    painter.setRenderHint(QPainter::Antialiasing);
    // Filling the shapes with the picture as brush shows it inside them, in one pass.
    painter.fillPath(shape, QBrush(image));
    // The painter has to let go of the scratch picture before that picture is swapped into the
    // image.
    painter.end();
    scratch.swapInto(image);
}

// Runs row(y, source row, target row) over the rows; in place the source row is a copy of the
// row taken before it is written.
void rowsFrom(QThreadPool& pool, const QImage& source, QImage& target,
    const std::function<void(int, const quint32*, quint32*)>& row)
{
    // Serves effects that read neighbouring pixels of the row they write. Without the saved copy,
    // an in-place pass would read pixels it had already changed.
    const int w = source.width();
    const uchar* in = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    // Taken once, before the bands start, because bits() may detach the picture and must not do so
    // from several threads. The bands then share only the raw pointer and write separate rows.
    uchar* out = target.bits();
    const qsizetype outStride = target.bytesPerLine();
    const bool inPlace = &source == &target;
    parallelBands(pool, target, [&](int first, int end) {
        // One buffer per band, so bands running at the same time never share it; it stays empty
        // when source and target differ.
        std::vector<quint32> line(inPlace ? size_t(w) : 0);
        for (int y = first; y < end; ++y) {
            quint32* to = reinterpret_cast<quint32*>(out + outStride * y);
            const quint32* from = reinterpret_cast<const quint32*>(in + inStride * y);
            if (inPlace) {
                std::memcpy(line.data(), to, size_t(w) * 4);
                from = line.data();
            }
            row(y, from, to);
        }
    });
}

void rgbSplit(QImage& image, double pulse, EffectScratch& scratch, QThreadPool& pool)
{
    QImage& target = targetFor(image, scratch);
    const int w = image.width();
    // Blue comes from d pixels to the right and red from d to the left. Width 1000 at full pulse
    // gives 25; at pulse 0 every pixel reads itself.
    const int d = roundAway(w * 0.025 * pulse);
    rowsFrom(pool, image, target, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = in[x];
            const int a = qAlpha(pixel);
            // Premultiplied colour may not exceed its alpha, and the borrowed channel can come
            // from a more opaque pixel, so it is capped. Columns past an edge repeat the edge
            // pixel.
            const int blue = std::min(a, qBlue(in[std::clamp(x + d, 0, w - 1)]));
            const int red = std::min(a, qRed(in[std::clamp(x - d, 0, w - 1)]));
            out[x] = qRgba(red, qGreen(pixel), blue, a);
        }
    });
    adopt(image, target, scratch);
}

// Shifts rows sideways along a sine: the phase moves the wave, the pulse scales its reach and the
// type sets how the offset changes down the picture. Type 8 also tints the result.
void rowDisplacement(QImage& image, int type, double p, double pulse, EffectScratch& scratch, QThreadPool& pool)
{
    QImage& target = targetFor(image, scratch);
    const int w = image.width();
    const double t = 35 * p;
    const double amplitude = (type == 8 || type == 9 ? 0.025 : 0.06) * w * pulse;
    // The colour glitch screens a tint over everything, transparent areas included:
    // s + d - s*d per channel.
    const bool tinted = type == 8;
    const QColor tint(255, 0, 80);
    const double o = 0.18 * pulse;
    const quint32 sa = quint32(std::lround(255 * o));
    const quint32 sr = quint32(std::lround(tint.red() * o));
    const quint32 sg = quint32(std::lround(tint.green() * o));
    const quint32 sb = quint32(std::lround(tint.blue() * o));
    // Adding 127 rounds the product to the nearest step: s = 46 over c = 200 gives 246 - 36 = 210.
    // Over c = 0 it returns s, which is why the uncovered area can be filled with the plain tint.
    auto screen = [](quint32 s, quint32 c) { return s + c - (s * c + 127) / 255; };
    const quint32 clear = tinted ? (sa << 24) | (sr << 16) | (sg << 8) | sb : 0u;
    // Each two-row strip moves sideways by its own offset, resampled linearly along the row;
    // pixels the moved strip does not reach stay transparent.
    rowsFrom(pool, image, target, [&](int y, const quint32* in, quint32* line) {
        // Rows 48 and 49 both use 48. For type 9 the floor then makes blocks of 24 rows jump
        // together, here 2 * 4.7 = 9.4; the other types bend smoothly from strip to strip.
        const int strip = y - y % 2;
        const double e = type == 9 ? std::floor(strip / 24.0) * 4.7 : type == 20 ? strip * 0.02 : strip * 0.008;
        const double dx = std::sin(e + t) * amplitude;
        // The moved strip covers the columns whose centres lie in [dx, dx + w). The limits ensure
        // 0 <= first <= end <= w even when the strip leaves the row, and the clamps and fills
        // below rely on it.
        const int first = std::min(w, std::max(0, int(std::ceil(dx - 0.5))));
        const int end = std::max(first, std::min(w, int(std::ceil(dx + w - 0.5))));
        // The offset is the same along the row: one whole-pixel shift and one blend weight.
        const double back = -dx;
        // Floor, not truncation, keeps the fraction at or above 0 for negative offsets. With dx =
        // 2.25, back is -2.25, shift -3 and f 192, so column x takes 64 parts of x - 3 and 192 of
        // x - 2.
        const int shift = int(std::floor(back));
        // Rounding may give 256, which simply means the right-hand pixel alone.
        const quint32 f = quint32(std::lround((back - shift) * 256));
        // Two channels at a time, as 8.8 fixed point.
        auto blend = [f](quint32 a, quint32 b) {
            // The weights add up to 256, so each channel's sum fits its 16 bits and never spills
            // into its neighbour. The masks afterwards drop the fraction bits.
            const quint32 rb = ((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f) >> 8;
            const quint32 ag = (((a >> 8) & 0x00FF00FFu) * (256 - f) + ((b >> 8) & 0x00FF00FFu) * f) >> 8;
            return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
        };
        auto tint = [&](quint32 d) {
            return (screen(sa, d >> 24) << 24) | (screen(sr, (d >> 16) & 0xFFu) << 16)
                | (screen(sg, (d >> 8) & 0xFFu) << 8) | screen(sb, d & 0xFFu);
        };
        auto edge = [&](int x) {
            const int left = x + shift;
            const quint32 d = blend(in[std::clamp(left, 0, w - 1)], in[std::clamp(left + 1, 0, w - 1)]);
            line[x] = tinted ? tint(d) : d;
        };
        // Inside [inner, outer) both source pixels lie in the row, so no column needs clamping.
        const int inner = std::clamp(-shift, first, end);
        const int outer = std::clamp(w - 1 - shift, inner, end);
        std::fill(line, line + first, clear);
        for (int x = first; x < inner; ++x)
            edge(x);
        // The choice is made once per row, outside the loop, because the inner stretch holds most
        // of the work in a wide row.
        if (tinted) {
            for (int x = inner; x < outer; ++x)
                line[x] = tint(blend(in[x + shift], in[x + shift + 1]));
        } else {
            for (int x = inner; x < outer; ++x)
                line[x] = blend(in[x + shift], in[x + shift + 1]);
        }
        for (int x = outer; x < end; ++x)
            edge(x);
        std::fill(line + end, line + w, clear);
    });
    adopt(image, target, scratch);
}

void perspective(QImage& image, double pulse, EffectScratch& scratch)
{
    QImage& warped = scratch.picture(image.size());
    if (warped.isNull())
        return;
    warped.fill(Qt::transparent);
    const double w = image.width();
    const double h = image.height();
    const QPolygonF from{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
    // Bottom left stays put while the other corners lean in with the pulse. For 1000x500 at full
    // pulse they become (120, 0), (950, 50) and (1000, 460); at pulse 0 the mapping changes
    // nothing.
    const QPolygonF to{QPointF(0.12 * w * pulse, 0), QPointF((1 - 0.05 * pulse) * w, 0.1 * h * pulse),
        QPointF(w, (1 - 0.08 * pulse) * h), QPointF(0, h)};
    QTransform transform;
    if (QTransform::quadToQuad(from, to, transform)) {
        QPainter painter(&warped);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(transform);
        painter.drawImage(0, 0, image);
    }
    scratch.swapInto(image);
}

QImage blurred(QImage image, double strength, QThreadPool& pool)
{
    // At practically no strength the picture comes back untouched; further on, the radius would be
    // raised to 1 and still blur it.
    if (strength <= 0.000001)
        return image;
    const int m = std::min(image.width(), image.height());
    const int radius = std::max(1, roundAway(m * 0.012 * strength));
    // Three box blurs in each direction come close to a Gaussian, at a cost that does not grow
    // with the radius. A short side of 1000 at full strength gives radius 12.
    for (int pass = 0; pass < 3; ++pass) {
        image = blurPass(image, radius, true, pool);
        image = blurPass(image, radius, false, pool);
    }
    return image;
}

void builtInPass(QImage& image, int type, double p, double pulse, EffectScratch& scratch, QThreadPool& pool)
{
    switch (type) {
    case 6:
    case 7:
    case 28:
    case 29:
        colourWash(image, type, p, pulse, scratch, pool);
        break;
    case 10:
    case 11:
    case 16:
    case 17:
    case 32:
    case 33:
    case 38:
    case 39:
        clipReveal(image, type, p, scratch, pool);
        break;
    // These start fully blurred and sharpen as the phase runs; the next pair does the opposite.
    case 18:
    case 40:
        image = blurred(std::move(image), 1 - p, pool);
        break;
    case 19:
    case 41:
        image = blurred(std::move(image), p, pool);
        break;
    case 30:
        rgbSplit(image, pulse, scratch, pool);
        break;
    case 8:
    case 9:
    case 20:
    case 21:
        rowDisplacement(image, type, p, pulse, scratch, pool);
        break;
    // Drawn exactly as type 9, so a change to that look changes this one too; 43 follows 20 in the
    // same way.
    case 31:
        rowDisplacement(image, 9, p, pulse, scratch, pool);
        break;
    case 43:
        rowDisplacement(image, 20, p, pulse, scratch, pool);
        break;
    case 42:
        perspective(image, pulse, scratch);
        break;
    default:
        break;
    }
}

} // namespace

// One direction of a box blur. A running sum per channel gains the pixel entering the window and
// loses the one leaving it, so the work per pixel is the same for any radius. The source is never
// written, so leaving pixels still have the values that were added.
QImage blurPass(const QImage& source, int radius, bool horizontal, QThreadPool& pool)
{
    const QImage view = source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(view.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = view.width();
    const int h = view.height();
    if (w <= 0 || h <= 0)
        return result;
    // A negative radius counts as 0, which averages each pixel with itself alone and so copies the
    // picture.
    const int r = std::max(0, radius);
    const uchar* bits = view.constBits();
    const qsizetype stride = view.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(bits + stride * y); };
    auto pack = [](const quint64* sums, quint64 count) {
        // Division rounds down for all four channels by the same count, so a colour sum no larger
        // than the alpha sum stays so and the result is still validly premultiplied.
        return (quint32(sums[0] / count) << 24) | (quint32(sums[1] / count) << 16) | (quint32(sums[2] / count) << 8)
            | quint32(sums[3] / count);
    };
    auto add = [](quint64* sums, QRgb pixel) {
        sums[0] += quint64(qAlpha(pixel));
        sums[1] += quint64(qRed(pixel));
        sums[2] += quint64(qGreen(pixel));
        sums[3] += quint64(qBlue(pixel));
    };
    auto remove = [](quint64* sums, QRgb pixel) {
        sums[0] -= quint64(qAlpha(pixel));
        sums[1] -= quint64(qRed(pixel));
        sums[2] -= quint64(qGreen(pixel));
        sums[3] -= quint64(qBlue(pixel));
    };
    if (horizontal) {
        renderRows(pool, result, [&](int y, quint32* out) {
            const QRgb* in = row(y);
            quint64 sums[4] = {0, 0, 0, 0};
            // Fills the window of column 0, which has no pixels to its left; the loop below
            // expects the sums to be ready for the column it writes.
            for (int i = 0; i <= std::min(w - 1, r); ++i)
                add(sums, in[i]);
            for (int i = 0; i < w; ++i) {
                // Near the edges the window shrinks and the divisor with it, so borders do not
                // darken. With w = 10 and r = 2, column 0 averages 3 pixels and column 5 averages
                // 5.
                const int first = std::max(0, i - r);
                const int last = std::min(w - 1, i + r);
                out[i] = pack(sums, quint64(last - first + 1));
                // Moves the window on to column i + 1 only after column i is written; both tests
                // skip pixels outside the row.
                if (i + r + 1 <= w - 1)
                    add(sums, in[i + r + 1]);
                if (i - r >= 0)
                    remove(sums, in[i - r]);
            }
        });
        return result;
    }
    // Columns run side by side, a row at a time, so every read and write walks memory in order.
    std::vector<quint64> sums(size_t(w) * 4, 0);
    for (int j = 0; j <= std::min(h - 1, r); ++j) {
        const QRgb* in = row(j);
        for (int x = 0; x < w; ++x)
            add(&sums[size_t(x) * 4], in[x]);
    }
    // The same sliding window going down, run on the calling thread: each row needs the sums left
    // by the one before.
    for (int i = 0; i < h; ++i) {
        const int first = std::max(0, i - r);
        const int last = std::min(h - 1, i + r);
        const quint64 count = quint64(last - first + 1);
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(i));
        for (int x = 0; x < w; ++x)
            out[x] = pack(&sums[size_t(x) * 4], count);
        if (i + r + 1 <= h - 1) {
            const QRgb* in = row(i + r + 1);
            for (int x = 0; x < w; ++x)
                add(&sums[size_t(x) * 4], in[x]);
        }
        if (i - r >= 0) {
            const QRgb* in = row(i - r);
            for (int x = 0; x < w; ++x)
                remove(&sums[size_t(x) * 4], in[x]);
        }
    }
    return result;
}

void applyClipEffectPixels(
    QImage& image, const EffectsLook& effects, EffectScratch& scratch, TransitionFieldCache& fields, QThreadPool& pool)
{
    for (const EffectPass& pass : effects.passes) {
        const int type = toInt(pass.type);
        // Transitions are handed over as they are, before the checks for size and format below.
        if (pass.transition) {
            image = transitionLayer(image, type, pass.phase, pass.pushOut, scratch, fields, pool);
            continue;
        }
        const double p = pass.phase;
        // 0 at both ends of the phase and 1 in the middle, so pulsed effects start and finish on
        // the plain picture.
        const double pulse = std::sin(M_PI * p);
        // An empty image passes through every pass unchanged.
        if (image.width() <= 0 || image.height() <= 0)
            continue;
        // The passes read rows as raw 32-bit premultiplied values, so any other format has to be
        // converted before them.
        if (image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Types 22 to 27 and 44 to 64 match neither branch and leave the picture alone; 12 to 15
        // and 34 to 37 reach builtInPass but have no case there.
        if (type > 64)
            studioPass(image, type, p);
        else if ((type >= 28 && type <= 43) || (type >= 6 && type <= 21))
            builtInPass(image, type, p, pulse, scratch, pool);
    }
}

// Takes the picture by value: a caller that moves it in lets the passes work in place, while one
// that keeps a copy has its pixels left alone.
QImage renderClipEffectPixels(QImage image, const EffectsLook& effects, TransitionFieldCache& fields, QThreadPool& pool)
{
    EffectScratch scratch;
    applyClipEffectPixels(image, effects, scratch, fields, pool);
    return image;
}

// For one-off use: the field cache lives only for this call, so repeated rendering should pass its
// own cache to the other overload.
QImage renderClipEffectPixels(QImage image, const EffectsLook& effects)
{
    TransitionFieldCache fields;
    CallingThread single;
    return renderClipEffectPixels(std::move(image), effects, fields, single.pool());
}

} // namespace tesk
