/*
 * Checks which clips the monitor shows at a preview time, what each layer describes, and when the
 * picture must be composed instead of played plainly. Projects are built in memory, and the free
 * functions' answers serve as the reference for a MonitorLayerCache that is asked for many times
 * in a row. Table-driven cases change one base clip through a callback and keep the expected
 * answer beside it. The last two tests run a real editor with a VisualMixer, from attaching the
 * two to painting a dropped picture.
 */
#include "editor/Monitor/MonitorLayers.h"

#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "TimelineBuilder.h"
#include "media/monitor/MonitorHost.h"
#include "media/monitor/VisualMixer.h"
#include "model/LayerLook.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Speed.h"
#include "model/settings/VisualSettings.h"

#include <QJsonArray>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {

namespace {

// The exact set of names a layer map may hold. The parameterized test compares it whole, so a key
// added to or dropped from the maps fails until this list follows. The order here is free, since
// both sides are sorted first.
const QStringList kLayerKeys{"id", "path", "width", "height", "fps", "still", "inPoint", "outPoint", "reversed",
    "primary", "liveSpeed", "sourceRate", "sourceReversed", "position", "codeAnimation", "rawVisual", "transform"};

// One main clip "a" on lane 0: media 2000..6000, at 1000 on the timeline.
Project oneClip()
{
    // The builder's numbers are lane, start and length, so the clip covers 1000..5000 on the
    // timeline. Media time at a moment t is therefore 2000 + (t - 1000), for example 2500 at 1500,
    // which the expected positions below rely on.
    Timeline timeline;
    timeline.clip(QStringLiteral("a"), 0, 1000, 4000);
    timeline.project.clips[0].inMs = 2000;
    timeline.project.clips[0].outMs = 6000;
    return timeline.project;
}

// Uses EXPECT because the ASSERT macros cannot return from a function that has a result. An empty
// list then gives an empty map through value(0), so the caller's checks fail without a crash.
QVariantMap onlyLayer(const Project& project, qint64 time)
{
    const QVariantList layers = monitorLayerMaps(monitorLayers(project, time));
    EXPECT_EQ(layers.size(), 1);
    return layers.value(0).toMap();
}

// Keyframes of one property, {time, value} in order.
QJsonArray keys(std::initializer_list<std::pair<qint64, QJsonValue>> entries)
{
    QJsonArray array;
    for (const auto& [time, value] : entries)
        array.append(QJsonObject{{"time", time}, {"value", value}});
    return array;
}

QStringList ids(const QVariantList& layers)
{
    QStringList result;
    for (const QVariant& layer : layers)
        result.append(layer.toMap().value(QStringLiteral("id")).toString());
    return result;
}

} // namespace

// One row of the layer table: the callback edits the base clip, the time is the timeline moment
// asked for, and the fields after it are what the layer must report. The position is media time,
// so it runs on another clock than the time.
struct LayerCase {
    const char* name;
    std::function<void(Project&)> change;
    qint64 time;
    qint64 position;
    bool reversed;
    bool liveSpeed;
    double sourceRate;
    bool sourceReversed;
    bool still;
    int width;
    // Code animations are never the clip the plain player shows.
    bool primary = true;
};

class MonitorLayerKeys : public ::testing::TestWithParam<LayerCase> { };

TEST_P(MonitorLayerKeys, DescribeTheClipAtThePreviewTime)
{
    const LayerCase& row = GetParam();
    Project project = oneClip();
    row.change(project);
    const QVariantMap layer = onlyLayer(project, row.time);
    QStringList keys = layer.keys();
    keys.sort();
    QStringList expected = kLayerKeys;
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(layer.value("id").toString(), "a");
    EXPECT_EQ(layer.value("path").toString(), "/media/asset.mp4");
    EXPECT_EQ(layer.value("inPoint").toLongLong(), 2000);
    EXPECT_EQ(layer.value("outPoint").toLongLong(), 6000);
    EXPECT_EQ(layer.value("primary").toBool(), row.primary);
    // In the reversed row the position is the out point less the elapsed time less one: 6000 - 0 -
    // 1 = 5999 at the clip's start. The out point is exclusive, so 6000 would already lie past the
    // range.
    EXPECT_EQ(layer.value("position").toLongLong(), row.position);
    EXPECT_EQ(layer.value("reversed").toBool(), row.reversed);
    EXPECT_EQ(layer.value("liveSpeed").toBool(), row.liveSpeed);
    EXPECT_DOUBLE_EQ(layer.value("sourceRate").toDouble(), row.sourceRate);
    EXPECT_EQ(layer.value("sourceReversed").toBool(), row.sourceReversed);
    EXPECT_EQ(layer.value("still").toBool(), row.still);
    EXPECT_EQ(layer.value("width").toInt(), row.width);
    EXPECT_EQ(layer.value("fps").toDouble(), 30.0);
    // The frame the cut-out follows is the media time without the speed map.
    const QVariantMap transform = layer.value("transform").toMap();
    EXPECT_FALSE(transform.contains("keys"));
    // A missing key fails here too, since value() would return an invalid QVariant of neither
    // type. No row sets these settings, so the layer has to supply them by itself, and as JSON
    // types, not as variant maps or lists.
    for (const char* key : {"cutoutTracking", "maskTracking", "beautyObjects"})
        EXPECT_EQ(transform.value(key).metaType().id(), QMetaType::QJsonObject) << key;
    for (const char* key : {"cutoutStrokes", "maskShapes"})
        EXPECT_EQ(transform.value(key).metaType().id(), QMetaType::QJsonArray) << key;
    EXPECT_EQ(layer.value("rawVisual").metaType().id(), QMetaType::QJsonObject);
}

INSTANTIATE_TEST_SUITE_P(Clips, MonitorLayerKeys,
    ::testing::Values(LayerCase{"PlainClipShowsInPointPlusClipTime", [](Project&) {}, 1500, 2500, false, false, 1.0,
                          false, false, 1920},
        LayerCase{"ReversedClipAtItsStartShowsTheLastMillisecond", [](Project& p) { p.clips[0].reversed = true; }, 1000,
            5999, true, false, 1.0, true, false, 1920},
        LayerCase{"SpeedMappedClipTakesPositionAndRateFromTheMap",
            [](Project& p) {
                // The expected position comes from speedMediaTime for 2500, the media time without
                // a map. The row thus checks that the layer goes through the same map, without
                // fixing a number here.
                p.clips[0].timing = QJsonObject{{"rate", 2}, {"sourceIn", 2000}, {"sourceOut", 6000}, {"live", true}};
            },
            1500,
            speedMediaTime(QJsonObject{{"rate", 2}, {"sourceIn", 2000}, {"sourceOut", 6000}, {"live", true}}, 2500),
            false, true, 2.0, false, false, 1920},
        LayerCase{"SpeedMapThatPlaysBackwardsInvertsSourceReversed",
            [](Project& p) {
                p.clips[0].timing = QJsonObject{
                    {"rate", 1}, {"sourceIn", 2000}, {"sourceOut", 6000}, {"live", true}, {"sourceReversed", true}};
            },
            1500,
            speedMediaTime(QJsonObject{{"rate", 1}, {"sourceIn", 2000}, {"sourceOut", 6000}, {"live", true},
                               {"sourceReversed", true}},
                2500),
            false, true, 1.0, true, false, 1920},
        LayerCase{"StillImageIsMarkedStill", [](Project& p) { p.assets[0].stillImage = true; }, 1500, 2500, false,
            false, 1.0, false, true, 1920},
        LayerCase{"AdjustmentLayerIsAnOrdinaryEntry",
            [](Project& p) { p.clips[0].transform.visual.insert("gradeAdjustmentLayer", true); }, 1500, 2500, false,
            false, 1.0, false, false, 1920},
        LayerCase{"CodeAnimationTakesTheCanvasSize",
            [](Project& p) {
                // The canvas is made narrower than the asset, 1080 against 1920, so the reported
                // width shows which of the two it was taken from.
                p.clips[0].codeAnimation = QJsonObject{{"source", "x"}};
                p.canvasWidth = 1080;
            },
            1500, 2500, false, false, 1.0, false, false, 1080, false}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// A reversed clip runs two clocks at once. At timeline 1000 the keyframe clock stands at the in
// point, 2000, so x is 0, while the media clock stands at 5999. Reading the keys on the media
// clock would give an x near 100.
TEST(MonitorLayers, ReversedTransformIsEvaluatedAtTheInPointWhileTheCutoutFollowsTheMediaTime)
{
    Project project = oneClip();
    project.clips[0].reversed = true;
    // "x" runs 0 -> 100 over the media range 2000..6000 (keyframe clock).
    project.clips[0].transform.visual.insert("keys",
        QJsonObject{
            {"x", QJsonArray{QJsonObject{{"time", 2000}, {"value", 0}}, QJsonObject{{"time", 6000}, {"value", 100}}}}});
    const QVariantMap transform = onlyLayer(project, 1000).value("transform").toMap();
    EXPECT_DOUBLE_EQ(transform.value("x").toDouble(), 0.0);
    EXPECT_EQ(monitorLayers(project, 1000).value(0).cutoutFrameTime, 5999);
    EXPECT_FALSE(transform.contains("cutoutFrameTime"));
    EXPECT_FALSE(transform.contains("keys"));
}

// A clip keyed only in its placement and opacity is moved by keys read once per change; every
// other keyframed clip is evaluated again each time. Either way each layer holds what evaluating
// its settings at that moment gives, through a run of ticks over one prepared project: its look,
// its transform's placement and the settings it shows.
TEST(MonitorLayers, PreparedKeyframesGiveTheEvaluatedTransformAndLookAtEveryTime)
{
    struct Case {
        const char* name;
        // Replaces the clip's visual settings whole. Key times inside are on the media clock,
        // 2000..6000, not on the timeline.
        QJsonObject visual;
    };
    const Case cases[] = {
        {"x and y",
            {{"keys", QJsonObject{{"x", keys({{2000, 0}, {6000, 200}})}, {"y", keys({{3000, -50}, {4000, 80}})}}}}},
        {"scale and rotation held past the last key",
            {{"keys",
                QJsonObject{{"scaleX", keys({{2000, 1}, {2500, 2}})}, {"scaleY", keys({{2000, 0.5}, {2500, 1.5}})},
                    {"rotation", keys({{4500, 90}})}}}}},
        {"the shared radius, one corner its own",
            {{"radiusTR", 30}, {"opacity", 70}, {"keys", QJsonObject{{"radius", keys({{2000, 0}, {6000, 40}})}}}}},
        {"a key without a number holds the one before",
            {{"keys", QJsonObject{{"x", keys({{2000, QJsonValue("left")}, {4000, 100}, {5000, 300}})}}}}},
        {"an empty key list beside a moving one",
            {{"keys", QJsonObject{{"y", QJsonArray()}, {"rotation", keys({{2000, -10}, {6000, 10}})}}}}},
        {"opacity keyed beside x",
            {{"keys", QJsonObject{{"opacity", keys({{2000, 0}, {6000, 100}})}, {"x", keys({{2000, 0}, {6000, 50}})}}}}},
        {"a beat pulse beside placement keys",
            {{"gradeBeatEnabled", true}, {"gradeBeatHits", QJsonArray{3000}}, {"gradeBeatStyle", 3},
                {"keys", QJsonObject{{"x", keys({{2000, 0}, {6000, 50}})}}}}},
        {"a stroke key beside opacity keys: evaluated in full",
            {{"strokeEnabled", true}, {"strokeType", 1},
                {"keys",
                    QJsonObject{
                        {"opacity", keys({{2000, 100}, {6000, 20}})}, {"strokeSize", keys({{2000, 2}, {6000, 20}})}}}}},
        {"grade and matte keys, a tracked mask and clip effects",
            {{"gradeAdjustEnabled", true}, {"chromaEnabled", true}, {"maskEnabled", true},
                {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}},
                {"maskTracking", QJsonObject{{"r", QJsonObject{{"x", keys({{2000, -30}, {5000, 30}})}}}}},
                {"clipEffects",
                    QJsonArray{QJsonObject{{"id", "a"}, {"type", 0}, {"start", 2500}, {"end", 4000}},
                        QJsonObject{{"id", "b"}, {"type", 6}, {"start", 3000}, {"end", 5000}}}},
                {"keys",
                    QJsonObject{{"gradeContrast", keys({{2000, -50}, {6000, 50}})},
                        {"chromaStrength", keys({{2000, 0}, {6000, 100}})}, {"x", keys({{2000, 0}, {6000, 90}})}}}}},
        {"an adjustment layer's keyed grade and opacity",
            {{"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true}, {"gradeLookMode", 5},
                {"keys",
                    QJsonObject{{"gradeBrightness", keys({{2000, -40}, {6000, 40}})},
                        {"opacity", keys({{2500, 30}, {4500, 100}})}}}}},
        {"a transition adjustment layer moved by its keys",
            {{"gradeAdjustmentLayer", true},
                {"clipEffects",
                    QJsonArray{QJsonObject{
                        {"id", "t"}, {"type", 0}, {"start", 2000}, {"end", 6000}, {"resourceKind", "transition"}}}},
                {"keys", QJsonObject{{"x", keys({{2000, 0}, {6000, 160}})}}}}},
        {"text motion: evaluated in full",
            {{"textAnimations", QJsonObject()}, {"keys", QJsonObject{{"x", keys({{2000, 0}, {6000, 50}})}}}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Project project = oneClip();
        project.clips[0].transform.visual = row.visual;
        // One cache serves the whole run of a row, and the project is not touched in between, so
        // the ticks after the first test what the cache kept.
        MonitorLayerCache cache;
        // Gives 30 ticks, from 1000 to 4973. The first falls on media 2000, where many of the keys
        // begin; the step of 137 meets none of the later key times, so the other ticks test values
        // between or past keys.
        for (qint64 time = 1000; time < 5000; time += 137) {
            const MonitorLayers& layers = cache.layersAt(project, time);
            ASSERT_EQ(layers.size(), 1);
            const ClipTransform expected = evaluatedTransform(
                project.clips[0].transform, 2000 + time - 1000, project.canvasWidth, project.canvasHeight);
            // The layer's visual settings may differ in form from a full evaluation, so they are
            // overwritten in this copy to compare the placement alone. The settings get their own
            // check just below.
            ClipTransform placement = layers.at(0).transform;
            placement.visual = expected.visual;
            EXPECT_EQ(placement, expected) << time;
            QJsonObject shownSettings = transformJson(expected);
            shownSettings.remove("keys");
            EXPECT_EQ(monitorLayerSettings(layers.at(0)), shownSettings) << time;
            EXPECT_EQ(layers.at(0).look, layerLook(expected)) << time;
        }
    }
}

TEST(MonitorLayers, OrderIsByLaneThenClipListAndSkipsHiddenDisabledAndOrphanedClips)
{
    Timeline timeline;
    // Lane numbers and list order disagree here: "top" is first in the list yet comes after "main"
    // on lane 0, and "second", which shares lane 2 with "top", follows it by list position.
    // "later" has not begun at 1000.
    timeline.clip("top", 2, 0, 5000).clip("main", 0, 0, 5000).clip("second", 2, 0, 5000).clip("hidden", 3, 0, 5000);
    timeline.clip("off", 1, 0, 5000).clip("orphan", 1, 0, 5000).clip("later", 1, 6000, 1000);
    Project& project = timeline.project;
    project.track(false, 3).visible = false;
    // Indexes follow the calls above: 4 is "off" and 5 is "orphan", whose asset id then matches
    // nothing in the project.
    project.clips[4].enabled = false;
    project.clips[5].assetId = "missing";
    EXPECT_EQ(ids(monitorLayerMaps(monitorLayers(project, 1000))), (QStringList{"main", "top", "second"}));
    // No clip covers the time: an empty list whatever the rule says.
    EXPECT_TRUE(monitorLayers(project, 5500).isEmpty());
    EXPECT_TRUE(presentationNeeded(project, 1000, false));
}

// A cache asked for a run of times, forwards in frame steps across clip edges, then backwards
// and in jumps, gives at each time the layers a fresh preparation gives: the same clips in the
// same order, the main clip among them, each placed and moved to the time.
TEST(MonitorLayers, ARunOfTimesGivesTheLayersOfAFreshPreparationAtEachTime)
{
    Timeline timeline;
    // Spans on the timeline: "a" 0..3000, "b" 3000..5000, "over" 1000..2500 and "top" 2500..4500.
    // Nothing is shown from 5000 until "gap" at 5500..6000, so the run also enters and leaves an
    // empty stretch.
    timeline.clip("a", 0, 0, 3000).clip("b", 0, 3000, 2000).clip("over", 1, 1000, 1500).clip("top", 2, 2500, 2000);
    timeline.clip("gap", 1, 5500, 500);
    Project& project = timeline.project;
    project.clips[2].transform.visual = {{"opacity", 60}, {"keys", QJsonObject{{"x", keys({{0, 0}, {1500, 300}})}}}};
    project.clips[3].transform.visual
        = {{"gradeBeatEnabled", true}, {"gradeBeatHits", QJsonArray{500, 1200}}, {"gradeBeatStyle", 2}};
    // "b" shows media 1000..3000 backwards, so its first moment, timeline 3000, is media 2999.
    // Crossing over from "a" changes the clip, the direction and the media range at once.
    project.clips[1].inMs = 1000;
    project.clips[1].outMs = 3000;
    project.clips[1].reversed = true;
    QList<qint64> times;
    for (qint64 time = 0; time < 6200; time += 100)
        times.append(time);
    for (qint64 time = 6100; time >= 0; time -= 250)
        times.append(time);
    // Jumps around the edges, where a list kept too long would differ: 2999 and 3000 cross from
    // "a" to "b", 1000 and 999 step back out of "over", and 4499 and 4500 lie on either side of
    // the end of "top".
    times << 2999 << 3000 << 1000 << 999 << 2500 << 5999 << 6000 << 4500 << 0 << 4499 << 4500;
    Project unpositioned = project;
    unpositioned.positioned = false;
    for (const Project* shown : {&project, &unpositioned}) {
        SCOPED_TRACE(shown->positioned ? "positioned" : "main track");
        MonitorLayerCache cache;
        // Each preparation reads the keyframes into a motion of its own: the layers are compared
        // without it, their looks with it applied.
        const auto withoutMotion = [](MonitorLayers layers) {
            // The list is taken by value, so clearing the motion here leaves the cache's own
            // layers untouched for the next time in the run.
            for (MonitorLayer& layer : layers)
                layer.motion.reset();
            return layers;
        };
        for (const qint64 time : times) {
            const MonitorLayers expected = monitorLayers(*shown, time);
            EXPECT_EQ(withoutMotion(cache.layersAt(*shown, time)), withoutMotion(expected)) << time;
        }
    }
    // Fixed answers beside the comparison, which would also pass if both ways were wrong together.
    // "over" ends at 2500 and "top" starts there, so 2600 and 2400 show different pairs.
    EXPECT_EQ(ids(monitorLayerMaps(monitorLayers(project, 2600))), (QStringList{"a", "top"}));
    EXPECT_EQ(ids(monitorLayerMaps(monitorLayers(project, 2400))), (QStringList{"a", "over"}));
}

// One row of the composition rule. The edited project is asked at 1500, inside the base clip's
// span of 1000..5000, and the expected value is true when the picture has to be composed.
struct PresentationCase {
    const char* name;
    std::function<void(Project&)> change;
    bool software;
    bool expected;
};

class MonitorPresentation : public ::testing::TestWithParam<PresentationCase> { };

TEST_P(MonitorPresentation, ComposesOnlyWhenOnePlainPictureIsNotEnough)
{
    const PresentationCase& row = GetParam();
    Project project = oneClip();
    row.change(project);
    EXPECT_EQ(presentationNeeded(project, 1500, row.software), row.expected);
    MonitorLayerCache cache;
    EXPECT_EQ(cache.presentationNeeded(project, 1500, row.software), row.expected);
}

namespace {

// Builds a row's callback. The values are captured by copy, since the callback runs long after the
// temporary passed in is gone. They are inserted one by one, so other settings of the clip stay in
// place.
std::function<void(Project&)> visual(const QJsonObject& values)
{
    return [values](Project& p) {
        for (auto it = values.begin(); it != values.end(); ++it)
            p.clips[0].transform.visual.insert(it.key(), it.value());
    };
}

// The media of an added clip starts at 0, so its keyframe times count from its own start. On the
// base project the first added clip gets index 1, which the callers use to edit it afterwards.
void addClip(Project& p, const QString& id, int lane, qint64 start, qint64 length)
{
    Clip clip = makeClip("asset", 0, length);
    clip.id = id;
    clip.lane = lane;
    clip.startMs = start;
    p.clips.append(clip);
    p.videoLaneCount = std::max(p.videoLaneCount, lane + 1);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Rule, MonitorPresentation,
    ::testing::Values(PresentationCase{"OnePlainPictureIsPlayedPlainly", [](Project&) {}, false, false},
        PresentationCase{"SoftwareRendererComposesAnyShownClip", [](Project&) {}, true, true},
        PresentationCase{
            "SoftwareRendererWithNothingShownDoesNot", [](Project& p) { p.clips[0].enabled = false; }, true, false},
        PresentationCase{"NoClipsNoComposition", [](Project& p) { p.clips.clear(); }, false, false},
        PresentationCase{"TwoStackedClips", [](Project& p) { addClip(p, "b", 1, 0, 5000); }, false, true},
        PresentationCase{"SecondClipOnAHiddenLaneDoesNotCount",
            [](Project& p) {
                addClip(p, "b", 1, 0, 5000);
                p.track(false, 1).visible = false;
            },
            false, false},
        PresentationCase{"CodeAnimation",
            [](Project& p) {
                p.clips[0].codeAnimation = QJsonObject{{"source", "x"}};
            },
            false, true},
        PresentationCase{"SpeedCurve",
            [](Project& p) {
                p.clips[0].timing = QJsonObject{{"rate", 2}, {"sourceIn", 2000}, {"sourceOut", 6000}, {"live", true}};
            },
            false, true},
        PresentationCase{"AdjustmentLayer", visual({{"gradeAdjustmentLayer", true}}), false, true},
        PresentationCase{"ClipEffects", visual({{"clipEffects", QJsonArray{QJsonObject{{"id", "e"}}}}}), false, true},
        PresentationCase{"MatteEffects", visual({{"gradeLutEnabled", true}}), false, true},
        PresentationCase{"Deformation", visual({{"deformEnabled", true}}), false, true},
        PresentationCase{"Shadow", visual({{"shadowEnabled", true}}), false, true},
        PresentationCase{
            "StrokeOfTypeZeroIsNotDrawn", visual({{"strokeEnabled", true}, {"strokeType", 0}}), false, false},
        PresentationCase{"DrawnStroke", visual({{"strokeEnabled", true}, {"strokeType", 1}}), false, true},
        PresentationCase{"OpacityBelowFull", visual({{"opacity", 99.5}}), false, true},
        PresentationCase{"BlendModeWhileBlendingIsOn", visual({{"blendMode", "multiply"}}), false, true},
        PresentationCase{
            "BlendModeWithBlendingOff", visual({{"blendEnabled", false}, {"blendMode", "multiply"}}), false, false},
        PresentationCase{"CornerEqualToTheRadius", visual({{"radiusTL", 0}}), false, false},
        PresentationCase{"CornerDifferingFromTheRadius", visual({{"radiusTR", 12}}), false, true},
        PresentationCase{"FilterLayerOverlappingTheSpanButNotTheTime",
            [](Project& p) {
                // The filter covers 4000..7000 and the clip 1000..5000. At 1500 the filter is not
                // showing, yet sharing part of the clip's span is enough, so the answer is already
                // true before the filter begins.
                addClip(p, "filter", 1, 4000, 3000);
                p.clips[1].transform.visual.insert("gradeFilterLayer", true);
            },
            false, true},
        PresentationCase{"FilterLayerOutsideTheSpan",
            [](Project& p) {
                addClip(p, "filter", 1, 6000, 3000);
                p.clips[1].transform.visual.insert("gradeFilterLayer", true);
            },
            false, false}),
    [](const ::testing::TestParamInfo<PresentationCase>& info) { return std::string(info.param.name); });

// The checks of the monitor's layer list read looks prepared once per change; evaluating the
// clips' settings at each time gives the same answers, over keyed, blended and rounded clips and
// adjustment layers, through one list prepared anew for each project.
TEST(MonitorLayers, PreparedChecksAnswerAsTheEvaluatedSettingsAtEveryTime)
{
    struct Case {
        const char* name;
        std::function<void(Project&)> change;
    };
    const Case cases[] = {
        {"a plain clip", [](Project&) {}},
        {"opacity keyed down from full", visual({{"keys", QJsonObject{{"opacity", keys({{3000, 100}, {5000, 40}})}}}})},
        {"opacity keyed while blending is off",
            visual({{"blendEnabled", false}, {"keys", QJsonObject{{"opacity", keys({{2000, 100}, {6000, 0}})}}}})},
        {"keyed blending, which the tracks leave to the settings",
            visual({{"keys", QJsonObject{{"blendEnabled", keys({{2000, true}, {4000, false}})}}}, {"opacity", 50}})},
        {"a blend mode under keyed placement",
            visual({{"blendMode", "screen"}, {"keys", QJsonObject{{"x", keys({{2000, 0}, {6000, 90}})}}}})},
        {"a stored opacity under a keyed turn",
            visual({{"opacity", 60}, {"keys", QJsonObject{{"rotation", keys({{2000, 0}, {6000, 45}})}}}})},
        {"a corner keyed away from the radius",
            visual({{"keys", QJsonObject{{"radiusTR", keys({{2000, 0}, {3000, 0}, {4000, 16}})}}}})},
        {"the radius keyed beside a corner of its own",
            visual({{"radiusBL", 0}, {"keys", QJsonObject{{"radius", keys({{3000, 0}, {5000, 20}})}}}})},
        {"the radius keyed with no corner of its own",
            visual({{"keys", QJsonObject{{"radius", keys({{2000, 0}, {6000, 30}})}}}})},
        {"placement keys and a zooming beat",
            visual({{"gradeBeatEnabled", true}, {"gradeBeatHits", QJsonArray{2600, 3400}}, {"gradeBeatStyle", 3},
                {"keys",
                    QJsonObject{{"x", keys({{2000, -40}, {6000, 40}})}, {"scaleY", keys({{2000, 1}, {6000, 2}})}}}})},
        {"keyed grade only",
            visual({{"gradeAdjustEnabled", true},
                {"keys", QJsonObject{{"gradeContrast", keys({{2000, 0}, {6000, 50}})}}}})},
        {"text motion, evaluated from the settings",
            visual({{"textAnimations", QJsonObject()}, {"keys", QJsonObject{{"y", keys({{2000, 0}, {6000, 80}})}}}})},
        {"clip effects in part of the span",
            visual(
                {{"clipEffects", QJsonArray{QJsonObject{{"id", "e"}, {"type", 0}, {"start", 3000}, {"end", 4000}}}}})},
        {"a keyed adjustment layer over the clip",
            [](Project& p) {
                addClip(p, "adjust", 1, 2000, 2000);
                p.clips[1].transform.visual = QJsonObject{{"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true},
                    {"keys",
                        QJsonObject{{"gradeBrightness", keys({{0, 0}, {2000, 60}})},
                            {"opacity", keys({{0, 0}, {2000, 100}})}}}};
            }},
        {"a keyed clip beside a filter layer",
            [](Project& p) {
                // Full opacity holds until media 3000, which is timeline 2000, and falls to 70 by
                // timeline 3000. The filter added next covers 4500..6500 and so overlaps the
                // clip's last 500 ms.
                p.clips[0].transform.visual.insert(
                    "keys", QJsonObject{{"opacity", keys({{2000, 100}, {3000, 100}, {4000, 70}})}});
                addClip(p, "filter", 1, 4500, 2000);
                p.clips[1].transform.visual.insert("gradeFilterLayer", true);
            }},
        {"a keyed clip after another",
            [](Project& p) {
                // Starts exactly where the first clip ends, at 5000 on the same lane. The sweep
                // passes straight from one clip to the next and, after 7000, into an empty
                // timeline.
                addClip(p, "next", 0, 5000, 2000);
                p.clips[1].transform.visual.insert(
                    "keys", QJsonObject{{"opacity", keys({{0, 100}, {1000, 50}})}, {"x", keys({{0, 0}, {2000, 120}})}});
            }},
    };
    // Shared by all rows, unlike the caches above: it has to notice that another project is asked
    // about and must not answer from looks prepared for the row before.
    MonitorLayerCache cache;
    int composed = 0;
    int plain = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Project project = oneClip();
        row.change(project);
        // Gives 61 times, from before the base clip starts at 1000 to well after it ends at 5000,
        // so moments without a clip are compared as well.
        for (qint64 time = 0; time <= 7500; time += 125) {
            // The layer list read between the checks leaves them as they are.
            if (time % 1000 == 0)
                cache.layersAt(project, time);
            for (const bool software : {false, true}) {
                const bool expected = presentationNeeded(project, time, software);
                EXPECT_EQ(cache.presentationNeeded(project, time, software), expected)
                    << time << (software ? " software" : "");
                ++(expected ? composed : plain);
            }
            EXPECT_EQ(cache.plainPreviewTransform(project, time), plainPreviewTransform(project, time)) << time;
        }
    }
    // The table holds both answers.
    EXPECT_GT(composed, 100);
    // Keeps the comparison from passing on one kind of answer alone: 16 rows, 61 times and 2
    // renderer modes give 1952 answers, and each kind must come up more than 100 times.
    EXPECT_GT(plain, 100);
}

TEST(MonitorLayers, PlainTransformCarriesTheMainClipsEightValues)
{
    Project project = oneClip();
    ClipTransform& transform = project.clips[0].transform;
    // Each of the eight values set here differs from its neutral one, so a value that is left out
    // shows up in the comparison.
    transform.scaleX = 0.5;
    transform.scaleY = 0.75;
    transform.x = 12;
    transform.y = -8;
    transform.rotation = 30;
    transform.radius = 4;
    transform.uniform = false;
    transform.mirror = true;
    const QVariantMap values = plainPreviewTransform(project, 1500);
    const QVariantMap expected{{"x", 12.0}, {"y", -8.0}, {"rotation", 30.0}, {"scaleX", 0.5}, {"scaleY", 0.75},
        {"radius", 4.0}, {"uniform", false}, {"mirror", true}};
    EXPECT_EQ(values, expected);
    // 9000 lies after the clip's end, so there is no main clip. The map still has its eight
    // entries, with a scale of 1 and uniform set to true.
    const QVariantMap neutral{{"x", 0.0}, {"y", 0.0}, {"rotation", 0.0}, {"scaleX", 1.0}, {"scaleY", 1.0},
        {"radius", 0.0}, {"uniform", true}, {"mirror", false}};
    EXPECT_EQ(plainPreviewTransform(project, 9000), neutral);
}

TEST(MonitorController, IsTheMonitorsHostAndStartsEmpty)
{
    EditorFixture editor;
    // qobject_cast gives null unless the controller declares this interface to Qt, so the ASSERT
    // has to come before the host is used below.
    auto* host = qobject_cast<MonitorHost*>(editor.editor.get());
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(editor->isPresentationActive());
    EXPECT_TRUE(editor->visualLayers().isEmpty());
    EXPECT_EQ(editor->previewTransform().size(), 8);
    EXPECT_EQ(host->monitorCanvas(), QSize(editor->canvasWidth(), editor->canvasHeight()));

    VisualMixer mixer;
    QSignalSpy editorChanged(&mixer, &VisualMixer::editorChanged);
    mixer.setEditor(editor.editor.get());
    // Setting the same editor again is no change, so the signal count stays at 1.
    mixer.setEditor(editor.editor.get());
    EXPECT_EQ(editorChanged.count(), 1);
    EXPECT_EQ(mixer.editor(), editor.editor.get());
    // The controller going first leaves the monitor detached, not dangling.
    editor.editor.reset();
    EXPECT_EQ(mixer.editor(), nullptr);
    EXPECT_EQ(editorChanged.count(), 2);
}

TEST(MonitorController, ADroppedPictureTurnsTheSoftwareMonitorOnAndReachesTheMixer)
{
    EditorFixture editor;
    editor->newProject();
    // The tests run the software scene graph, which composes any shown clip.
    EXPECT_FALSE(editor->isPresentationActive());
    const QString still = testing::MediaFixtures::png();
    ASSERT_FALSE(still.isEmpty());
    VisualMixer mixer;
    mixer.setSize(QSizeF(320, 180));
    mixer.setEditor(editor.editor.get());
    EXPECT_TRUE(mixer.layerDescriptions().isEmpty());
    ASSERT_TRUE(editor->dropFiles({QUrl::fromLocalFile(still)}, true, -1, -1));
    // The import goes on after dropFiles returns, so the layers are read only once the editor is
    // no longer busy, with up to a minute for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));
    ASSERT_TRUE(editor->isPresentationActive());
    const QVariantList layers = editor->visualLayers();
    ASSERT_EQ(layers.size(), 1);
    EXPECT_TRUE(layers[0].toMap().value("still").toBool());
    EXPECT_TRUE(layers[0].toMap().value("primary").toBool());
    // The mixer followed the change and decodes the picture on its own.
    ASSERT_EQ(mixer.layerDescriptions().size(), 1);
    const QString id = layers[0].toMap().value("id").toString();
    // The layer is looked up anew on each pass and tested for null before its image is read, since
    // decoding ends in its own time and neither need be there at first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mixer.layer(id) && !mixer.layer(id)->image.isNull(); }, 60000));
    QImage painted(320, 180, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        // The painter has its own block so that it has finished with the image before the pixels
        // are read.
        QPainter painter(&painted);
        mixer.paint(&painter);
    }
    // Opaque pixels alone could be a black background; a colour other than black at the centre
    // shows that the picture itself was drawn.
    EXPECT_NE(painted.pixelColor(160, 90), QColor(Qt::black));
    EXPECT_EQ(painted.pixelColor(160, 90).alpha(), 255);
}

} // namespace tesk
