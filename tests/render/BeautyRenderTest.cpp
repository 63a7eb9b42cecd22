/*
 * Renders synthetic faces and bodies through the beauty pipeline and compares single pixels or
 * whole pictures with worked-out colours. Most tests write a vision folder, turn a JSON visual
 * into a look with beautyLook, and pass both to renderBeauty with a cache and a thread pool;
 * others call the stages directly, such as targetWarps, retouchSkin, blurredRegion and
 * paintInBands. The later tests demand that thread count, band cuts and kept caches leave the
 * bytes unchanged. The Vision object has to outlive each render, since its folder goes away with
 * it.
 */
#include "render/BeautyEffects.h"
#include "render/BeautyGeometry.h"
#include "render/TransitionFields.h"
#include "tests/render/BeautyFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

namespace tesk {
namespace {

using beauty::Warp;
using beautytest::bodyIn;
using beautytest::faceIn;
using beautytest::Vision;

const QSize frameSize(200, 200);
// A landmark at fraction f of the box lands on pixel 40 + 120 * f in both directions. The pixel
// constants below rest on this, so moving the box means working them out again.
const QRectF faceBox(40, 40, 120, 120);
// Pixels of the 200 x 200 test face: cheek skin, inside the first eye, inside the inner mouth,
// on the lips, and outside the face.
const QPoint skinPixel(70, 120);
// The first eye ring is centred at 40 + 0.29 * 120 = 74.8 and 40 + 0.375 * 120 = 85.
const QPoint eyePixel(75, 85);
// The centre of both mouth rings: 40 + 0.5 * 120 = 100 across and 40 + 0.75 * 120 = 130 down.
const QPoint mouthPixel(100, 130);
// Below the mouth centre at row 130 the inner ring reaches 0.025 * 120 = 3 rows and the lip ring
// about 10, so row 137 is on the lower lip and clear of the inner mouth.
const QPoint lipPixel(100, 137);
const QPoint outsidePixel(10, 10);

// The fill stores the 32-bit value as it is, without converting it. For the default format a
// translucent colour must therefore already be premultiplied, with no channel above its alpha.
QImage filled(QRgb color, QImage::Format format = QImage::Format_ARGB32_Premultiplied, QSize size = frameSize)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

// Reads the stored word itself, so premultiplied bytes come back unchanged, where QImage::pixel
// would undo the premultiplication. The image needs a 32-bit format and the point must lie inside
// it, as nothing is checked here.
quint32 at(const QImage& image, QPoint p)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(p.y()))[p.x()];
}

// The largest difference of two pictures of one size in any byte, with the number of pixels
// that differ at all.
int largestDifference(const QImage& a, const QImage& b, int* differing);

// The keys of `objects` are the ids in the record, which the fixtures set to "f" for a face and
// "b" for a body unless told otherwise. Only the folder's path goes into the result, so `vision`
// must still be alive when the look is rendered.
QJsonObject visualFor(const Vision& vision, const QJsonObject& objects, bool faces = true, bool bodies = false)
{
    return {
        {"beautyEnabled", faces}, {"bodyEnabled", bodies}, {"beautyObjects", objects}, {"visionData", vision.path()}};
}

// Gives one person slider values and no brush strokes.
QJsonObject valuesOnly(const QJsonObject& values)
{
    return {{"values", values}};
}

// Each call starts with empty caches, its own pool and its own folder, so two calls can't
// influence each other. A null `skin` means that no mask file is written.
QImage renderFace(const QImage& frame, const QJsonObject& values, const QImage& skin = {})
{
    VisionCaches visionCache;
    QThreadPool pool;
    const Vision vision(QJsonObject{{"faces", QJsonArray{faceIn(faceBox, frameSize)}}}, skin);
    return renderBeauty(frame, beautyLook(visualFor(vision, {{"f", valuesOnly(values)}})), 0, visionCache, pool);
}

// There are two degrees of doing nothing. With no switch, target or record the input comes back as
// the same data in its own format; with a target whose value is 0 it is still converted to
// premultiplied ARGB, with equal colours.
TEST(BeautyRender, NothingToApplyGivesTheFrameItself)
{
    QThreadPool pool;
    VisionCaches visionCache;
    // RGB32 differs from the format the renderer works in, so a needless conversion would show up
    // in both the cache key and the format.
    const QImage frame = filled(qRgb(90, 120, 150), QImage::Format_RGB32);
    const Vision vision(QJsonObject{{"faces", QJsonArray{faceIn(faceBox, frameSize)}}});
    const QJsonObject objects{{"f", valuesOnly({{"white", 100}})}};
    struct Case {
        const char* name;
        QJsonObject visual;
    } cases[] = {
        {"both switches off", visualFor(vision, objects, false, false)},
        {"no targets", visualFor(vision, {}, true, true)},
        {"no record", {{"beautyEnabled", true}, {"beautyObjects", objects}, {"visionData", QString()}}},
    };
    for (const Case& c : cases) {
        const QImage result = renderBeauty(frame, beautyLook(c.visual), 0, visionCache, pool);
        EXPECT_EQ(result.cacheKey(), frame.cacheKey()) << c.name;
        EXPECT_EQ(result.format(), QImage::Format_RGB32) << c.name;
    }
    const QImage zero = renderBeauty(
        frame, beautyLook(visualFor(vision, {{"f", valuesOnly({{"smallFace", 0}})}})), 0, visionCache, pool);
    EXPECT_EQ(zero.format(), QImage::Format_ARGB32_Premultiplied) << "a target that changes nothing";
    EXPECT_EQ(zero, frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The body box covers columns 0 to 40 and the face starts at 40, so each tested pixel belongs to
// one person. The body must also come out the same whether or not faces are on.
TEST(BeautyRender, ABodyGetsNothingWhileOnlyFacesAreOn)
{
    QThreadPool pool;
    VisionCaches visionCache;
    const QRectF bodyBox(0, 150, 40, 50);
    const QJsonObject body = bodyIn(bodyBox, frameSize, {});
    const Vision vision(QJsonObject{{"faces", QJsonArray{faceIn(faceBox, frameSize)}}, {"bodies", QJsonArray{body}}});
    const QJsonObject objects{{"f", valuesOnly({{"white", 100}})}, {"b", valuesOnly({{"bodyWhite", 100}})}};
    const QImage frame = filled(qRgb(180, 120, 100));
    const QPoint bodyPixel(20, 175);

    const QImage facesOnly
        = renderBeauty(frame, beautyLook(visualFor(vision, objects, true, false)), 0, visionCache, pool);
    EXPECT_NE(at(facesOnly, skinPixel), at(frame, skinPixel));
    EXPECT_EQ(at(facesOnly, bodyPixel), at(frame, bodyPixel));
    const QImage both = renderBeauty(frame, beautyLook(visualFor(vision, objects, true, true)), 0, visionCache, pool);
    EXPECT_NE(at(both, bodyPixel), at(frame, bodyPixel));
    const QImage bodiesOnly
        = renderBeauty(frame, beautyLook(visualFor(vision, objects, false, true)), 0, visionCache, pool);
    EXPECT_EQ(at(bodiesOnly, skinPixel), at(frame, skinPixel));
    EXPECT_EQ(at(bodiesOnly, bodyPixel), at(both, bodyPixel));
}

// Checks the warps a face look produces, before a pixel is moved. The outer eye corners 33 and 263
// are put 100 pixels apart in both x and y, which tilts the eye line by 45 degrees and must turn
// the warp axes with it.
TEST(BeautyWarps, FaceKeysMakeTheirWarpsTurnedToTheEyeLine)
{
    const QSize frame(1000, 1000);
    QJsonObject face = faceIn(QRectF(100, 100, 200, 240), frame);
    QJsonArray points = face.value("points").toArray();
    points[33] = QJsonArray{0.12, 0.2};
    points[263] = QJsonArray{0.22, 0.3};
    face.insert("points", points);

    const QList<Warp> small
        = beauty::targetWarps(visionPerson(face), false, beautyPersonLook(valuesOnly({{"smallFace", 50}})), frame);
    ASSERT_EQ(small.size(), 1);
    // The box centre is (100 + 100, 100 + 120). The radii are 0.7 * 200 = 140 and 0.65 * 240 =
    // 156, and a value of 50 shrinks both axes by 0.07.
    EXPECT_EQ(small[0].center, QPointF(200, 220));
    EXPECT_DOUBLE_EQ(small[0].radiusX, 140);
    EXPECT_DOUBLE_EQ(small[0].radiusY, 156);
    EXPECT_DOUBLE_EQ(small[0].scaleX, 0.93);
    EXPECT_DOUBLE_EQ(small[0].scaleY, 0.93);
    EXPECT_NEAR(small[0].axisCos, std::sqrt(0.5), 1e-9) << "the eyes run at 45 degrees";
    EXPECT_NEAR(small[0].axisSin, std::sqrt(0.5), 1e-9);

    const QList<Warp> distance
        = beauty::targetWarps(visionPerson(face), false, beautyPersonLook(valuesOnly({{"eyeDistance", 100}})), frame);
    ASSERT_EQ(distance.size(), 2);
    // At 100 each eye moves by 0.07 * 200 = 14 pixels, in opposite directions along the eye line.
    // The centres are the midpoints of each eye's two corners, so the moved landmarks 33 and 263
    // shift them too.
    EXPECT_DOUBLE_EQ(distance[0].offsetX, -14);
    EXPECT_DOUBLE_EQ(distance[1].offsetX, 14);
    EXPECT_EQ(distance[0].center,
        (beauty::point(visionPerson(face), 133, frame) + beauty::point(visionPerson(face), 33, frame)) / 2);
    EXPECT_EQ(distance[1].center,
        (beauty::point(visionPerson(face), 263, frame) + beauty::point(visionPerson(face), 362, frame)) / 2);

    EXPECT_TRUE(beauty::targetWarps(visionPerson(face), false,
        beautyPersonLook(valuesOnly({{"smallFace", 0}, {"eyeBright", 80}, {"teeth", 50}})), frame)
                    .isEmpty())
        << "zero and colour keys reshape nothing";
    const QList<Warp> smile = beauty::targetWarps(
        visionPerson(face), false, beautyPersonLook(valuesOnly({{"smileLip", 100}, {"plump", 100}})), frame);
    ASSERT_EQ(smile.size(), 5) << "two corners, the lip and two cheeks";
    // List order matters to these checks: corners at 0 and 1, the lip at 2, the cheeks at 3 and 4.
    // The corner offset is 0.025 of the box height, 6 pixels, and negative because y grows
    // downwards.
    EXPECT_DOUBLE_EQ(smile[0].offsetY, -0.025 * 240);
    EXPECT_DOUBLE_EQ(smile[2].scaleY, 1.16);
    EXPECT_DOUBLE_EQ(smile[3].scaleX, 1.08);
}

TEST(BeautyWarps, HiddenAnklesDropTheLowerLegs)
{
    const QSize frame(1000, 1000);
    QJsonArray visibility;
    for (int k = 0; k < 33; ++k)
        visibility.append(k == 27 || k == 28 ? 0.3 : 1.0);
    const QJsonObject body = bodyIn(QRectF(300, 100, 400, 800), frame,
        {{11, {400, 250}}, {12, {600, 250}}, {23, {430, 500}}, {24, {570, 500}}, {25, {430, 700}}, {26, {570, 700}},
            {27, {430, 880}}, {28, {570, 880}}},
        visibility);
    const QList<Warp> legs
        = beauty::targetWarps(visionPerson(body), true, beautyPersonLook(valuesOnly({{"legLength", 100}})), frame);
    ASSERT_EQ(legs.size(), 2);
    // Midway between hip (430, 500) and knee (430, 700). That thigh is 200 long and radiusY is 0.7
    // of it, 140; the 280 behind radiusX is 1.4 times the 200 pixels between the shoulders.
    EXPECT_EQ(legs[0].center, QPointF(430, 600));
    EXPECT_EQ(legs[1].center, QPointF(570, 600));
    EXPECT_DOUBLE_EQ(legs[0].radiusX, 0.22 * 280) << "the body scale from the shoulders";
    EXPECT_DOUBLE_EQ(legs[0].radiusY, 140);
    EXPECT_DOUBLE_EQ(legs[0].scaleY, 1.18);
    EXPECT_NEAR(legs[0].axisCos, 1, 1e-12) << "the warp's y axis runs along the thigh";
    EXPECT_NEAR(legs[0].axisSin, 0, 1e-12);

    QJsonObject seen = body;
    // With no visibility list the ankles count as seen, so both legs give two warps each, four in
    // total.
    seen.remove("visibility");
    EXPECT_EQ(
        beauty::targetWarps(visionPerson(seen), true, beautyPersonLook(valuesOnly({{"legSlim", 50}})), frame).size(),
        4);
}

// Stroke positions and sizes are fractions of the person's box, and each tool belongs to either
// faces or bodies. The same two strokes are given to both kinds to show that the foreign one is
// dropped.
TEST(BeautyWarps, StrokesFollowTheirKindClampsAndProtection)
{
    const QSize frame(1000, 1000);
    const QJsonObject body = bodyIn(QRectF(300, 100, 400, 300), frame, {});
    const QJsonObject stretch{{"tool", "stretch"}, {"x", 0.5}, {"y", 0.5}, {"dy", 0.8}, {"strength", 1}, {"size", 0.1}};
    const QJsonObject slim{{"tool", "slim"}, {"x", 0.5}, {"y", 0.15}, {"dx", 0.1}, {"strength", 1}, {"size", 0.1}};
    const QList<Warp> bodyWarps = beauty::targetWarps(
        visionPerson(body), true, beautyPersonLook({{"strokes", QJsonArray{stretch, slim}}}), frame);
    ASSERT_EQ(bodyWarps.size(), 1) << "a face stroke on a body is ignored";
    // A dy of 0.8 at full strength ends at a scale of 1.5. The centre is (300 + 0.5 * 400, 100 +
    // 0.5 * 300), and a size of 0.1 gives radii of 0.1 * 400 = 40 and 0.1 * 300 = 30.
    EXPECT_DOUBLE_EQ(bodyWarps[0].scaleY, 1.5);
    EXPECT_EQ(bodyWarps[0].center, QPointF(500, 250));
    EXPECT_DOUBLE_EQ(bodyWarps[0].radiusX, 40);
    EXPECT_DOUBLE_EQ(bodyWarps[0].radiusY, 30);

    const QJsonObject face = faceIn(QRectF(100, 100, 200, 240), frame);
    QJsonObject nearNose = slim;
    // This puts the stroke at x = 100 + 0.525 * 200 = 205, level with nose landmark 1 at x = 200.
    // At 5 pixels it is well within the protect radius of 26, so with protection on it yields no
    // warp at all.
    nearNose.insert("x", 0.525);
    nearNose.insert("y", 0.58);
    nearNose.insert("protect", true);
    QJsonObject guarded = slim;
    guarded.insert("protect", true);
    const QList<Warp> faceWarps = beauty::targetWarps(visionPerson(face), false,
        beautyPersonLook({{"strokes", QJsonArray{stretch, nearNose, guarded, slim}}}), frame);
    ASSERT_EQ(faceWarps.size(), 2) << "the body stroke and the stroke beside the nose make none";
    // Of the four strokes `guarded` and `slim` remain, in that order. The offset is 0.1 * 200 = 20
    // pixels and the protect radius 0.13 * 200 = 26; the unprotected stroke carries no protect
    // points.
    EXPECT_DOUBLE_EQ(faceWarps[0].offsetX, 20);
    EXPECT_DOUBLE_EQ(faceWarps[0].protectRadius, 26);
    ASSERT_EQ(faceWarps[0].protectPoints.size(), 8);
    EXPECT_EQ(faceWarps[0].protectPoints[4], beauty::point(visionPerson(face), 1, frame));
    EXPECT_TRUE(faceWarps[1].protectPoints.isEmpty());
    EXPECT_DOUBLE_EQ(faceWarps[1].axisCos, 1) << "brush warps keep their axis";
}

TEST(BeautyRender, ReshapingMovesPixelsAndZeroValuesMoveNone)
{
    // A plain grey frame would look the same after a warp. White columns every 10 pixels make
    // sideways movement visible.
    QImage frame = filled(qRgb(128, 128, 128));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; x += 10)
            reinterpret_cast<quint32*>(frame.scanLine(y))[x] = 0xFFFFFFFFu;
    const QImage moved = renderFace(frame, {{"smallFace", 100}});
    EXPECT_NE(moved, frame);
    // The warp's radii are at most 0.7 * 120 = 84 pixels round (100, 100), and this pixel is about
    // 127 away, so it must keep its exact value.
    EXPECT_EQ(at(moved, outsidePixel), at(frame, outsidePixel));
}

// Pins exact output colours, so a change in rounding or in the order of the colour steps fails
// here. At half mask the change is about half: red goes 200 to 204 where the full tone gives 208,
// and blue 120 to 117 instead of 114.
TEST(BeautySkin, WhiteningToneAndTheirMask)
{
    struct Case {
        const char* name;
        QRgb in;
        QJsonObject values;
        int skin; // mask coverage, -1 without a mask
        QRgb out;
    } cases[] = {
        {"mid grey whitened", qRgb(128, 128, 128), {{"white", 100}}, -1, qRgb(141, 141, 141)},
        {"white stays", qRgb(255, 255, 255), {{"white", 100}}, -1, qRgb(255, 255, 255)},
        {"black stays", qRgb(0, 0, 0), {{"white", 100}}, -1, qRgb(0, 0, 0)},
        {"one becomes zero", qRgb(1, 1, 1), {{"tone", 0.001}}, -1, qRgb(0, 0, 0)},
        {"warm tone", qRgb(200, 150, 120), {{"tone", 100}}, -1, qRgb(208, 152, 114)},
        {"warm tone at half mask", qRgb(200, 150, 120), {{"tone", 100}}, 128, qRgb(204, 151, 117)},
        {"no skin, no change", qRgb(200, 150, 120), {{"tone", 100}}, 0, qRgb(200, 150, 120)},
    };
    for (const Case& c : cases) {
        // Stays null for -1, so the face shape alone limits the effect. Otherwise the coverage is
        // stored in the mask's alpha, which is why the mask is plain ARGB32 with black colour
        // bytes.
        QImage skin;
        if (c.skin >= 0)
            skin = filled(qRgba(0, 0, 0, c.skin), QImage::Format_ARGB32);
        const QImage frame = filled(c.in);
        const QImage result = renderFace(frame, c.values, skin);
        EXPECT_EQ(at(result, skinPixel), c.out) << c.name;
        EXPECT_EQ(at(result, eyePixel), c.in) << c.name << ": the eyes are cut out";
        EXPECT_EQ(at(result, mouthPixel), c.in) << c.name << ": the mouth is cut out";
        EXPECT_EQ(at(result, outsidePixel), c.in) << c.name;
    }
}

// Channels are stored premultiplied, so 64 at alpha 128 is really a mid grey. Whitening may raise
// the channel but never above the alpha, as 129 at alpha 128 would be no valid pixel.
TEST(BeautySkin, AlphaIsKeptAndTransparentPixelsStay)
{
    const QImage half = filled(qRgba(64, 64, 64, 128));
    const quint32 out = at(renderFace(half, {{"white", 100}}), skinPixel);
    EXPECT_EQ(qAlpha(out), 128);
    EXPECT_GT(qRed(out), 64);
    EXPECT_LE(qRed(out), 128);
    // Fully transparent black has no colour to recover; dividing by its alpha of 0 has to be
    // avoided and the pixel left as it is.
    const QImage clear = filled(0);
    EXPECT_EQ(renderFace(clear, {{"white", 100}, {"smooth", 100}}), clear);
}

// A grey field with a small bump and a strong spike in the cheek.
QImage bumpy()
{
    // The bump is 5 above the grey at (70, 120) and the spike 60 above it at (90, 120). Both lie
    // on cheek skin, so only the size of the detail tells them apart.
    QImage frame = filled(qRgb(100, 100, 100));
    reinterpret_cast<quint32*>(frame.scanLine(skinPixel.y()))[skinPixel.x()] = qRgb(105, 105, 105);
    reinterpret_cast<quint32*>(frame.scanLine(skinPixel.y()))[skinPixel.x() + 20] = qRgb(160, 160, 160);
    return frame;
}

// Smoothing moves a pixel toward a blurred copy, strongly for small differences and weakly for
// large ones. Clarity uses the same difference with the opposite direction.
TEST(BeautySkin, SmoothingPullsSmallDetailAndSparesEdgesWhileClarityPushes)
{
    QThreadPool pool;
    VisionCaches visionCache;
    const QImage frame = bumpy();
    const QPoint spike = skinPixel + QPoint(20, 0);
    const QImage smooth = renderFace(frame, {{"smooth", 100}});
    const int bump = qRed(at(smooth, skinPixel));
    // The blur is close to 100 here, so 0.6 of the difference of 5 takes about 3 away and leaves
    // 102. The two bounds give that a step of room either way.
    EXPECT_LE(bump, 103) << "about 0.6 of the way to the blur";
    EXPECT_GE(bump, 101);
    const int edge = qRed(at(smooth, spike));
    EXPECT_LT(edge, 160);
    // The spike may lose at most 6 of its 60, a tenth, while the bump loses more than half.
    EXPECT_GE(edge, 160 - 6) << "a strong edge is pulled only a little";

    const QImage clear = renderFace(frame, {{"clear", 50}});
    EXPECT_GT(qRed(at(clear, skinPixel)), 105) << "sharpened away from the blur";
    EXPECT_EQ(at(clear, eyePixel), at(frame, eyePixel));

    // Turns the frame pixel into box fractions: (70 - 40) / 120 = 0.25 and (120 - 40) / 120 =
    // 0.667. A size of 0.05 is about 6 pixels of this box, so the spike 20 pixels away stays
    // untouched.
    QJsonObject brush{{"tool", "smooth"}, {"x", (skinPixel.x() - 40) / 120.0}, {"y", (skinPixel.y() - 40) / 120.0},
        {"size", 0.05}, {"strength", 1}};
    const Vision vision(QJsonObject{{"faces", QJsonArray{faceIn(faceBox, frameSize)}}});
    const QImage brushed = renderBeauty(frame,
        beautyLook(visualFor(vision, {{"f", QJsonObject{{"strokes", QJsonArray{brush}}}}})), 0, visionCache, pool);
    EXPECT_EQ(qRed(at(brushed, skinPixel)), bump) << "a full-strength brush at its centre smooths fully";
    EXPECT_EQ(at(brushed, spike), at(frame, spike)) << "outside the brush";
}

TEST(BeautySkin, LightsLiftUnderTheEyes)
{
    const QImage frame = filled(qRgb(100, 100, 100));
    // The eye ring ends at about row 90, which puts this point 5 rows below it on skin. The
    // comparison pixel (100, 150) is beneath the lips, which end at about row 140.
    const QPoint underEye(75, 95);
    const QImage lifted = renderFace(frame, {{"dark", 100}});
    EXPECT_GT(qRed(at(lifted, underEye)), 100);
    EXPECT_EQ(at(lifted, QPoint(100, 150)), at(frame, QPoint(100, 150))) << "far from every light";
}

// Without a mask the colour of each pixel decides. One bluish pixel sits in a skin-coloured body,
// well inside the outline, so its colour is the one reason for it to be left alone.
TEST(BeautySkin, ABodyWithoutMaskRetouchesSkinColouredPixelsOnly)
{
    QThreadPool pool;
    VisionCaches visionCache;
    const QRectF box(20, 20, 160, 160);
    const Vision vision(QJsonObject{{"bodies", QJsonArray{bodyIn(box, frameSize, {})}}});
    QImage frame = filled(qRgb(180, 120, 100));
    const QPoint bluish(60, 100);
    const QPoint warm(140, 100);
    reinterpret_cast<quint32*>(frame.scanLine(bluish.y()))[bluish.x()] = qRgb(100, 100, 150);
    const QImage result = renderBeauty(frame,
        beautyLook(visualFor(vision, {{"b", valuesOnly({{"bodyWhite", 100}})}}, false, true)), 0, visionCache, pool);
    EXPECT_EQ(at(result, bluish), at(frame, bluish));
    EXPECT_GT(qGreen(at(result, warm)), 120);
}

// Body outlines reach the painter unclamped, and 1e12 times 200 pixels is far beyond what an int
// holds. The shape has to be cut to the frame while still in floating point, or the coverage would
// be lost.
TEST(BeautySkin, ABodyOutlineFarBeyondTheFrameCoversTheWholeFrame)
{
    QThreadPool pool;
    VisionCaches visionCache;
    QJsonObject body = bodyIn(QRectF(20, 20, 40, 40), frameSize, {});
    body.insert("outlines",
        QJsonArray{QJsonArray{
            QJsonArray{-1e12, -1e12}, QJsonArray{1e12, -1e12}, QJsonArray{1e12, 1e12}, QJsonArray{-1e12, 1e12}}});
    const Vision vision(QJsonObject{{"bodies", QJsonArray{body}}});
    const QImage frame = filled(qRgb(180, 120, 100));
    const QImage result = renderBeauty(frame,
        beautyLook(visualFor(vision, {{"b", valuesOnly({{"bodyWhite", 100}})}}, false, true)), 0, visionCache, pool);
    EXPECT_GT(qGreen(at(result, QPoint(30, 30))), 120) << "inside the box";
    // The box ends at (60, 60), so this pixel is reached only if the outline, and not the box,
    // bounds the retouch.
    EXPECT_GT(qGreen(at(result, QPoint(190, 190))), 120) << "far from the box, inside the outline";
}

// `shared` carries the blurred copy and the mask from person to person within one frame. The first
// call that smooths fills it and the next reuses it, which the unchanged cache key proves.
TEST(BeautySkin, TwoFacesShareOneBlurredCopyAndOneMask)
{
    QThreadPool pool;
    QImage image = bumpy();
    const QJsonObject first = faceIn(QRectF(0, 0, 90, 90), frameSize, "a");
    const QJsonObject second = faceIn(QRectF(100, 100, 90, 90), frameSize, "b");
    const QJsonObject settings = valuesOnly({{"smooth", 60}});
    VisionCaches visionCache;
    beauty::SharedPictures shared;
    EXPECT_TRUE(beauty::retouchSkin(
        image, visionPerson(first), false, beautyPersonLook(settings), QString(), 0, shared, visionCache, pool));
    ASSERT_FALSE(shared.blurred.isNull());
    EXPECT_TRUE(shared.skinFetched);
    const qint64 blurred = shared.blurred.cacheKey();
    EXPECT_TRUE(beauty::retouchSkin(
        image, visionPerson(second), false, beautyPersonLook(settings), QString(), 0, shared, visionCache, pool));
    EXPECT_EQ(shared.blurred.cacheKey(), blurred);

    // A new, empty set is needed here, because the first one already holds a blur and could not
    // show that whitening makes none.
    beauty::SharedPictures untouched;
    EXPECT_TRUE(beauty::retouchSkin(image, visionPerson(first), false, beautyPersonLook(valuesOnly({{"white", 40}})),
        QString(), 0, untouched, visionCache, pool));
    EXPECT_TRUE(untouched.blurred.isNull()) << "whitening needs no blur";
    // The return value tells the caller whether make-up may follow. The same face entry passed
    // with the body flag set gives false, so the flag decides and not the number of landmarks.
    EXPECT_FALSE(beauty::retouchSkin(image, visionPerson(first), true, beautyPersonLook(valuesOnly({{"white", 40}})),
        QString(), 0, untouched, visionCache, pool))
        << "bodies never go on to make-up";
}

// The blur made over the retouched areas alone holds there the pixels of the whole frame's.
// Seeded noise in every byte, alpha from half to whole.
QImage noise(QSize size)
{
    // The seed is fixed, so the same size gives the same picture on each call, and unsigned
    // overflow wraps in a defined way. The top 7 bits add 0 to 127 to 128, which gives alphas from
    // 128 to 255.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int a = 128 + int(seed >> 25);
            row[x] = qPremultiply(qRgba(int(seed >> 8) & 0xFF, int(seed >> 16) & 0xFF, (x * 3 + y) & 0xFF, a));
        }
    }
    return image;
}

// blurredRegion may blur just a part of the frame and reports through its third argument which
// part. Whatever it picks, the needed pixels must equal those of the full blur exactly, or a seam
// would show at the area's edge.
TEST(BeautySkin, TheBlurOfAnAreaIsTheWholeFramesBlurThere)
{
    struct Case {
        const char* name;
        QSize size;
        QRect needed;
        bool cut;
    };
    // `cut` says whether a smaller area than the frame is expected. A width of 402 doesn't divide
    // by the blur's factor of four, so there the whole frame is blurred although the needed area
    // is the same as in the first case.
    const Case cases[] = {
        {"inside, off the quarter grid", {400, 300}, QRect(101, 57, 90, 133), true},
        {"at the top-left corner", {400, 300}, QRect(0, 0, 37, 41), true},
        {"at the bottom-right corner", {400, 300}, QRect(350, 262, 50, 38), true},
        {"a side that is no multiple of four", {402, 300}, QRect(101, 57, 90, 133), false},
        {"wider than the frame", {400, 300}, QRect(-20, -20, 500, 400), false},
        {"a frame tall enough for many bands", {640, 720}, QRect(100, 37, 300, 610), true},
    };
    for (const Case& c : cases) {
        const QImage image = noise(c.size);
        // On one thread the whole frame's blur is one plain round trip; on eight, the frame and
        // the area are scaled in bands, which must change none of the pixels.
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        QRect whole;
        const QImage full = beauty::blurredRegion(image, image.rect(), whole, pool);
        ASSERT_EQ(whole, image.rect()) << c.name;
        pool.setMaxThreadCount(8);
        QRect banded;
        EXPECT_EQ(beauty::blurredRegion(image, image.rect(), banded, pool), full) << c.name;
        QRect rect;
        const QImage part = beauty::blurredRegion(image, c.needed, rect, pool);
        EXPECT_EQ(rect != image.rect(), c.cut) << c.name;
        ASSERT_EQ(part.size(), rect.size()) << c.name;
        // The needed area may stick out of the frame, as with (-20, -20, 500, 400), and just the
        // part inside has pixels to compare.
        const QRect needed = c.needed & image.rect();
        ASSERT_TRUE(rect.contains(needed)) << c.name;
        // Mismatches are counted and checked once, so a broken blur gives one failure per case
        // instead of thousands. The part's own origin is rect's corner, hence the subtraction in
        // its coordinates.
        int wrong = 0;
        for (int y = needed.top(); y <= needed.bottom(); ++y) {
            for (int x = needed.left(); x <= needed.right(); ++x)
                wrong += full.pixel(x, y) != part.pixel(x - rect.left(), y - rect.top());
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// The way back up from the quarter picture is the renderer's own; it keeps the look Qt's smooth
// scale gave it, to a step of 255 at most.
TEST(BeautySkin, TheBlurScalesBackUpAsQtsSmoothScale)
{
    // The sizes cover exact quarters (40 x 28 to 10 x 7), sides that don't divide (42 x 31, also
    // to 10 x 7), a tiny picture and one of ordinary size.
    for (const QSize size : {QSize(40, 28), QSize(42, 31), QSize(10, 7), QSize(400, 300)}) {
        const QImage image = noise(size);
        // Sides below 12 shrink to 2 pixels, never to 1: a height of 7 would otherwise give 7 / 4
        // = 1, with nothing to blend between on the way back up.
        const QSize quarter(size.width() < 12 ? 2 : size.width() / 4, size.height() < 12 ? 2 : size.height() / 4);
        const QImage qt = image.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (const int threads : {1, 4}) {
            QThreadPool pool;
            pool.setMaxThreadCount(threads);
            QRect rect;
            const QImage blurred = beauty::blurredRegion(image, image.rect(), rect, pool);
            ASSERT_EQ(rect, image.rect());
            ASSERT_EQ(blurred.size(), size);
            int differing = 0;
            EXPECT_LE(largestDifference(blurred, qt, &differing), 1)
                << size.width() << " x " << size.height() << ", " << threads << " threads";
        }
    }
}

// Full strength moves a channel 0.4 of the way to 255: 200 + 0.4 * 55 = 222 and 190 + 0.4 * 65 =
// 216. Eyes and teeth use the same step with separate amounts.
TEST(BeautyMakeUp, BrighteningLiftsLightGreyEyesOnly)
{
    const QImage white = renderFace(filled(qRgb(200, 200, 190)), {{"eyeBright", 100}});
    EXPECT_EQ(at(white, eyePixel), qRgb(222, 222, 216));
    EXPECT_EQ(at(white, skinPixel), qRgb(200, 200, 190));
    EXPECT_EQ(at(white, mouthPixel), qRgb(200, 200, 190)) << "teeth have their own amount";
    const QImage teeth = renderFace(filled(qRgb(200, 200, 190)), {{"teeth", 100}});
    EXPECT_EQ(at(teeth, mouthPixel), qRgb(222, 222, 216));
    // The channels here lie up to 90 apart, against 10 in the light grey above, so this doesn't
    // count as the white of an eye.
    const QImage red = filled(qRgb(200, 120, 110));
    EXPECT_EQ(at(renderFace(red, {{"eyeBright", 100}}), eyePixel), at(red, eyePixel)) << "too colourful";
}

// The paint must fill the ring between the outer lips and the inner mouth, leaving teeth and cheek
// exactly as they were.
TEST(BeautyMakeUp, LipstickPaintsTheLipsOnly)
{
    const QImage frame = filled(qRgb(128, 128, 128));
    const QImage painted = renderFace(frame, {{"makeup:lipstick", 3}});
    EXPECT_GT(qRed(at(painted, lipPixel)), 128) << "soft light toward #ac4566";
    EXPECT_LT(qGreen(at(painted, lipPixel)), 128);
    EXPECT_EQ(at(painted, mouthPixel), at(frame, mouthPixel));
    EXPECT_EQ(at(painted, skinPixel), at(frame, skinPixel));

    // A style number above 8 gives the same picture as 8, while 7 still differs from it, so 8 is
    // the last style. Zero, a negative number or an amount of 0 paints nothing.
    EXPECT_EQ(renderFace(frame, {{"makeup:lipstick", 12}}), renderFace(frame, {{"makeup:lipstick", 8}}));
    EXPECT_NE(renderFace(frame, {{"makeup:lipstick", 7}}), renderFace(frame, {{"makeup:lipstick", 8}}));
    for (const QJsonObject& none : {QJsonObject{{"makeup:lipstick", 0}}, QJsonObject{{"makeup:lipstick", -1}},
             QJsonObject{{"makeup:lipstick", 3}, {"makeupAmount:lipstick", 0}}}) {
        EXPECT_EQ(renderFace(frame, none), frame);
    }
}

// Turns on twelve categories at full amount at once, so a shape that leaves the face in one of
// them is caught. The check names the first pixel that strays.
TEST(BeautyMakeUp, EveryCategoryStaysInsideTheFace)
{
    const QImage frame = filled(qRgb(128, 128, 128));
    QJsonObject values;
    for (const char* category : {"kit", "lipstick", "blush", "contour", "aegyo", "brow", "lash", "liner", "shadow",
             "lens", "highlight", "freckle"}) {
        values.insert(QStringLiteral("makeup:") + QLatin1String(category), 2);
        values.insert(QStringLiteral("makeupAmount:") + QLatin1String(category), 100);
    }
    const QImage painted = renderFace(frame, values);
    int changedInside = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Distance from the face centre to the middle of the pixel. The oval is a circle of
            // radius 60 here, and the limit of 62 allows two pixels for soft edges.
            const double r = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
            const bool changed = at(painted, {x, y}) != at(frame, {x, y});
            if (r > 62) {
                ASSERT_FALSE(changed) << x << "," << y;
            }
            changedInside += changed ? 1 : 0;
        }
    }
    // The circle holds about 11300 pixels, so this asks for under a tenth of them, enough to show
    // that the make-up was painted at all.
    EXPECT_GT(changedInside, 1000);
}

// The threads share one pool and one set of caches, which must bear use from several threads at
// once. The first render fills the caches and supplies the expected picture before the threads
// start.
TEST(BeautyRender, FourThreadsRenderTheSameBytes)
{
    QThreadPool pool;
    VisionCaches visionCache;
    const Vision vision(QJsonObject{{"faces", QJsonArray{faceIn(faceBox, frameSize)}}});
    const QJsonObject visual = visualFor(vision,
        {{"f",
            valuesOnly({{"smooth", 70}, {"white", 40}, {"dark", 50}, {"eyeBright", 60}, {"smallFace", 40},
                {"eyeSize", 30}, {"makeup:kit", 2}, {"makeup:freckle", 1}})}});
    const QImage frame = bumpy();
    const QImage expected = renderBeauty(frame, beautyLook(visual), 0, visionCache, pool);
    QImage results[4];
    std::thread threads[4];
    // `k` is captured by value because the loop goes on changing it; everything else is shared by
    // reference. Each thread writes its own slot, and the slots are read after the joins, so no
    // lock is needed.
    for (int k = 0; k < 4; ++k)
        threads[k]
            = std::thread([&, k] { results[k] = renderBeauty(frame, beautyLook(visual), 0, visionCache, pool); });
    for (std::thread& thread : threads)
        thread.join();
    for (const QImage& result : results)
        EXPECT_EQ(result, expected);
    // Guards against a hollow pass in which every render returns the frame unchanged.
    EXPECT_NE(expected, frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// One painter's renders in a row, through the picture its caches keep between frames: each
// result is what a fresh painter renders, and a later render changes no earlier result, also
// where a render without warps hands its retouched picture back as the result.
TEST(BeautyRender, RendersInARowLeaveEveryResultAsAFreshPainterRendersIt)
{
    QThreadPool pool;
    const Vision vision(QJsonObject{{"faces", QJsonArray{faceIn(faceBox, frameSize)}}});
    // Without a warp the retouched picture is itself the result, so it may be the very buffer the
    // caches want to use again. The other look adds smallFace and thereby a second picture.
    const QJsonObject retouchOnly = visualFor(vision, {{"f", valuesOnly({{"smooth", 70}, {"white", 40}})}});
    const QJsonObject warped
        = visualFor(vision, {{"f", valuesOnly({{"smooth", 70}, {"white", 40}, {"smallFace", 40}})}});
    const QImage first = bumpy();
    const QImage second = filled(qRgb(200, 150, 120));
    // Builds new caches for each call, so its result can't depend on what was rendered earlier.
    const auto fresh = [&pool](const QImage& frame, const QJsonObject& visual) {
        VisionCaches caches;
        return renderBeauty(frame, beautyLook(visual), 0, caches, pool);
    };
    struct Step {
        const char* name;
        const QImage* frame;
        const QJsonObject* visual;
    } steps[] = {
        {"first frame, warped", &first, &warped},
        {"second frame, warped", &second, &warped},
        {"first frame, retouched only", &first, &retouchOnly},
        {"second frame, retouched only", &second, &retouchOnly},
        {"first frame, warped again", &first, &warped},
    };
    VisionCaches caches;
    QList<QImage> results;
    QList<QImage> expected;
    for (const Step& step : steps) {
        results << renderBeauty(*step.frame, beautyLook(*step.visual), 0, caches, pool);
        expected << fresh(*step.frame, *step.visual);
        EXPECT_NE(results.last(), step.frame->convertToFormat(QImage::Format_ARGB32_Premultiplied)) << step.name;
    }
    // The comparison waits until the last render is done. Inside the loop above it would miss a
    // later render writing into a picture that was already handed out.
    for (qsizetype k = 0; k < results.size(); ++k)
        EXPECT_EQ(results.at(k), expected.at(k)) << steps[k].name;
    EXPECT_EQ(first, bumpy()) << "the frames themselves are never written";
}

// Red runs from 150 to 209, green from 110 to 149 and blue from 90 to 119, so red stays above
// green and green above blue at each pixel. These warm, opaque colours vary from pixel to pixel,
// so a misplaced row or column changes the bytes.
QImage ramps(QSize size)
{
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(frame.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(150 + (x * 7 + y * 3) % 60, 110 + (x + y * 5) % 40, 90 + (x * 3 + y) % 30);
    }
    return frame;
}

TEST(BeautyRender, BandsOnThePoolRenderWhatOneThreadRenders)
{
    // Large enough for the warp, the skin retouch, its mask, the eye and teeth brightening and
    // the make-up to be cut into bands; heights that no band count divides.
    const QSize size(640, 480);
    const QJsonObject brush{{"tool", "smooth"}, {"x", 0.4}, {"y", 0.6}, {"size", 0.08}, {"strength", 1}};
    QJsonObject faceValues{{"smooth", 70}, {"white", 40}, {"tone", 30}, {"clear", 20}, {"dark", 50}, {"eyeBright", 60},
        {"teeth", 50}, {"smallFace", 40}, {"eyeSize", 30}, {"chin", 30}, {"plump", 40}};
    for (const char* category : {"kit", "lipstick", "blush", "contour", "aegyo", "brow", "lash", "liner", "shadow",
             "lens", "highlight", "freckle"})
        faceValues.insert(QStringLiteral("makeup:") + QLatin1String(category), 4);
    const QJsonObject faceLook{{"values", faceValues}, {"strokes", QJsonArray{brush}}};
    // This frameSize hides the constant of the file within the loop. The face and body boxes are
    // fractions of it, so the people keep their place in each shape of frame.
    for (const QSize frameSize : {QSize(640, 480), QSize(637, 479), QSize(500, 733)}) {
        const QString name = QStringLiteral("%1 x %2").arg(frameSize.width()).arg(frameSize.height());
        const QRectF face(
            0.27 * frameSize.width(), 0.125 * frameSize.height(), 0.47 * frameSize.width(), 0.75 * frameSize.height());
        const Vision vision(QJsonObject{{"faces", QJsonArray{faceIn(face, frameSize)}},
            {"bodies",
                QJsonArray{bodyIn(QRectF(0.19 * frameSize.width(), 0.04 * frameSize.height(), 0.62 * frameSize.width(),
                                      0.93 * frameSize.height()),
                    frameSize, {})}}});
        const QJsonObject visual = visualFor(
            vision, {{"f", faceLook}, {"b", valuesOnly({{"smooth", 60}, {"white", 30}, {"waist", 40}})}}, true, true);
        const QImage frame = ramps(frameSize);
        QThreadPool pool;
        VisionCaches visionCache;
        // One thread gives the reference. The same caches then serve the renders with 2, 4 and 16
        // threads, so kept pictures must not bring in a difference either.
        pool.setMaxThreadCount(1);
        const QImage single = renderBeauty(frame, beautyLook(visual), 0, visionCache, pool);
        for (const int threads : {2, 4, 16}) {
            pool.setMaxThreadCount(threads);
            EXPECT_EQ(renderBeauty(frame, beautyLook(visual), 0, visionCache, pool), single)
                << qPrintable(name) << ", " << threads << " threads";
        }
        EXPECT_NE(single, frame) << qPrintable(name);
    }
    const QImage frame = ramps(size);
    QThreadPool pool;

    // The warp is also run on its own, where a difference between bands can't be hidden or caused
    // by the retouch and make-up that come with a full render.
    const QList<Warp> warps = beauty::targetWarps(visionPerson(faceIn(QRectF(170, 60, 300, 360), size)), false,
        beautyPersonLook(QJsonObject{{"values", QJsonObject{{"smallFace", 60}, {"eyeSize", 50}, {"mouthSize", 40}}}}),
        size);
    // warpImage hands back its input for an empty list, and the comparison of threads would then
    // prove nothing.
    ASSERT_FALSE(warps.isEmpty());
    pool.setMaxThreadCount(1);
    const QImage warpedAlone = beauty::warpImage(frame, warps, pool);
    pool.setMaxThreadCount(8);
    const QImage warpedInBands = beauty::warpImage(frame, warps, pool);
    EXPECT_EQ(warpedInBands, warpedAlone);
    EXPECT_NE(warpedAlone, frame);
}

// A drawing with what the make-up draws: antialiased fills and outlines, a radial gradient, a
// soft-light fill, thin lines, and a clip path swapped for another within save and restore.
void drawShapes(QPainter& painter, QSize size)
{
    // Positions are fractions of the full picture, not of a band. The function is run once for
    // each band and has to draw the same shapes every time for the pieces to fit together.
    const double w = size.width();
    const double h = size.height();
    QPainterPath oval;
    oval.addEllipse(QRectF(0.1 * w, 0.07 * h, 0.8 * w, 0.85 * h));
    painter.setClipPath(oval);
    QRadialGradient glow(QPointF(0.33 * w, 0.55 * h), 0.2 * w);
    glow.setColorAt(0, QColor(233, 86, 73, 120));
    glow.setColorAt(1, QColor(233, 86, 73, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(0.13 * w, 0.42 * h, 0.4 * w, 0.26 * h));
    QPainterPath lips;
    lips.moveTo(0.3 * w, 0.75 * h);
    lips.cubicTo(0.4 * w, 0.68 * h, 0.6 * w, 0.68 * h, 0.7 * w, 0.75 * h);
    lips.cubicTo(0.6 * w, 0.83 * h, 0.4 * w, 0.83 * h, 0.3 * w, 0.75 * h);
    // The soft-light mode must end with the lips; without the restore the lines and the eye would
    // be blended with it too.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
    painter.fillPath(lips, QColor(183, 46, 80, 170));
    painter.restore();
    painter.setPen(QPen(QColor(62, 36, 48, 140), 2.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath brow;
    brow.addPolygon(QPolygonF({QPointF(0.17 * w, 0.27 * h), QPointF(0.3 * w, 0.22 * h), QPointF(0.44 * w, 0.25 * h),
        QPointF(0.42 * w, 0.28 * h), QPointF(0.29 * w, 0.26 * h)}));
    brow.closeSubpath();
    painter.drawPath(brow);
    // The thinnest line width the renderer allows itself in bands. The nine lines each have a
    // different slope, so they meet the band borders at different places.
    painter.setPen(QPen(QColor(62, 36, 48, 140), beauty::kThinnestBandLine));
    for (int i = 0; i < 9; ++i)
        painter.drawLine(QPointF(0.2 * w + 7.3 * i, 0.36 * h), QPointF(0.23 * w + 9.1 * i, 0.28 * h - 1.7 * i));
    // Setting a clip path replaces the oval instead of adding to it, and the restore brings the
    // oval back. The disc is taller than the eye ellipse, so the new clip really cuts it.
    painter.save();
    QPainterPath eye;
    eye.addEllipse(QRectF(0.6 * w, 0.3 * h, 0.2 * w, 0.09 * h));
    painter.setClipPath(eye);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(172, 69, 102, 128));
    painter.drawEllipse(QPointF(0.7 * w, 0.35 * h), 0.06 * w, 0.06 * w);
    painter.restore();
}

// Both pictures must have the same size and 32-bit pixels, as the loops follow the first one's
// size. A pixel counts once in `differing` however many of its bytes differ, while the result
// covers alpha as well as the colours.
int largestDifference(const QImage& a, const QImage& b, int* differing)
{
    int largest = 0;
    *differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const quint32 p = at(a, {x, y});
            const quint32 q = at(b, {x, y});
            *differing += p != q;
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    }
    return largest;
}

// Compares three ways to paint one drawing: a plain painter, bands on one thread, and bands on
// several threads. Thread counts must agree to the byte, but bands and the plain painter need only
// look alike.
TEST(BeautyMakeUp, PaintingInBandsLooksAsOnePainterPaints)
{
    for (const QSize size : {QSize(300, 397), QSize(211, 160), QSize(160, 31)}) {
        const QString name = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        const QImage frame = ramps(size);
        // A deep copy, so painting here leaves `frame` as the clean start for the other pictures.
        QImage whole = frame.copy();
        {
            // The inner block ends the painter before the picture is read. Antialiasing is
            // switched on by hand here, while the callbacks below don't set it and still have to
            // match, so paintInBands must provide it.
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            drawShapes(painter, size);
        }
        int painted = 0;
        largestDifference(whole, frame, &painted);
        // At least a tenth of the pixels must change, otherwise the limits below, which are
        // relative to `painted`, would say little.
        ASSERT_GT(painted, size.width() * size.height() / 10) << qPrintable(name);
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        // Even on one thread the picture is cut into bands. The cuts must therefore not depend on
        // the thread count, or the exact comparison below would fail.
        QImage single = frame.copy();
        beauty::paintInBands(
            single, 0, size.height(), pool, [size](QPainter& painter, const QRect&) { drawShapes(painter, size); });
        // A band's edge may shift an outline's coverage by a step or two of 255 here and there, and no more.
        int differing = 0;
        EXPECT_LE(largestDifference(single, whole, &differing), 2) << qPrintable(name);
        // Besides being small, the differences must be rare: at most one for every twenty painted
        // pixels.
        EXPECT_LE(differing, painted / 20) << qPrintable(name);
        for (const int threads : {2, 4, 16}) {
            pool.setMaxThreadCount(threads);
            QImage banded = frame.copy();
            beauty::paintInBands(
                banded, 0, size.height(), pool, [size](QPainter& painter, const QRect&) { drawShapes(painter, size); });
            EXPECT_EQ(banded, single) << qPrintable(name) << ", " << threads << " threads";
        }
        // One band over the whole height is one painter over the picture.
        QImage oneBand = frame.copy();
        beauty::paintInBands(
            oneBand, 0, size.height(), pool, [size](QPainter& painter, const QRect&) { drawShapes(painter, size); },
            size.height());
        EXPECT_EQ(oneBand, whole) << qPrintable(name);
    }
}

// Rows are given as a half-open range, so `end` itself is not painted. A range reaching past the
// picture is cut to it, as -9 to 20 becomes 0 to 20 and 30 to 90 becomes 30 to 50, and an empty
// range paints nothing.
TEST(BeautyMakeUp, PaintingInBandsKeepsToItsRows)
{
    struct Case {
        const char* name;
        int first;
        int end;
        int paintedFirst;
        int paintedEnd;
    };
    const Case cases[] = {
        {"inside", 5, 44, 5, 44},
        {"from above the picture", -9, 20, 0, 20},
        {"past its foot", 30, 90, 30, 50},
        {"nothing", 20, 20, 0, 0},
    };
    for (const Case& c : cases) {
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        QImage image = filled(qRgb(10, 20, 30), QImage::Format_ARGB32_Premultiplied, QSize(40, 50));
        // The rectangle is larger than the 40 x 50 picture on every side, so the row range alone
        // limits the paint. Bands of 7 rows don't divide the 39 rows of the first case, which
        // leaves a shorter one to get right.
        beauty::paintInBands(
            image, c.first, c.end, pool,
            [](QPainter& painter, const QRect&) { painter.fillRect(QRectF(-5, -5, 60, 70), QColor(200, 100, 50)); }, 7);
        for (int y = 0; y < image.height(); ++y) {
            const bool inside = y >= c.paintedFirst && y < c.paintedEnd;
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(at(image, {x, y}), inside ? qRgb(200, 100, 50) : qRgb(10, 20, 30))
                    << c.name << " at " << x << "," << y;
        }
    }
}
} // namespace
} // namespace tesk
