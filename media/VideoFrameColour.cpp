/*
 * Turns video frames into opaque 32-bit images and restates frames whose format leaves matrix or
 * range open. frameImage picks a sample layout, maps the frame and lets convertYuv build lookup
 * tables once, which the row loops then share, on one thread or over a pool. Formats without a
 * layout go to Qt's own conversion. frameColours is the one rule behind both the pictures and the
 * stated frames, so the two read the same samples alike; FrameColourGuard applies it to a sink.
 */
#include "media/VideoFrameColour.h"

#include "media/VideoFrameImage.h"
#include "render/TransitionFields.h"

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
    // The three weights sum to 1, so green's follows from the other two and its chroma terms are
    // divided by it.
    const double kg = 1.0 - kr - kb;
    const bool full = colours.range == QVideoFrameFormat::ColorRange_Full;
    // Limited range spans 219 steps of luma and 224 of chroma, which are stretched to 255; full
    // range needs no stretch. For BT.601 limited, y becomes 255/219 * 65536 = 76309 and rFromV
    // 104597.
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

// The factors as tables over the 8-bit sample values, so that a pixel costs three sums: `luma`
// already holds the rounding half, `rFromV`..`bFromU` the signed chroma terms. Each sum is the one
// the factors give, term for term, so the tables change no channel.
struct Tables {
    int luma[256];
    int rFromV[256];
    int gFromU[256];
    int gFromV[256];
    int bFromU[256];

    explicit Tables(const Factors& f)
    {
        for (int s = 0; s < 256; ++s) {
            // The added 32768 is one half in 16-bit fixed point. Limited white, 235, gives 219 *
            // 76309 = 16711671, which shifts down to 254 without the half and to 255 with it.
            luma[s] = (s - f.yOffset) * f.y + 32768;
            // Chroma is centred on 128, where the chroma terms are 0 and the pixel is grey.
            rFromV[s] = f.rFromV * (s - 128);
            gFromU[s] = -f.gFromU * (s - 128);
            gFromV[s] = -f.gFromV * (s - 128);
            bFromU[s] = f.bFromU * (s - 128);
        }
    }
};

inline uint channel(int fixedValue)
{
    // The shift rounds negative sums down, so they stay negative and clamp to 0. The sums stay
    // below about 37 million in magnitude, far inside an int.
    return uint(std::clamp(fixedValue >> 16, 0, 255));
}

// How one format lays out its samples: planar or with interleaved chroma, the chroma's
// subsampling, and 8-bit samples or 16-bit words read down to 8 bits.
struct Layout {
    bool interleaved = false;
    bool swapped = false; // V before U
    // Luma rows per chroma row as a shift: 1 pairs rows 4 and 5 with chroma row 2, 0 gives each
    // row its own. Horizontally, the row loop always takes one chroma sample for two pixels.
    int chromaRowShift = 1;
    bool words = false;
    int wordShift = 8;
};

bool layoutOf(QVideoFrameFormat::PixelFormat format, Layout& layout)
{
    // The cases set only what differs from the defaults, so the caller must pass a fresh Layout.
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
        // These samples sit in the low 10 bits of their word, while P010 and P016 fill it from the
        // top. The luma value 940 is stored as 940 here and 940 >> 2 = 235; P010 stores 60160 and
        // 60160 >> 8 = 235.
        layout.wordShift = 2;
        return true;
    default:
        return false;
    }
}

struct ByteSamples {
    static int at(const uchar* row, int index) { return row[index]; }
};

template <int Shift> struct WordSamples {
    static int at(const uchar* row, int index)
    {
        // The result indexes tables of 256 entries, so a word with bits above the tenth must be
        // capped: 4096 >> 2 is 1024 and becomes 255.
        return std::min(255, int(qFromLittleEndian<quint16>(row + 2 * index)) >> Shift);
    }
};

// One row; the layout is fixed at compile time so that the loop holds no test of it, and each
// pair of pixels shares the chroma terms of its one chroma sample.
template <class Samples, bool Interleaved>
void convertRow(
    const Tables& t, const uchar* lumaRow, const uchar* uRow, const uchar* vRow, int uStep, int w, QRgb* out)
{
    const auto pixel = [&t](int y, int r, int g, int b) {
        const int luma = t.luma[y];
        return 0xff000000u | channel(luma + r) << 16 | channel(luma + g) << 8 | channel(luma + b);
    };
    for (int x = 0; x < w; x += 2) {
        const int cx = x >> 1;
        // Interleaved chroma holds two samples per pair, and uStep says which is U: 0 for U first,
        // 1 for V first. Indexes count samples, not bytes; WordSamples doubles them itself.
        const int u = Samples::at(uRow, Interleaved ? 2 * cx + uStep : cx);
        const int v = Samples::at(vRow, Interleaved ? 2 * cx + 1 - uStep : cx);
        const int r = t.rFromV[v];
        const int g = t.gFromU[u] + t.gFromV[v];
        const int b = t.bFromU[u];
        out[x] = pixel(Samples::at(lumaRow, x), r, g, b);
        // With an odd width the last chroma sample serves a single pixel; writing a second one
        // would run past the row.
        if (x + 1 < w)
            out[x + 1] = pixel(Samples::at(lumaRow, x + 1), r, g, b);
    }
}

// Rows [first, end) of the picture.
template <class Samples, bool Interleaved>
void convertRows(const QVideoFrame& mapped, const Layout& layout, const Tables& t, QImage& image, int first, int end)
{
    const int w = mapped.width();
    const uchar* lumaPlane = mapped.bits(0);
    const qsizetype lumaStride = mapped.bytesPerLine(0);
    // Planar frames keep U in plane 1 and V in plane 2, or the other way round when swapped;
    // interleaved ones keep both in plane 1.
    const int uPlane = Interleaved ? 1 : (layout.swapped ? 2 : 1);
    const int vPlane = Interleaved ? 1 : (layout.swapped ? 1 : 2);
    const uchar* uBits = mapped.bits(uPlane);
    const uchar* vBits = mapped.bits(vPlane);
    const qsizetype uStride = mapped.bytesPerLine(uPlane);
    const qsizetype vStride = mapped.bytesPerLine(vPlane);
    // Interleaved chroma: U first, or V first when swapped.
    const int uStep = Interleaved && layout.swapped ? 1 : 0;
    // bits() would detach a shared image, but the one from convertYuv has a single owner, so each
    // band writes into the same pixels.
    uchar* out = image.bits();
    const qsizetype outStride = image.bytesPerLine();
    for (int y = first; y < end; ++y) {
        // Derived from y itself, so a band may begin on an odd row.
        const int cy = y >> layout.chromaRowShift;
        convertRow<Samples, Interleaved>(t, lumaPlane + y * lumaStride, uBits + cy * uStride, vBits + cy * vStride,
            uStep, w, reinterpret_cast<QRgb*>(out + y * outStride));
    }
}

// The rows on this thread alone, or spread over `pool` and this thread.
template <class Samples>
void convertAs(const QVideoFrame& mapped, const Layout& layout, const Tables& t, QImage& image, QThreadPool* pool)
{
    const auto rows = [&](int first, int end) {
        if (layout.interleaved)
            convertRows<Samples, true>(mapped, layout, t, image, first, end);
        else
            convertRows<Samples, false>(mapped, layout, t, image, first, end);
    };
    if (pool)
        parallelBands(*pool, image, rows);
    else
        rows(0, image.height());
}

QImage convertYuv(const QVideoFrame& mapped, const Layout& layout, FrameColours colours, QThreadPool* pool)
{
    // Alpha is 255 in every pixel written, so premultiplied and plain colours are the same.
    QImage image(mapped.width(), mapped.height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const Tables tables(factors(colours));
    if (!layout.words)
        convertAs<ByteSamples>(mapped, layout, tables, image, pool);
    else if (layout.wordShift == 2)
        convertAs<WordSamples<2>>(mapped, layout, tables, image, pool);
    else
        convertAs<WordSamples<8>>(mapped, layout, tables, image, pool);
    return image;
}

QImage frameImage(const QVideoFrame& frame, QThreadPool* pool)
{
    if (!frame.isValid())
        return {};
    Layout layout;
    // Decided before mapping, since toImage does its own reading of the frame.
    if (!layoutOf(frame.pixelFormat(), layout))
        return frame.toImage();
    // map() is not const, so it works on a copy of the handle, which shares the frame's data.
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    QImage image = convertYuv(mapped, layout, frameColours(frame.surfaceFormat()), pool);
    mapped.unmap();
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
    // An undefined or other matrix falls back to the BT.601 default, as an unknown range below
    // stays limited.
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
    // A matrix that frameColours replaces counts as not stated, even if the format names one. A
    // format given the result of frameColours passes this test.
    return format.colorSpace() == colours.space && format.colorRange() == colours.range;
}

QImage videoFrameImage(const QVideoFrame& frame)
{
    return frameImage(frame, nullptr);
}

QImage videoFrameImage(const QVideoFrame& frame, QThreadPool& pool)
{
    return frameImage(frame, &pool);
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
    // The child itself is the mark that a sink is guarded; its parent owns and deletes it, so the
    // pointer need not be kept.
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
            // setVideoFrame raises this signal again with the copy. Its format was given both
            // values, so the test stops the nested call there; replacing frames without the test
            // would never end.
            if (frame.isValid() && !coloursStated(frame.surfaceFormat()))
                sink->setVideoFrame(colourStatedFrame(frame));
        },
        Qt::DirectConnection);
}

} // namespace tesk
