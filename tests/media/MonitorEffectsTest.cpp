/*
 * Checks how layer settings become effect renders. One part compares the structure keys of
 * settings documents, another the look and the frame time a layer gets for a frame, and the last
 * the hand-over of render work. There a request is posted, taken as a job and installed as a
 * result, in that order, with LayerEffectWork holding the state between the calls. While a job is
 * out, later posts replace the waiting request and start nothing.
 */
#include "media/monitor/MonitorEffects.h"
#include "model/settings/Keyframes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {

namespace {

// One even grey, so the red value of a single pixel tells which frame an image came from.
QImage frame(int shade)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(shade, shade, shade));
    return image;
}

const LayerLook kGrade = settingsLook({{"gradeLutEnabled", true}});

} // namespace

struct StructureCase {
    const char* name;
    QJsonObject before;
    QJsonObject after;
    bool structural;
};

class EffectStructureKey : public ::testing::TestWithParam<StructureCase> { };

TEST_P(EffectStructureKey, ChangesExactlyOnStructuralChanges)
{
    const StructureCase& row = GetParam();
    // Comparing the inequality with a bool checks both directions: a missed change and a needless
    // one.
    EXPECT_EQ(effectStructure(row.before) != effectStructure(row.after), row.structural)
        << QJsonDocument(effectStructure(row.after)).toJson().constData();
}

// Several rows contrast. An amount going from 20 to 80 keeps the key, while another LUT path
// changes it; a tracked value going from 1 to 5 keeps it, while a second tracked object changes
// it. Clip effects are stricter: there a changed amount is enough. A portraitMode of 1.5 is not a
// whole number and counts like 0.
INSTANTIATE_TEST_SUITE_P(Changes, EffectStructureKey,
    ::testing::Values(StructureCase{"GradeAmount", {{"gradeLutEnabled", true}, {"gradeLutAmount", 20}},
                          {{"gradeLutEnabled", true}, {"gradeLutAmount", 80}}, false},
        StructureCase{"LutSwitchedOn", {{"gradeLutEnabled", false}}, {{"gradeLutEnabled", true}}, true},
        StructureCase{"LutReplaced", {{"gradeLutPath", "/a.cube"}}, {{"gradeLutPath", "/b.cube"}}, true},
        StructureCase{"PointAddedToAnEmptyPen",
            {{"maskShapes", QJsonArray{QJsonObject{{"id", "s"}, {"type", "pen"}, {"points", QJsonArray{}}}}}},
            {{"maskShapes",
                QJsonArray{QJsonObject{{"id", "s"}, {"type", "pen"}, {"points", QJsonArray{QJsonArray{1, 2}}}}}}},
            true},
        StructureCase{"EmptySourceTimeMapIsNoMap", {{"sourceTimeMap", QJsonObject{}}}, {}, false},
        StructureCase{"SourceTimeMapRange", {{"sourceTimeMap", QJsonObject{{"sourceIn", 0}}}},
            {{"sourceTimeMap", QJsonObject{{"sourceIn", 10}}}}, true},
        StructureCase{"TrackedObjectAdded", {{"maskTracking", QJsonObject{{"a", 1}}}},
            {{"maskTracking", QJsonObject{{"a", 1}, {"b", 2}}}}, true},
        StructureCase{"TrackedValuesMove", {{"maskTracking", QJsonObject{{"a", 1}}}},
            {{"maskTracking", QJsonObject{{"a", 5}}}}, false},
        StructureCase{"ShadowSwitchedOn", {{"maskShadowEnabled", false}}, {{"maskShadowEnabled", true}}, true},
        StructureCase{"WholeNumberChoiceOnlyCountsWhole", {{"portraitMode", 1.5}}, {{"portraitMode", 0}}, false},
        StructureCase{"ClipEffectValue", {{"clipEffects", QJsonArray{QJsonObject{{"amount", 1}}}}},
            {{"clipEffects", QJsonArray{QJsonObject{{"amount", 2}}}}}, true},
        StructureCase{"PositionOnly", {{"x", 1}}, {{"x", 200}}, false}),
    [](const ::testing::TestParamInfo<StructureCase>& info) { return std::string(info.param.name); });

TEST(EffectStructureKey, ShapesStrokesAndColourCounts)
{
    const QJsonObject key = effectStructure({{"maskShapes",
        QJsonArray{QJsonObject{{"id", "pen"}, {"type", "pen"}},
            QJsonObject{{"id", "cut"}, {"type", "cutout"},
                {"strokes", QJsonArray{QJsonObject{{"erase", true}, {"points", QJsonArray{1}}}}}},
            QJsonObject{{"id", "box"}, {"type", "rect"}}}}});
    const QJsonArray shapes = key.value("maskShapes").toArray();
    ASSERT_EQ(shapes.size(), 3);
    // A pen without points draws nothing, nor does a cut-out whose sole stroke erases; a rectangle
    // needs no drawing and is not marked.
    EXPECT_TRUE(shapes[0].toObject().value("emptyDrawing").toBool());
    EXPECT_TRUE(shapes[1].toObject().value("emptyDrawing").toBool());
    EXPECT_FALSE(shapes[2].toObject().value("emptyDrawing").toBool());
    // A missing colour list counts as 8 colours, an empty one as 0.
    EXPECT_EQ(key.value("hslColorCount").toInt(), 8);
    EXPECT_EQ(effectStructure({{"gradeHslColors", QJsonArray{}}}).value("hslColorCount").toInt(), 0);
    EXPECT_FALSE(key.contains("sourceTimeMap"));

    // At least one stroke must have points and not erase; erasing strokes alone leave nothing
    // selected.
    EXPECT_FALSE(hasPaintedSelection({}));
    EXPECT_FALSE(hasPaintedSelection({QJsonObject{{"points", QJsonArray{}}}}));
    EXPECT_FALSE(hasPaintedSelection({QJsonObject{{"erase", true}, {"points", QJsonArray{1}}}}));
    EXPECT_TRUE(hasPaintedSelection(
        {QJsonObject{{"erase", true}, {"points", QJsonArray{1}}}, QJsonObject{{"points", QJsonArray{1}}}}));
}

TEST(LayerEffectLook, KeepsTheLayersOwnLookWithoutAMotion)
{
    // "gradeLutAmount" runs 0 -> 100 over 1000..5000.
    const QJsonObject visual{{"gradeLutEnabled", true},
        {"keys",
            QJsonObject{{"gradeLutAmount",
                QJsonArray{QJsonObject{{"time", 1000}, {"value", 0}}, QJsonObject{{"time", 5000}, {"value", 100}}}}}}};
    MonitorLayer reversed;
    reversed.look = settingsLook({{"gradeLutEnabled", true}, {"gradeLutAmount", 25},
        {"sourceTimeMap", QJsonObject{{"a", 1}}}, {"chromaEnabled", true}});
    reversed.cutoutFrameTime = 1200;
    reversed.reversed = true;
    reversed.inPoint = 1000;
    reversed.outPoint = 5000;
    // A layer without a motion keeps its own look, prepared for its time by the layer list; the
    // settings document is never evaluated for a frame.
    const LayerLook steady = layerEffectLook(reversed, 1200);
    EXPECT_NEAR(steady.grade.lutAmount, 0.25, 1e-6);
    EXPECT_EQ(steady.matte, reversed.look.matte);
    EXPECT_FALSE(steady.matte.timeMap.empty());
    // Without a frame the layer's own look holds as well.
    EXPECT_NEAR(layerEffectLook(reversed, -1).grade.lutAmount, 0.25, 1e-6);
    // The painter places the picture: the effect look's placement is neutral.
    MonitorLayer moved = reversed;
    moved.look.placement.x = 40;
    EXPECT_EQ(layerEffectLook(moved, 1200).placement, VisualLook());
    // No cut-out tracking, vision or portrait data: the frame time is not needed.
    EXPECT_EQ(layerEffectFrameTime(reversed, steady.matte, 1200), std::nullopt);

    MonitorLayer still;
    still.still = true;
    still.position = 3000;
    QJsonObject analysed = visual;
    // Vision data makes the frame time matter, so the still gets a value, 0, where the layer
    // before got none.
    analysed.insert("visionData", "/v");
    ClipTransform analysedTransform;
    analysedTransform.visual = analysed;
    still.motion = layerMotion(analysedTransform, QSize(1920, 1080));
    ASSERT_TRUE(still.motion);
    still.look = still.motion->look;
    // A still is moved to the layer's own time, whatever frame it shows.
    const LayerLook stillLook = layerEffectLook(still, 7);
    EXPECT_EQ(layerEffectFrameTime(still, stillLook.matte, 7), MatteFrameTime(0));
    // The layer's position of 3000 is halfway through the ramp, which gives 50, or 0.5 in the
    // look. The frame time 7 lies before the first key and would give 0.
    EXPECT_NEAR(stillLook.grade.lutAmount, 0.5, 1e-4);

    // Tracked cut-outs are read at the frame shown, or at the layer's own time without a frame.
    MonitorLayer tracked = reversed;
    tracked.cutoutFrameTime = 777;
    tracked.look.matte.framesMatter = true;
    const LayerLook trackedLook = layerEffectLook(tracked, 1200);
    EXPECT_EQ(layerEffectFrameTime(tracked, trackedLook.matte, 1200), MatteFrameTime(1200));
    EXPECT_EQ(layerEffectFrameTime(tracked, trackedLook.matte, -1), MatteFrameTime(777));

    // Live speed has mapped the frame already: the speed map is not applied again.
    MonitorLayer live = reversed;
    live.reversed = false;
    live.liveSpeed = true;
    EXPECT_TRUE(layerEffectLook(live, 1200).matte.timeMap.empty());

    MonitorLayer wide;
    wide.width = 1920;
    wide.height = 1080;
    // The wide picture is fitted into a tall canvas by 1080/1920 = 0.5625, and 1080 * 0.5625 =
    // 607.5 stays a fraction instead of being rounded.
    const QSizeF size = layerRenderSize(wide, QSize(1080, 1920));
    EXPECT_DOUBLE_EQ(size.width(), 1080.0);
    EXPECT_DOUBLE_EQ(size.height(), 607.5);
}

// A layer the layer list gave a prepared motion: its effect look at a frame's time is the one its
// stored settings evaluated at that time give, for forward, reversed and still layers, without the
// settings document; effects not running at the layer's time give no passes.
TEST(LayerEffectLook, APreparedMotionGivesTheSettingsEvaluatedAtTheFramesTime)
{
    // Two keys, at 1000 and 5000, move a value through the whole span of the layer, so a wrong
    // time shows up as a wrong value.
    const auto ramp = [](double from, double to) {
        return QJsonArray{QJsonObject{{"time", 1000}, {"value", from}}, QJsonObject{{"time", 5000}, {"value", to}}};
    };
    // Animates grading, keying, a mask and its tracking, and adds beat hits and a clip effect, so
    // that grade, matte and effects all depend on the time.
    const QJsonObject visual{{"gradeAdjustEnabled", true}, {"chromaEnabled", true}, {"maskEnabled", true},
        {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}},
        {"maskTracking", QJsonObject{{"r", QJsonObject{{"y", ramp(-40, 40)}}}}}, {"gradeBeatEnabled", true},
        {"gradeBeatHits", QJsonArray{2000, 3000}},
        {"clipEffects", QJsonArray{QJsonObject{{"id", "a"}, {"type", 6}, {"start", 1000}, {"end", 4000}}}},
        {"keys",
            QJsonObject{
                {"gradeContrast", ramp(-50, 50)}, {"chromaStrength", ramp(0, 100)}, {"mask:r:size", ramp(10, 90)}}}};
    ClipTransform stored;
    stored.visual = visual;
    const std::shared_ptr<const LayerMotion> motion = layerMotion(stored, QSize(1920, 1080));
    ASSERT_TRUE(motion);

    struct Case {
        const char* name;
        bool reversed;
        bool still;
    };
    for (const Case& c : {Case{"forward", false, false}, Case{"reversed", true, false}, Case{"still", false, true}}) {
        SCOPED_TRACE(c.name);
        MonitorLayer layer;
        layer.inPoint = 1000;
        layer.outPoint = 5000;
        layer.reversed = c.reversed;
        layer.still = c.still;
        layer.position = 2345;
        layer.rawVisual = visual;
        layer.look = motion->look;
        layer.effectsActive = true;
        layer.motion = motion;
        // 1990 and 2000 lie on either side of the start of a beat hit, 3999 is the last moment
        // before the clip effect's end at 4000, and 4999 the last one inside the layer.
        for (const qint64 position : {1000, 1990, 2000, 2600, 3999, 4999}) {
            const LayerLook typed = layerEffectLook(layer, position);
            // A reversed layer mirrors the position inside 1000..5000, with the end left out:
            // position 1000 maps to 4999 and 4999 to 1000. Without the -1 the first position would
            // fall on 5000, outside the layer.
            const qint64 time = c.still ? layer.position : c.reversed ? 1000 + 5000 - 1 - position : position;
            const LayerLook document = layerLook(evaluatedTransform(stored, time, 1920, 1080));
            EXPECT_EQ(typed.grade, document.grade) << position;
            EXPECT_EQ(typed.matte, document.matte) << position;
            EXPECT_EQ(typed.effects, document.effects) << position;
            EXPECT_EQ(typed.placement, VisualLook()) << position;
        }
        // Equality alone would also hold if both sides ignored the time, so the grade must really
        // change. A still has one time and stays out.
        if (!c.still) {
            EXPECT_NE(layerEffectLook(layer, 1100).grade, layerEffectLook(layer, 4900).grade);
        }
        layer.effectsActive = false;
        EXPECT_TRUE(layerEffectLook(layer, 2000).effects.passes.isEmpty());
    }
}

TEST(LayerEffectWork, FiveFramesDuringARenderGiveTwoRenders)
{
    LayerEffectWork work;
    // Posting returns true when the caller has to start a task. The last argument is the structure
    // version, which the job carries along.
    ASSERT_TRUE(postLayerEffect(work, frame(1), kGrade, std::nullopt, {8, 8}, 1));
    const LayerEffectJob first = takeLayerEffect(work);
    // With the first job still out, each post replaces the waiting request, so frames 2 to 5 are
    // dropped without being rendered.
    for (int shade = 2; shade <= 6; ++shade)
        EXPECT_FALSE(postLayerEffect(work, frame(shade), kGrade, std::nullopt, {8, 8}, 1));
    // The result is out of date but of the same structure, so it is still shown and the newer
    // request is merely announced.
    LayerEffectOutcome outcome = installLayerEffect(work, first.source, first.generation, first.structureVersion, 1);
    EXPECT_TRUE(outcome.newerWaiting);
    EXPECT_EQ(work.result.pixelColor(0, 0).red(), 1);
    // Asked again with the unchanged newest request: exactly one more task, for frame 6.
    ASSERT_TRUE(postLayerEffect(work, work.source, kGrade, std::nullopt, {8, 8}, 1));
    const LayerEffectJob second = takeLayerEffect(work);
    EXPECT_EQ(second.source.pixelColor(0, 0).red(), 6);
    outcome = installLayerEffect(work, second.source, second.generation, second.structureVersion, 1);
    EXPECT_FALSE(outcome.newerWaiting);
    EXPECT_EQ(work.result.pixelColor(0, 0).red(), 6);
    EXPECT_FALSE(postLayerEffect(work, work.source, kGrade, std::nullopt, {8, 8}, 1));
}

TEST(LayerEffectWork, AStructureChangeNeverShowsAnOlderResult)
{
    LayerEffectWork work;
    ASSERT_TRUE(postLayerEffect(work, frame(1), kGrade, std::nullopt, {8, 8}, 1));
    const LayerEffectJob old = takeLayerEffect(work);
    // The settings change structure while the old task renders.
    const LayerLook shadowed = settingsLook({{"gradeLutEnabled", true}, {"maskShadowEnabled", true}});
    // False because the old job is still out; the new request with version 2 is kept for later.
    EXPECT_FALSE(postLayerEffect(work, frame(1), shadowed, std::nullopt, {8, 8}, 2));
    // The job carries version 1 while 2 is current, so its image is thrown away. Installing still
    // ends the job, which is why the next post can start one.
    LayerEffectOutcome outcome = installLayerEffect(work, old.source, old.generation, old.structureVersion, 2);
    EXPECT_TRUE(outcome.discarded);
    EXPECT_TRUE(work.result.isNull());
    EXPECT_TRUE(outcome.newerWaiting);
    ASSERT_TRUE(postLayerEffect(work, frame(1), shadowed, std::nullopt, {8, 8}, 2));
    const LayerEffectJob fresh = takeLayerEffect(work);
    EXPECT_EQ(fresh.look, shadowed);
    // Shade 9 stands for a rendered image; it differs from the source's 1, so the result is seen
    // to be the installed picture.
    outcome = installLayerEffect(work, frame(9), fresh.generation, fresh.structureVersion, 2);
    EXPECT_FALSE(outcome.discarded);
    EXPECT_EQ(work.result.pixelColor(0, 0).red(), 9);
}

TEST(LayerEffectWork, SizesWithinRoundingAreTheSameRequest)
{
    LayerEffectWork work;
    const QImage image = frame(3);
    ASSERT_TRUE(postLayerEffect(work, image, kGrade, std::nullopt, {1080, 607.5}, 1));
    // Taking and installing has to come first: a post made while a job is out returns false even
    // for a new request.
    const LayerEffectJob job = takeLayerEffect(work);
    installLayerEffect(work, image, job.generation, job.structureVersion, 1);
    // The width is off by about 1e-10, as arithmetic on doubles may leave it; half a pixel counts
    // as a real change.
    EXPECT_FALSE(postLayerEffect(work, image, kGrade, std::nullopt, {1080 * (1 + 1e-13), 607.5}, 1));
    EXPECT_TRUE(postLayerEffect(work, image, kGrade, std::nullopt, {1080.5, 607.5}, 1));
}

// The frame time travels beside the settings: another time alone is another request.
TEST(LayerEffectWork, AnotherFrameTimeIsAnotherRequest)
{
    LayerEffectWork work;
    const QImage image = frame(3);
    ASSERT_TRUE(postLayerEffect(work, image, kGrade, 500, {8, 8}, 1));
    const LayerEffectJob job = takeLayerEffect(work);
    EXPECT_EQ(job.frameTime, MatteFrameTime(500));
    installLayerEffect(work, image, job.generation, job.structureVersion, 1);
    EXPECT_FALSE(postLayerEffect(work, image, kGrade, 500, {8, 8}, 1));
    EXPECT_TRUE(postLayerEffect(work, image, kGrade, 540, {8, 8}, 1));
    EXPECT_EQ(takeLayerEffect(work).frameTime, MatteFrameTime(540));
}

} // namespace tesk
