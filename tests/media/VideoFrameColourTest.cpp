#include "media/VideoFrameColour.h"

#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tesk {
namespace {

// An 8-bit sample as `format` stores it.
void put(QVideoFrameFormat::PixelFormat format, uchar* at, int sample)
{
    switch (format) {
    case QVideoFrameFormat::Format_P010:
        qToLittleEndian<quint16>(quint16(sample << 8), at);
        return;
    default:
        *at = uchar(sample);
    }
}

struct Yuv {
    int y, u, v;
};

// A 320 × 256 frame (large enough that its rows are spread over threads) whose top-left quarter
// is `topLeft`, whose top-right quarter is `topRight` and whose bottom half is `bottom`.
QVideoFrame quarters(QVideoFrameFormat::PixelFormat format, Yuv topLeft, Yuv topRight, Yuv bottom)
{
    const int w = 320;
    const int h = 256;
    QVideoFrameFormat layout(QSize(w, h), format);
    layout.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    layout.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(layout);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int unit = format == QVideoFrameFormat::Format_P010 ? 2 : 1;
    const bool interleaved = format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21
        || format == QVideoFrameFormat::Format_P010;
    const bool swapped = format == QVideoFrameFormat::Format_NV21 || format == QVideoFrameFormat::Format_YV12;
    const auto colourAt = [&](int x, int y) { return y >= h / 2 ? bottom : (x < w / 2 ? topLeft : topRight); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            put(format, frame.bits(0) + y * frame.bytesPerLine(0) + x * unit, colourAt(x, y).y);
    }
    for (int cy = 0; cy < h / 2; ++cy) {
        for (int cx = 0; cx < w / 2; ++cx) {
            const Yuv c = colourAt(2 * cx, 2 * cy);
            if (interleaved) {
                uchar* row = frame.bits(1) + cy * frame.bytesPerLine(1);
                put(format, row + (2 * cx) * unit, swapped ? c.v : c.u);
                put(format, row + (2 * cx + 1) * unit, swapped ? c.u : c.v);
            } else {
                put(format, frame.bits(swapped ? 2 : 1) + cy * frame.bytesPerLine(swapped ? 2 : 1) + cx * unit, c.u);
                put(format, frame.bits(swapped ? 1 : 2) + cy * frame.bytesPerLine(swapped ? 1 : 2) + cx * unit, c.v);
            }
        }
    }
    frame.unmap();
    return frame;
}

bool near(QRgb got, int r, int g, int b)
{
    return std::abs(qRed(got) - r) <= 1 && std::abs(qGreen(got) - g) <= 1 && std::abs(qBlue(got) - b) <= 1;
}

// Limited-range BT.601 white, black and the red primary (Y 81, U 90, V 240: 254, 0, 0 by the
// matrix) read the same from the layouts the program converts itself, on one thread and with
// the rows spread over a pool alike. (Qt 6.4 gives frames it allocates itself in YUV422P and
// YUV420P10 rows too short for their samples, so those two come only from decoders.)
TEST(VideoFrameColour, EveryLayoutReadsTheSameColoursOnOneThreadAndOnMany)
{
    const Yuv white{235, 128, 128};
    const Yuv black{16, 128, 128};
    const Yuv red{81, 90, 240};
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (const auto format : {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_YV12,
             QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_NV21, QVideoFrameFormat::Format_P010}) {
        const QVideoFrame frame = quarters(format, red, white, black);
        ASSERT_TRUE(frame.isValid()) << format;
        const QImage alone = videoFrameImage(frame);
        const QImage spread = videoFrameImage(frame, pool);
        ASSERT_EQ(alone.size(), QSize(320, 256)) << format;
        EXPECT_TRUE(alone == spread) << format << ": the pool changed the picture";
        for (const QImage* image : {&alone, &spread}) {
            EXPECT_TRUE(near(image->pixel(10, 10), 254, 0, 0))
                << format << " " << qRed(image->pixel(10, 10)) << "," << qGreen(image->pixel(10, 10)) << ","
                << qBlue(image->pixel(10, 10));
            EXPECT_EQ(image->pixel(300, 100), qRgb(255, 255, 255)) << format;
            EXPECT_EQ(image->pixel(160, 200), qRgb(0, 0, 0)) << format;
            EXPECT_EQ(image->pixel(319, 255), qRgb(0, 0, 0)) << format;
        }
    }
}

} // namespace
} // namespace tesk
