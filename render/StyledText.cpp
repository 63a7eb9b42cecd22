/*
 * Turns a text and its style into a transparent picture that fits around the text and its
 * decorations. The text is laid out by QTextLayout and its glyphs are collected into one outline,
 * bent if asked; the outline gives the size of the raster and feeds shadow, glow, stroke and art
 * fill, which are painted from back to front. Lengths from the style are scaled from a picture
 * 1920 wide. renderStyledText is the way in and, when given a cache, looks there before rendering.
 */
#include "render/StyledText.h"

#include "model/settings/TextLook.h"
#include "render/PixelMath.h"
#include "render/TextBackgrounds.h"

#include <QFont>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tesk {

using namespace pixel;

namespace {

// A blurred silhouette of the path in the colour: three running box passes each way.
QImage softMask(const QPainterPath& path, QSize size, const QColor& colour, int blur)
{
    // Only the alpha of this picture is used; the colour is applied at the end.
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, Qt::white);
    }
    const int w = size.width();
    const int h = size.height();
    std::vector<int> plane(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(silhouette.constScanLine(y));
        for (int x = 0; x < w; ++x)
            plane[size_t(y) * size_t(w) + size_t(x)] = qAlpha(row[x]);
    }
    if (blur >= 2) {
        // A blur of 12 gives r = 6 and a window of 13 samples. The cap also keeps the running sum
        // small: 201 samples of 255 stay far below the range of int.
        const int r = std::min(blur / 2, 100);
        const int window = 2 * r + 1;
        std::vector<int> line(size_t(std::max(w, h)));
        // Runs along rows or columns, depending on how index maps a line and a position to the
        // plane. Samples beyond the ends count as zero while the divisor stays the full window, so
        // the mask fades towards the border of the picture.
        auto pass = [&](int count, int lines, auto index) {
            for (int l = 0; l < lines; ++l) {
                int sum = 0;
                for (int i = 0; i <= std::min(r, count - 1); ++i)
                    sum += plane[index(l, i)];
                for (int i = 0; i < count; ++i) {
                    // Results wait in a separate line because the unblurred samples are still
                    // needed when they leave the window; the line is copied back once it is
                    // complete.
                    line[size_t(i)] = sum / window;
                    if (i - r >= 0)
                        sum -= plane[index(l, i - r)];
                    if (i + r + 1 < count)
                        sum += plane[index(l, i + r + 1)];
                }
                for (int i = 0; i < count; ++i)
                    plane[index(l, i)] = line[size_t(i)];
            }
        };
        for (int k = 0; k < 3; ++k) {
            pass(w, h, [w](int row, int x) { return size_t(row) * size_t(w) + size_t(x); });
            pass(h, w, [w](int column, int y) { return size_t(y) * size_t(w) + size_t(column); });
        }
    }
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    const int ca = colour.alpha();
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = plane[size_t(y) * size_t(w) + size_t(x)] * ca / 255;
            // The format stores premultiplied colour and qRgba packs its values as given, so each
            // channel is multiplied by the alpha here. With colour alpha 128, a mask value of 200
            // becomes 100.
            row[x] = qRgba(colour.red() * a / 255, colour.green() * a / 255, colour.blue() * a / 255, a);
        }
    }
    return mask;
}

void artFill(QPainter& painter, const TextStyleLook& style, const QPainterPath& outline, double fontPixels, double s)
{
    // Art styles count from 1, ten variants to a family: 37 gives family 3 and variant 6.
    const int art = toInt(style.artStyle);
    const int family = (art - 1) / 10;
    const int v = (art - 1) % 10;
    const double u = fontPixels / 100;
    const QRectF k = outline.boundingRect();
    const double cx = k.x() + k.width() / 2;
    const QColor text = styleTint(style.color, 100);
    const QColor second = styleTint(style.artColor, 100);
    // Slants the gradient by variant: the top point moves from 0.43 heights right of the centre at
    // v = 0 to as far left at v = 9, and the bottom point the opposite way.
    const double o = (v - 4.5) * k.height() * 0.095;
    QLinearGradient gradient(QPointF(cx - o, k.y()), QPointF(cx + o, k.y() + k.height()));
    gradient.setColorAt(0, text);
    gradient.setColorAt(1, second);
    switch (family) {
    case 0:
    case 8:
        gradient.setColorAt(0.35, second);
        gradient.setColorAt(0.48, Qt::white);
        gradient.setColorAt(0.52, second.darker(132));
        gradient.setColorAt(0.83, text);
        break;
    case 1:
    case 3:
    case 6:
        // Two stops only 0.01 apart make a hard colour edge; the variant moves it from 0.40 down
        // to about 0.63 of the gradient.
        gradient.setColorAt(0.40 + 0.025 * v, text);
        gradient.setColorAt(0.41 + 0.025 * v, second);
        break;
    case 2:
        gradient.setColorAt(0.60, text.lighter(155));
        break;
    case 4:
    case 9:
        gradient.setColorAt(0.55, Qt::white);
        gradient.setColorAt(0.85, text);
        break;
    case 7:
        gradient.setColorAt(0.88, text);
        break;
    default:
        break;
    }
    const bool extruded = family == 1 || family == 2 || family == 3 || family == 6 || family == 8 || family == 9;
    if (extruded && style.strokeEnabled) {
        painter.save();
        const QColor stroke = styleTint(style.strokeColor, style.strokeOpacity);
        painter.setPen(
            QPen(stroke, std::max(1.0, (toInt(style.strokeSize) + 3) * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(family == 8 ? text.darker(164) : stroke);
        const int copies = family == 8 ? 5 : v % 4 + 3;
        const double sigma = family == 3 ? -1 : 1;
        // The farthest copy is drawn first so that nearer ones cover it, which builds a solid side
        // running down and to the right, or to the left for family 3.
        for (int n = copies; n >= 1; --n)
            painter.drawPath(outline.translated(sigma * n * u, n * u));
        painter.restore();
    }
    painter.fillPath(outline, gradient);
    if (family == 3 || family == 6) {
        painter.save();
        // Limits the three stripes below to the inside of the letters; restoring the painter lifts
        // the clip again.
        painter.setClipPath(outline);
        painter.setOpacity(0.35);
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRectF(k.x(), k.y() + 0.68 * k.height() + 5 * i * u, k.width(), 2 * u), text);
        painter.restore();
    }
    // Glyph outlines carry no underline, so a bar is drawn below the box of the whole text
    // instead.
    if (style.underline)
        painter.fillRect(QRectF(k.x(), k.y() + k.height(), k.width(), std::max(1.0, 2 * s)), second);
}

QImage renderUncachedText(
    const QString& shownText, const QStringList& highlights, const TextStyleLook& style, int width, int height)
{
    const double s = width / 1920.0;
    const double p = 8 * s;
    const int lineBoxWidth = std::max(2, toInt(width * 0.9));

    QFont font;
    if (!style.font.isEmpty())
        font.setFamily(style.font);
    // At a width of 960 the scale is 0.5 and a font size of 80 becomes 40 pixels; 8 pixels is the
    // lower limit.
    const int pixels = std::max(8, toInt(style.fontSize * s));
    font.setPixelSize(pixels);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.spacing * s);

    QString text = shownText;
    // QTextLayout breaks lines at U+2028 and not at a newline. One character replaces one, so
    // positions in the text do not move.
    text.replace(QLatin1Char('\n'), QChar(0x2028));
    QTextLayout layout(text, font);
    QTextOption option;
    const int align = toInt(style.align);
    option.setAlignment(align == 0 ? Qt::AlignLeft
            : align == 2           ? Qt::AlignRight
            : align == 3           ? Qt::AlignJustify
                                   : Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange whole;
    whole.start = 0;
    whole.length = int(text.size());
    whole.format.setForeground(styleTint(style.color, 100));
    formats.append(whole);
    for (const QString& word : highlights) {
        // An empty word would be found at the same place again and again, and the search below
        // would not end.
        if (word.isEmpty())
            continue;
        qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive);
        while (at >= 0) {
            QTextLayout::FormatRange mark;
            mark.start = int(at);
            mark.length = int(word.size());
            mark.format.setForeground(QColor(QStringLiteral("#ffe083")));
            formats.append(mark);
            at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive);
        }
    }
    layout.setFormats(formats);

    const double lineStep = style.lineSpacing * s;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, lineBoxWidth - 2 * p));
        line.setPosition(QPointF(p, y));
        // A strongly negative line spacing still moves down by at least one pixel, so lines cannot
        // run backwards.
        y += std::max(1.0, line.height() + lineStep);
    }
    layout.endLayout();

    const double bend = style.bendAmount;
    // These glyph colours, highlights included, show only through layout.draw; a bent or
    // art-styled text is filled from the outline instead.
    const bool bending = style.bendEnabled && std::abs(bend) > 0.001;
    const int bendMode = toInt(style.bendMode);
    const double centre = lineBoxWidth / 2.0;
    QPainterPath outline;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPainterPath glyph = raw.pathForGlyph(glyphs.at(i));
            const QPointF at = positions.at(i);
            if (!bending) {
                outline.addPath(glyph.translated(at));
                continue;
            }
            // Runs from -1 at the left edge of the line box to 1 at the right. The box is at least
            // 2 wide, so the divisor is not zero.
            const double u = (at.x() - centre) / centre;
            double dy;
            double angle;
            if (bendMode == 0) {
                // A parabola. The angle is the arctangent of its slope, 0.008 * u * bend, so
                // letters follow the curve: with a box of 1728, bend 50 and u = 1, the drop is
                // 172.8 and the tilt about 22 degrees. The sine and the straight slant below pair
                // height and slope in the same way.
                dy = lineBoxWidth * u * u * bend * 0.002;
                angle = std::atan(u * bend * 0.008);
            } else if (bendMode == 1) {
                dy = std::sin(u * M_PI) * bend * s;
                angle = std::atan(std::cos(u * M_PI) * M_PI * bend * s / centre);
            } else {
                dy = u * bend * s;
                angle = std::atan(bend * s / centre);
            }
            QTransform place;
            // The later rotation acts on the glyph first, so each letter turns about its own
            // origin on the baseline and is then moved into place.
            place.translate(at.x(), at.y() + dy);
            place.rotate(angle * 180 / M_PI);
            outline.addPath(place.map(glyph));
        }
    }

    // Text without visible glyphs, such as spaces, has no box to measure, so it yields a blank
    // picture and no background.
    if (outline.isEmpty()) {
        QImage empty(lineBoxWidth, std::max(2, toInt(y + 16)), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }

    const QRectF glyphBox = outline.boundingRect();
    const QRectF background = textBackgroundRect(style, glyphBox, p, s);
    const double strokeWidth = style.strokeEnabled ? style.strokeSize * s : 0;
    const double glow = style.glowEnabled ? style.glowRange * s : 0;
    const double theta = style.shadowAngle * M_PI / 180;
    const double distance = style.shadowDistance * s;
    // With y pointing down, an angle of 90 degrees throws the shadow straight below the text.
    const QPointF shadowOffset(std::cos(theta) * distance, std::sin(theta) * distance);
    const double shadowBlur = style.shadowBlur * s;

    QRectF extent = glyphBox.adjusted(-strokeWidth, -strokeWidth, strokeWidth, strokeWidth);
    if (style.backgroundEnabled) {
        if (style.bubbleType >= 10) {
            const double t = 0.28 * std::min(background.width(), background.height());
            extent = extent.united(background.adjusted(0, -t, 0, t));
        } else {
            extent = extent.united(background);
        }
    }
    // softMask spreads about 1.5 times its blur over three passes (blur 40: r = 20, reach 60), so
    // twice the range leaves room. The shadow gets the same allowance.
    if (glow != 0)
        extent.adjust(-2 * glow, -2 * glow, 2 * glow, 2 * glow);
    if (style.shadowEnabled)
        extent = extent.united(glyphBox.translated(shadowOffset)
                                   .adjusted(-2 * shadowBlur, -2 * shadowBlur, 2 * shadowBlur, 2 * shadowBlur));
    const double cy = glyphBox.y() + glyphBox.height() / 2;
    // The larger reach is used on both sides, so the glyphs' centre lands in the middle of the
    // raster. With glyphs from 20 to 60, an extent from -10 to 100 and a margin of 8, half is 60,
    // the height 136 and d0 is 68 - 40 = 28.
    const double half = std::max(extent.bottom() - cy, cy - extent.top());
    const double margin = std::max(p, 4.0);
    // When the picture's height is the smaller value, top and bottom are cropped about the glyphs'
    // centre.
    const int rasterHeight = std::max(2, std::min(height, toInt(std::ceil(2 * half + 2 * margin))));
    const double d0 = rasterHeight / 2.0 - cy;
    // A shadow, glow or stroke past the lines' ends widens the picture on both sides alike, so
    // the lines stay where they are about its centre.
    const double over = std::max({0.0, -extent.left(), extent.right() - lineBoxWidth});
    const int grow = over > 0 ? toInt(std::ceil(over + margin)) : 0;
    const QPointF shift(grow, d0);
    const QPainterPath moved = outline.translated(shift);

    QImage raster(lineBoxWidth + 2 * grow, rasterHeight, QImage::Format_ARGB32_Premultiplied);
    raster.fill(Qt::transparent);
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (style.backgroundEnabled) {
        painter.save();
        // Only the sideways shift goes through the painter; the vertical one is handed over as d0,
        // and applying it here too would count it twice.
        painter.translate(grow, 0);
        paintTextBackground(painter, style, glyphBox, p, s, d0);
        painter.restore();
    }
    if (style.shadowEnabled)
        painter.drawImage(0, 0,
            softMask(outline.translated(shadowOffset + shift), raster.size(),
                styleTint(style.shadowColor, style.shadowOpacity), toInt(shadowBlur)));
    if (glow > 0) {
        QPainterPath source = moved;
        if (toInt(style.glowMode) == 1) {
            QPainterPathStroker ring;
            ring.setWidth(std::max(1.0, 0.25 * glow));
            // Glow mode 1 blurs a thin ring along the contour instead of the filled letters.
            source = ring.createStroke(moved);
        }
        painter.drawImage(
            0, 0, softMask(source, raster.size(), styleTint(style.glowColor, style.glowStrength), toInt(glow)));
    }
    if (strokeWidth > 0) {
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the contour, so twice the width leaves strokeWidth visible outside;
        // the fill drawn next covers the inner half. The extent above allows for exactly that
        // width.
        painter.setPen(QPen(styleTint(style.strokeColor, style.strokeOpacity), 2 * strokeWidth, Qt::SolidLine,
            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(moved);
    }
    if (style.artStyle > 0) {
        artFill(painter, style, moved, pixels, s);
    } else if (bending) {
        painter.fillPath(moved, styleTint(style.color, 100));
    } else {
        // The same shift as in moved, so the text falls exactly on its own stroke and glow. It is
        // reset afterwards because the opacity fill has to cover the whole raster.
        painter.translate(shift);
        layout.draw(&painter, QPointF(0, 0));
        painter.resetTransform();
    }
    const double opacity = style.opacity;
    if (style.blendEnabled && opacity < 100) {
        // Multiplies the finished picture's alpha, so all layers fade as one and do not show
        // through each other; an opacity of 40 gives a factor of 102/255.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(raster.rect(), QColor(0, 0, 0, std::clamp(toInt(opacity * 2.55), 0, 255)));
    }
    painter.end();
    return raster;
}

} // namespace

QString displayedText(const TextClip& clip)
{
    const QString source = clip.subtitle.value(QStringLiteral("sourceText")).toString();
    // The source text becomes a second line only when it differs from the text, so an untranslated
    // clip is not shown twice.
    if (clip.subtitle.value(QStringLiteral("bilingual")).toBool(false) && !source.isEmpty() && source != clip.text)
        return clip.text + QLatin1Char('\n') + source;
    return clip.text;
}

size_t qHash(const StyledTextCache::Key& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.width, key.height, key.font, key.highlights, key.style);
}

QImage renderStyledText(const QString& text, const QStringList& highlights, const TextStyleLook& style, int width,
    int height, StyledTextCache* cache)
{
    if (!cache)
        return renderUncachedText(text, highlights, style, width, height);
    // The application's default font is part of the key because a style without a font family
    // falls back to it, and a change there must not return an old raster.
    const StyledTextCache::Key key{text, width, height, QFont().toString(), highlights, style};
    if (const QImage* known = cache->rasters.object(key))
        return *known;
    const QImage raster = renderUncachedText(text, highlights, style, width, height);
    // Cost is counted in kilobytes: 1728 by 100 pixels take 675. The minimum of 1 makes tiny
    // rasters count as well.
    const int cost = std::max(1, int(raster.sizeInBytes() / 1024));
    // A raster above the whole budget would be dropped by QCache at once, so it is returned
    // without being stored. The cache owns the inserted object, which shares its pixels with the
    // returned image.
    if (cost <= cache->rasters.maxCost())
        cache->rasters.insert(key, new QImage(raster), cost);
    return raster;
}

QImage renderStyledText(const TextClip& clip, int width, int height, StyledTextCache* cache)
{
    return renderStyledText(displayedText(clip), clip.highlights, textStyleLook(clip.transform.visual, clip.fontSize),
        width, height, cache);
}

} // namespace tesk
