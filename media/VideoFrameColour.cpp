#include "media/VideoFrameColour.h"

#include "media/VideoFrameImage.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk {

namespace {

// Fixed-point factors of one matrix and range, 16 fractional bits.
struct Factors {
    int yOffset = 16;
    int y = 0;
    int rFromV = 0;
    int gFromU = 0;
    int gFromV = 0;
    int bFromU = 0;
};

Factors factors(FrameColours colours)
{
    double kr = 0.299;
    double kb = 0.114;
    if (colours.space == QVideoFrameFormat::ColorSpace_BT709) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (colours.space == QVideoFrameFormat::ColorSpace_BT2020) {
        kr = 0.2627;
        kb = 0.0593;
    }
    const double kg = 1.0 - kr - kb;
    const bool full = colours.range == QVideoFrameFormat::ColorRange_Full;
    const double luma = full ? 1.0 : 255.0 / 219.0;
    const double chroma = full ? 1.0 : 255.0 / 224.0;
    const auto fixed = [](double v) { return int(std::lround(v * 65536.0)); };
    Factors f;
    f.yOffset = full ? 0 : 16;
    f.y = fixed(luma);
    f.rFromV = fixed(chroma * 2.0 * (1.0 - kr));
    f.gFromU = fixed(chroma * 2.0 * kb * (1.0 - kb) / kg);
    f.gFromV = fixed(chroma * 2.0 * kr * (1.0 - kr) / kg);
    f.bFromU = fixed(chroma * 2.0 * (1.0 - kb));
    return f;
}

inline int channel(int fixedValue)
{
    return std::clamp((fixedValue + 32768) >> 16, 0, 255);
}

inline QRgb pixel(const Factors& f, int y, int u, int v)
{
    const int luma = (y - f.yOffset) * f.y;
    u -= 128;
    v -= 128;
    return qRgb(
        channel(luma + f.rFromV * v), channel(luma - f.gFromU * u - f.gFromV * v), channel(luma + f.bFromU * u));
}

// How one format lays out its samples: planar or with interleaved chroma, the chroma's
// subsampling, and 8-bit samples or 16-bit words read down to 8 bits.
struct Layout {
    bool interleaved = false;
    bool swapped = false; // V before U
    int chromaRowShift = 1;
    bool words = false;
    int wordShift = 8;
};

bool layoutOf(QVideoFrameFormat::PixelFormat format, Layout& layout)
{
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
        return true;
    case QVideoFrameFormat::Format_YV12:
        layout.swapped = true;
        return true;
    case QVideoFrameFormat::Format_YUV422P:
        layout.chromaRowShift = 0;
        return true;
    case QVideoFrameFormat::Format_NV12:
        layout.interleaved = true;
        return true;
    case QVideoFrameFormat::Format_NV21:
        layout.interleaved = true;
        layout.swapped = true;
        return true;
    case QVideoFrameFormat::Format_P010:
    case QVideoFrameFormat::Format_P016:
        layout.interleaved = true;
        layout.words = true;
        return true;
    case QVideoFrameFormat::Format_YUV420P10:
        layout.words = true;
        layout.wordShift = 2;
        return true;
    default:
        return false;
    }
}

inline int sample(const uchar* row, int index, const Layout& layout)
{
    if (!layout.words)
        return row[index];
    return std::min(255, int(qFromLittleEndian<quint16>(row + 2 * index)) >> layout.wordShift);
}

QImage convertYuv(const QVideoFrame& mapped, const Layout& layout, FrameColours colours)
{
    const int w = mapped.width();
    const int h = mapped.height();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const Factors f = factors(colours);
    const uchar* lumaPlane = mapped.bits(0);
    const qsizetype lumaStride = mapped.bytesPerLine(0);
    const int uPlane = layout.interleaved ? 1 : (layout.swapped ? 2 : 1);
    const int vPlane = layout.interleaved ? 1 : (layout.swapped ? 1 : 2);
    for (int y = 0; y < h; ++y) {
        const uchar* lumaRow = lumaPlane + y * lumaStride;
        const int cy = y >> layout.chromaRowShift;
        const uchar* uRow = mapped.bits(uPlane) + cy * mapped.bytesPerLine(uPlane);
        const uchar* vRow = mapped.bits(vPlane) + cy * mapped.bytesPerLine(vPlane);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int cx = x >> 1;
            int u = 0;
            int v = 0;
            if (layout.interleaved) {
                u = sample(uRow, 2 * cx + (layout.swapped ? 1 : 0), layout);
                v = sample(vRow, 2 * cx + (layout.swapped ? 0 : 1), layout);
            } else {
                u = sample(uRow, cx, layout);
                v = sample(vRow, cx, layout);
            }
            out[x] = pixel(f, sample(lumaRow, x, layout), u, v);
        }
    }
    return image;
}

} // namespace

FrameColours frameColours(const QVideoFrameFormat& format)
{
    FrameColours colours;
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT709:
    case QVideoFrameFormat::ColorSpace_BT2020:
        colours.space = format.colorSpace();
        break;
    default:
        break;
    }
    if (format.colorRange() == QVideoFrameFormat::ColorRange_Full)
        colours.range = QVideoFrameFormat::ColorRange_Full;
    return colours;
}

bool coloursStated(const QVideoFrameFormat& format)
{
    const FrameColours colours = frameColours(format);
    return format.colorSpace() == colours.space && format.colorRange() == colours.range;
}

QImage videoFrameImage(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return {};
    Layout layout;
    if (!layoutOf(frame.pixelFormat(), layout))
        return frame.toImage();
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    QImage image = convertYuv(mapped, layout, frameColours(frame.surfaceFormat()));
    mapped.unmap();
    return image;
}

QVideoFrame colourStatedFrame(const QVideoFrame& frame)
{
    if (!frame.isValid() || coloursStated(frame.surfaceFormat()))
        return frame;
    QVideoFrameFormat format = frame.surfaceFormat();
    const FrameColours colours = frameColours(format);
    format.setColorSpace(colours.space);
    format.setColorRange(colours.range);
    return detachedVideoFrame(frame, format);
}

void FrameColourGuard::guard(QVideoSink* sink)
{
    if (sink && !sink->findChild<FrameColourGuard*>(QString(), Qt::FindDirectChildrenOnly))
        new FrameColourGuard(sink);
}

FrameColourGuard::FrameColourGuard(QVideoSink* sink)
    : QObject(sink)
{
    // Direct: the stated copy replaces the open frame on the delivering thread, before the screen
    // takes it up.
    connect(
        sink, &QVideoSink::videoFrameChanged, this,
        [sink](const QVideoFrame& frame) {
            if (frame.isValid() && !coloursStated(frame.surfaceFormat()))
                sink->setVideoFrame(colourStatedFrame(frame));
        },
        Qt::DirectConnection);
}

} // namespace tesk
