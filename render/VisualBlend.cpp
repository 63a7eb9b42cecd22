/*
 * Blends a layer into a 32-bit canvas, channel by channel, in one of eleven named modes. A mode's
 * position in kModes is its number everywhere: it selects the text expression, the case in
 * visualBlendChannel and the slice of the lookup table. That table is filled from
 * visualBlendChannel on first use, and compositeVisualLayer then reads it for each pixel it
 * blends. Throughout, A is the canvas value and B the layer value.
 */
#include "render/VisualBlend.h"

#include "render/TransitionFields.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tesk {

namespace {

struct BlendMode {
    const char* name;
    const char* expression;
};

constexpr int kModeCount = 11;

// The order must match the cases of visualBlendChannel, and each expression must state the same
// formula on a 0..255 scale: 127.5 here is 0.5 there, and 65025 is 255 * 255.
constexpr std::array<BlendMode, kModeCount> kModes{{
    {"lighten", "max(A,B)"},
    {"screen", "A+B-A*B/255"},
    {"darken", "min(A,B)"},
    {"overlay", "if(lt(A,127.5),2*A*B/255,255-2*(255-A)*(255-B)/255)"},
    {"hardlight", "if(lt(B,127.5),2*A*B/255,255-2*(255-A)*(255-B)/255)"},
    {"softlight",
        "if(lte(B,127.5),A-(255-2*B)*A*(255-A)/65025,A+(2*B/255-1)*(if(lte(A,63.75),((16*A/255-12)*A/"
        "255+4)*A,sqrt(A*255))-A))"},
    {"colorburn", "if(eq(A,255),255,if(eq(B,0),0,255-min(255,255*(255-A)/B)))"},
    {"linearburn", "max(0,A+B-255)"},
    {"colordodge", "if(eq(A,0),0,if(eq(B,255),255,min(255,255*A/(255-B))))"},
    {"multiply", "A*B/255"},
    {"add", "min(255,A+B)"},
}};

// The match is exact and case-sensitive; -1 stands for an unknown name.
int modeIndex(const QString& name)
{
    for (int m = 0; m < kModeCount; ++m) {
        if (name == QLatin1String(kModes[size_t(m)].name))
            return m;
    }
    return -1;
}

// Built once per process on first use; read-only afterwards.
const std::vector<quint8>& tables()
{
    static const std::vector<quint8> built = [] {
        std::vector<quint8> table(size_t(kModeCount) * 65536, 0);
        for (int m = 0; m < kModeCount; ++m) {
            for (int a = 0; a < 256; ++a) {
                for (int b = 0; b < 256; ++b) {
                    // 255 / 255.0 is exactly 1, so the equality tests for full channels in
                    // visualBlendChannel do hit.
                    const double value = visualBlendChannel(m, a / 255.0, b / 255.0) * 255.0;
                    table[size_t(m) * 65536 + size_t(a) * 256 + size_t(b)]
                        = quint8(std::clamp(std::round(value), 0.0, 255.0));
                }
            }
        }
        return table;
    }();
    return built;
}

} // namespace

QStringList visualBlendModes()
{
    QStringList names;
    for (const BlendMode& mode : kModes)
        names.append(QLatin1String(mode.name));
    return names;
}

double visualBlendChannel(int mode, double a, double b)
{
    switch (mode) {
    case 0:
        return std::max(a, b);
    case 1:
        return a + b - a * b;
    case 2:
        return std::min(a, b);
    case 3:
        return a < 0.5 ? 2 * a * b : 1 - 2 * (1 - a) * (1 - b);
    case 4:
        return b < 0.5 ? 2 * a * b : 1 - 2 * (1 - a) * (1 - b);
    case 5: {
        // Both branches give a at b = 0.5, and the two curves for d meet at a = 0.25, where each
        // is 0.5, so there is no jump.
        if (b <= 0.5)
            return a - (1 - 2 * b) * a * (1 - a);
        const double d = a <= 0.25 ? ((16 * a - 12) * a + 4) * a : std::sqrt(a);
        return a + (2 * b - 1) * (d - a);
    }
    case 6: {
        // Tested before b, so a full canvas channel stays full even under a zero layer channel;
        // the b test then prevents a division by zero.
        if (a == 1)
            return 1;
        if (b == 0)
            return 0;
        const double q = (1 - a) / b;
        return q < 1 ? 1 - q : 0;
    }
    case 7:
        return std::max(0.0, a + b - 1);
    case 8:
        // Zero wins over a full layer channel, which would otherwise divide by zero below.
        if (a == 0)
            return 0;
        if (b == 1)
            return 1;
        return std::min(1.0, a / (1 - b));
    case 9:
        return a * b;
    case 10:
        return std::min(1.0, a + b);
    default:
        return a;
    }
}

QString visualBlendExpression(const QString& mode)
{
    const int m = modeIndex(mode);
    return m < 0 ? QString() : QString::fromLatin1(kModes[size_t(m)].expression);
}

void compositeVisualLayer(QImage& canvas, const QImage& layer, const QString& mode, double opacity, QThreadPool& pool)
{
    const int m = modeIndex(mode);
    // Written as a negation so that a NaN opacity is turned away too.
    if (m < 0 || !(opacity > 0) || canvas.isNull() || layer.isNull() || canvas.depth() != 32)
        return;
    const quint8* table = tables().data() + size_t(m) * 65536;
    const int o = int(std::round(std::min(opacity, 1.0) * 255.0));
    const QImage source = layer.format() == QImage::Format_ARGB32_Premultiplied
        ? layer
        : layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = std::min(canvas.width(), source.width());
    const int height = std::min(canvas.height(), source.height());
    // Per-alpha effective strength and unpremultiply factor, so the pixel loop never divides.
    std::array<int, 256> strength{};
    std::array<uint, 256> inverse{};
    for (int alpha = 0; alpha < 256; ++alpha) {
        // Rounded opacity times alpha: opacity 0.5 gives o = 128, and with alpha 128 the strength
        // is 16511 / 255 = 64.
        strength[size_t(alpha)] = (o * alpha + 127) / 255;
        // 16.16 fixed-point 255 / alpha. For alpha 128 it is 130561, which brings a premultiplied
        // 64 back to 128.
        inverse[size_t(alpha)] = alpha == 0 ? 0 : 0xff00ffu / uint(alpha);
    }
    // Taken once before the bands start, because bits() may detach the image and must not do so
    // inside the workers.
    uchar* canvasBits = canvas.bits();
    const qsizetype canvasStride = canvas.bytesPerLine();
    // Rows are independent: large canvases spread them over the pool.
    parallelBands(pool, canvas, [&](int first, int end) {
        // The layer may be shorter than the canvas; rows past it stay as they are.
        for (int y = first; y < std::min(end, height); ++y) {
            QRgb* base = reinterpret_cast<QRgb*>(canvasBits + canvasStride * y);
            const QRgb* top = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = top[x];
                const int alpha = qAlpha(pixel);
                const int d = strength[size_t(alpha)];
                // Skipped pixels keep their own alpha, whereas blended ones are written opaque.
                if (d == 0)
                    continue;
                int red = qRed(pixel);
                int green = qGreen(pixel);
                int blue = qBlue(pixel);
                if (alpha != 255) {
                    const uint factor = inverse[size_t(alpha)];
                    // A colour above its alpha (not premultiplied) must not read past the table row.
                    red = std::min(255, int((uint(red) * factor + 0x8000u) >> 16));
                    green = std::min(255, int((uint(green) * factor + 0x8000u) >> 16));
                    blue = std::min(255, int((uint(blue) * factor + 0x8000u) >> 16));
                }
                const QRgb under = base[x];
                const int keep = 255 - d;
                // Weighs the table value by d and the canvas by the rest. Multiply with a = 200, b
                // = 100 looks up 78; at d = 64 that gives (4992 + 38200 + 127) / 255 = 169.
                auto mix = [&](int a, int b) { return (d * table[a * 256 + b] + a * keep + 127) / 255; };
                base[x] = qRgba(mix(qRed(under), red), mix(qGreen(under), green), mix(qBlue(under), blue), 255);
            }
        }
    });
}

} // namespace tesk
