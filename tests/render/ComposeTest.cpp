#include "render/Compose.h"
#include "model/settings/Keyframes.h"
#include "render/RenderCaches.h"
#include "render/VisualEffects.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

namespace tesk {
namespace {

QImage filled(QRgb colour)
{
    QImage image(8, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

VisualLook blended(bool enabled, double opacity, const char* mode = "normal")
{
    VisualLook look;
    look.blendEnabled = enabled;
    look.opacity = opacity;
    look.blendMode = QLatin1String(mode);
    return look;
}

// A full flash: grey 100 becomes 164.
const QJsonObject kFlash{{"gradeAdjustmentLayer", true}, {"gradeBeatEnabled", true}, {"gradeBeatStyle", 1},
    {"gradeBeatPulse", 100}, {"gradeBeatStrength", 100}};

TEST(ComposeAdjustment, GradesWhatLiesBeneathAtItsOpacityAndNeverTheBareBackground)
{
    struct Row {
        const char* reason;
        bool overPictures;
        VisualLook look;
        int grey;
    };
    const Row rows[] = {
        {"full", true, blended(true, 100), 164},
        // 100 + (164 − 100) / 2 = 132.
        {"half", true, blended(true, 50), 132},
        {"none", true, blended(true, 0), 100},
        {"blendingOffIsFull", true, blended(false, 0), 164},
        {"bareBackground", false, blended(true, 100), 100},
    };
    for (const Row& row : rows) {
        RenderCaches caches;
        QImage canvas = filled(qRgb(100, 100, 100));
        LayerLook look;
        look.placement = row.look;
        look.grade = gradeLook(kFlash);
        composeAdjustment(canvas, row.overPictures, look, QSize(), caches);
        EXPECT_NEAR(qRed(canvas.pixel(4, 3)), row.grey, 1) << row.reason;
        EXPECT_EQ(qAlpha(canvas.pixel(4, 3)), 255) << row.reason;
    }
}

TEST(ComposeAdjustment, ATransitionAppliesItsOpacityOnceOverBlack)
{
    ClipTransform transition;
    transition.visual = QJsonObject{{"gradeAdjustmentLayer", true},
        {"clipEffects", QJsonArray{QJsonObject{{"resourceKind", "transition"}}}}, {"opacity", 50}};
    const LayerLook look = layerLook(transition);
    ASSERT_TRUE(look.placement.transition);
    RenderCaches caches;
    QImage canvas = filled(qRgb(200, 40, 40));
    // Unmoved, the picture at half opacity over black replaces the canvas: (100, 20, 20). Mixing
    // that back at the blend opacity as well would give (150, 30, 30).
    composeAdjustment(canvas, true, look, QSize(), caches);
    const QRgb centre = canvas.pixel(4, 3);
    EXPECT_NEAR(qRed(centre), 100, 1);
    EXPECT_NEAR(qGreen(centre), 20, 1);
    EXPECT_NEAR(qBlue(centre), 20, 1);
}

TEST(ComposeLayerPicture, BlendsOnlyWhileBlendingIsOn)
{
    QThreadPool pool;
    struct Row {
        const char* reason;
        VisualLook look;
        QRgb expected;
    };
    // Grey 128 over a canvas of (200, 100, 50).
    const Row rows[] = {
        {"over", blended(true, 100), qRgb(128, 128, 128)},
        {"halfOver", blended(true, 50), qRgb(164, 114, 89)},
        {"multiply", blended(true, 100, "multiply"), qRgb(100, 50, 25)},
        // A blend mode left behind when blending was switched off no longer counts.
        {"multiplyWithBlendingOff", blended(false, 30, "multiply"), qRgb(128, 128, 128)},
        {"transparent", blended(true, 0, "multiply"), qRgb(200, 100, 50)},
    };
    const QImage grey = filled(qRgb(128, 128, 128));
    for (const Row& row : rows) {
        QImage canvas = filled(qRgb(200, 100, 50));
        composeLayerPicture(canvas, grey, row.look, pool);
        const QRgb p = canvas.pixel(4, 3);
        EXPECT_NEAR(qRed(p), qRed(row.expected), 1) << row.reason;
        EXPECT_NEAR(qGreen(p), qGreen(row.expected), 1) << row.reason;
        EXPECT_NEAR(qBlue(p), qBlue(row.expected), 1) << row.reason;
    }
}

// A picture whose colours change across and down, translucent in a band across its middle, so
// a misplaced or rescaled pixel and a wrong blend both show.
QImage gradientPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = y > size.height() / 3 && y < size.height() / 2 ? 140 : 255;
            image.setPixel(x, y,
                qPremultiply(
                    qRgba(40 + x * 200 / size.width(), 220 - y * 180 / size.height(), (x + 2 * y) % 256, alpha)));
        }
    }
    return image;
}

// The outgoing frame the layer is drawn over.
QImage background(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(20, 60, 120));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), qRgb(230, 200, 30));
    return image;
}

// Frames of a layer whose last effect pass is a reveal: switched straight into the canvas where
// the layer lands on it pixel for pixel, else through its layer; either way the frame the effect
// pool's whole picture, painted, gives.
TEST(ComposeReveal, DrawsWhatPaintingTheRevealedLayerGives)
{
    struct Row {
        const char* reason;
        QJsonObject visual;
        double x = 0;
        double rotation = 0;
        double scale = 1;
        QSize picture{320, 240};
        QSize placedOn{320, 240};
        qint64 time = 450;
        bool straight = true;
    };
    const auto reveal = [](int index, QJsonObject more = {}) {
        QJsonArray effects{QJsonObject{{"transitionIndex", index}, {"start", 0}, {"end", 1000}}};
        if (more.contains("washFirst"))
            effects.prepend(QJsonObject{{"type", 6}, {"start", 0}, {"end", 1000}});
        if (more.contains("washAfter"))
            effects.append(QJsonObject{{"type", 6}, {"start", 0}, {"end", 1000}});
        more.remove("washFirst");
        more.remove("washAfter");
        more.insert("clipEffects", effects);
        return more;
    };
    const QJsonObject graded{{"gradeAdjustEnabled", true}, {"gradeBrightness", -25}, {"gradeSaturation", 40}};
    const Row rows[] = {
        {"storedField", reveal(242)},
        {"angleField", reveal(118)},
        {"inlineField", reveal(90)},
        {"perPixelWipe", reveal(29)},
        {"plainWipe", reveal(1)},
        {"afterAnotherPass", reveal(242, {{"washFirst", true}})},
        {"graded", reveal(242, graded)},
        {"atTheStart", reveal(242), 0, 0, 1, {320, 240}, {320, 240}, 0},
        {"nearTheEnd", reveal(242), 0, 0, 1, {320, 240}, {320, 240}, 999},
        {"blendingOffAtHalfOpacity", reveal(242, {{"blendEnabled", false}, {"opacity", 50}})},
        {"moved", reveal(242), 12, 0, 1, {320, 240}, {320, 240}, 450, false},
        {"turned", reveal(242), 0, 7, 1, {320, 240}, {320, 240}, 450, false},
        {"scaled", reveal(242), 0, 0, 0.9, {320, 240}, {320, 240}, 450, false},
        {"translucent", reveal(242, {{"opacity", 60}}), 0, 0, 1, {320, 240}, {320, 240}, 450, false},
        {"blended", reveal(242, {{"blendMode", "multiply"}}), 0, 0, 1, {320, 240}, {320, 240}, 450, false},
        {"smallerPicture", reveal(242), 0, 0, 1, {160, 120}, {320, 240}, 450, false},
        {"largerPlacement", reveal(242), 0, 0, 1, {320, 240}, {640, 480}, 450, false},
        {"maskedAfterTheReveal",
            reveal(242,
                {{"maskEnabled", true}, {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}},
                    {"mask:r:size", 70}}),
            0, 0, 1, {320, 240}, {320, 240}, 450, false},
        {"anotherPassAfter", reveal(242, {{"washAfter", true}}), 0, 0, 1, {320, 240}, {320, 240}, 450, false},
    };
    const QSize canvasSize(320, 240);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        ClipTransform stored;
        stored.visual = row.visual;
        stored.x = row.x;
        stored.rotation = row.rotation;
        stored.scaleX = stored.scaleY = row.scale;
        const ClipTransform evaluated
            = evaluatedTransform(stored, row.time, row.placedOn.width(), row.placedOn.height());
        const LayerLook look = layerLook(evaluated);
        ASSERT_FALSE(look.effects.passes.isEmpty());
        const QImage picture = gradientPicture(row.picture);
        const QSizeF layerSize(row.placedOn);
        PreparedLayer layer;
        layer.look = &look;
        layer.canvasSize = row.placedOn;

        // The effect pool's whole picture, painted by the layer painter.
        RenderCaches expectedCaches;
        QImage expected = background(canvasSize);
        PreparedLayer whole = layer;
        whole.picture = renderMattedImage(picture, look, layerSize, expectedCaches, nullptr);
        whole.mattesApplied = true;
        composeFrame(expected, {whole}, expectedCaches);

        // The compositor given the source picture.
        RenderCaches caches;
        LayerPaintCache paint;
        QImage composed = background(canvasSize);
        PreparedLayer source = layer;
        source.picture = picture;
        source.paintCache = &paint;
        composeFrame(composed, {source}, caches);
        EXPECT_EQ(composed, expected);
        // The straight route renders the matte pipeline without the reveal; the layer's route
        // with it.
        EXPECT_EQ(paint.matte.settingsKey.effects.passes.size(), look.effects.passes.size() - (row.straight ? 1 : 0));

        // The monitor's way: the effect pool leaves the last reveal out for the compositor.
        const std::optional<CanvasReveal> last = trailingReveal(look);
        EXPECT_EQ(last.has_value(),
            QByteArray(row.reason) != "maskedAfterTheReveal" && QByteArray(row.reason) != "anotherPassAfter");
        if (last) {
            EXPECT_EQ(landsOnCanvas(look.placement, row.picture, QSize(), row.placedOn, canvasSize), row.straight);
            RenderCaches monitorCaches;
            LayerPaintCache monitorPaint;
            QImage monitor = background(canvasSize);
            PreparedLayer pending = layer;
            pending.picture = renderMattedImage(picture, withoutLastPass(look), layerSize, monitorCaches, nullptr);
            pending.mattesApplied = true;
            pending.reveal = last;
            pending.paintCache = &monitorPaint;
            composeFrame(monitor, {pending}, monitorCaches);
            EXPECT_EQ(monitor, expected);
        }
    }
    // The reveal is under way in the middle rows: the frame is neither the background nor the
    // layer's whole picture over it.
    ClipTransform middle;
    middle.visual = reveal(242);
    const ClipTransform evaluated = evaluatedTransform(middle, 450, 320, 240);
    const LayerLook look = layerLook(evaluated);
    RenderCaches caches;
    PreparedLayer layer;
    layer.look = &look;
    layer.picture = gradientPicture(canvasSize);
    QImage frame = background(canvasSize);
    composeFrame(frame, {layer}, caches);
    QImage whole = background(canvasSize);
    QPainter(&whole).drawImage(0, 0, layer.picture);
    EXPECT_NE(frame, background(canvasSize));
    EXPECT_NE(frame, whole);
}

// A plain layer that lands on the canvas pixel for pixel is drawn in bands over the pool; it
// leaves the frame the layer painter leaves drawing it with QPainter, for opaque, translucent and
// clear pixels, pictures that need fitting or converting, even and odd sizes, one thread and
// sixteen.
TEST(ComposeFrame, PlainLayersLeaveWhatThePainterLeaves)
{
    struct Row {
        const char* reason;
        QSize picture;
        QSize canvas;
        QImage::Format format = QImage::Format_ARGB32_Premultiplied;
        double opacity = 100;
    };
    const Row rows[] = {
        {"even", {320, 240}, {320, 240}},
        {"odd", {347, 251}, {347, 251}},
        {"notPremultiplied", {320, 240}, {320, 240}, QImage::Format_ARGB32},
        {"opaqueFormat", {320, 240}, {320, 240}, QImage::Format_RGB32},
        {"fitted", {160, 120}, {320, 240}},
        {"translucentLayer", {320, 240}, {320, 240}, QImage::Format_ARGB32_Premultiplied, 60},
    };
    QThreadPool pool;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        QImage picture = gradientPicture(row.picture).convertToFormat(row.format);
        // A clear stretch, which adds nothing to the canvas.
        if (row.format == QImage::Format_ARGB32_Premultiplied) {
            QPainter clearing(&picture);
            clearing.setCompositionMode(QPainter::CompositionMode_Clear);
            clearing.fillRect(0, row.picture.height() - 20, row.picture.width() / 2, 20, Qt::transparent);
        }
        ClipTransform transform;
        transform.visual = QJsonObject{{"opacity", row.opacity}};
        const LayerLook look = layerLook(transform);
        const QImage under = background(row.canvas);

        RenderCaches expectedCaches;
        QImage expected = under.copy();
        {
            QImage separate(row.canvas, QImage::Format_ARGB32_Premultiplied);
            separate.fill(Qt::transparent);
            const bool apart = look.placement.alpha() < 1.0;
            QPainter painter(apart ? &separate : &expected);
            paintVisualLayer(&painter, picture, look, row.canvas, QSize(), nullptr, expectedCaches, true, {});
            painter.end();
            if (apart)
                composeLayerPicture(expected, separate, look.placement, pool);
        }
        for (const int threads : {1, 16}) {
            pool.setMaxThreadCount(threads);
            RenderCaches caches(pool);
            PreparedLayer layer;
            layer.look = &look;
            layer.picture = picture;
            layer.mattesApplied = true;
            QImage composed = under.copy();
            composeFrame(composed, {layer}, caches);
            EXPECT_EQ(composed, expected) << threads << " threads";
        }
    }
}

// A gradient picture with a clear hole, which adds nothing to the canvas where it lies.
QImage holedPicture(QSize size)
{
    QImage holed = gradientPicture(size);
    QPainter clearing(&holed);
    clearing.setCompositionMode(QPainter::CompositionMode_Clear);
    clearing.fillRect(40, 30, 120, 90, Qt::transparent);
    return holed;
}

// The look of a layer whose cached-field reveal is under way, for pictures of `size`.
LayerLook revealUnderWay(QSize size)
{
    ClipTransform revealing;
    revealing.visual
        = QJsonObject{{"clipEffects", QJsonArray{QJsonObject{{"transitionIndex", 242}, {"start", 0}, {"end", 1000}}}}};
    return layerLook(evaluatedTransform(revealing, 450, size.width(), size.height()));
}

PreparedLayer layerOf(const QImage& picture, const LayerLook& look)
{
    PreparedLayer layer;
    layer.picture = picture;
    layer.look = &look;
    return layer;
}

// Layers drawn row by row one after another (plain pictures and a reveal switched into the canvas)
// are drawn in one pass of bands; the frame is what composing them one at a time gives, each of
// which the tests above hold to the painter, in their order, on one thread and on sixteen.
TEST(ComposeFrame, LayersDrawnRowByRowKeepTheirOrder)
{
    const QSize size(333, 251);
    const QImage holed = holedPicture(size);
    QImage mirrored = gradientPicture(size).mirrored(true, false);
    ClipTransform plain;
    const LayerLook plainLook = layerLook(plain);
    const LayerLook revealLook = revealUnderWay(size);
    const QList<PreparedLayer> layers{
        layerOf(holed, plainLook), layerOf(mirrored, revealLook), layerOf(holed.mirrored(false, true), plainLook)};
    QThreadPool pool;
    for (const int threads : {1, 16}) {
        pool.setMaxThreadCount(threads);
        RenderCaches caches(pool);
        QImage oneByOne = background(size);
        for (const PreparedLayer& layer : layers)
            composeFrame(oneByOne, {layer}, caches);
        QImage together = background(size);
        composeFrame(together, layers, caches);
        EXPECT_EQ(together, oneByOne) << threads << " threads";
        QImage reversed = background(size);
        composeFrame(reversed, {layers[2], layers[1], layers[0]}, caches);
        EXPECT_NE(reversed, together);
    }
}

// A frame composed onto a canvas cleared to a background as it goes is the frame composed onto
// the canvas filled with that background first, whatever comes first: nothing, layers drawn row
// by row, a reveal, a layer the painter draws, one drawn apart, an adjustment reading the canvas;
// whatever the canvas held before is gone.
TEST(ComposeFrame, ClearingToTheBackgroundAsItGoesIsFillingFirst)
{
    const QSize size(333, 251);
    const QImage holed = holedPicture(size);
    ClipTransform plain;
    const LayerLook plainLook = layerLook(plain);
    const LayerLook revealLook = revealUnderWay(size);
    ClipTransform moving;
    moving.x = 17;
    moving.rotation = 5;
    const LayerLook movedLook = layerLook(evaluatedTransform(moving, 0, size.width(), size.height()));
    ClipTransform faint;
    faint.visual = QJsonObject{{"opacity", 40}};
    const LayerLook faintLook = layerLook(faint);
    ClipTransform flash;
    flash.visual = kFlash;
    const LayerLook flashLook = layerLook(flash);
    const QImage mirrored = gradientPicture(size).mirrored(true, false);
    struct Row {
        const char* reason;
        QList<PreparedLayer> layers;
        QColor background = Qt::black;
    };
    const Row rows[] = {
        {"nothing", {}},
        {"onlyALayerThatDrawsNothing", {layerOf(QImage(), plainLook)}},
        {"rowByRow", {layerOf(holed, plainLook)}},
        {"aTranslucentBackground", {layerOf(holed, plainLook)}, QColor(200, 100, 50, 128)},
        {"revealOverAPicture", {layerOf(holed, plainLook), layerOf(mirrored, revealLook)}},
        {"revealAlone", {layerOf(mirrored, revealLook)}},
        {"paintedFirst", {layerOf(holed, movedLook), layerOf(mirrored, revealLook)}},
        {"apartFirst", {layerOf(holed, faintLook), layerOf(holed.mirrored(false, true), plainLook)}},
        {"adjustmentOverAPicture", {layerOf(holed, plainLook), layerOf(QImage(), flashLook)}},
    };
    QThreadPool pool;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        for (const int threads : {1, 16}) {
            pool.setMaxThreadCount(threads);
            RenderCaches caches(pool);
            QImage filledFirst(size, QImage::Format_ARGB32_Premultiplied);
            filledFirst.fill(row.background);
            composeFrame(filledFirst, row.layers, caches);
            QImage cleared = gradientPicture(size).mirrored(false, true);
            composeFrame(cleared, row.background, row.layers, caches);
            EXPECT_EQ(cleared, filledFirst) << threads << " threads";
        }
    }
}

} // namespace
} // namespace tesk
