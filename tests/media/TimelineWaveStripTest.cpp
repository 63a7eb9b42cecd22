/*
 * Covers the two steps from decoded audio to a waveform picture. A reader folds a stream of 16-bit
 * values into peaks per column, for several overlapping windows at once, and reports each window
 * when it is complete. A painter then turns such peaks into a strip. The caller owns the byte
 * buffer between reads: consume() removes what it used and leaves an incomplete value at the
 * front.
 */
#include "media/strip/TimelineWaveStrip.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace tesk {
namespace {

TimelineSampleRequest window(qint64 time, qint64 length)
{
    TimelineSampleRequest request;
    request.key = QStringLiteral("%1+%2").arg(time).arg(length);
    request.time = time;
    request.length = length;
    request.wave = true;
    return request;
}

// Writes little-endian on any host. The bytes can start uninitialised because the loop fills them
// all.
QByteArray samples(const QList<qint16>& values)
{
    QByteArray bytes(values.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < values.size(); ++i)
        qToLittleEndian<qint16>(values.at(i), bytes.data() + i * 2);
    return bytes;
}

TEST(TimelineWaveReader, FoldsValuesIntoColumnsAndFinishesWindowsTheStreamPassed)
{
    // Two windows of 6 ms (192 values, one per column) from the seek point and from 3 ms on.
    TimelineWaveReader reader({window(100, 6), window(103, 6)});
    QList<QString> finished;
    const auto onFinished = [&](TimelineWave& wave) { finished.append(wave.request.key); };

    QList<qint16> first(192, 0);
    first[0] = -32768;
    first[100] = 16384;
    first[191] = -16384;
    QByteArray buffer = samples(first) + QByteArray(1, '\x7f');
    reader.consume(buffer, onFinished);
    EXPECT_EQ(buffer.size(), 1) << "half a value waits for the next read";
    EXPECT_EQ(finished, QList<QString>{QStringLiteral("100+6")});
    const TimelineWave& early = reader.waves().at(0);
    EXPECT_TRUE(early.done);
    EXPECT_EQ(early.count, 192);
    EXPECT_DOUBLE_EQ(early.peaks[0], 1.0) << "-32768 is full scale";
    EXPECT_DOUBLE_EQ(early.peaks[100], 0.5);
    EXPECT_DOUBLE_EQ(early.peaks[191], 0.5);
    EXPECT_DOUBLE_EQ(early.peaks[1], 0.0);
    // The later window starts 96 values in: value 100 is its column 4.
    const TimelineWave& late = reader.waves().at(1);
    EXPECT_FALSE(late.done);
    EXPECT_EQ(late.count, 96);
    EXPECT_DOUBLE_EQ(late.peaks[4], 0.5);
    EXPECT_DOUBLE_EQ(late.peaks[95], 0.5);

    // The byte left over is the low half of the next value, so the first new byte is dropped to
    // keep the stream aligned. That gives 96 whole values, and 96 + 96 = 192 completes the later
    // window.
    buffer += samples(QList<qint16>(96, 0)).mid(1);
    reader.consume(buffer, onFinished);
    EXPECT_EQ(finished, (QList<QString>{QStringLiteral("100+6"), QStringLiteral("103+6")}));
    EXPECT_EQ(reader.waves().at(1).count, 192);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(TimelineWaveReader, AZeroLengthWindowCoversOneValue)
{
    // At 32 values per millisecond the second window needs 32 and stays open after one, while the
    // empty window is already complete. The peak is 8192 / 32768 = 0.25.
    TimelineWaveReader reader({window(0, 0), window(0, 1)});
    QList<QString> finished;
    QByteArray buffer = samples({8192});
    reader.consume(buffer, [&](TimelineWave& wave) { finished.append(wave.request.key); });
    EXPECT_EQ(finished, QList<QString>{QStringLiteral("0+0")});
    EXPECT_EQ(reader.waves().at(0).count, 1);
    EXPECT_DOUBLE_EQ(reader.waves().at(0).peaks[0], 0.25);
}

// Counts partly transparent pixels too, so a blended bar edge adds a row.
int paintedRows(const QImage& strip, int x)
{
    int rows = 0;
    for (int y = 0; y < strip.height(); ++y)
        rows += qAlpha(strip.pixel(x, y)) > 0 ? 1 : 0;
    return rows;
}

TEST(TimelineWaveStrip, DrawsSquareRootScaledCentredBars)
{
    TimelineWavePeaks peaks{};
    peaks[0] = 1.0;
    peaks[1] = 0.25;
    const QImage strip = timelineWaveStrip(peaks);
    ASSERT_EQ(strip.size(), QSize(timelineWaveColumns, timelineWaveHeight));
    EXPECT_EQ(strip.format(), QImage::Format_ARGB32_Premultiplied);
    // A full-scale bar reaches 11 either side of row 12, which is rows 1 to 23, so row 0 stays
    // clear.
    EXPECT_EQ(qAlpha(strip.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(strip.pixel(0, 1)), 0) << "a full-scale bar reaches from row 1";
    EXPECT_GT(qAlpha(strip.pixel(0, 23)), 0) << "to row 23";
    EXPECT_EQ(QColor(strip.pixel(0, 12)).name(), QStringLiteral("#a8e3ca"));
    // 11·√0.25 = 5.5 either side of the middle.
    EXPECT_GE(paintedRows(strip, 1), 11);
    EXPECT_LE(paintedRows(strip, 1), 12);
    EXPECT_LE(paintedRows(strip, 2), 1) << "silence is at most a dot";
}

} // namespace
} // namespace tesk
