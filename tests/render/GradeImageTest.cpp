/*
 * Checks colour grading from a settings document down to single pixels, mostly against values
 * worked out by hand. The picture tests lay a few keys over the grade defaults, build a look from
 * them and grade through a RenderCaches that lives in the test, so no cube or decoded stroke
 * carries over from one test to the next. Where a test reads the counters of those caches, the
 * order of its grades is part of the test. Other tests call the cube key, the cube cache, the mask
 * blend and the picture statistics directly, without grading a picture.
 */
#include "MatteTestImages.h"
#include "model/settings/ColorGrade.h"
#include "render/ColorGrade.h"
#include "render/ColorGradePipeline.h"
#include "render/ColorStatistics.h"
#include "render/RenderCaches.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using tesk::testing::largestDifference;

// The grade defaults with some keys set: also the merged settings of such a document.
QJsonObject graded(std::initializer_list<std::pair<const char*, QJsonValue>> keys)
{
    // Starting from the defaults keeps the sections a test does not name switched off; insert
    // replaces a default of the same key, and the later of two equal keys wins.
    QJsonObject settings = colorDefaults();
    for (const auto& [key, value] : keys)
        settings.insert(QLatin1String(key), value);
    return settings;
}

// The grade of a settings document, through the look built from it as every painter builds it.
QImage gradeDocument(const QImage& picture, const QJsonObject& settings, RenderCaches& caches)
{
    // The caches come from the caller, so two calls with the same object can share a cube and the
    // counters add up over a whole test.
    return gradeImage(picture, gradeLook(settings), caches);
}

// Every colour of a small range in a pattern that differs per row, some of it transparent.
QImage pattern(int width, int height)
{
    // The constructor leaves the pixels undefined, but the loops set each one. The format is not
    // premultiplied, so a transparent pixel keeps its colour: (0, 0) is (0, 0, 11) with alpha 0,
    // and (1, 0) is (7, 3, 11) with alpha 255.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgba((x * 7 + y) & 255, (y * 5 + x * 3) & 255, (x * y + 11) & 255, (x + y) % 5 == 0 ? 0 : 255));
    return image;
}

TEST(GradeImage, WithoutASwitchOnThePictureComesBackAsItWas)
{
    RenderCaches caches;
    // Graded pictures come back as ARGB32, so a result that is still RGB888 shows that the picture
    // was handed back and not merely graded to equal colours.
    QImage picture(6, 4, QImage::Format_RGB888);
    picture.fill(qRgb(10, 120, 230));
    // None of these switches a section on: an empty document, the defaults, an unrelated switch
    // beside a strong saturation, and a number 1 beside a key in the wrong case.
    const QJsonObject documents[]
        = {QJsonObject(), colorDefaults(), QJsonObject{{"gradeAdjustmentLayer", true}, {"gradeSaturation", 80}},
            QJsonObject{{"gradeAdjustEnabled", 1}, {"GradeAdjustEnabled", true}}};
    for (const QJsonObject& document : documents) {
        const QImage result = gradeDocument(picture, document, caches);
        EXPECT_EQ(result.format(), QImage::Format_RGB888);
        EXPECT_EQ(result, picture);
    }
    // A null picture stays null even with a section switched on, so callers need not test for it
    // first.
    EXPECT_TRUE(gradeDocument(QImage(), graded({{"gradeAdjustEnabled", true}}), caches).isNull());
}

QImage filled(QSize size, QRgb colour)
{
    // A new QImage of a given size holds undefined pixels until it is filled.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(GradeImage, NeutralSectionsGiveThePictureBackTransparentPixelsToo)
{
    RenderCaches caches;
    const QImage input = pattern(40, 30);
    // Each section is switched on alone with its default amounts, so the picture does pass through
    // the grade and a failure names its section. A difference of 1 is allowed for rounding.
    for (const char* section : {"gradeAdjustEnabled", "gradeRgbEnabled", "gradeHslEnabled", "gradeWheelsEnabled"}) {
        const QImage result = gradeDocument(input, graded({{section, true}}), caches);
        ASSERT_EQ(result.format(), QImage::Format_ARGB32) << section;
        EXPECT_LE(largestDifference(result, input), 1) << section;
    }
}

TEST(GradeImage, HandWorkedColoursOfSaturationCurvesAndVignette)
{
    RenderCaches caches;
    // Without saturation every colour is a grey; a transparent pixel is graded as well and stays transparent.
    QImage colours(3, 1, QImage::Format_ARGB32);
    colours.setPixel(0, 0, qRgba(200, 100, 0, 255));
    colours.setPixel(1, 0, qRgba(10, 240, 90, 255));
    colours.setPixel(2, 0, qRgba(250, 20, 20, 0));
    const QImage grey
        = gradeDocument(colours, graded({{"gradeAdjustEnabled", true}, {"gradeSaturation", -100}}), caches);
    for (int x = 0; x < 3; ++x) {
        const QRgb p = grey.pixel(x, 0);
        EXPECT_LE(std::abs(qRed(p) - qGreen(p)), 1) << x;
        EXPECT_LE(std::abs(qGreen(p) - qBlue(p)), 1) << x;
        EXPECT_EQ(qAlpha(p), qAlpha(colours.pixel(x, 0))) << x;
    }
    EXPECT_NE(grey.pixel(2, 0), colours.pixel(2, 0));

    // The green curve through (0, 0.1) and (1, 0.9) lifts black's green to 26 and lowers white's to 230.
    QImage ends(2, 1, QImage::Format_ARGB32);
    ends.setPixel(0, 0, qRgb(0, 0, 0));
    ends.setPixel(1, 0, qRgb(255, 255, 255));
    // The end points give 0.1 × 255 = 25.5 and 0.9 × 255 = 229.5, hence 26 and 230 with a
    // tolerance of 1. Red of black and blue of white must not move, since only the green curve is
    // set.
    const QImage curved = gradeDocument(ends,
        graded({{"gradeRgbEnabled", true},
            {"gradeCurveGreen", QJsonArray{QJsonArray{0, 0.1}, QJsonArray{0.5, 0.7}, QJsonArray{1, 0.9}}}}),
        caches);
    EXPECT_NEAR(qGreen(curved.pixel(0, 0)), 26, 1);
    EXPECT_NEAR(qGreen(curved.pixel(1, 0)), 230, 1);
    EXPECT_NEAR(qRed(curved.pixel(0, 0)), 0, 1);
    EXPECT_NEAR(qBlue(curved.pixel(1, 0)), 255, 1);

    // Vignette 50 on grey 200 over 40 × 20: the centre keeps 200; (30, 5) lies 0.25 of each side
    // out, 2 × (0.25² + 0.25²) = 0.25 of the way, so 200 × (1 − 0.5 × 0.25) = 175; the corner
    // lies all the way out, 200 × 0.5 = 100.
    const QImage vignetted = gradeDocument(filled(QSize(40, 20), qRgb(200, 200, 200)),
        graded({{"gradeAdjustEnabled", true}, {"gradeVignette", 50}}), caches);
    EXPECT_NEAR(qRed(vignetted.pixel(20, 10)), 200, 1);
    EXPECT_NEAR(qRed(vignetted.pixel(30, 5)), 175, 1);
    EXPECT_NEAR(qRed(vignetted.pixel(0, 0)), 100, 1);
}

TEST(GradeImage, GrainIsFixedPerPositionAndCentredOnThePicture)
{
    RenderCaches caches;
    // An even grey makes each deviation from 128 the work of the grain alone.
    const QImage grey = filled(QSize(64, 64), qRgb(128, 128, 128));
    const QJsonObject settings = graded({{"gradeAdjustEnabled", true}, {"gradeGrain", 100}});
    const QImage first = gradeDocument(grey, settings, caches);
    // The second grade must equal the first to the bit: the grain may not draw on a running random
    // state, or a still picture would flicker between paints.
    EXPECT_EQ(gradeDocument(grey, settings, caches), first);
    double sum = 0;
    QSet<int> values;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // 0.07 × 255 = 17.85, which rounds to the 18 allowed below.
            const QRgb p = first.pixel(x, y);
            // At most 7 % of the range either way, alike on the three channels.
            ASSERT_LE(std::abs(qRed(p) - 128), 18) << x << "," << y;
            ASSERT_EQ(qRed(p), qGreen(p));
            ASSERT_EQ(qGreen(p), qBlue(p));
            sum += qRed(p);
            values.insert(qRed(p));
        }
    }
    // Over 4096 pixels the grain must lighten about as much as it darkens, or it would shift the
    // brightness of the whole picture.
    EXPECT_NEAR(sum / (64 * 64), 128, 1.5);
    // The limit of 18 leaves at most 37 values, 110 to 146; more than 20 of them must occur, so a
    // grain of just a few steps fails.
    EXPECT_GT(values.size(), 20);
}

TEST(GradeImage, BandedPicturesJoinWithoutASeam)
{
    RenderCaches caches;
    // 481 × 545 is one pixel more than is graded in the calling thread, so it is graded in four
    // bands of about 136 rows; a strip across the first seam graded alone (in one piece) must
    // match, but for its own border rows which the sharpening leaves alone.
    const QJsonObject settings = graded({{"gradeAdjustEnabled", true}, {"gradeSaturation", -40}, {"gradeContrast", 30},
        {"gradeSharpen", 30}, {"gradeClarity", 10}});
    // The settings above leave grain and vignette alone on purpose: both depend on where a pixel
    // lies in its picture, so a strip cut out and graded alone could not match with them.
    const QImage input = pattern(481, 545);
    const QImage whole = gradeDocument(input, settings, caches);
    // Rows 116 to 155, with the seam near row 136 about in the middle. At 481 × 40 = 19240 pixels
    // the strip stays far below the size that is split into bands.
    const QRect strip(0, 116, 481, 40);
    const QImage alone = gradeDocument(input.copy(strip), settings, caches);
    // Relative to the strip, not to the picture: its rows 1 to 38 are the picture's rows 117 to
    // 154, which have real neighbours above and below in both grades.
    const QRect inner(1, 1, strip.width() - 2, strip.height() - 2);
    EXPECT_EQ(whole.copy(strip).copy(inner), alone.copy(inner));
}

TEST(GradeImage, FlashAndDimActOnTheBeatAndNotWithTheBeatSwitchOff)
{
    RenderCaches caches;
    // Grey 100 is 0.392 of the range. A flash adds a quarter of the beat's amount (pulse × strength):
    // 0.392 + 0.25 = 0.642, 164; at the default strength of 50 and pulse 50 it adds 0.0625, 116.
    // A dim takes 65 % of the amount away: 100 × 0.35 = 35.
    struct Row {
        const char* reason;
        QJsonObject settings;
        // The value expected on red, green and blue alike.
        int grey;
    };
    // In steps of 255 the full flash adds 63.75 to 100, giving 164, and the half flash adds 15.9,
    // giving 116. The last row keeps another section on, so the picture is still graded and only
    // the beat's own switch can hold the flash back.
    const Row rows[] = {
        {"flash",
            graded({{"gradeBeatEnabled", true}, {"gradeBeatStyle", 1}, {"gradeBeatPulse", 100},
                {"gradeBeatStrength", 100}}),
            164},
        {"dim",
            graded({{"gradeBeatEnabled", true}, {"gradeBeatStyle", 3}, {"gradeBeatPulse", 100},
                {"gradeBeatStrength", 100}}),
            35},
        {"halfFlash", graded({{"gradeBeatEnabled", true}, {"gradeBeatStyle", 1}, {"gradeBeatPulse", 50}}), 116},
        {"noPulse", graded({{"gradeBeatEnabled", true}, {"gradeBeatStyle", 1}, {"gradeBeatPulse", 0}}), 100},
        {"switchOff",
            graded({{"gradeAdjustEnabled", true}, {"gradeBeatEnabled", false}, {"gradeBeatStyle", 1},
                {"gradeBeatPulse", 100}, {"gradeBeatStrength", 100}}),
            100},
    };
    // Alpha 200 must come through each row unchanged, so a beat that also acted on alpha would
    // fail.
    const QImage grey = filled(QSize(4, 4), qRgba(100, 100, 100, 200));
    for (const Row& row : rows) {
        const QImage result = gradeDocument(grey, row.settings, caches);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(result.pixel(x, y), qRgba(row.grey, row.grey, row.grey, 200)) << row.reason;
    }
}

TEST(GradeImage, TheBeatBlurOfA1920WideFrameTapsAtItsRadius)
{
    RenderCaches caches;
    // One white pixel on a clear line makes the blur print its own taps. The second row stays
    // empty, which shows that nothing spreads to the row below.
    QImage line(1920, 2, QImage::Format_ARGB32);
    line.fill(qRgba(0, 0, 0, 0));
    line.setPixel(960, 0, qRgba(255, 255, 255, 255));
    const QImage result = gradeDocument(line,
        graded(
            {{"gradeBeatEnabled", true}, {"gradeBeatStyle", 2}, {"gradeBeatPulse", 100}, {"gradeBeatStrength", 100}}),
        caches);
    // Radius 23: the taps at −23, −11, 0, 11 and 23 each carry a fifth of the one white pixel.
    for (int x = 0; x < 1920; ++x) {
        // 960 − 23 = 937, 960 − 11 = 949, 960 + 11 = 971 and 960 + 23 = 983. Each tap holds 255 /
        // 5 = 51 in alpha as well as in the colours, so the four channels are averaged alike and
        // the colours are not divided by the alpha.
        const bool tap = x == 937 || x == 949 || x == 960 || x == 971 || x == 983;
        ASSERT_EQ(result.pixel(x, 0), tap ? qRgba(51, 51, 51, 51) : qRgba(0, 0, 0, 0)) << x;
        ASSERT_EQ(result.pixel(x, 1), qRgba(0, 0, 0, 0)) << x;
    }
    // Below a thousandth of the range the beat does not blur.
    EXPECT_EQ(gradeDocument(line,
                  graded({{"gradeBeatEnabled", true}, {"gradeBeatStyle", 2}, {"gradeBeatPulse", 0.1},
                      {"gradeBeatStrength", 100}}),
                  caches)
                  .pixel(960, 0),
        qRgba(255, 255, 255, 255));
}

TEST(GradeImage, SharpeningLeavesTheBorderAndSmallOrNegativeAmountsAlone)
{
    RenderCaches caches;
    // Big enough for a 3 × 3 interior whose pixels have all four neighbours. The dark pixel at (0,
    // 2) lies on the border, to be read by its neighbour but not changed itself.
    QImage spot(5, 5, QImage::Format_ARGB32);
    spot.fill(qRgb(100, 100, 100));
    spot.setPixel(2, 2, qRgb(200, 200, 200));
    spot.setPixel(0, 2, qRgb(40, 40, 40));
    const QImage sharp = gradeDocument(spot, graded({{"gradeAdjustEnabled", true}, {"gradeSharpen", 100}}), caches);
    // Half the distance from the mean of the four direct neighbours is added: 200 + (200 − 100) /
    // 2 = 250.
    EXPECT_EQ(qRed(sharp.pixel(2, 2)), 250);
    // 100 + (100 − 125) / 2 = 87.5, away from zero; the left neighbour sees the darker border.
    EXPECT_EQ(qRed(sharp.pixel(2, 1)), 88);
    // The neighbours are 40, 200, 100 and 100 with a mean of 110, so 100 + (100 − 110) / 2 = 95.
    // Reading an already sharpened centre of 250 instead of 200 would give another result, so the
    // pass must read the unsharpened pixels.
    EXPECT_EQ(qRed(sharp.pixel(1, 2)), 95);
    // Walks the four edges at once; the corners are met twice, which does no harm.
    for (int i = 0; i < 5; ++i) {
        for (const QPoint border : {QPoint(i, 0), QPoint(i, 4), QPoint(0, i), QPoint(4, i)})
            EXPECT_EQ(sharp.pixel(border), spot.pixel(border)) << border.x() << "," << border.y();
    }

    // Clarity at −80 against a sharpening of 50 must give the picture back as it was, not a
    // softened one.
    EXPECT_EQ(gradeDocument(
                  spot, graded({{"gradeAdjustEnabled", true}, {"gradeSharpen", 50}, {"gradeClarity", -80}}), caches),
        spot);
    // Sharpening belongs to the adjust section. The RGB section keeps the grade running here, so
    // this shows the amount being ignored and not the whole grade being skipped.
    EXPECT_EQ(gradeDocument(spot,
                  graded({{"gradeAdjustEnabled", false}, {"gradeRgbEnabled", true}, {"gradeSharpen", 100}}), caches),
        spot);
    // Two columns wide, the picture is all border: no pixel has a neighbour on both sides, and the
    // pass must leave it alone without reading past the edge.
    const QImage narrow = spot.copy(0, 0, 2, 5);
    EXPECT_EQ(gradeDocument(narrow, graded({{"gradeAdjustEnabled", true}, {"gradeSharpen", 100}}), caches), narrow);
}

TEST(GradeImage, ARepeatedGradeBuildsItsCubeOnceAndPixelAmountsReuseIt)
{
    RenderCaches caches;
    const QImage input = pattern(20, 20);
    QJsonObject settings = graded({{"gradeAdjustEnabled", true}, {"gradeSaturation", 37}});
    const QImage first = gradeDocument(input, settings, caches);
    // The counter goes up when a cube is built and stays when a cached one is used, so it tells
    // the two apart where the pixels could not.
    EXPECT_EQ(caches.cubeBuilds.load(), 1);
    EXPECT_EQ(gradeDocument(input, settings, caches), first);
    EXPECT_EQ(caches.cubeBuilds.load(), 1);

    // The keys pile up, as settings is not reset between rounds. The colour range's hue counts
    // among them because its section is switched off.
    for (const auto& [key, value] :
        std::initializer_list<std::pair<const char*, QJsonValue>>{{"gradeGrain", 40}, {"gradeVignette", -20},
            {"gradeSharpen", 10}, {"gradeMaskEnabled", true}, {"gradeMaskInvert", true}, {"gradeHsl0Hue", 50}}) {
        // This replaces the default already present, so the document keeps its set of keys and
        // only the one value differs from the round before.
        settings.insert(QLatin1String(key), value);
        gradeDocument(input, settings, caches);
        EXPECT_EQ(caches.cubeBuilds.load(), 1) << key;
    }
    // One step of an amount that does shape the cube, from 37 to 38, is enough for a second build.
    settings.insert(QLatin1String("gradeSaturation"), 38);
    gradeDocument(input, settings, caches);
    EXPECT_EQ(caches.cubeBuilds.load(), 2);
}

TEST(GradeImage, CorrectGivesEachFrameItsOwnCubeAndANinthEvictsTheOldest)
{
    RenderCaches caches;
    // Correct works from the mean colour of the picture, so one settings document needs a cube for
    // each frame with another mean.
    const QJsonObject settings = graded({{"gradeCorrectEnabled", true}, {"gradeCorrectAmount", 73}});
    QList<QImage> frames;
    for (int i = 0; i < 9; ++i) {
        QImage frame(8, 8, QImage::Format_ARGB32);
        // Red rises and blue falls with i, from (40, 90, 160) to (120, 90, 120), so no two frames
        // share a mean.
        frame.fill(qRgb(40 + 10 * i, 90, 160 - 5 * i));
        frames << frame;
    }
    for (const QImage& frame : std::as_const(frames))
        gradeDocument(frame, settings, caches);
    // Nine builds with room for eight: the cube of frame 0 has gone by now.
    EXPECT_EQ(caches.cubeBuilds.load(), 9);
    // The order matters. Frames 8 and 1, the newest and the oldest still held, must be hits, which
    // shows that just one cube was dropped; asking for frame 0 first would build its cube again
    // and push out that of frame 1.
    gradeDocument(frames[8], settings, caches);
    gradeDocument(frames[1], settings, caches);
    EXPECT_EQ(caches.cubeBuilds.load(), 9);
    gradeDocument(frames[0], settings, caches);
    EXPECT_EQ(caches.cubeBuilds.load(), 10);

    // The frame's own mean shapes the cube: one colour grades apart on two frames of other means.
    QImage bluish = frames[0].copy();
    // The shared pixel is one of 64 and hardly moves the means: the red mean of frame 0 goes from
    // 40 to 41.25, while that of frame 8 stays at 120.
    QImage reddish = frames[8].copy();
    bluish.setPixel(0, 0, qRgb(120, 120, 120));
    reddish.setPixel(0, 0, qRgb(120, 120, 120));
    EXPECT_NE(
        gradeDocument(bluish, settings, caches).pixel(0, 0), gradeDocument(reddish, settings, caches).pixel(0, 0));
}

TEST(GradeCubeCache, KeepsTheFirstCubeOfAKeyAndDropsTheLeastRecentlyUsed)
{
    grade::CubeCache cache;
    // Each call makes a new object, so comparing pointers tells which cube the cache holds even
    // though the contents are alike.
    const auto cube = [] { return std::make_shared<const grade::Cube>(); };
    const auto first = cube();
    // The returned cube is the one to use from here on: when two callers have built the same key,
    // both end up with the cube that was published first. The last argument is the number of cubes
    // to keep.
    EXPECT_EQ(grade::publishCube(cache, "a", first, 8), first);
    EXPECT_EQ(grade::publishCube(cache, "a", cube(), 8), first) << "the first cube for a key wins";
    EXPECT_EQ(grade::cachedCube(cache, "a"), first);
    // An unknown key gives null and not an empty cube, so a caller can tell that it has to build
    // one.
    EXPECT_EQ(grade::cachedCube(cache, "b"), nullptr);
    // Seven keys, b to h, which with "a" fill the cache to its limit of 8 without dropping
    // anything yet.
    for (char k = 'b'; k <= 'h'; ++k)
        grade::publishCube(cache, QByteArray(1, k), cube(), 8);
    // "a" is the oldest; using it makes "b" the one to go.
    ASSERT_NE(grade::cachedCube(cache, "a"), nullptr);
    // The ninth key goes over the limit. Dropping by age of entry would remove "a"; dropping by
    // last use removes "b", as the lookup above counts as a use.
    grade::publishCube(cache, "i", cube(), 8);
    EXPECT_EQ(cache.entries.size(), 8);
    EXPECT_EQ(grade::cachedCube(cache, "b"), nullptr);
    EXPECT_NE(grade::cachedCube(cache, "a"), nullptr);
    EXPECT_NE(grade::cachedCube(cache, "i"), nullptr);
}

QByteArray cubeKey(const QJsonObject& settings, const ColorStatistics& statistics = {}, const QByteArray& lut = {})
{
    // Left out, the statistics and the LUT stand for a grade that uses neither, so a test passes
    // only what it is about.
    return grade::cubeKey(gradeLook(settings), statistics, lut);
}

TEST(GradeCubeKey, ChangesExactlyWithWhatShapesTheCube)
{
    // The base switches on a section, a blur beat and the mask, so that the rows below can change
    // the keys of parts that are active and not only of idle ones.
    const QJsonObject base = graded({{"gradeAdjustEnabled", true}, {"gradeSaturation", 12}, {"gradeBeatEnabled", true},
        {"gradeBeatStyle", 2}, {"gradeBeatStrength", 70}, {"gradeBeatPulse", 20}, {"gradeMaskEnabled", true}});
    const QByteArray key = cubeKey(base);
    // Takes a fresh copy of the base for each call, so a row differs from it by its own keys and
    // by nothing set in an earlier row.
    const auto with = [&](std::initializer_list<std::pair<const char*, QJsonValue>> keys) {
        QJsonObject settings = base;
        for (const auto& [name, value] : keys)
            settings.insert(QLatin1String(name), value);
        return settings;
    };
    struct Row {
        const char* reason;
        QJsonObject settings;
        // Whether the key must equal that of the base. A key that changes too readily costs
        // needless builds; one that changes too rarely shows the colours of another look.
        bool sameCube;
    };
    const Row rows[] = {
        {"the pixel pass's grain", with({{"gradeGrain", 30}}), true},
        {"the pixel pass's sharpening and clarity", with({{"gradeSharpen", 40}, {"gradeClarity", 10}}), true},
        {"the pixel pass's vignette", with({{"gradeVignette", 60}}), true},
        {"a colour range of a section that is off", with({{"gradeHsl2Sat", 40}}), true},
        {"the wheels of a section that is off", with({{"gradeLiftR", 40}}), true},
        {"the mask's shapes", with({{"gradeMaskShapes", QJsonArray{QJsonObject{{"id", "a"}, {"type", "circle"}}}}}),
            true},
        {"the pulse of a blur beat", with({{"gradeBeatPulse", 80}}), true},
        {"an amount of a section that is on", with({{"gradeSaturation", 13}}), false},
        {"a section switched on", with({{"gradeHslEnabled", true}}), false},
        {"a beat that turns to grey", with({{"gradeBeatStyle", 4}}), false},
        {"a beat that turns the hue", with({{"gradeBeatStyle", 5}}), false},
    };
    // Both directions are checked by one comparison: grain at 30 must give the very key of the
    // base, while saturation going from 12 to 13 must not.
    for (const Row& row : rows)
        EXPECT_EQ(cubeKey(row.settings) == key, row.sameCube) << row.reason;

    // A hue-turning beat's cube follows its pulse, a greying one's does not.
    EXPECT_NE(cubeKey(with({{"gradeBeatStyle", 5}, {"gradeBeatPulse", 30}})),
        cubeKey(with({{"gradeBeatStyle", 5}, {"gradeBeatPulse", 40}})));
    // A beat that turns to grey is mixed in by its pulse outside the cube, so a playing beat does
    // not need a new cube for each frame.
    EXPECT_EQ(cubeKey(with({{"gradeBeatStyle", 4}, {"gradeBeatPulse", 30}})),
        cubeKey(with({{"gradeBeatStyle", 4}, {"gradeBeatPulse", 40}})));

    // The same points split differently between two curves give two cubes.
    const QJsonArray two{QJsonArray{0, 0}, QJsonArray{1, 1}};
    // Both documents below hold five points in all, three in one curve and two in the other. The
    // key therefore has to show where one curve ends and the next begins.
    const QJsonArray three{QJsonArray{0, 0}, QJsonArray{0.5, 0.6}, QJsonArray{1, 1}};
    EXPECT_NE(cubeKey(graded({{"gradeRgbEnabled", true}, {"gradeCurveMaster", three}, {"gradeCurveRed", two}})),
        cubeKey(graded({{"gradeRgbEnabled", true}, {"gradeCurveMaster", two}, {"gradeCurveRed", three}})));

    // The picture's colours count only where a section reads them: Correct its mean, a reference
    // match its deviation too.
    ColorStatistics reddish;
    reddish.mean[0] = 0.7;
    ColorStatistics spread;
    spread.deviation[1] = 0.3;
    // No section of the base reads the picture, so its mean must not enter the key, or each frame
    // of a clip would build a cube of its own.
    EXPECT_EQ(cubeKey(base, reddish), key);
    const QJsonObject correct = graded({{"gradeCorrectEnabled", true}});
    EXPECT_NE(cubeKey(correct, reddish), cubeKey(correct));
    // Correct does not use the deviation, so a change of it alone must find the same cube.
    EXPECT_EQ(cubeKey(correct, spread), cubeKey(correct));
    // The ready flag is set along with the switch, so the reference match takes part in the look.
    const QJsonObject reference = graded({{"gradeCloneEnabled", true}, {"gradeCloneReady", true}});
    EXPECT_NE(cubeKey(reference, spread), cubeKey(reference));

    // Another LUT file, or the same file changed, is another cube.
    EXPECT_NE(cubeKey(base, {}, "one.cube"), cubeKey(base, {}, "two.cube"));
    // A copy of the same document gives the same key, which therefore rests on the values and not
    // on the object that holds them.
    EXPECT_EQ(cubeKey(QJsonObject(base)), key);
}

TEST(GradeMask, AClearMaskShowsTheUngradedPictureAndAPartialOneMixes)
{
    // Opaque, while the ungraded picture has alpha 90, so the results also show which of the two
    // pictures the alpha comes from.
    QImage gradedPicture(3, 1, QImage::Format_ARGB32);
    gradedPicture.fill(qRgba(200, 100, 0, 255));
    QImage ungraded(3, 1, QImage::Format_ARGB32);
    ungraded.fill(qRgba(0, 50, 250, 90));
    QImage mask(3, 1, QImage::Format_Alpha8);
    mask.fill(0);

    QImage out = gradedPicture.copy();
    // The first picture is graded on entry and is overwritten with the mix.
    grade::blendMask(out, mask, ungraded);
    EXPECT_EQ(out, ungraded);

    // Alpha8 has one byte per pixel, so index 1 of the line is the pixel at x = 1. Pixel 0 keeps
    // its mask of 0.
    mask.scanLine(0)[1] = 128;
    mask.scanLine(0)[2] = 255;
    out = gradedPicture.copy();
    grade::blendMask(out, mask, ungraded);
    // (200 × 128 + 0 × 127 + 127) / 255 = 100, (100 × 128 + 50 × 127 + 127) / 255 = 75, (250 × 127 + 127) / 255 = 125.
    EXPECT_EQ(out.pixel(1, 0), qRgba(100, 75, 125, 90));
    // A full mask keeps the graded colours, but the alpha is that of the ungraded picture even
    // here.
    EXPECT_EQ(out.pixel(2, 0), qRgba(200, 100, 0, 90));

    // A mask of another size or kind leaves the graded picture alone.
    out = gradedPicture.copy();
    grade::blendMask(out, mask.convertToFormat(QImage::Format_ARGB32), ungraded);
    EXPECT_EQ(out, gradedPicture);
}

TEST(GradeMask, GradesInsideItsOwnShapesOnly)
{
    RenderCaches caches;
    // Grey 100 flashes to 164; a 10 × 10 square (size 50 of the 20-pixel side) sits 10 pixels
    // right of the centre of a 40 × 20 picture, over x 25…34 and y 5…14.
    QImage grey(40, 20, QImage::Format_ARGB32);
    grey.fill(qRgb(100, 100, 100));
    const QJsonObject flash = graded(
        {{"gradeBeatEnabled", true}, {"gradeBeatStyle", 1}, {"gradeBeatPulse", 100}, {"gradeBeatStrength", 100}});
    const auto masked
        = [&](QJsonObject shape, bool enabled, std::initializer_list<std::pair<const char*, QJsonValue>> more) {
              // A copy for each call, so the shapes and keys of one row do not reach the next. The
              // extra keys go in last and would win over those set here.
              QJsonObject settings = flash;
              settings.insert("gradeMaskEnabled", enabled);
              // An empty shape stands for an empty list and not for a list with one empty shape in
              // it.
              settings.insert("gradeMaskShapes", shape.isEmpty() ? QJsonArray() : QJsonArray{shape});
              for (const auto& [key, value] : more)
                  settings.insert(QLatin1String(key), value);
              return gradeDocument(grey, settings, caches);
          };
    const QJsonObject square{{"id", "g"}, {"type", "square"}};
    const QJsonObject inverted{{"id", "g"}, {"type", "square"}, {"inverted", true}};
    // One point encloses no area, so the shape is not ready to be drawn and must not count as a
    // mask that hides the whole grade.
    const QJsonObject unfinishedPen{{"id", "g"}, {"type", "pen"}, {"points", QJsonArray{QJsonArray{0, 0}}}};
    struct Row {
        const char* reason;
        QImage result;
        int inside; // at (30, 10)
        int outside; // at (20, 10) and (5, 10)
    };
    // The three probes tell wrong placements apart. Unmoved, the square would cover x 15 to 24 and
    // so (20, 10); moved by −25, as the clip matte's key asks, it would cover 5 to 14 and so (5,
    // 10). With the mask off or no shape ready, the whole picture is graded: 164 everywhere.
    const Row rows[] = {
        {"square", masked(square, true, {{"gradeMask:g:x", 25}}), 164, 100},
        {"inverted", masked(inverted, true, {{"gradeMask:g:x", 25}}), 100, 164},
        // The clip matte's parameters belong to another shape list.
        {"matteKeysIgnored", masked(square, true, {{"gradeMask:g:x", 25}, {"mask:g:x", -25}}), 164, 100},
        {"maskOff", masked(square, false, {{"gradeMask:g:x", 25}}), 164, 164},
        {"noShapes", masked(QJsonObject(), true, {}), 164, 164},
        {"noShapeReady", masked(unfinishedPen, true, {}), 164, 164},
        // The grade's mask draws no shadow or outline of its own.
        {"shadowKeysIgnored",
            masked(square, true,
                {{"gradeMask:g:x", 25}, {"gradeMaskShadowEnabled", true}, {"gradeMaskShadowDistance", 30},
                    {"gradeMaskOutlineEnabled", true}, {"gradeMaskOutlineType", 1}}),
            164, 100},
    };
    for (const Row& row : rows) {
        // Stops before the pixel reads below, which need a picture of the full size.
        ASSERT_EQ(row.result.size(), grey.size()) << row.reason;
        EXPECT_EQ(row.result.pixel(30, 10), qRgb(row.inside, row.inside, row.inside)) << row.reason;
        EXPECT_EQ(row.result.pixel(20, 10), qRgb(row.outside, row.outside, row.outside)) << row.reason;
        EXPECT_EQ(row.result.pixel(5, 10), qRgb(row.outside, row.outside, row.outside)) << row.reason;
    }
}

TEST(GradeMask, AnUnchangedShapeListDecodesNoStrokeAgain)
{
    RenderCaches caches;
    QImage grey(40, 20, QImage::Format_ARGB32);
    grey.fill(qRgb(100, 100, 100));
    // A smart stroke's identified selection covers the left half of the frame.
    QImage half(40, 20, QImage::Format_ARGB32);
    // The picture must be cleared first, as its pixels are undefined and the right half is not
    // painted.
    half.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the picture is finished before it is
    // turned into PNG text below.
    QPainter(&half).fillRect(0, 0, 20, 20, Qt::white);
    const QJsonObject stroke{
        {"points", QJsonArray{QJsonArray{0.25, 0.5}}}, {"size", 10}, {"smart", true}, {"mask", testing::pngText(half)}};
    // The strokes and the shift are separate arguments, so a test can move the shape while its
    // stroke list stays the same.
    const auto settings = [&](const QJsonArray& strokes, double x) {
        QJsonObject document = graded(
            {{"gradeBeatEnabled", true}, {"gradeBeatStyle", 1}, {"gradeBeatPulse", 100}, {"gradeBeatStrength", 100}});
        document.insert("gradeMaskEnabled", true);
        document.insert(
            "gradeMaskShapes", QJsonArray{QJsonObject{{"id", "c"}, {"type", "cutout"}, {"strokes", strokes}}});
        document.insert("gradeMask:c:x", x);
        return document;
    };
    const QJsonArray strokes{stroke};
    const QImage first = gradeDocument(grey, settings(strokes, 0), caches);
    EXPECT_EQ(first.pixel(5, 10), qRgb(164, 164, 164));
    EXPECT_EQ(first.pixel(30, 10), qRgb(100, 100, 100));
    // A copy of the counters after the first read, which the checks below measure against.
    const CutoutStrokeCacheStats read = caches.strokes.stats();
    EXPECT_EQ(read.decodes, 1u);

    // The same list again, and then the same list moved: its strokes are not read again.
    EXPECT_EQ(gradeDocument(grey, settings(strokes, 0), caches), first);
    // The half that covered x 0 to 19 now covers 10 to 29, so the shift is applied to strokes that
    // were read earlier.
    const QImage moved = gradeDocument(grey, settings(strokes, 25), caches);
    EXPECT_EQ(moved.pixel(5, 10), qRgb(100, 100, 100)) << "a quarter of 40 pixels moves the half by 10";
    EXPECT_EQ(moved.pixel(25, 10), qRgb(164, 164, 164));
    EXPECT_EQ(caches.strokes.stats().decodes, read.decodes);
    // Not even the hits go up: the unchanged list is recognised as a whole, before its single
    // stroke masks are looked up.
    EXPECT_EQ(caches.strokes.stats().decodeHits, read.decodeHits);

    // Another list is read afresh (its mask then comes from the decoded masks).
    const QJsonArray erased{
        stroke, QJsonObject{{"points", QJsonArray{QJsonArray{0.1, 0.5}}}, {"size", 5}, {"erase", true}}};
    // The added eraser makes this another list, so its strokes are read anew. The smart stroke's
    // mask is known already and counts as a hit.
    const QImage other = gradeDocument(grey, settings(erased, 0), caches);
    EXPECT_EQ(other.pixel(30, 10), qRgb(100, 100, 100));
    EXPECT_GT(caches.strokes.stats().decodeHits, read.decodeHits);
}

// Gives each LUT test a temporary folder of its own, in which writeLut puts a small cube file. The
// folder and its files are removed with the fixture.
class GradeLut : public ::testing::Test {
protected:
    QString writeLut(const QString& name, bool inverted)
    {
        // Size 2 means just the eight corners, with red running fastest as the cube format wants
        // it. The corner (1, 0, 0) becomes the line "1 0 0", or "0 1 1" when inverted.
        QByteArray text = "LUT_3D_SIZE 2\n";
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r)
                    text += inverted
                        ? QByteArray::number(1 - r) + ' ' + QByteArray::number(1 - g) + ' ' + QByteArray::number(1 - b)
                            + '\n'
                        : QByteArray::number(r) + ' ' + QByteArray::number(g) + ' ' + QByteArray::number(b) + '\n';
        const QString path = folder.filePath(name);
        // Closed when the function returns, so the whole text is on disk before a grade reads the
        // path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(GradeLut, AMissingOrRefusedLutGradesWithoutItAndAnEditedOneIsReadAgain)
{
    RenderCaches caches;
    const QJsonObject plain = graded({{"gradeAdjustEnabled", true}, {"gradeContrast", 25}});
    const QImage input = pattern(12, 12);
    // What each unusable LUT must give: the contrast still acts and only the LUT drops out.
    const QImage withoutLut = gradeDocument(input, plain, caches);
    // A file that does not exist, a folder in place of a file, and a path that is not absolute.
    for (const QString& path : {folder.filePath("none.cube"), folder.path(), QStringLiteral("relative.cube")}) {
        QJsonObject settings = plain;
        settings.insert("gradeLutEnabled", true);
        settings.insert("gradeLutPath", path);
        EXPECT_EQ(gradeDocument(input, settings, caches), withoutLut) << path.toStdString();
    }

    // The inverting LUT turns every colour into its complement; the cube between its corners is exact.
    const QString path = writeLut("look.cube", true);
    const QJsonObject settings = graded({{"gradeLutEnabled", true}, {"gradeLutPath", path}});
    // Graded through the same caches as the grades after the rewrite, so this look is cached when
    // the file changes.
    const QImage complement = gradeDocument(input, settings, caches);
    for (int y = 0; y < input.height(); ++y) {
        for (int x = 0; x < input.width(); ++x) {
            const QRgb in = input.pixel(x, y);
            const QRgb out = complement.pixel(x, y);
            ASSERT_NEAR(qRed(out), 255 - qRed(in), 1) << x << "," << y;
            ASSERT_NEAR(qGreen(out), 255 - qGreen(in), 1) << x << "," << y;
            ASSERT_NEAR(qBlue(out), 255 - qBlue(in), 1) << x << "," << y;
            // A LUT maps colours only, so the alpha must match exactly, also for the transparent
            // pixels of the pattern.
            ASSERT_EQ(qAlpha(out), qAlpha(in));
        }
    }
    // Rewritten with another size, the same path names another look: the identity now.
    QFile::remove(path);
    writeLut("look.cube", false);
    // Both LUTs are 62 bytes long, as only zeros and ones trade places. The added comment line
    // makes the file 77 bytes, so the change shows in the size even if both writes fall on the
    // same time stamp.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("# identity now\n");
    // Closing writes the buffered line out before the grade looks at the file.
    file.close();
    // Settings and path are the same as before; a look kept from the first read would still give
    // the complement.
    EXPECT_LE(largestDifference(gradeDocument(input, settings, caches), input), 1);
}

TEST(ColorStatistics, SamplesAbout4096OpaquePixels)
{
    // Turns the three values into a list, so that one comparison covers them all and a failure
    // prints them.
    const auto channels = [](const double(&values)[3]) { return QList<double>{values[0], values[1], values[2]}; };
    QImage clear(30, 30, QImage::Format_ARGB32);
    // Alpha 15 is too faint to be counted, so no pixel is left to average and the result must be
    // zeros instead of a division by zero.
    clear.fill(qRgba(255, 255, 255, 15));
    const ColorStatistics none = pictureStatistics(clear);
    EXPECT_EQ(channels(none.mean), QList<double>({0, 0, 0}));
    EXPECT_EQ(channels(none.deviation), QList<double>({0, 0, 0}));
    EXPECT_EQ(channels(pictureStatistics(QImage()).mean), QList<double>({0, 0, 0}));

    // 64 × 64 is sampled at every pixel: half black, half white columns.
    QImage stripes(64, 64, QImage::Format_RGB32);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    // Half the samples are 0 and half are 1: the mean is 0.5 and each sample lies 0.5 from it, so
    // the deviation is 0.5 too. These values are exact in binary, which allows a plain comparison.
    const ColorStatistics striped = pictureStatistics(stripes);
    EXPECT_EQ(channels(striped.mean), QList<double>({0.5, 0.5, 0.5}));
    EXPECT_EQ(channels(striped.deviation), QList<double>({0.5, 0.5, 0.5}));

    // 1920 × 1080 is sampled every 22 pixels each way: only those pixels are white.
    QImage frame(1920, 1080, QImage::Format_RGB32);
    // 1920 × 1080 / 4096 = 506.25, whose root is 22.5, and the step is 22. That makes 88 × 50 =
    // 4400 samples. A sample anywhere else would hit black and pull the red mean below 1.
    frame.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 1080; y += 22)
        for (int x = 0; x < 1920; x += 22)
            frame.setPixel(x, y, qRgb(255, 0, 51));
    const ColorStatistics sparse = pictureStatistics(frame);
    // The painted colour (255, 0, 51) as parts of the range; 51 / 255 = 0.2.
    const double expected[3] = {1, 0, 0.2};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(sparse.mean[k], expected[k], 1e-12) << k;
        EXPECT_NEAR(sparse.deviation[k], 0, 1e-6) << k;
    }

    QImage uniform(100, 70, QImage::Format_ARGB32);
    uniform.fill(qRgba(77, 153, 229, 200));
    // With equal pixels, rounding can push a variance slightly below zero, and its root would then
    // be NaN and spread into each graded colour.
    for (double deviation : channels(pictureStatistics(uniform).deviation)) {
        EXPECT_FALSE(std::isnan(deviation));
        EXPECT_GE(deviation, 0);
        EXPECT_LT(deviation, 1e-6);
    }
}

TEST(GradeLook, IsEnabledByAnySectionSwitchThatIsTrue)
{
    struct Row {
        const char* reason;
        QJsonObject settings;
        bool grade;
    };
    // A switch counts only when its key matches in case and its value is a JSON true, not a
    // number. The LUT switch enables the look even without a path, so being enabled does not
    // promise that a LUT can be loaded.
    const Row rows[] = {
        {"empty", {}, false},
        {"everySwitchOff", colorDefaults(), false},
        {"lutSwitchAloneWithoutAPath", {{"gradeLutEnabled", true}}, true},
        {"maskSwitch", {{"gradeMaskEnabled", true}}, true},
        {"beatSwitch", {{"gradeBeatEnabled", true}}, true},
        {"notABoolean", {{"gradeAdjustEnabled", 1}}, false},
        {"caseMatters", {{"GradeAdjustEnabled", true}, {"gradeAdjustenabled", true}}, false},
        {"otherSwitch", {{"maskEnabled", true}, {"gradeAdjustmentLayer", true}}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(gradeLook(row.settings).enabled, row.grade) << row.reason;
}

} // namespace
} // namespace tesk
