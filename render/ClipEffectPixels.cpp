#include "render/ClipEffectPixels.h"

#include "render/PixelMath.h"
#include "render/TransitionRenderer.h"

#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tesk {

using namespace pixel;

namespace {

QImage transparentLike(const QImage& image)
{
    QImage fresh(image.size(), QImage::Format_ARGB32_Premultiplied);
    fresh.fill(Qt::transparent);
    return fresh;
}

void colourWash(QImage& image, int type, double p, double pulse)
{
    const double w = image.width();
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    const QRectF all(0, 0, image.width(), image.height());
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
        QLinearGradient leak(QPointF((p - 1) * w, 0), QPointF(p * w, 0));
        leak.setColorAt(0, Qt::transparent);
        leak.setColorAt(0.5, type == 7 ? QColor(255, 160, 60) : QColor(70, 160, 255));
        leak.setColorAt(1, Qt::transparent);
        painter.fillRect(all, leak);
        break;
    }
    }
}

QImage clipReveal(const QImage& image, int type, double p)
{
    const double w = image.width();
    const double h = image.height();
    QPainterPath shape;
    switch (type) {
    case 10:
        shape.addRect(0, 0, p * w, h);
        break;
    case 32:
        shape.addRect((1 - p) * w, 0, p * w, h);
        break;
    case 11: {
        const double r = std::hypot(w, h) * p * 0.5;
        shape.addEllipse(QPointF(w / 2, h / 2), r, r);
        break;
    }
    case 33:
        shape.addRect((1 - p) * w / 2, (1 - p) * h / 2, p * w, p * h);
        break;
    case 16:
        for (int i = 0; i < 10; ++i)
            shape.addRect(0, i * h / 10, w, p * h / 10);
        break;
    case 17:
        for (int i = 0; i < 10; ++i)
            shape.addRect(i * w / 10, 0, p * w / 10, h);
        break;
    case 38:
        for (int i = 0; i < 10; ++i)
            shape.addRect(i % 2 == 0 ? 0 : (1 - p) * w, i * h / 10, p * w, h / 10);
        break;
    default: // 39
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                const double d = 2 * p - ((i + j) % 2);
                const double size = d < 0 ? 0 : d > 1 ? 1 : d;
                const double inset = d < 0 ? 0.5 : d > 1 ? 0 : (1 - d) / 2;
                shape.addRect((j + inset) * w / 8, (i + inset) * h / 8, size * w / 8, size * h / 8);
            }
        }
        break;
    }
    QImage revealed = transparentLike(image);
    QPainter painter(&revealed);
    if (type == 32 || type == 33 || type == 38 || type == 39)
        painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::ReplaceClip);
    painter.drawImage(0, 0, image);
    painter.end();
    return revealed;
}

QImage rgbSplit(const QImage& image, double pulse)
{
    QImage split = image.copy();
    const int w = image.width();
    const int h = image.height();
    if (h <= 0)
        return split;
    const int d = roundAway(w * 0.025 * pulse);
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(split.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = in[x];
            const int a = qAlpha(pixel);
            const int blue = std::min(a, qBlue(in[std::clamp(x + d, 0, w - 1)]));
            const int red = std::min(a, qRed(in[std::clamp(x - d, 0, w - 1)]));
            out[x] = qRgba(red, qGreen(pixel), blue, a);
        }
    }
    return split;
}

QImage rowDisplacement(const QImage& image, int type, double p, double pulse)
{
    QImage moved = transparentLike(image);
    const int w = image.width();
    const int h = image.height();
    {
        QPainter painter(&moved);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double t = 35 * p;
        const double amplitude = (type == 8 || type == 9 ? 0.025 : 0.06) * w * pulse;
        for (int i = 0; i < h; i += 2) {
            const int n = h - i == 1 ? 1 : 2;
            const double e = type == 9 ? std::floor(i / 24.0) * 4.7 : type == 20 ? i * 0.02 : i * 0.008;
            const double dx = std::sin(e + t) * amplitude;
            painter.drawImage(QRectF(dx, i, w, n), image, QRectF(0, i, w, n));
        }
    }
    if (type == 8) {
        QPainter tint(&moved);
        tint.setCompositionMode(QPainter::CompositionMode_Screen);
        tint.setOpacity(0.18 * pulse);
        tint.fillRect(moved.rect(), QColor(255, 0, 80));
    }
    return moved;
}

QImage perspective(const QImage& image, double pulse)
{
    QImage warped = transparentLike(image);
    const double w = image.width();
    const double h = image.height();
    const QPolygonF from{QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
    const QPolygonF to{QPointF(0.12 * w * pulse, 0), QPointF((1 - 0.05 * pulse) * w, 0.1 * h * pulse),
        QPointF(w, (1 - 0.08 * pulse) * h), QPointF(0, h)};
    QTransform transform;
    if (QTransform::quadToQuad(from, to, transform)) {
        QPainter painter(&warped);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(transform);
        painter.drawImage(0, 0, image);
    }
    return warped;
}

QImage blurred(QImage image, double strength)
{
    if (strength <= 0.000001)
        return image;
    const int m = std::min(image.width(), image.height());
    const int radius = std::max(1, roundAway(m * 0.012 * strength));
    for (int pass = 0; pass < 3; ++pass) {
        image = blurPass(image, radius, true);
        image = blurPass(image, radius, false);
    }
    return image;
}

QImage builtInPass(QImage image, int type, double p, double pulse)
{
    switch (type) {
    case 6:
    case 7:
    case 28:
    case 29:
        colourWash(image, type, p, pulse);
        return image;
    case 10:
    case 11:
    case 16:
    case 17:
    case 32:
    case 33:
    case 38:
    case 39:
        return clipReveal(image, type, p);
    case 18:
    case 40:
        return blurred(image, 1 - p);
    case 19:
    case 41:
        return blurred(image, p);
    case 30:
        return rgbSplit(image, pulse);
    case 8:
    case 9:
    case 20:
    case 21:
        return rowDisplacement(image, type, p, pulse);
    case 31:
        return rowDisplacement(image, 9, p, pulse);
    case 43:
        return rowDisplacement(image, 20, p, pulse);
    case 42:
        return perspective(image, pulse);
    default:
        return image;
    }
}

} // namespace

QImage blurPass(const QImage& source, int radius, bool horizontal)
{
    const QImage view = source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(view.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = view.width();
    const int h = view.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    if (length <= 0 || lines <= 0)
        return result;
    const qsizetype inStride = view.bytesPerLine() / 4;
    const qsizetype outStride = result.bytesPerLine() / 4;
    const QRgb* in = reinterpret_cast<const QRgb*>(view.constBits());
    QRgb* out = reinterpret_cast<QRgb*>(result.bits());
    const int r = std::max(0, radius);
    for (int line = 0; line < lines; ++line) {
        auto at
            = [&](int i) -> QRgb { return horizontal ? in[line * inStride + i] : in[qsizetype(i) * inStride + line]; };
        quint64 sums[4] = {0, 0, 0, 0};
        auto add = [&](QRgb pixel, int sign) {
            const qint64 s = sign;
            sums[0] += quint64(s * qAlpha(pixel));
            sums[1] += quint64(s * qRed(pixel));
            sums[2] += quint64(s * qGreen(pixel));
            sums[3] += quint64(s * qBlue(pixel));
        };
        for (int i = 0; i <= std::min(length - 1, r); ++i)
            add(at(i), 1);
        for (int i = 0; i < length; ++i) {
            const int first = std::max(0, i - r);
            const int last = std::min(length - 1, i + r);
            const quint64 count = quint64(last - first + 1);
            const QRgb value = (quint32(sums[0] / count) << 24) | (quint32(sums[1] / count) << 16)
                | (quint32(sums[2] / count) << 8) | quint32(sums[3] / count);
            if (horizontal)
                out[line * outStride + i] = value;
            else
                out[qsizetype(i) * outStride + line] = value;
            if (i + r + 1 <= length - 1)
                add(at(i + r + 1), 1);
            if (i - r >= 0)
                add(at(i - r), -1);
        }
    }
    return result;
}

QImage renderClipEffectPixels(QImage image, const QJsonObject& settings)
{
    const QJsonValue passes = settings.value(QStringLiteral("fxPasses"));
    if (!passes.isArray())
        return image;
    for (const QJsonValue& value : passes.toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.contains(QStringLiteral("transitionIndex"))) {
            const bool pushOut = entry.value(QStringLiteral("pushOut")).toBool(false);
            const double phase = entry.value(QStringLiteral("phase")).toDouble(0);
            const int index = toInt(entry.value(QStringLiteral("transitionIndex")).toDouble(0));
            image = transitionLayer(image, index, phase, pushOut);
            continue;
        }
        const int type = toInt(entry.value(QStringLiteral("type")).toDouble(0));
        const double p = entry.value(QStringLiteral("phase")).toDouble(0);
        const double pulse = std::sin(M_PI * p);
        // An empty image passes through every pass unchanged.
        if (image.width() <= 0 || image.height() <= 0)
            continue;
        if (image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (type > 64)
            studioPass(image, type, p);
        else if ((type >= 28 && type <= 43) || (type >= 6 && type <= 21))
            image = builtInPass(image, type, p, pulse);
    }
    return image;
}

} // namespace tesk
