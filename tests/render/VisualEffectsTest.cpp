/*
 * Paints single layers onto small canvases and probes chosen pixels to check placement, corners,
 * deformation, strokes and adjustment layers. Most tests build a clip transform, from plain fields
 * or from a JSON object of visual settings, and pass it through one helper that paints on a
 * transparent canvas with fresh caches, so no state carries over between paintings. Other tests
 * cover the two yes-or-no questions asked about a layer: whether its picture can be used exactly
 * as it is, and whether the clip needs a visual bake. The first of these is checked against a real
 * painting, so a wrong answer shows up as a pixel difference.
 */
#include "render/VisualEffects.h"
#include "render/RenderCaches.h"

#include "RenderTestImages.h"
#include "model/VisualLook.h"

#include <QJsonObject>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::testing;

namespace {

// Leaving out the source size passes an invalid QSize of -1 by -1, which makes the picture's own
// size count. The painter is ended before the image is handed back, since an image should not be
// moved or copied while a painter is still active on it.
QImage painted(const QImage& picture, const ClipTransform& transform, QSize canvas, QSize source = {})
{
    RenderCaches caches;
    QImage target = transparentCanvas(canvas.width(), canvas.height());
    QPainter painter(&target);
    paintVisualLayer(&painter, picture, transform, canvas, source, nullptr, caches, false);
    painter.end();
    return target;
}

// Leaves the other fields at their defaults, so a result can differ only through the JSON
// settings.
ClipTransform withVisual(const QJsonObject& visual)
{
    ClipTransform transform;
    transform.visual = visual;
    return transform;
}

// The change function edits a default transform in place; an empty one tests the plain fit. An
// empty source is an invalid size, not a size of zero.
struct PlacementCase {
    const char* name;
    std::function<void(ClipTransform&)> change;
    QSize source;
    QPoint point;
    QColor expected;
};

class Placement : public ::testing::TestWithParam<PlacementCase> { };

TEST_P(Placement, PixelLandsWhereTheTransformPutsIt)
{
    const PlacementCase& row = GetParam();
    ClipTransform transform;
    row.change(transform);
    const QImage canvas = painted(quarterImage(64, 36), transform, QSize(64, 36), row.source);
    EXPECT_EQ(canvas.pixelColor(row.point), row.expected) << row.name;
}

// The points follow from the 64x36 canvas. A 32x36 source fills the height and covers x 16..48, so
// x 8 is empty and x 20 still red. A quarter turn makes the picture 36 wide, covering x 14..50, so
// x 4 is empty. Half scale covers x 16..48 and y 9..27, which holds (20,12) but not (5,5). An
// offset of 20 starts the picture at x 20.
INSTANTIATE_TEST_SUITE_P(Layer, Placement,
    ::testing::Values(PlacementCase{"fitted_top_left", [](ClipTransform&) {}, {}, {10, 5}, Qt::red},
        PlacementCase{"fitted_bottom_right", [](ClipTransform&) {}, {}, {50, 30}, Qt::white},
        PlacementCase{"no_source_size_uses_picture", [](ClipTransform&) {}, {-1, -1}, {50, 5}, Qt::green},
        PlacementCase{"narrow_source_is_pillarboxed", [](ClipTransform&) {}, {32, 36}, {8, 18}, Qt::transparent},
        PlacementCase{"narrow_source_keeps_its_quarters", [](ClipTransform&) {}, {32, 36}, {20, 5}, Qt::red},
        PlacementCase{"mirror_swaps_left_and_right", [](ClipTransform& t) { t.mirror = true; }, {}, {10, 5}, Qt::green},
        PlacementCase{"rotation_half_turn", [](ClipTransform& t) { t.rotation = 180; }, {}, {10, 5}, Qt::white},
        PlacementCase{"rotation_quarter_turn_leaves_sides_empty", [](ClipTransform& t) { t.rotation = 90; }, {},
            {4, 18}, Qt::transparent},
        PlacementCase{
            "scale_shrinks_about_centre", [](ClipTransform& t) { t.scaleX = t.scaleY = 0.5; }, {}, {20, 12}, Qt::red},
        PlacementCase{"scale_leaves_border_empty", [](ClipTransform& t) { t.scaleX = t.scaleY = 0.5; }, {}, {5, 5},
            Qt::transparent},
        PlacementCase{"offset_moves_right", [](ClipTransform& t) { t.x = 20; }, {}, {10, 5}, Qt::transparent},
        PlacementCase{"offset_carries_picture", [](ClipTransform& t) { t.x = 20; }, {}, {25, 5}, Qt::red}),
    [](const auto& info) { return std::string(info.param.name); });

// A premultiplied picture with every kind of pixel: transparent, opaque and partly covered.
QImage mixedPicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = (x * 37 + y * 11) % 256;
            // Premultiplied colour must stay within alpha, so the value is taken modulo alpha + 1
            // and the other channels are derived to stay at or below alpha as well. At (1,1) alpha
            // is 48 and value 20, giving red 20, green 38 and blue 6.
            const int value = alpha == 0 ? 0 : (x * 13 + y * 7) % (alpha + 1);
            picture.setPixel(x, y, qRgba(value, alpha - value / 2, value / 3, alpha));
        }
    }
    return picture;
}

struct UnchangedCase {
    const char* name;
    std::function<void(ClipTransform&)> change;
    bool unchanged;
};

class UnchangedLayer : public ::testing::TestWithParam<UnchangedCase> { };

// Checks the prediction against the result in both directions: a yes must mean the painting equals
// the picture pixel for pixel, and a no must mean it really differs. A new row therefore needs a
// change that is visible on this picture.
TEST_P(UnchangedLayer, OnlyALayerThatPaintsAsItIsIsTakenAsItIs)
{
    const UnchangedCase& row = GetParam();
    const QSize canvas(64, 36);
    const QImage picture = mixedPicture(canvas);
    ClipTransform transform;
    row.change(transform);
    const VisualLook look = visualLook(transform);
    EXPECT_EQ(drawsUnchanged(look, picture, canvas), row.unchanged) << row.name;
    const QImage drawn = painted(picture, transform, canvas);
    if (row.unchanged)
        EXPECT_EQ(drawn, picture) << row.name;
    else
        EXPECT_NE(drawn, picture) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Layer, UnchangedLayer,
    ::testing::Values(UnchangedCase{"untouched", [](ClipTransform&) {}, true},
        UnchangedCase{"moved", [](ClipTransform& t) { t.x = 1; }, false},
        UnchangedCase{"scaled", [](ClipTransform& t) { t.scaleX = 0.5; }, false},
        UnchangedCase{"turned", [](ClipTransform& t) { t.rotation = 90; }, false},
        UnchangedCase{"mirrored", [](ClipTransform& t) { t.mirror = true; }, false},
        UnchangedCase{"rounded", [](ClipTransform& t) { t.radius = 8; }, false},
        UnchangedCase{"stroked",
            [](ClipTransform& t) {
                t.visual.insert(QStringLiteral("strokeEnabled"), true);
                // Type 0 paints no stroke even when the switch is on, and the painting would then
                // equal the picture, so a visible type is set explicitly.
                t.visual.insert(QStringLiteral("strokeType"), 1);
            },
            false},
        UnchangedCase{"deformed",
            [](ClipTransform& t) {
                t.visual.insert(QStringLiteral("deformEnabled"), true);
                t.visual.insert(QStringLiteral("deformTLX"), 6);
            },
            false}),
    [](const ::testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.name); });

// A default look alone is not enough: the picture must also have the canvas size and the
// premultiplied format.
TEST(LayerPainting, APictureOfAnotherSizeOrWithStraightAlphaIsNotTakenAsItIs)
{
    const QSize canvas(64, 36);
    const VisualLook look;
    EXPECT_TRUE(drawsUnchanged(look, mixedPicture(canvas), canvas));
    EXPECT_FALSE(drawsUnchanged(look, mixedPicture(QSize(32, 18)), canvas));
    EXPECT_FALSE(drawsUnchanged(look, mixedPicture(canvas).convertToFormat(QImage::Format_ARGB32), canvas));
    // Shadow, matte and adjustment are set directly on the look, one at a time, so each flag has
    // to refuse on its own.
    VisualLook shadowed;
    shadowed.shadow.enabled = true;
    EXPECT_FALSE(drawsUnchanged(shadowed, mixedPicture(canvas), canvas));
    VisualLook matted;
    matted.matte = true;
    EXPECT_FALSE(drawsUnchanged(matted, mixedPicture(canvas), canvas));
    VisualLook adjustment;
    adjustment.adjustment = true;
    EXPECT_FALSE(drawsUnchanged(adjustment, mixedPicture(canvas), canvas));
}

TEST(LayerPainting, WideSourceOnTallCanvasIsCentredVertically)
{
    // 1920x1080 on 1080x1920: W = 1080, H = 607.5, so rows 656..1263 hold the picture.
    ClipTransform transform;
    // Runs at a tenth of that size. The picture is 60.75 high and covers y 65.6 to 126.4, so rows
    // 62 and 129 are empty and 68 and 123 red. The source size matters here only through its
    // proportions.
    const QImage canvas = painted(solidImage(192, 108, Qt::red), transform, QSize(108, 192), QSize(1920, 1080));
    EXPECT_EQ(canvas.pixelColor(54, 62), QColor(Qt::transparent));
    EXPECT_EQ(canvas.pixelColor(54, 68), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(54, 123), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(54, 129), QColor(Qt::transparent));
}

// Both calls share one painter, so a transform or clip left behind by either would still be there
// at the end. The second call rotates, which makes a missing restore visible.
TEST(LayerPainting, NullPictureDrawsNothingAndRestoresPainter)
{
    RenderCaches caches;
    QImage target = transparentCanvas(64, 36);
    QPainter painter(&target);
    const QTransform before = painter.worldTransform();
    paintVisualLayer(&painter, QImage(), ClipTransform(), QSize(64, 36), {}, nullptr, caches, false);
    ClipTransform turned;
    turned.rotation = 30;
    paintVisualLayer(&painter, quarterImage(64, 36), turned, QSize(64, 36), {}, nullptr, caches, false);
    EXPECT_EQ(painter.worldTransform(), before);
    EXPECT_FALSE(painter.hasClipping());
}

// The radius is the transform's single value; the JSON may override it for each corner.
struct CornerCase {
    const char* name;
    QJsonObject visual;
    double radius;
    QPoint point;
    bool opaque;
};

class Corners : public ::testing::TestWithParam<CornerCase> { };

TEST_P(Corners, EachCornerKeepsItsOwnRadius)
{
    const CornerCase& row = GetParam();
    ClipTransform transform = withVisual(row.visual);
    transform.radius = row.radius;
    const QImage canvas = painted(solidImage(64, 36, Qt::white), transform, QSize(64, 36));
    // The two checks together demand an alpha of exactly 255 or exactly 0. A smoothed edge pixel,
    // say alpha 120, fails one of them whichever way the row expects, so points must lie clear of
    // the arc.
    EXPECT_EQ(canvas.pixelColor(row.point).alpha() == 255, row.opaque) << row.name;
    EXPECT_EQ(canvas.pixelColor(row.point).alpha() == 0, !row.opaque) << row.name;
}

const QJsonObject fourRadii{{"radiusTL", 16}, {"radiusTR", 0}, {"radiusBR", 8}, {"radiusBL", 4}};

// A pixel is cut when its centre is further from the arc's centre than the radius. With radius 16,
// (2,2) is 19.1 away and cut, while (7,7) is 12.0 away and kept. A radius of 400 is limited to 18,
// half the shorter side, so (3,3) at 20.5 is cut and (17,17) kept. A corner key that is present
// wins even at 0; only missing keys fall back to the transform's radius.
INSTANTIATE_TEST_SUITE_P(Layer, Corners,
    ::testing::Values(CornerCase{"top_left_16_cuts_its_corner", fourRadii, 0, {2, 2}, false},
        CornerCase{"top_left_16_keeps_inside", fourRadii, 0, {7, 7}, true},
        CornerCase{"top_right_square", fourRadii, 0, {63, 0}, true},
        CornerCase{"bottom_right_8_cuts", fourRadii, 0, {63, 35}, false},
        CornerCase{"bottom_right_8_keeps_beside", fourRadii, 0, {60, 32}, true},
        CornerCase{"bottom_left_4_cuts", fourRadii, 0, {0, 35}, false},
        CornerCase{"bottom_left_4_short_reach", fourRadii, 0, {3, 32}, true},
        CornerCase{"too_large_is_cut_to_half_side", QJsonObject{{"radiusTL", 400}}, 0, {17, 17}, true},
        CornerCase{"too_large_still_rounds", QJsonObject{{"radiusTL", 400}}, 0, {3, 3}, false},
        CornerCase{"negative_is_square", QJsonObject{{"radiusTL", -10}}, 0, {0, 0}, true},
        CornerCase{"transform_radius_fills_missing_keys", QJsonObject{}, 10, {63, 35}, false},
        CornerCase{"corner_key_beats_transform_radius", QJsonObject{{"radiusBR", 0}}, 10, {63, 35}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerPainting, DeformMovesOneCorner)
{
    // Pulls the top right corner from x 64 to x 32, so the right edge slants from (32,0) to
    // (64,36). Near the top the edge is at about x 33 and leaves x 60 empty; near the bottom it is
    // at about x 62 and still covers it.
    const ClipTransform transform = withVisual({{"deformEnabled", true}, {"deformTRX", -32}});
    const QImage canvas = painted(solidImage(64, 36, Qt::white), transform, QSize(64, 36));
    EXPECT_EQ(canvas.pixelColor(60, 1).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(60, 34).alpha(), 255);
    EXPECT_EQ(canvas.pixelColor(10, 1).alpha(), 255);
    // Switched off, the same offsets do nothing.
    const QImage flat = painted(solidImage(64, 36, Qt::white), withVisual({{"deformTRX", -32}}), QSize(64, 36));
    EXPECT_EQ(flat.pixelColor(60, 1).alpha(), 255);
}

TEST(LayerPainting, DegenerateDeformDrawsNothing)
{
    // Moves the top right corner to (50,100), onto the bottom edge. Three corners then lie on one
    // line, so the shape no longer has a usable perspective mapping.
    const ClipTransform transform = withVisual({{"deformEnabled", true}, {"deformTRX", -50}, {"deformTRY", 100}});
    const QImage canvas = painted(solidImage(100, 100, Qt::white), transform, QSize(100, 100));
    EXPECT_EQ(canvas, transparentCanvas(100, 100));
}

// A 128x72 layer drawn at half scale on a 128x72 canvas: the picture covers x 32..96 and
// y 18..54, one layer unit is half a canvas pixel.
QImage stroked(int type, double opacity = 100, double size = 8)
{
    // The colour is a plain number read as 0xRRGGBB, here red against the blue picture. Half scale
    // leaves free canvas around the outline, so the outer half of the stroke can be seen.
    ClipTransform transform = withVisual({{"strokeEnabled", true}, {"strokeType", type}, {"strokeColor", 0xff0000},
        {"strokeOpacity", opacity}, {"strokeSize", size}});
    transform.scaleX = transform.scaleY = 0.5;
    return painted(solidImage(64, 36, Qt::blue), transform, QSize(128, 72));
}

// Counts any alpha above zero as ink, faint smoothing included, and returns -1 for an empty row.
int furthestLeftInk(const QImage& canvas, int row)
{
    for (int x = 0; x < canvas.width(); ++x) {
        if (canvas.pixelColor(x, row).alpha() > 0)
            return x;
    }
    return -1;
}

TEST(LayerStroke, TypeZeroDrawsNothing)
{
    ClipTransform plain;
    plain.scaleX = plain.scaleY = 0.5;
    EXPECT_EQ(stroked(0), painted(solidImage(64, 36, Qt::blue), plain, QSize(128, 72)));
}

// Size 8 is 4 canvas pixels, centred on the left edge at x 32, so the pen covers x 30..34. That
// makes 31 and 32 red, leaves 36 blue and puts the first ink at 30.
TEST(LayerStroke, SingleLineStraddlesTheOutline)
{
    const QImage canvas = stroked(1);
    EXPECT_EQ(canvas.pixelColor(31, 36), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(32, 36), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(36, 36), QColor(Qt::blue));
    EXPECT_EQ(furthestLeftInk(canvas, 36), 30);
}

TEST(LayerStroke, GlowPaintsTranslucentHalosBeyondThePen)
{
    const QImage glow = stroked(2);
    EXPECT_EQ(glow.pixelColor(31, 36), QColor(Qt::red));
    const int reach = furthestLeftInk(glow, 36);
    // The plain pen starts at x 30, so ink left of 26 can only be halo. The lower limit keeps the
    // halo from spreading without bound and also rejects the -1 of an empty row.
    EXPECT_LT(reach, 26);
    EXPECT_GT(reach, 20);
    EXPECT_GT(glow.pixelColor(reach + 1, 36).alpha(), 0);
    EXPECT_LT(glow.pixelColor(reach + 1, 36).alpha(), 128);
}

// Row 17 lies inside the pen along the top edge at y 18, and columns 40 to 87 stay away from the
// corners. The solid stroke checked at the end shows that the gaps come from the dashes and not
// from the choice of row.
TEST(LayerStroke, DashedLineLeavesGaps)
{
    const QImage canvas = stroked(3);
    int ink = 0;
    int gaps = 0;
    for (int x = 40; x < 88; ++x)
        (canvas.pixelColor(x, 17).alpha() > 200 ? ink : gaps) += 1;
    EXPECT_GT(ink, 4);
    EXPECT_GT(gaps, 4);
    EXPECT_EQ(stroked(1).pixelColor(60, 17), QColor(Qt::red));
}

TEST(LayerStroke, HandDrawnStaysWithinItsBound)
{
    // A 40-unit pen: the wave moves at most 3 units off the outline whatever the width.
    const QImage wavy = stroked(4, 100, 40);
    const QImage straight = stroked(1, 100, 40);
    EXPECT_NE(wavy, straight);
    // Half the pen (20) plus 3 units of wave, plus a pixel of smoothing, in canvas pixels.
    const double bound = (20 + 3) * 0.5 + 1;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (wavy.pixelColor(x, y).alpha() == 0)
                continue;
            // The largest of the four signed distances is how far the pixel centre lies beyond the
            // picture; inside it is negative. With a bound of 12.5, column 19 in the middle row
            // just passes at 12.5 and column 18 would fail at 13.5.
            const double outside = std::max({32.0 - (x + 0.5), (x + 0.5) - 96.0, 18.0 - (y + 0.5), (y + 0.5) - 54.0});
            EXPECT_LE(outside, bound) << x << "," << y;
        }
    }
}

TEST(LayerStroke, OpacityScalesTheStrokeAlpha)
{
    const QImage canvas = stroked(1, 50);
    // Column 30 is under the outer half of the pen with no picture behind it, so its alpha is the
    // stroke's own: half of 255.
    EXPECT_NEAR(canvas.pixelColor(30, 36).alpha(), 128, 2);
    EXPECT_TRUE(premultipliedValid(canvas));
}

TEST(AdjustmentLayer, FilterWithoutOpacityAndNonImageDevicesLeaveCanvasAlone)
{
    RenderCaches caches;
    QImage canvas = quarterImage(64, 36);
    // A deep copy, so painting on the canvas cannot change the reference.
    const QImage before = canvas.copy();
    {
        // The inner scope ends the painter before the canvas is compared. The black picture would
        // show against the coloured quarters if any of it were drawn.
        QPainter painter(&canvas);
        const ClipTransform filter
            = withVisual({{"gradeAdjustmentLayer", true}, {"gradeFilterLayer", true}, {"opacity", 0}});
        paintVisualLayer(&painter, solidImage(8, 8, Qt::black), filter, QSize(64, 36), {}, nullptr, caches, false);
    }
    EXPECT_EQ(canvas, before);
    {
        // An adjustment layer never draws its own picture.
        QPainter painter(&canvas);
        const ClipTransform adjustment = withVisual({{"gradeAdjustmentLayer", true}});
        paintVisualLayer(&painter, solidImage(8, 8, Qt::black), adjustment, QSize(64, 36), {}, nullptr, caches, false);
    }
    EXPECT_EQ(canvas, before);
}

struct BakeCase {
    const char* name;
    QJsonObject visual;
    bool bake;
};

class VisualBake : public ::testing::TestWithParam<BakeCase> { };

// The answer depends on the clip's own JSON, not on the look with its defaults filled in;
// otherwise an empty object could ask for a bake because of stroke defaults.
TEST_P(VisualBake, ReadsTheClipsOwnVisualObject)
{
    EXPECT_EQ(needsVisualBake(withVisual(GetParam().visual)), GetParam().bake) << GetParam().name;
}

// Only a switch that is on counts. Stroke type and size without the switch do not ask for a bake,
// and neither does a shadow key that is present but false.
INSTANTIATE_TEST_SUITE_P(Layer, VisualBake,
    ::testing::Values(BakeCase{"empty_object_despite_stroke_defaults", {}, false},
        BakeCase{"stroke_settings_without_switch", {{"strokeType", 2}, {"strokeSize", 9}}, false},
        BakeCase{"deform_on", {{"deformEnabled", true}}, true}, BakeCase{"stroke_on", {{"strokeEnabled", true}}, true},
        BakeCase{"shadow_on", {{"shadowEnabled", true}}, true},
        BakeCase{"shadow_off", {{"shadowEnabled", false}}, false},
        BakeCase{"matte_chroma_key", {{"chromaEnabled", true}}, true},
        BakeCase{"grade_switch", {{"gradeBasicEnabled", true}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
