/*
 * Paints timeline strips into images and checks single pixels and columns. paint() takes a look,
 * which holds size, zoom, gain, fade and the kind of clip, plus tiles that carry thumbnails and
 * waveform slices. In a video strip 100 px high, thumbnails fill the upper 60 rows and waveforms
 * the band below; plain colours in the source pictures show which part ended up where. When the
 * zoom differs from that of the last refresh, tiles are stretched to match.
 */
#include "media/strip/TimelineClipPainting.h"

#include <QColor>
#include <QPainter>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// These are compared exactly, so they have to equal the colours the painting uses.
const QColor background(0x17, 0x23, 0x1f);
const QColor band(0x17, 0x33, 0x2a);
const QColor white(Qt::white);

QImage paint(const TimelineStripLook& look, const QList<TimelineClipTile>& tiles = {})
{
    QImage image(look.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Clearing it to transparent also shows where an audio lane
    // paints nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintTimelineStrip(painter, look, tiles);
    return image;
}

TimelineStripLook strip(qreal width, qreal height)
{
    TimelineStripLook look;
    look.size = QSizeF(width, height);
    // 4000 ms at 96 px per second is 384 px. Both zooms are equal here, so tiles stay at their own
    // x and width unless a test changes one.
    look.clipLength = 4000;
    look.pixelsPerSecond = 96;
    look.refreshedPixelsPerSecond = 96;
    look.hasMedia = true;
    return look;
}

QImage solid(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// One tile at strip x with a slice showing a whole waveform window of 1000 ms.
TimelineClipTile waveTile(qreal x, const QImage& wave, bool mirrored = false)
{
    TimelineClipTile tile;
    tile.x = x;
    tile.width = 96;
    TimelineWaveSlice slice;
    slice.x = x;
    slice.width = 96;
    // At 96 px per second, x = 96 is 1000 ms. The visible part and the image cover the same
    // second, so the whole picture is squeezed into the tile's 96 px.
    slice.start = qint64(x / 96 * 1000);
    slice.length = 1000;
    slice.visibleStart = slice.start;
    slice.visibleEnd = slice.start + 1000;
    slice.mirrored = mirrored;
    slice.images = {{wave, slice.start, slice.length}};
    tile.waves = {slice};
    return tile;
}

int paintedRows(const QImage& image, int x, const QColor& colour)
{
    int rows = 0;
    // The match is exact: a row blended with its surroundings at an edge doesn't count.
    for (int y = 0; y < image.height(); ++y)
        rows += image.pixelColor(x, y) == colour ? 1 : 0;
    return rows;
}

TEST(TimelineStripPainting, LaysOutBandsByKindOfClip)
{
    struct Row {
        const char* name;
        bool audioOnly;
        bool animation;
        QColor top;
        QColor lower;
        int centreY;
        QColor centre;
    };
    const Row rows[] = {
        {"video: background, band and centre line", false, false, background, band, 80, QColor(0x52, 0x77, 0x68)},
        {"audio lane: transparent with a purple centre line at half height", true, false, QColor(Qt::transparent),
            QColor(Qt::transparent), 50, QColor(0x79, 0x61, 0x8b)},
        {"code animation: no band, thumbnails fill the height", false, true, background, background, -1, QColor()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineStripLook look = strip(192, 100);
        look.hasMedia = false;
        look.audioOnly = row.audioOnly;
        look.animation = row.animation;
        const QImage image = paint(look);
        EXPECT_EQ(image.pixelColor(5, 5).rgba(), row.top.rgba());
        EXPECT_EQ(image.pixelColor(5, 70).rgba(), row.lower.rgba());
        if (row.centreY >= 0) {
            EXPECT_EQ(image.pixelColor(5, row.centreY), row.centre);
        }
    }
}

TEST(TimelineStripPainting, CropsThumbnailsAroundTheirCentreToTheCell)
{
    // Red sides four columns wide and a blue top 28 rows deep: about what the crops cut away.
    QImage thumbnail = solid({192, 116}, Qt::green);
    QPainter edges(&thumbnail);
    edges.fillRect(0, 0, 4, 116, Qt::red);
    edges.fillRect(188, 0, 4, 116, Qt::red);
    // Blue goes on last and covers the red corners, so above row 28 the thumbnail is blue at every
    // column.
    edges.fillRect(0, 0, 192, 28, Qt::blue);
    // QImage shares its data when copied, so painting has to be over before the tile takes the
    // thumbnail.
    edges.end();
    TimelineClipTile tile;
    tile.width = 96;
    tile.image = thumbnail;

    // A 96×60 cell (ratio 1.6) keeps 185.6×116: the red sides go.
    const QImage tall = paint(strip(96, 100), {tile});
    // 116 × 1.6 = 185.6 columns stay and 3.2 are cut on each side. Column 1 shows about source
    // column 6 and column 94 about 185, both between the red sides.
    EXPECT_EQ(tall.pixelColor(1, 40), QColor(Qt::green));
    EXPECT_EQ(tall.pixelColor(94, 40), QColor(Qt::green));
    EXPECT_EQ(tall.pixelColor(50, 1), QColor(Qt::blue)) << "nothing cut at the top";
    // A 96×30 cell (ratio 3.2) keeps 192×60: the blue top goes.
    const QImage flat = paint(strip(96, 50), {tile});
    // 192 / 3.2 = 60 rows stay and 28 are cut above and below. Row 1 shows about source row 31,
    // under the blue, and the red side remains because the full width is kept.
    EXPECT_EQ(flat.pixelColor(50, 1), QColor(Qt::green));
    EXPECT_EQ(flat.pixelColor(1, 15), QColor(Qt::red));
}

TEST(TimelineStripPainting, ScalesWaveformsByGainInDecibelsWithinTheBand)
{
    struct Row {
        const char* name;
        qreal gain;
        int rows;
    };
    // The band is 40 rows from y = 60; the gain counts by decibels, silent at −60 dB.
    const Row rows[] = {
        {"silent at gain 0", 0, 0},
        {"silent at -60 dB", 0.001, 0},
        {"half the band at -30 dB", 0.031622776601683794, 20},
        {"nine tenths at gain 0.5 (-6 dB)", 0.5, 36},
        {"the whole band at gain 1", 1, 40},
        {"cut at the band's edges at gain 2", 2, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineStripLook look = strip(96, 100);
        look.gain = row.gain;
        // With a solid white waveform, the white rows measure its height. The expected share of
        // the band is 1 + dB / 60: gain 0.5 is -6.02 dB, about 0.9 of 40 rows, so 36, while gain 2
        // would need 44 and is cut to 40.
        const QImage image = paint(look, {waveTile(0, solid({192, 24}, white))});
        EXPECT_EQ(paintedRows(image, 40, white), row.rows);
        EXPECT_NE(image.pixelColor(40, 59), white) << "never above the band";
    }
}

TEST(TimelineStripPainting, ShapesWaveformsThatReachIntoAFade)
{
    TimelineStripLook look = strip(288, 100);
    // 1000 ms of fade is 96 px, exactly the first tile; the second begins where the fade ends.
    look.fadeIn = 1000;
    const QImage image = paint(look, {waveTile(0, solid({192, 24}, white)), waveTile(96, solid({192, 24}, white))});
    // Column 6 is about 62 ms into the fade and column 88 about 917 ms, so the waveform is nearly
    // flat at one and nearly full at the other.
    const int early = paintedRows(image, 6, white);
    const int late = paintedRows(image, 88, white);
    EXPECT_LT(early, 6);
    EXPECT_GT(late, 30);
    EXPECT_LT(early, paintedRows(image, 50, white));
    EXPECT_EQ(paintedRows(image, 150, white), 40) << "past the fade: full height";
}

TEST(TimelineStripPainting, MirrorsReversedWaveformsInPlace)
{
    QImage wave = solid({192, 24}, Qt::red);
    QPainter half(&wave);
    half.fillRect(96, 0, 96, 24, Qt::green);
    half.end();
    // The colours meet at source column 96, drawn at x = 48, so columns 10 and 85 lie well inside
    // the halves. Mirroring swaps the halves within the tile, which keeps its place.
    const QImage plain = paint(strip(96, 100), {waveTile(0, wave)});
    const QImage mirrored = paint(strip(96, 100), {waveTile(0, wave, true)});
    EXPECT_EQ(plain.pixelColor(10, 80), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(85, 80), QColor(Qt::green));
    EXPECT_EQ(mirrored.pixelColor(10, 80), QColor(Qt::green));
    EXPECT_EQ(mirrored.pixelColor(85, 80), QColor(Qt::red));
}

TEST(TimelineStripPainting, StretchesTilesUntilTheNextRefresh)
{
    TimelineClipTile tile;
    tile.x = 96;
    tile.width = 96;
    tile.image = solid({192, 116}, Qt::green);
    TimelineStripLook look = strip(480, 100);
    // 160 / 80 stretches by 2, so the tile runs from 192 to 384 instead of 96 to 192. Column 150
    // would be green without the stretch, and columns 380 and 386 lie on either side of the new
    // right edge.
    look.refreshedPixelsPerSecond = 80;
    look.pixelsPerSecond = 160;
    const QImage image = paint(look, {tile});
    EXPECT_EQ(image.pixelColor(150, 10), background) << "the tile moved to twice its distance";
    EXPECT_EQ(image.pixelColor(200, 10), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(380, 10), QColor(Qt::green)) << "and is twice as wide";
    EXPECT_EQ(image.pixelColor(386, 10), background);
    EXPECT_EQ(image.pixelColor(192, 10), QColor(0x34, 0x47, 0x3f)) << "a separator at its left edge";
}

} // namespace
} // namespace tesk
