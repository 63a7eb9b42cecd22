/*
 * Checks the transition drawing on pictures generated in memory. frameOf builds a whole frame from
 * two pictures, and the parameterised suite holds its two ends to the exact outgoing and incoming
 * picture for one index per family. Single tests then pin down pixels whose value can be worked
 * out by hand. The remaining ones compare two routes to the same result, such as one thread
 * against sixteen, a stored field against per-pixel evaluation, or drawing on the canvas against
 * painting the layer over it. Scratch and field caches belong to the caller, so several tests
 * reuse them between calls to expose leftovers.
 */
#include "render/TransitionFields.h"
#include "render/TransitionRenderer.h"

#include "RenderTestImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::testing;

namespace {

// Two opaque pictures with detail, so moves and samples show.
QImage outgoingPicture(QSize size)
{
    QImage image = quarterImage(size.width(), size.height());
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(0, 0, size.width(), size.height());
    return image;
}

QImage incomingPicture(QSize size)
{
    QImage image = solidImage(size.width(), size.height(), QColor(20, 40, 90));
    QPainter painter(&image);
    // The band fills the middle third, columns 48 to 95 at a width of 144, and the stripe painted
    // after it crosses it from row 72. With detail in both directions, a horizontal and a vertical
    // move both change pixels.
    painter.fillRect(size.width() / 3, 0, size.width() / 3, size.height(), QColor(250, 200, 40));
    painter.fillRect(0, size.height() / 2, size.width(), 7, QColor(0, 180, 120));
    return image;
}

// A picture whose alpha runs from clear to opaque across it, so the canvas under a revealed
// pixel shows through by degrees.
QImage translucentPicture(QSize size)
{
    QImage image = transparentCanvas(size.width(), size.height());
    QPainter painter(&image);
    // The axis also runs down by a third of the height, so alpha varies along columns as well as
    // rows. Past the end of the axis the gradient keeps its last colour, which leaves the lower
    // right corner opaque.
    QLinearGradient gradient(0, 0, size.width(), size.height() / 3.0);
    gradient.setColorAt(0, QColor(250, 30, 10, 0));
    gradient.setColorAt(0.6, QColor(20, 240, 90, 140));
    gradient.setColorAt(1, QColor(40, 60, 255, 255));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// These indices move the outgoing picture as well, so it has to be drawn with pushOut set before
// the incoming one goes over it. PushOutChangesOnlyPushes checks the neighbours 4, 10, 124 and
// 130, so moving a range here means changing that list too.
bool pushIndex(int index)
{
    return (index >= 5 && index <= 9) || (index >= 125 && index <= 129);
}

// Composes the frame a viewer would see: the outgoing picture as the base, moved if the index is a
// push and otherwise untouched, with the incoming layer painted over it. The size check does not
// stop the test, so a wrong size is reported together with the picture comparison that follows.
QImage frameOf(int index, double phase, QSize size)
{
    const QImage outgoing = outgoingPicture(size);
    QImage base = pushIndex(index) ? transitionLayer(outgoing, index, phase, true)
                                   : outgoing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage layer = transitionLayer(incomingPicture(size), index, phase, false);
    EXPECT_EQ(layer.size(), size) << index;
    QPainter painter(&base);
    painter.drawImage(0, 0, layer);
    // The painter is closed while base is still alive and before it is handed back, so no active
    // painter refers to the returned image.
    painter.end();
    return base;
}

struct Family {
    const char* name;
    int index;
};

// The parameter pairs a family with a frame size, and Combine below runs each family at both
// sizes. For the families with a stored field this covers both routes, since 144x144 lies below
// the size the cache needs and 320x240 reaches it.
class TransitionFamilies : public ::testing::TestWithParam<std::tuple<Family, QSize>> { };

TEST_P(TransitionFamilies, StartEndAndMiddle)
{
    const auto [family, size] = GetParam();
    // QImage equality takes the pixel format into account, so both references are brought to the
    // format that frameOf returns.
    const QImage outgoing = outgoingPicture(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage incoming = incomingPicture(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The ends have to match byte for byte. A rounding error of one level at phase 0 or 1 would
    // show as a jump when the transition starts or hands over to the plain picture.
    EXPECT_EQ(frameOf(family.index, 0, size), outgoing) << family.name;
    EXPECT_EQ(frameOf(family.index, 1, size), incoming) << family.name;
    const QImage middle = frameOf(family.index, 0.5, size);
    // Without these two checks an index that simply switched pictures at some phase would pass the
    // end checks above.
    EXPECT_NE(middle, outgoing) << family.name;
    EXPECT_NE(middle, incoming) << family.name;
    const QImage layer = transitionLayer(incomingPicture(size), family.index, 0.5, false);
    EXPECT_EQ(layer.format(), QImage::Format_ARGB32_Premultiplied) << family.name;
    // In premultiplied form no colour channel may exceed alpha. Painting a pixel that breaks this
    // can overflow a channel, so the layer is checked by itself, before any blending could hide
    // it.
    EXPECT_TRUE(premultipliedValid(layer)) << family.name;
}

INSTANTIATE_TEST_SUITE_P(Layer, TransitionFamilies,
    ::testing::Combine(
        ::testing::Values(Family{"crossfade", 0}, Family{"wipe", 1}, Family{"slide", 2}, Family{"zoom", 3},
            Family{"push_left", 5}, Family{"diagonal_push", 9}, Family{"from_left", 10}, Family{"linear", 25},
            Family{"clock_cached", 29}, Family{"circle", 30}, Family{"heart_cached", 32}, Family{"soft_focus", 35},
            Family{"echo", 36}, Family{"flash", 40}, Family{"beam", 45}, Family{"rgb_split", 50}, Family{"ripples", 56},
            Family{"swirl", 57}, Family{"whip", 60}, Family{"cube", 65}, Family{"turn", 72}, Family{"blocks", 88},
            Family{"wave_inline", 92}, Family{"film_roll", 101}, Family{"teeth_cached", 118}, Family{"dark_front", 119},
            Family{"grey_dissolve", 121}, Family{"offset_push", 125}, Family{"elastic_push", 129},
            Family{"echo_zoom", 159}, Family{"negative", 164}, Family{"aurora", 165}, Family{"colour_tear", 170},
            Family{"mosaic", 173}, Family{"kaleidoscope", 175}, Family{"vortex", 179}, Family{"crash_zoom", 183},
            Family{"perspective", 185}, Family{"fold", 190}, Family{"scratches", 222}, Family{"perforations", 224},
            Family{"saw_cached", 239}, Family{"honeycomb_cached", 248}),
        ::testing::Values(QSize(144, 144), QSize(320, 240))),
    [](const auto& info) {
        // gtest needs unique names made of letters, digits and underscores, for example
        // crossfade_144 and crossfade_320. The width alone tells the two sizes apart; a further
        // size of the same width would need its height in the name as well.
        const QSize size = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width());
    });

TEST(TransitionLayer, PushOutChangesOnlyPushes)
{
    const QImage picture = incomingPicture(QSize(144, 144));
    for (const int index : {0, 1, 4, 10, 29, 40, 50, 121, 124, 130, 155, 249})
        EXPECT_EQ(transitionLayer(picture, index, 0.4, true), transitionLayer(picture, index, 0.4, false)) << index;
    // The counterpart to the loop: a function that ignored pushOut altogether would satisfy the
    // equalities above but fails here.
    EXPECT_NE(transitionLayer(picture, 5, 0.4, true), transitionLayer(picture, 5, 0.4, false));
}

TEST(TransitionLayer, IndicesOutsideTheRangeLeaveThePicture)
{
    // RGB32 is not the format a drawn layer has, so finding it unchanged in the result shows that
    // the picture came back without a conversion. The indices sit just past both ends of the
    // table, 0 to 249, and far beyond it.
    const QImage picture = incomingPicture(QSize(64, 36)).convertToFormat(QImage::Format_RGB32);
    for (const int index : {250, -1, 1000}) {
        for (const double phase : {0.0, 0.5, 1.0}) {
            const QImage result = transitionLayer(picture, index, phase, false);
            EXPECT_EQ(result, picture) << index;
            EXPECT_EQ(result.format(), QImage::Format_RGB32);
        }
    }
    // A null picture gives a null result for an index with a field and for a push, so neither
    // route may assume that there are pixels to read.
    EXPECT_TRUE(transitionLayer(QImage(), 29, 0.5, false).isNull());
    EXPECT_TRUE(transitionLayer(QImage(), 5, 0.5, true).isNull());
}

TEST(TransitionLayer, PushOutAtHalfRoundsAwayFromZero)
{
    // 101 wide at phase 0.5: round(50.5) = 51, so column 0 shows picture column 51.
    QImage picture(101, 4, QImage::Format_ARGB32_Premultiplied);
    // The red level is the column number, so reading one output pixel tells which source column it
    // came from.
    for (int x = 0; x < 101; ++x) {
        for (int y = 0; y < 4; ++y)
            picture.setPixel(x, y, qRgb(x, 0, 0));
    }
    const QImage out = transitionLayer(picture, 5, 0.5, true);
    EXPECT_EQ(qRed(out.pixel(0, 0)), 51);
    // Column 50 would need source column 50 + 51 = 101, one past the last, so it has to be clear.
    // Rounding the half down to 50 would show column 100 here and 50 at column 0.
    EXPECT_EQ(qAlpha(out.pixel(50, 0)), 0);
}

TEST(TransitionLayer, DiagonalPushOutCoversThreeQuarters)
{
    // At halfway the frame splits into quarters of 20x10, and the four samples take one pixel from
    // each. The picture is one solid colour, so alpha alone tells whether a quarter is covered.
    const QImage picture = solidImage(40, 20, Qt::red);
    const QImage out = transitionLayer(picture, 125, 0.5, true);
    EXPECT_EQ(qAlpha(out.pixel(5, 5)), 255);
    EXPECT_EQ(qAlpha(out.pixel(35, 5)), 255);
    EXPECT_EQ(qAlpha(out.pixel(5, 15)), 255);
    EXPECT_EQ(qAlpha(out.pixel(35, 15)), 0);
}

TEST(TransitionLayer, RgbSplitReadsNeighbouringColumns)
{
    // 1920 wide at phase 0.5 (b = 1): red from 67 columns right, blue from 67 left.
    QImage picture(1920, 2, QImage::Format_ARGB32_Premultiplied);
    // Red changes with each column and blue every eight, so a sample that comes from the wrong
    // side gives a different level. Blue reaches 1919 / 8 = 239 at most and does not wrap.
    for (int x = 0; x < 1920; ++x) {
        for (int y = 0; y < 2; ++y)
            picture.setPixel(x, y, qRgb(x % 256, 128, (x / 8) % 256));
    }
    const QImage layer = transitionLayer(picture, 50, 0.5, false);
    const QRgb pixel = layer.pixel(500, 0);
    EXPECT_EQ(qAlpha(pixel), 127);
    // Column 567 holds red 567 % 256 = 55, and half of that truncates to 27. Blue comes from
    // column 433, where 433 / 8 = 54 also gives 27. The limit of 127 is the pixel's alpha, int(255
    // * 0.5), which a premultiplied channel must not exceed.
    EXPECT_EQ(qRed(pixel), std::min(127, int(((500 + 67) % 256) * 0.5)));
    EXPECT_EQ(qBlue(pixel), std::min(127, int(((500 - 67) / 8 % 256) * 0.5)));
    EXPECT_EQ(qGreen(pixel), 64);
    // Column 1919 + 67 does not exist, so the read stops at the last column: 1919 % 256 = 127,
    // which halves to 63. A read that wrapped round or returned nothing would miss this value.
    EXPECT_EQ(qRed(layer.pixel(1919, 0)), std::min(127, int((1919 % 256) * 0.5)));
}

TEST(TransitionLayer, GreyAndNegativeAtHalfway)
{
    const QImage picture = solidImage(8, 8, QColor(200, 100, 40));
    const QRgb grey = transitionLayer(picture, 121, 0.5, false).pixel(3, 3);
    // The weights add up to 32, hence the shift by 5: (2200 + 1600 + 200) >> 5 = 125, and at half
    // coverage int(62.5) = 62. A changed order of rounding, halving before weighting for instance,
    // can move the level by one.
    const int level = (11 * 200 + 16 * 100 + 5 * 40) >> 5;
    EXPECT_EQ(qRed(grey), int(level * 0.5));
    EXPECT_EQ(qGreen(grey), qRed(grey));
    const QRgb negative = transitionLayer(picture, 164, 0.5, false).pixel(3, 3);
    // The inverted red is 255 - 200 = 55 and the inverted blue 255 - 40 = 215. Halved and
    // truncated they become 27 and 107, under an alpha of 127.
    EXPECT_EQ(qRed(negative), int(55 * 0.5));
    EXPECT_EQ(qBlue(negative), int(215 * 0.5));
    EXPECT_EQ(qAlpha(negative), 127);
}

TEST(TransitionLayer, ScanLinesFollowThePictureHeight)
{
    // Film roll at its middle: lines every 3 rows from 210 rows, every 2 below.
    auto darkRows = [](int height) {
        const QImage layer = transitionLayer(solidImage(20, height, Qt::white), 101, 0.5, false);
        QList<int> rows;
        for (int y = height / 2; y < height / 2 + 12; ++y) {
            // A clear pixel has a red of 0 as well, so the alpha test keeps uncovered rows from
            // counting as dark lines. Twelve rows hold four lines at a spacing of 3 and six at a
            // spacing of 2, enough for the size checks below.
            if (qRed(layer.pixel(10, y)) < 200 && qAlpha(layer.pixel(10, y)) == 255)
                rows.append(y);
        }
        return rows;
    };
    const QList<int> tall = darkRows(210);
    // The assertion has to stop the test here, because at(1) on a shorter list reads out of range.
    ASSERT_GE(tall.size(), 3);
    EXPECT_EQ(tall.at(1) - tall.at(0), 3);
    const QList<int> short209 = darkRows(209);
    ASSERT_GE(short209.size(), 3);
    EXPECT_EQ(short209.at(1) - short209.at(0), 2);
}

// Bands must not show: every transition of the table, pushed out or in, as a layer and drawn
// over a canvas, gives the same bytes on one thread and on sixteen, at a size the bands split
// evenly and at an odd one, and the same as the layer drawn without a pool.
TEST(TransitionLayer, OneThreadAndSixteenThreadsAgree)
{
    QThreadPool single;
    single.setMaxThreadCount(1);
    QThreadPool banded;
    banded.setMaxThreadCount(16);
    // 240 rows divide by sixteen without a remainder, while 251 leave 11 over, so seams at uneven
    // cuts are covered too.
    for (const QSize size : {QSize(320, 240), QSize(347, 251)}) {
        const QImage picture = outgoingPicture(size);
        const QImage canvas = incomingPicture(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int index = 0; index <= 249; ++index) {
            for (const bool pushOut : {false, true}) {
                // For other indices pushOut changes nothing, so a second round would repeat the
                // same comparison.
                if (pushOut && !pushIndex(index))
                    continue;
                for (const double phase : {0.43, 0.81}) {
                    EffectScratch scratch;
                    TransitionFieldCache fields;
                    // The deep copy detaches `one` from any buffer the scratch keeps. The next
                    // call gets the same scratch, and the comparison must not look at one buffer
                    // twice.
                    const QImage one = transitionLayer(picture, index, phase, pushOut, scratch, fields, single).copy();
                    const QImage many = transitionLayer(picture, index, phase, pushOut, scratch, fields, banded);
                    EXPECT_EQ(one, many) << index << " at " << phase << ", " << size.width() << "x" << size.height();
                    EXPECT_EQ(one, transitionLayer(picture, index, phase, pushOut)) << index << " at " << phase;
                    if (pushOut)
                        continue;
                    // Drawing changes the canvas in place, so each run starts from its own copy.
                    // drawTransitionOver has no pushOut argument, which is why the pushed-out
                    // round has already moved on.
                    QImage overOne = canvas.copy();
                    drawTransitionOver(overOne, picture, index, phase, scratch, fields, single);
                    QImage overMany = canvas.copy();
                    drawTransitionOver(overMany, picture, index, phase, scratch, fields, banded);
                    EXPECT_EQ(overOne, overMany) << index << " over a canvas at " << phase << ", " << size.width();
                }
            }
        }
    }
}

TEST(TransitionLayer, CachedFieldsRevealLikeThePerPixelField)
{
    // 320x240 reads the cached field, 319x240 (below the cache's size) is evaluated per pixel:
    // the same reveal up to the stored float's rounding, so nearly every pixel agrees.
    const QImage big = outgoingPicture(QSize(320, 240));
    // Dropping the last column takes the picture below the cache's size while the remaining pixels
    // keep their colours and positions.
    const QImage small = big.copy(0, 0, 319, 240);
    for (const int index : {29, 118, 239, 248}) {
        const QImage cached = transitionLayer(big, index, 0.5, false);
        QImage perPixel = transitionLayer(small, index, 0.5, false);
        TransitionFieldCache fields;
        QThreadPool pool;
        // Makes sure that the larger size really has a stored field for this index. Without one
        // both layers would be evaluated per pixel and their agreement would prove nothing about
        // the cache.
        ASSERT_FALSE(fieldFor(index, big.size(), fields, pool).isNull());
        int differing = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 319; ++x) {
                // Columns move by half a pixel between the widths, so compare each row's reveal count.
                differing += (qAlpha(cached.pixel(x, y)) > 0) != (qAlpha(perPixel.pixel(x, y)) > 0) ? 1 : 0;
            }
        }
        // The limit applies to the whole picture: 1920 of 319 * 240 = 76560 pixels, about 2.5
        // percent, or eight per row on average.
        EXPECT_LT(differing, 240 * 8) << index;
    }
}

TEST(TransitionSample, SizeFormatAndPhaseSteps)
{
    const QImage day = landscape(false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage night = landscape(true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // If the two landscapes were equal, the later checks for day and night could not tell the ends
    // apart.
    EXPECT_NE(day, night);
    for (const int index : {0, 7, 29, 125, 249, 400}) {
        const QImage frame = transitionSample(index, 19);
        EXPECT_EQ(frame.size(), QSize(144, 144));
        EXPECT_EQ(frame.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(frame, transitionSample(index, 19)) << index;
    }
    // Steps 4 and 34 are the two ends, and the steps tried beyond them, -3 and 41, give the same
    // pictures. Step 19 lies midway and must match neither.
    EXPECT_EQ(transitionSample(0, 4), day);
    EXPECT_EQ(transitionSample(0, -3), day);
    EXPECT_EQ(transitionSample(0, 34), night);
    EXPECT_EQ(transitionSample(0, 41), night);
    EXPECT_NE(transitionSample(0, 19), day);
    EXPECT_NE(transitionSample(0, 19), night);
    // An index outside the table leaves the incoming picture whole, so the sample is already the
    // night picture at the middle step.
    EXPECT_EQ(transitionSample(400, 19), night);
}

// A scratch kept across every index and size, as a layer keeps it between frames, gives each
// index's own layer: no leftover of an earlier picture shows, and a layer still held is never
// drawn over.
TEST(TransitionLayer, ScratchKeptBetweenFramesGivesTheSameLayers)
{
    EffectScratch scratch;
    TransitionFieldCache fields;
    QThreadPool pool;
    // The small size runs first, so the scratch and the fields it filled then have to serve a
    // larger picture.
    for (const QSize size : {QSize(64, 36), QSize(400, 240)}) {
        const QImage incoming = incomingPicture(size);
        for (int index = 0; index <= 249; ++index) {
            const QImage held = transitionLayer(incoming, index, 0.45, false, scratch, fields, pool);
            const QImage next = transitionLayer(incoming, index, 0.6, false, scratch, fields, pool);
            EffectScratch fresh;
            TransitionFieldCache freshFields;
            // `held` is compared after `next` was drawn with the same scratch. Had the second call
            // reused the buffer of a layer still in use, `held` would now show phase 0.6 and fail
            // here.
            EXPECT_EQ(held, transitionLayer(incoming, index, 0.45, false, fresh, freshFields, pool).copy())
                << index << " " << size.width();
            EXPECT_EQ(next, transitionLayer(incoming, index, 0.6, false, fresh, freshFields, pool))
                << index << " " << size.width();
        }
    }
}

// A transition drawn straight over a canvas leaves it as QPainter drawing the layer over it does,
// byte for byte: every kind of field (stored, angle, saw, inline, per pixel), edge colours and
// folds, indices that draw a layer, opaque and translucent pictures, heights that cut the bands
// unevenly, one thread and sixteen.
TEST(TransitionOver, DrawsWhatTheLayerDrawnOverTheCanvasGives)
{
    QThreadPool pool;
    // The pool's own thread count is remembered because the inner loop changes it. Restoring it
    // after each phase has the next reference layer drawn under the same setting as the first one.
    const int threads = pool.maxThreadCount();
    EffectScratch scratch;
    TransitionFieldCache fields;
    for (const QSize size : {QSize(320, 241), QSize(333, 250), QSize(64, 37)}) {
        const QImage canvas = outgoingPicture(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (const QImage& picture : {incomingPicture(size), translucentPicture(size)}) {
            for (const int index :
                {29, 242, 248, 233, 118, 239, 90, 92, 226, 25, 30, 85, 231, 236, 191, 1, 0, 5, 50, 121, 170}) {
                for (const double phase : {0.0, 0.31, 0.62, 1.0}) {
                    QImage expected = canvas.copy();
                    QPainter painter(&expected);
                    painter.drawImage(0, 0, transitionLayer(picture, index, phase, false, scratch, fields, pool));
                    painter.end();
                    for (const int count : {1, 16}) {
                        pool.setMaxThreadCount(count);
                        QImage actual = canvas.copy();
                        drawTransitionOver(actual, picture, index, phase, scratch, fields, pool);
                        // The reference goes through QPainter, so the direct route must reproduce
                        // its blending and rounding exactly. The alpha in the message tells the
                        // pictures apart: 255 at the corner is the opaque one, a value near 0 the
                        // translucent one.
                        EXPECT_EQ(actual, expected)
                            << index << " at " << phase << ", " << size.width() << "x" << size.height() << ", " << count
                            << " threads, alpha " << qAlpha(picture.pixel(0, 0));
                    }
                    pool.setMaxThreadCount(threads);
                }
            }
        }
    }
    // The reveal changes the canvas between its ends, so the comparisons above saw pixels switch.
    QImage middle = outgoingPicture(QSize(320, 241)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage before = middle.copy();
    drawTransitionOver(middle, incomingPicture(QSize(320, 241)), 242, 0.5, scratch, fields, pool);
    EXPECT_NE(middle, before);
    EXPECT_NE(middle, incomingPicture(QSize(320, 241)));
}

// A canvas the reveal cannot switch in place (another format, another size) is drawn on through
// the layer, as QPainter draws it.
TEST(TransitionOver, OtherCanvasesTakeTheLayer)
{
    EffectScratch scratch;
    TransitionFieldCache fields;
    QThreadPool pool;
    const QImage picture = translucentPicture(QSize(320, 241));
    // The first canvas has the picture's size but another format. The second has the right format
    // but is larger, so the area right of column 319 and below row 240 has to stay as it was.
    for (const QImage& canvas : {outgoingPicture(QSize(320, 241)).convertToFormat(QImage::Format_RGB32),
             outgoingPicture(QSize(400, 300)).convertToFormat(QImage::Format_ARGB32_Premultiplied)}) {
        QImage expected = canvas.copy();
        QPainter painter(&expected);
        painter.drawImage(0, 0, transitionLayer(picture, 242, 0.45, false));
        painter.end();
        QImage actual = canvas.copy();
        drawTransitionOver(actual, picture, 242, 0.45, scratch, fields, pool);
        EXPECT_EQ(actual, expected) << canvas.format();
        // Shows that something was drawn at all; otherwise a call that ignored such canvases could
        // only be noticed through the reference.
        EXPECT_NE(actual, canvas);
    }
    // A null picture leaves the canvas as it is.
    QImage canvas = outgoingPicture(QSize(320, 241)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage before = canvas.copy();
    drawTransitionOver(canvas, QImage(), 242, 0.45, scratch, fields, pool);
    EXPECT_EQ(canvas, before);
}

} // namespace
