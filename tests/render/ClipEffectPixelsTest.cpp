/*
 * Drives the clip effect passes on small synthetic images and checks the resulting pixels. Most
 * tests go through a helper that wraps one type number and a phase into an effects look and
 * renders it, then compare single pixels or whole images with values worked out by hand. One test
 * sweeps types 0 to 273 for general guarantees, and another pins exact output by hash while
 * reusing one scratch and one field cache across calls. The remaining tests cover the order of
 * chained passes, malformed pass lists, and the geometry, colour or repeatability of particular
 * effects.
 */
#include "render/ClipEffectPixels.h"
#include "render/TransitionRenderer.h"

#include "RenderTestImages.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace tesk;
using namespace tesk::testing;

namespace {

// Builds a look whose pass list has exactly one entry, so a test sees that pass alone. Chains and
// transition entries are written out in the tests that need them.
EffectsLook effect(int type, double phase)
{
    return effectsLook({{"fxPasses", QJsonArray{QJsonObject{{"type", type}, {"phase", phase}}}}});
}

QImage applied(const QImage& image, int type, double phase)
{
    return renderClipEffectPixels(image, effect(type, phase));
}

// An opaque picture and one whose right third is transparent and middle third half covered.
QImage opaquePicture()
{
    return quarterImage(64, 36);
}

QImage partlyTransparentPicture()
{
    QImage image = quarterImage(64, 36);
    QPainter painter(&image);
    // Source mode replaces the destination pixels, alpha included. With the default blending, the
    // transparent fill would change nothing and the half-covered fill would mix with the opaque
    // picture beneath it, leaving alpha at 255.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(43, 0, 21, 36, Qt::transparent);
    painter.fillRect(22, 0, 21, 36, QColor(40, 80, 160, 128));
    return image;
}

// Types that must hand the picture back bit for bit at the tested phases. Giving one of these
// numbers a visible effect means taking it out of its range here, or the sweep over all types
// fails.
bool unchangedType(int type)
{
    return type < 6 || (type >= 12 && type <= 15) || (type >= 22 && type <= 27) || (type >= 34 && type <= 37)
        || (type >= 44 && type <= 64) || (type >= 69 && type <= 105) || (type >= 178 && type <= 193);
}

TEST(ClipEffectPixels, EveryTypeKeepsSizeFormatAndPremultiplication)
{
    for (const QImage& picture : {opaquePicture(), partlyTransparentPicture()}) {
        for (int type = 0; type <= 273; ++type) {
            for (const double phase : {0.0, 0.5, 1.0}) {
                // A wrong size or format ends the test at once, while the other checks carry on
                // and report each failing type and phase. The same call is made twice and
                // compared, so a pass may not depend on unseeded randomness or on state left by an
                // earlier call.
                const QImage first = applied(picture, type, phase);
                ASSERT_EQ(first.size(), picture.size()) << type << " at " << phase;
                ASSERT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied) << type;
                EXPECT_TRUE(premultipliedValid(first)) << type << " at " << phase;
                EXPECT_EQ(first, applied(picture, type, phase)) << type << " at " << phase;
                if (unchangedType(type)) {
                    EXPECT_EQ(first, picture) << type << " at " << phase;
                }
            }
        }
    }
}

// A picture large enough for the passes to split it into bands, of odd size, with a colour
// ramp, soft alpha and a transparent corner.
QImage bandedPicture()
{
    QImage image(401, 241, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient ramp(0, 0, 401, 241);
    ramp.setColorAt(0, QColor(20, 200, 90));
    ramp.setColorAt(0.6, QColor(250, 30, 160, 140));
    ramp.setColorAt(1, QColor(10, 10, 255, 255));
    painter.fillRect(0, 0, 401, 241, ramp);
    // Needed for the corner to become transparent: painting transparent colour with the default
    // blending would leave the ramp there untouched.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(300, 180, 101, 61, Qt::transparent);
    return image;
}

// Hashes the raw pixel memory and keeps the first 16 hex digits. At four bytes per pixel the rows
// have no padding, so only picture content enters the hash. One channel of one pixel being off by
// a single level already gives another digest.
QString digest(const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// The pictures of the passes that paint into a buffer of their own or in place, over phases in
// and beyond 0..1; each row holds the digest of the whole series. The same pictures come out in
// place on a picture the caller owns and on a shared one, with one scratch kept across every
// row, size and pass, as a layer keeps it between frames.
TEST(ClipEffectPixels, PassesKeepTheirPixels)
{
    QThreadPool pool;
    struct Row {
        int type;
        const char* digest;
    };
    const Row rows[] = {
        {6, "0f4f8922dfbddde1"},
        {7, "38dbcb142ce8a67d"},
        {28, "bdc959ab4ac1ed75"},
        {29, "b2bc617532f8b031"},
        {8, "00f5a0ee1a0802ec"},
        {9, "dccb5529cc2b4017"},
        {20, "0cde8ab3c87ad452"},
        {21, "69f800a415f58696"},
        {31, "dccb5529cc2b4017"},
        {43, "0cde8ab3c87ad452"},
        {10, "43ab72ba7dc4d332"},
        {11, "5bf349cb80842055"},
        {16, "3de1f6d4be0dc6ce"},
        {17, "4883e628e84a8001"},
        {32, "df65caf26d1121dd"},
        {33, "70a5975f31938ccf"},
        {38, "09cd93b4486db390"},
        {39, "7e1bc7dc8591c796"},
        {30, "340d0d26c7744e3b"},
        {42, "f6f1a32a48f3def2"},
        {18, "dba21453b5ff9235"},
    };
    const QImage picture = bandedPicture();
    const QImage small = partlyTransparentPicture();
    // Declared outside both loops so that buffers left by one pass, size or phase are offered to
    // the next. Creating them per call would hide stale contents leaking into a later result.
    EffectScratch scratch;
    TransitionFieldCache fields;
    // Three passes in one list, run after each single pass, so the scratch also goes through a
    // multi-step chain before the next row begins.
    const EffectsLook chain = effectsLook({{"fxPasses",
        QJsonArray{QJsonObject{{"type", 17}, {"phase", 0.6}}, QJsonObject{{"type", 30}, {"phase", 0.4}},
            QJsonObject{{"type", 42}, {"phase", 0.3}}}}});
    for (const Row& row : rows) {
        // Takes in the digests of the seven phases one after another, so the expected string
        // depends on the phases and their order. Changing the list of phases invalidates every
        // row.
        QCryptographicHash series(QCryptographicHash::Sha1);
        for (const double phase : {-0.2, 0.0, 0.13, 0.5, 0.77, 1.0, 1.3}) {
            const QImage result = applied(picture, row.type, phase);
            series.addData(digest(result).toLatin1());
            // A deep copy is the only holder of its pixels, whereas the plain assignment further
            // down shares them with the source picture through Qt's implicit sharing. The two
            // cases exercise writing in place and having to leave the original alone.
            QImage owned = picture.copy();
            applyClipEffectPixels(owned, effect(row.type, phase), scratch, fields, pool);
            QImage shared = picture;
            applyClipEffectPixels(shared, effect(row.type, phase), scratch, fields, pool);
            // Another size in between, and a pass chain: results still held are never written.
            QImage other = small;
            applyClipEffectPixels(other, effect(row.type, phase), scratch, fields, pool);
            QImage chained = picture;
            applyClipEffectPixels(chained, chain, scratch, fields, pool);
            // The comparisons wait until all four in-place calls are done. If a later call reused
            // a buffer that an earlier result still holds, that earlier image would have changed
            // by now and would fail here.
            EXPECT_EQ(owned, result) << row.type << " at " << phase;
            EXPECT_EQ(shared, result) << row.type << " at " << phase;
            // Compares against a freshly painted picture, since a write through the shared image
            // would have altered the source itself.
            EXPECT_EQ(picture, bandedPicture()) << row.type << " at " << phase;
            EXPECT_EQ(other, applied(small, row.type, phase)) << row.type << " at " << phase;
            EXPECT_EQ(chained, renderClipEffectPixels(picture, chain)) << row.type;
        }
        EXPECT_EQ(series.result().toHex().left(16).toStdString(), std::string(row.digest)) << row.type;
    }
}

TEST(ClipEffectPixels, TransitionEntriesAndOrder)
{
    const QImage picture = opaquePicture();
    const EffectsLook transition = effectsLook(
        {{"fxPasses", QJsonArray{QJsonObject{{"transitionIndex", 29}, {"phase", 0.5}, {"pushOut", false}}}}});
    // A transition entry must give the same pixels as calling the transition directly with the
    // same index, phase and direction flag.
    EXPECT_EQ(renderClipEffectPixels(picture, transition), transitionLayer(picture, 29, 0.5, false));
    // A transition followed by a wash: the wash lands on the transition's output only.
    const EffectsLook both = effectsLook({{"fxPasses",
        QJsonArray{QJsonObject{{"transitionIndex", 1}, {"phase", 0.5}}, QJsonObject{{"type", 6}, {"phase", 0.5}}}}});
    const QImage result = renderClipEffectPixels(picture, both);
    // The transition leaves this spot on the right transparent, and the wash must not fill it. On
    // the left, the red quarter has no green of its own, so a green value above 200 shows that the
    // wash ran as well.
    EXPECT_EQ(qAlpha(result.pixel(60, 10)), 0);
    EXPECT_GT(qGreen(result.pixel(5, 5)), 200);
    // A pass list that is a number, a missing list, and entries that are not objects all leave the
    // picture as it was.
    EXPECT_EQ(renderClipEffectPixels(picture, effectsLook({{"fxPasses", 5}})), picture);
    EXPECT_EQ(renderClipEffectPixels(picture, effectsLook({})), picture);
    const EffectsLook oddEntries = effectsLook({{"fxPasses", QJsonArray{7, "x", QJsonArray{}}}});
    EXPECT_EQ(renderClipEffectPixels(picture, oddEntries), picture);
}

TEST(ClipEffectPixels, AliasesRunTheirPasses)
{
    const QImage picture = opaquePicture();
    EXPECT_EQ(applied(picture, 31, 0.3), applied(picture, 9, 0.3));
    EXPECT_EQ(applied(picture, 43, 0.3), applied(picture, 20, 0.3));
}

TEST(ColourWash, FlashWhitensOnlyOpaqueAreas)
{
    const QImage result = applied(partlyTransparentPicture(), 6, 0.5);
    const QRgb opaque = result.pixel(5, 5);
    EXPECT_EQ(qRed(opaque), 255);
    // The top left quarter is pure red, so its green comes entirely from the white flash: 255 *
    // 0.9 = 229.5, hence 230 with a tolerance of one level.
    EXPECT_NEAR(qGreen(opaque), 230, 1);
    EXPECT_EQ(qAlpha(result.pixel(60, 5)), 0);
    // Column 30 lies in the half-covered band. Its alpha must stay at 128, so the flash changes
    // colour without adding coverage.
    EXPECT_EQ(qAlpha(result.pixel(30, 5)), 128);
    for (const int type : {7, 28, 29, 106, 110, 122, 126, 196, 212, 218, 226, 244})
        EXPECT_EQ(qAlpha(applied(partlyTransparentPicture(), type, 0.5).pixel(60, 20)), 0) << type;
}

TEST(ColourWash, ColourGlitchTintReachesTransparentPixels)
{
    const QImage result = applied(partlyTransparentPicture(), 8, 0.5);
    const QRgb tint = result.pixel(62, 20);
    EXPECT_GT(qAlpha(tint), 0);
    EXPECT_GT(qRed(tint), qGreen(tint));
}

TEST(ClipReveals, WipeCircleAndBlinds)
{
    // Half of 64 columns is 32, so columns 0 to 31 stay and column 32 is the first one cleared.
    const QImage wipe = applied(opaquePicture(), 10, 0.5);
    EXPECT_EQ(qAlpha(wipe.pixel(31, 10)), 255);
    EXPECT_EQ(qAlpha(wipe.pixel(32, 10)), 0);
    // Circle radius hypot(64, 36) * 0.5 * 0.5 = 18.36 around (32, 18).
    const QImage circle = applied(opaquePicture(), 11, 0.5);
    EXPECT_EQ(qAlpha(circle.pixel(32 + 17, 18)), 255);
    EXPECT_EQ(qAlpha(circle.pixel(32 + 19, 18)), 0);
    EXPECT_EQ(applied(opaquePicture(), 11, 0), transparentCanvas(64, 36));
    EXPECT_EQ(applied(opaquePicture(), 10, 1), opaquePicture());
    // Checkerboard at half: even cells whole, odd cells not yet.
    const QImage checker = applied(opaquePicture(), 39, 0.5);
    EXPECT_EQ(qAlpha(checker.pixel(4, 2)), 255);
    EXPECT_EQ(qAlpha(checker.pixel(12, 2)), 0);
}

TEST(BlurPass, RadiusAndEdgeAveraging)
{
    QThreadPool pool;
    QImage line(5, 1, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::transparent);
    line.setPixel(2, 0, qRgba(255, 255, 255, 255));
    // Radius 1 averages three pixels, so the single opaque one spreads as 255 / 3 = 85 to each
    // neighbour. Pixel 0 sees only columns 0 and 1, both empty, and stays at 0.
    const QImage blurred = blurPass(line, 1, true, pool);
    EXPECT_EQ(qAlpha(blurred.pixel(1, 0)), 85);
    EXPECT_EQ(qAlpha(blurred.pixel(3, 0)), 85);
    EXPECT_EQ(qAlpha(blurred.pixel(0, 0)), 0);
    QImage edge(3, 1, QImage::Format_ARGB32_Premultiplied);
    edge.fill(Qt::transparent);
    edge.setPixel(0, 0, qRgba(255, 255, 255, 255));
    // The average divides by the pixels inside the image, not by the full window. At the left edge
    // two remain, giving 255 / 2 = 127 after truncation. Radius 5 covers the whole three-pixel row
    // from any position, so the result is 255 / 3 = 85.
    EXPECT_EQ(qAlpha(blurPass(edge, 1, true, pool).pixel(0, 0)), 127);
    EXPECT_EQ(qAlpha(blurPass(edge, 5, true, pool).pixel(2, 0)), 85);
    // Rotating the row turns it into a column with the opaque pixel on top. The vertical pass must
    // then give the same 127 as the horizontal one.
    const QImage column = blurPass(edge.transformed(QTransform().rotate(90)), 1, false, pool);
    EXPECT_EQ(qAlpha(column.pixel(0, 0)), 127);
    // Blur in at its start: a radius of at least 1 softens the quarter edges.
    const QImage softened = applied(opaquePicture(), 18, 0);
    EXPECT_NE(softened, opaquePicture());
    // The two blur types run in opposite directions: 18 ends on the untouched picture, while 19
    // starts from it.
    EXPECT_EQ(applied(opaquePicture(), 18, 1), opaquePicture());
    EXPECT_EQ(applied(opaquePicture(), 19, 0), opaquePicture());
}

TEST(RgbSplit, ReadsTwoColumnsAway)
{
    // Red rises by 4 and blue by 3 per column, so a channel value tells which column it was read
    // from. Green is constant and would show any unwanted change.
    QImage ramp(64, 4, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 4; ++y)
            ramp.setPixel(x, y, qRgba(4 * x, 100, 3 * x, 255));
    }
    // D = roundAway(64 * 0.025) = 2 at full pulse.
    const QImage split = applied(ramp, 30, 0.5);
    // Blue comes from two columns to the right, 3 * 12 = 36, and red from two to the left, 4 * 8 =
    // 32. At column 63 the blue source would lie outside the image, yet the result is the last
    // column's own 189 and not 0.
    EXPECT_EQ(qBlue(split.pixel(10, 1)), 3 * 12);
    EXPECT_EQ(qRed(split.pixel(10, 1)), 4 * 8);
    EXPECT_EQ(qGreen(split.pixel(10, 1)), 100);
    EXPECT_EQ(qRed(split.pixel(0, 1)), 0);
    EXPECT_EQ(qBlue(split.pixel(63, 1)), 3 * 63);
}

TEST(RowDisplacement, ScanGlitchMovesRowsSideways)
{
    QImage ramp(400, 20, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 20; ++y)
            ramp.setPixel(x, y, qRgba(x % 256, 0, 0, 255));
    }
    // Row 0 at phase 0.5: dx = sin(17.5) * 400 * 0.025 = -9.80.
    const QImage moved = applied(ramp, 9, 0.5);
    // Red equals the column number here, so a value near 110 at column 100 means the row moved
    // left by about ten pixels. Column 395 would need a source near 405, past the width of 400,
    // and so stays transparent.
    EXPECT_NEAR(qRed(moved.pixel(100, 0)), 110, 1);
    EXPECT_EQ(qAlpha(moved.pixel(395, 0)), 0);
    // Odd height: the last strip is one row high and still drawn.
    const QImage odd = applied(ramp.copy(0, 0, 400, 19), 20, 0.5);
    EXPECT_EQ(qAlpha(odd.pixel(200, 18)), 255);
}

TEST(Perspective, PullsTheTopLeftCornerIn)
{
    const QImage warped = applied(opaquePicture(), 42, 0.5);
    EXPECT_EQ(qAlpha(warped.pixel(3, 0)), 0);
    EXPECT_EQ(qAlpha(warped.pixel(1, 35)), 255);
    EXPECT_EQ(applied(opaquePicture(), 42, 0), opaquePicture());
}

TEST(StudioPasses, WarmGlowLightsItsCentre)
{
    const QImage dark = solidImage(100, 60, Qt::black);
    // Centre (100 * 0.405, 60 * 0.92) at phase 0.5.
    const QRgb lit = applied(dark, 106, 0.5).pixel(40, 55);
    EXPECT_GT(qRed(lit), qGreen(lit));
    EXPECT_GT(qGreen(lit), qBlue(lit));
    EXPECT_GT(qRed(lit), 100);
}

// Counts bright areas by flood fill: each unvisited pixel with red of at least 40 starts a new
// area, and everything reachable from it through horizontal or vertical neighbours is marked as
// part of it.
int blobs(const QImage& image)
{
    std::vector<bool> seen(size_t(image.width() * image.height()), false);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[size_t(y * image.width() + x)] || qRed(image.pixel(x, y)) < 40)
                continue;
            ++count;
            std::vector<QPoint> stack{QPoint(x, y)};
            seen[size_t(y * image.width() + x)] = true;
            while (!stack.empty()) {
                const QPoint at = stack.back();
                stack.pop_back();
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint next = at + step;
                    // The bounds test must come first, because the row-major index of a point
                    // outside the image would hit a wrong element or leave the vector.
                    if (!image.rect().contains(next) || seen[size_t(next.y() * image.width() + next.x())]
                        || qRed(image.pixel(next)) < 40)
                        continue;
                    // Marked when pushed, not when popped, so a pixel with several bright
                    // neighbours enters the stack only once.
                    seen[size_t(next.y() * image.width() + next.x())] = true;
                    stack.push_back(next);
                }
            }
        }
    }
    return count;
}

TEST(StudioPasses, SparksAreSixtyFiveParticlesAtMost)
{
    const QImage sparks = applied(solidImage(480, 360, Qt::black), 116, 0.37);
    // Particles that touch count as one and faint ones fall below the threshold, so the count may
    // be lower than the number drawn. That is why the lower limit is a loose 30.
    const int count = blobs(sparks);
    EXPECT_GT(count, 30);
    EXPECT_LE(count, 65);
    EXPECT_EQ(sparks, applied(solidImage(480, 360, Qt::black), 116, 0.37));
    EXPECT_NE(sparks, applied(solidImage(480, 360, Qt::black), 116, 0.38));
}

// Sums the blue channel over the image. On a black background only the drawn streaks contribute,
// so the total grows with their number, length and brightness.
qint64 ink(const QImage& image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qBlue(image.pixel(x, y));
    }
    return sum;
}

TEST(StudioPasses, HeavyRainHasMoreAndLongerStreaksThanDrizzle)
{
    const QImage heavy = applied(solidImage(480, 360, Qt::black), 195, 0.4);
    const QImage drizzle = applied(solidImage(480, 360, Qt::black), 194, 0.4);
    EXPECT_GT(ink(heavy), 3 * ink(drizzle));
    EXPECT_GT(ink(drizzle), 0);
    EXPECT_EQ(heavy, applied(solidImage(480, 360, Qt::black), 195, 0.4));
}

TEST(StudioPasses, LetterboxBarsAndSliceGlitch)
{
    const QImage bars = applied(opaquePicture(), 122, 0.5);
    // Row 2 is inside the top bar and row 6 already shows the red quarter, which places the bar's
    // edge between them.
    EXPECT_EQ(bars.pixel(10, 2), qRgb(0, 0, 0));
    EXPECT_EQ(bars.pixel(10, 6), qRgb(255, 0, 0));
    EXPECT_EQ(applied(opaquePicture(), 122, 0), opaquePicture());
    // Slice offsets hold within one fortieth of the effect.
    EXPECT_EQ(applied(opaquePicture(), 138, 0.301), applied(opaquePicture(), 138, 0.32));
    // In fortieths, 0.301 is 12.04 and 0.32 is 12.8, both in step 12, while 0.33 is 13.2 and falls
    // into step 13, where the picture must differ.
    EXPECT_NE(applied(opaquePicture(), 138, 0.301), applied(opaquePicture(), 138, 0.33));
}

TEST(RevealMasks, HalfProgressAndDirections)
{
    const QImage split = applied(opaquePicture(), 150, 0.5);
    EXPECT_EQ(qAlpha(split.pixel(10, 18)), 0);
    EXPECT_EQ(split.pixel(20, 5), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(split.pixel(54, 18)), 0);
    EXPECT_EQ(applied(opaquePicture(), 150, 0), transparentCanvas(64, 36));
    EXPECT_EQ(applied(opaquePicture(), 150, 1), opaquePicture());
    // Type 164 runs the other way from 150: whole at phase 0 and empty at phase 1.
    EXPECT_EQ(applied(opaquePicture(), 164, 0), opaquePicture());
    EXPECT_EQ(applied(opaquePicture(), 164, 1), transparentCanvas(64, 36));
    // Clock wipe at a quarter: twelve to three o'clock only.
    const QImage clock = applied(opaquePicture(), 67, 0.25);
    // The three samples lie in the upper right, upper left and lower right quarters around the
    // centre (32, 18).
    EXPECT_EQ(qAlpha(clock.pixel(45, 8)), 255);
    EXPECT_EQ(qAlpha(clock.pixel(20, 8)), 0);
    EXPECT_EQ(qAlpha(clock.pixel(45, 28)), 0);
}

TEST(RevealMasks, ClearingWipesEraseWithoutRecolouring)
{
    const QImage picture = opaquePicture();
    // The edge is at 64 * 0.3 = 19.2 across and 36 * 0.3 = 10.8 down. The samples at columns 18
    // and 20 and rows 9 and 12 lie on either side, clear of the pixel that the edge cuts through.
    // Types 271 and 272 erase the part that 259 and 260 keep.
    const QImage keepLeft = applied(picture, 259, 0.3);
    EXPECT_EQ(keepLeft.pixel(18, 5), picture.pixel(18, 5));
    EXPECT_EQ(qAlpha(keepLeft.pixel(20, 5)), 0);
    const QImage clearLeft = applied(picture, 271, 0.3);
    EXPECT_EQ(qAlpha(clearLeft.pixel(18, 5)), 0);
    EXPECT_EQ(clearLeft.pixel(20, 5), picture.pixel(20, 5));
    const QImage keepTop = applied(picture, 260, 0.3);
    EXPECT_EQ(keepTop.pixel(5, 9), picture.pixel(5, 9));
    EXPECT_EQ(qAlpha(keepTop.pixel(5, 12)), 0);
    const QImage clearTop = applied(picture, 272, 0.3);
    EXPECT_EQ(qAlpha(clearTop.pixel(5, 9)), 0);
    EXPECT_EQ(clearTop.pixel(5, 12), picture.pixel(5, 12));
}

TEST(ExpandedPasses, PatternTileSideAndMagnifier)
{
    // Type 208 keeps the lens centre in place: at phase 0 the lens sits at (0.5 w, 0.7 h).
    QImage marked = solidImage(100, 100, Qt::darkGray);
    // One yellow pixel on grey of level 128 marks the lens centre. Red above 150 at the diagonal
    // neighbour too means that the mark was enlarged, as the plain background would stay below
    // that limit.
    marked.setPixel(50, 70, qRgb(255, 255, 0));
    const QImage magnified = applied(marked, 208, 0);
    EXPECT_GT(qRed(magnified.pixel(50, 70)), 150);
    EXPECT_GT(qRed(magnified.pixel(51, 71)), 150);
    EXPECT_NE(applied(marked, 226, 0.5), marked);
}

} // namespace
