/*
 * Checks the list of timed effects on a clip: which lists are valid, how evaluating them at one
 * moment changes the clip's transform and visual settings, and what the effect catalogue holds.
 * Evaluation reads clipEffects from the visual settings, moves, scales, turns or fades the clip in
 * place, and writes fxPasses, the list of passes requested for that moment. Small builders make
 * the entries and run the evaluation on a 1920 by 1080 frame, and the parameterised tests feed
 * their tables through them. Expected numbers are mostly written as formulas, so that the curve
 * behind a value can be read from its row.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <numbers>

#include "model/settings/ClipEffects.h"

namespace tesk {
namespace {

// Type, start and end are QJsonValue so that the validity cases can pass strings or fractions
// where whole numbers belong.
QJsonObject effect(const QString& id, const QJsonValue& type, const QJsonValue& start, const QJsonValue& end)
{
    return QJsonObject{{"id", id}, {"type", type}, {"start", start}, {"end", end}};
}

// Takes the object by value, so a shared entry such as kGood stays as it was. Returning the object
// lets calls nest, which the row with two extra members relies on. An existing key is replaced.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

QJsonObject without(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

// Numbers the ids, because repeated ids would make the list invalid for a reason other than its
// length.
QJsonArray manyEffects(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(effect(QString::number(i), 0, 0, 100));
    return list;
}

struct ValidityCase {
    const char* name;
    QJsonValue value;
    bool valid;
};

// Gives the tables below a suite of their own; it needs no set-up because each case carries its
// full input.
class ClipEffectValidity : public ::testing::TestWithParam<ValidityCase> { };

TEST_P(ClipEffectValidity, JudgesList)
{
    EXPECT_EQ(validClipEffects(GetParam().value), GetParam().valid) << GetParam().name;
}

// A valid entry, as the "one entry" row confirms. Rows built from it differ in the member they
// name, so that member is what gets them refused.
const QJsonObject kGood = effect("a", 12, 0, 1000);

// The limits are 64 entries, ids of 1 to 128 characters as far as tested, and whole types from 0
// to 273. Start must be below end, so 500 to 500 is refused. An end may reach 2^53 - 1, the last
// point where doubles hold every whole number; the refused value is 2^53 + 2, which a double still
// holds exactly. Unknown members don't affect validity. Tests are named by index because the row
// names contain spaces, which GoogleTest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Cases, ClipEffectValidity,
    ::testing::Values(ValidityCase{"empty list", QJsonArray{}, true},
        ValidityCase{"one entry", QJsonArray{kGood}, true}, ValidityCase{"not an array", QJsonObject{}, false},
        ValidityCase{"null", QJsonValue(), false}, ValidityCase{"64 entries", manyEffects(64), true},
        ValidityCase{"65 entries", manyEffects(65), false}, ValidityCase{"element not object", QJsonArray{1}, false},
        ValidityCase{"duplicate id", QJsonArray{kGood, with(kGood, "type", 3)}, false},
        ValidityCase{"missing id", QJsonArray{without(kGood, "id")}, false},
        ValidityCase{"numeric id", QJsonArray{with(kGood, "id", 5)}, false},
        ValidityCase{"id 128 chars", QJsonArray{with(kGood, "id", QString(128, 'i'))}, true},
        ValidityCase{"id 129 chars", QJsonArray{with(kGood, "id", QString(129, 'i'))}, false},
        ValidityCase{"type 0", QJsonArray{with(kGood, "type", 0)}, true},
        ValidityCase{"type 273", QJsonArray{with(kGood, "type", 273)}, true},
        ValidityCase{"type 274", QJsonArray{with(kGood, "type", 274)}, false},
        ValidityCase{"type 300", QJsonArray{with(kGood, "type", 300)}, false},
        ValidityCase{"type -1", QJsonArray{with(kGood, "type", -1)}, false},
        ValidityCase{"type 12.5", QJsonArray{with(kGood, "type", 12.5)}, false},
        ValidityCase{"type string", QJsonArray{with(kGood, "type", "3")}, false},
        ValidityCase{"type missing", QJsonArray{without(kGood, "type")}, false},
        ValidityCase{"enabled true", QJsonArray{with(kGood, "enabled", true)}, true},
        ValidityCase{"enabled 1", QJsonArray{with(kGood, "enabled", 1)}, false},
        ValidityCase{"start equals end", QJsonArray{effect("a", 0, 500, 500)}, false},
        ValidityCase{"start after end", QJsonArray{effect("a", 0, 600, 500)}, false},
        ValidityCase{"negative start", QJsonArray{effect("a", 0, -1, 500)}, false},
        ValidityCase{"fractional end", QJsonArray{effect("a", 0, 0, 500.5)}, false},
        ValidityCase{"string start", QJsonArray{effect("a", 0, "0", 500)}, false},
        ValidityCase{"missing end", QJsonArray{without(kGood, "end")}, false},
        ValidityCase{"end at 2^53-1", QJsonArray{effect("a", 0, 0, 9007199254740991.0)}, true},
        ValidityCase{"end above 2^53-1", QJsonArray{effect("a", 0, 0, 9007199254740994.0)}, false},
        ValidityCase{"other members ignored",
            QJsonArray{with(with(kGood, "transitionIndex", "anything"), "pushPart", "x")}, true}),
    [](const auto& info) { return std::to_string(info.index); });

// The effects go in after the extra settings, so a clipEffects member in extra would be
// overwritten.
ClipTransform clipWith(const QJsonArray& effects, const QJsonObject& extra = {})
{
    ClipTransform t;
    t.visual = extra;
    t.visual.insert("clipEffects", effects);
    return t;
}

// Works on a fresh transform on each call, so results at several times can be compared without one
// evaluation feeding the next.
ClipTransform evaluated(const QJsonArray& effects, qint64 time, const QJsonObject& extra = {})
{
    ClipTransform t = clipWith(effects, extra);
    evaluateClipEffects(t, time, 1920, 1080);
    return t;
}

// A missing or mistyped fxPasses also reads as an empty array here. Where the presence of the key
// matters, a test looks at visual itself.
QJsonArray passesOf(const ClipTransform& t)
{
    return t.visual.value("fxPasses").toArray();
}

QJsonObject effectPass(int type, double phase)
{
    return QJsonObject{{"type", type}, {"phase", phase}};
}

// The easing that the expected values use, for u from 0 to 1; it does not clamp. It gives 0.5 at
// 0.5 but 0.25 * 0.25 * 2.5 = 0.15625 at 0.25, so a quarter of the way tells it apart from a
// linear ramp.
double smoothstep(double u)
{
    return u * u * (3 - 2 * u);
}

TEST(ClipEffectEvaluation, FadeInAtRangeEdges)
{
    const QJsonArray list{effect("f", 0, 1000, 2000)};
    // The fallback of -1 keeps a missing opacity from passing as the expected 0. An entry covers
    // its start but not its end, so the fade is at 0 at 1000 and has left no trace at 2000.
    EXPECT_EQ(evaluated(list, 1000).visual.value("opacity").toDouble(-1), 0.0); // active at start
    EXPECT_DOUBLE_EQ(evaluated(list, 1500).visual.value("opacity").toDouble(), 50.0);
    EXPECT_FALSE(evaluated(list, 2000).visual.contains("opacity")); // inactive at end
    EXPECT_FALSE(evaluated(list, 999).visual.contains("opacity"));
    EXPECT_EQ(passesOf(evaluated(list, 1500)), QJsonArray{});
}

TEST(ClipEffectEvaluation, DisabledEntryDoesNothing)
{
    const ClipTransform t = evaluated(QJsonArray{with(effect("f", 6, 0, 1000), "enabled", false)}, 500);
    EXPECT_EQ(passesOf(t), QJsonArray{});
    // The two members are clipEffects and fxPasses: a disabled entry adds no opacity, while the
    // list of passes is still written.
    EXPECT_EQ(t.visual.size(), 2);
}

TEST(ClipEffectEvaluation, FadeSwitchesBlendingOn)
{
    // With blending off, the stored opacity of 30 and the "screen" mode are not in force. The fade
    // therefore starts from 100 and gives 100 * 0.5 = 50, not 15, and the mode is reset so that
    // switching blending on doesn't bring "screen" into play.
    const ClipTransform t = evaluated(QJsonArray{effect("f", 0, 0, 1000)}, 500,
        QJsonObject{{"blendEnabled", false}, {"blendMode", "screen"}, {"opacity", 30}});
    EXPECT_EQ(t.visual.value("blendMode").toString(), "normal");
    EXPECT_TRUE(t.visual.value("blendEnabled").toBool());
    EXPECT_DOUBLE_EQ(t.visual.value("opacity").toDouble(), 50.0);
}

TEST(ClipEffectEvaluation, OverlappingFadesMultiply)
{
    const ClipTransform t
        = evaluated(QJsonArray{effect("a", 0, 0, 1000), effect("b", 0, 0, 1000)}, 250, QJsonObject{{"opacity", 80}});
    // Here blendEnabled is absent and the stored 80 does count. Each fade contributes 0.15625, so
    // the result is 80 * 0.15625 * 0.15625 = 1.953125.
    const double e = smoothstep(0.25);
    EXPECT_NEAR(t.visual.value("opacity").toDouble(), 80 * e * e, 1e-12);
}

// Holds the expected transform after one entry of the given type, starting from a default
// ClipTransform. As entries run from 0 to 1000, time / 1000 is the progress.
struct MotionCase {
    const char* name;
    int type;
    qint64 time; // entry runs 0..1000
    double x, y, scaleX, scaleY, rotation;
};

class ClipEffectMotion : public ::testing::TestWithParam<MotionCase> { };

TEST_P(ClipEffectMotion, MovesTransform)
{
    const MotionCase& c = GetParam();
    const ClipTransform t = evaluated(QJsonArray{effect("m", c.type, 0, 1000)}, c.time);
    EXPECT_NEAR(t.x, c.x, 1e-9) << c.name;
    EXPECT_NEAR(t.y, c.y, 1e-9) << c.name;
    EXPECT_NEAR(t.scaleX, c.scaleX, 1e-9) << c.name;
    EXPECT_NEAR(t.scaleY, c.scaleY, 1e-9) << c.name;
    EXPECT_NEAR(t.rotation, c.rotation, 1e-9) << c.name;
}

constexpr double kPi = std::numbers::pi;

// Positions are offsets from the centre of the frame. A slide starts at 1920 / 2 + 1920 / 2 + 2 =
// 1922, which puts the clip 2 pixels beyond the edge, and halfway it has 961 left. Type 255 is
// linear: 0.25 at a quarter, where the eased curve would give 0.15625. The pulse at 750 stays at 1
// because the negative half of its wave is cut off. Rows with cos(kPi / 2) come out near 0 rather
// than at 0, which the tolerance of 1e-9 absorbs.
INSTANTIATE_TEST_SUITE_P(Cases, ClipEffectMotion,
    ::testing::Values(MotionCase{"slide in from left at start", 2, 0, -1922, 0, 1, 1, 0},
        MotionCase{"slide in from left halfway", 2, 500, -961, 0, 1, 1, 0},
        MotionCase{"slide out right at start", 3, 0, 0, 0, 1, 1, 0},
        MotionCase{"slide in from right", 24, 0, 1922, 0, 1, 1, 0}, MotionCase{"zoom in at start", 4, 0, 0, 0, 0, 0, 0},
        MotionCase{"zoom out halfway", 5, 500, 0, 0, 0.5, 0.5, 0},
        MotionCase{"elastic zoom at start", 26, 0, 0, 0, 0, 0, 0},
        MotionCase{"elastic zoom late", 26, 900, 0, 0, 1 - std::exp(-5.4) * std::cos(2.7 * kPi),
            1 - std::exp(-5.4) * std::cos(2.7 * kPi), 0},
        MotionCase{"spin in at start", 12, 0, 0, 0, 1, 1, -360},
        MotionCase{"page turn halfway", 14, 500, 0, 0, std::abs(std::cos(kPi / 2)), 1, -12},
        MotionCase{"page up halfway", 36, 500, 0, -0.12 * 1080, 1, std::abs(std::cos(kPi / 2)), 0},
        MotionCase{"breathe at quarter", 44, 250, 0, 0, 1.08, 1.08, 0},
        MotionCase{"float at quarter", 45, 250, 0, 0.025 * 1080, 1, 1, 0},
        MotionCase{"spin loop", 48, 750, 0, 0, 1, 1, 270},
        MotionCase{"pulse positive half", 49, 250, 0, 0, 1.12, 1.12, 0},
        MotionCase{"pulse negative half", 49, 750, 0, 0, 1, 1, 0},
        MotionCase{"bounce entrance start", 51, 0, 0, -1080, 1, 1, 0},
        MotionCase{"bounce exit end-ish", 71, 999, 0,
            1080 * (0.24 * 0.999 * std::abs(std::sin(3 * kPi * 0.001)) + std::pow(0.999, 3)),
            1 + 0.12 * std::sin(kPi * 0.001), 1 - 0.13 * std::sin(kPi * 0.001), 0},
        MotionCase{"swing entrance start", 52, 0, -1920, 0, 1, 1, -55},
        MotionCase{"overshoot entrance start", 63, 0, -1920 * 1.0, 0, 1, 1, 0},
        MotionCase{"heartbeat loop peak", 94, 250, 0, 0, 1.16, 1.16, 0},
        MotionCase{"heartbeat loop trough", 94, 750, 0, 0, 1.09, 1.09, 0},
        MotionCase{"tick clock", 187, 500, 0, 0, 1, 1, 180}, MotionCase{"hand-held scale", 183, 0, 0, 0, 1.08, 1.08, 0},
        MotionCase{"simple slide left at start", 251, 0, -(2 * 1920 / 2.0 + 2), 0, 1, 1, 0},
        MotionCase{"simple drop at start", 253, 0, 0, -(2 * 1080 / 2.0 + 2), 1, 1, 0},
        MotionCase{"simple zoom linear", 255, 250, 0, 0, 0.25, 0.25, 0},
        MotionCase{"simple exit zoom", 268, 500, 0, 0, 1.5, 1.5, 0},
        MotionCase{"simple exit turn", 270, 500, 0, 0, 1, 1, -45},
        MotionCase{"renderer-only type", 150, 500, 0, 0, 1, 1, 0}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ClipEffectEvaluation, SlideDistanceUsesRotatedSize)
{
    ClipTransform t = clipWith(QJsonArray{effect("s", 2, 0, 1000)});
    t.x = 100;
    t.scaleY = 2;
    t.rotation = 90;
    evaluateClipEffects(t, 0, 1920, 1080);
    // Turned by 90 degrees, the clip is as wide as its scaled height, 2 * 1080 = 2160. The
    // distance is 100 + (2160 + 1920) / 2 + 2 = 2142, so x ends at 100 - 2142 = -2042. The right
    // edge is then at -962, 2 pixels left of the frame edge at -960. Leaving out rotation, scale
    // or the starting x would change the result.
    const double r = 100 + (2 * 1080 * 1.0 + std::abs(1920 * std::cos(kPi / 2)) + 1920) / 2 + 2;
    EXPECT_NEAR(t.x, 100 - r, 1e-9);
}

TEST(ClipEffectEvaluation, EntrancesFadeFromNothing)
{
    EXPECT_EQ(evaluated(QJsonArray{effect("e", 56, 0, 1000)}, 0).visual.value("opacity").toDouble(-1), 0.0);
    // min(6p, 1) reaches 1 at p = 1/6; type 56 then scales by S(p).
    const ClipTransform t = evaluated(QJsonArray{effect("e", 56, 0, 1200)}, 600);
    // Progress is 600 / 1200 = 0.5, so 6p is 3 and is capped at 1, giving full opacity while the
    // scale is still at 0.5.
    EXPECT_DOUBLE_EQ(t.visual.value("opacity").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(t.scaleX, 0.5);
}

TEST(ClipEffectEvaluation, PassesInEntryOrder)
{
    // Covers types that pass through unchanged and types that are drawn as another: 85 becomes 65
    // run backwards, 69 becomes 6, 261 becomes 18 and 273 becomes 19. Evaluation doesn't apply the
    // limits of validClipEffects(), so type 300 still yields a pass.
    const QJsonArray list{effect("a", 6, 0, 1000), effect("b", 65, 0, 1000), effect("c", 85, 0, 1000),
        effect("d", 69, 0, 1000), effect("e", 261, 0, 1000), effect("f", 273, 0, 1000), effect("g", 259, 0, 1000),
        effect("h", 40, 0, 1000), effect("i", 200, 0, 1000), effect("j", 300, 0, 1000)};
    const ClipTransform t = evaluated(list, 250);
    const double d = 0.25;
    const double e = smoothstep(d);
    // The order follows the entries, not the types. At d = 0.25, type 65 has phase 0.15625 and its
    // reversed form 0.84375, while 259 is eased and 6, 18, 19 and 40 take the progress as it is.
    // Type 69 is at 0.5 by then.
    const QJsonArray expected{effectPass(6, d), effectPass(65, smoothstep(d)), effectPass(65, smoothstep(1 - d)),
        effectPass(6, 0.5), effectPass(18, d), effectPass(19, d), effectPass(259, e), effectPass(40, d),
        effectPass(200, d), effectPass(300, d)};
    ASSERT_EQ(passesOf(t).size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject got = passesOf(t).at(i).toObject();
        const QJsonObject want = expected.at(i).toObject();
        EXPECT_EQ(got.value("type").toInteger(), want.value("type").toInteger()) << i;
        EXPECT_NEAR(got.value("phase").toDouble(), want.value("phase").toDouble(), 1e-12) << i;
    }
}

// The extra members are laid over a basic transition entry, so each row states what differs from a
// plain one.
struct TransitionCase {
    const char* name;
    QJsonObject extra;
    qint64 time; // entry runs 0..1000
    double phase;
    bool pushOut;
};

class ClipEffectTransition : public ::testing::TestWithParam<TransitionCase> { };

TEST_P(ClipEffectTransition, RequestsTransitionPass)
{
    const TransitionCase& c = GetParam();
    // Type 0 alone would be a fade. Adding transitionIndex turns the entry into a transition, and
    // the checks for no type and no opacity make sure that the fade does not run as well.
    QJsonObject entry = effect("t", 0, 0, 1000);
    entry.insert("transitionIndex", 17);
    for (auto it = c.extra.begin(); it != c.extra.end(); ++it)
        entry.insert(it.key(), it.value());
    const ClipTransform t = evaluated(QJsonArray{entry}, c.time);
    ASSERT_EQ(passesOf(t).size(), 1) << c.name;
    const QJsonObject pass = passesOf(t).at(0).toObject();
    EXPECT_EQ(pass.value("transitionIndex").toInteger(), 17) << c.name;
    EXPECT_NEAR(pass.value("phase").toDouble(), c.phase, 1e-12) << c.name;
    // The fallback is the opposite of the expected value, so a missing pushOut, or one that is not
    // a boolean, fails in both directions.
    EXPECT_EQ(pass.value("pushOut").toBool(!c.pushOut), c.pushOut) << c.name;
    EXPECT_FALSE(pass.contains("type")) << c.name;
    EXPECT_FALSE(t.visual.contains("opacity")) << c.name; // its type 0 is ignored
}

// A plain transition has the progress as its phase and an outgoing one the rest: 1 - 0.75 = 0.25.
// Push part 1 covers the first half, so 0.999 gives 0.4995, and part 2 starts at 0.5. That last
// row is also marked outgoing and still starts at 0.5, so a push part is not reversed.
INSTANTIATE_TEST_SUITE_P(Cases, ClipEffectTransition,
    ::testing::Values(TransitionCase{"plain at start", {}, 0, 0, false},
        TransitionCase{"plain running", {}, 400, 0.4, false},
        TransitionCase{"outgoing runs back", {{"outgoing", true}}, 0, 1, false},
        TransitionCase{"outgoing later", {{"outgoing", true}}, 750, 0.25, false},
        TransitionCase{"push part 1 start", {{"pushPart", 1}}, 0, 0, true},
        TransitionCase{"push part 1 near end", {{"pushPart", 1}}, 999, 0.4995, true},
        TransitionCase{"push part 2 start", {{"pushPart", 2}, {"outgoing", true}}, 0, 0.5, true}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ClipEffectEvaluation, MissingListGivesEmptyPasses)
{
    ClipTransform t;
    // Passes left from an earlier evaluation must be replaced even when there is no effect list;
    // otherwise they would carry over to a moment that has none.
    t.visual.insert("fxPasses", QJsonArray{1, 2});
    evaluateClipEffects(t, 0, 1920, 1080);
    // Compares the stored value itself, so a removed key fails where passesOf() would report an
    // empty array.
    EXPECT_EQ(t.visual.value("fxPasses"), QJsonValue(QJsonArray{}));
    t.visual.insert("clipEffects", "broken");
    evaluateClipEffects(t, 0, 1920, 1080);
    EXPECT_EQ(t.visual.value("fxPasses"), QJsonValue(QJsonArray{}));
}

TEST(ClipEffectCatalog, HoldsFiftyEffectsInTypeOrder)
{
    const QJsonArray catalog = clipEffectCatalog();
    // Stops the test on a wrong size, since the loops index up to 49.
    ASSERT_EQ(catalog.size(), 50);
    // Position equals type, so an effect can be looked up by index. The fallback of -1 matters for
    // the first entry, where a missing type would otherwise read as 0 and pass.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(catalog.at(i).toObject().value("type").toInt(-1), i);
    EXPECT_EQ(catalog.at(0).toObject().value("name").toString(), QStringLiteral("淡入"));
    EXPECT_EQ(catalog.at(30).toObject().value("name").toString(), QStringLiteral("RGB 错位"));
    EXPECT_EQ(catalog.at(30).toObject().value("category").toString(), QStringLiteral("故障"));
    EXPECT_EQ(catalog.at(21).toObject().value("category").toString(), QStringLiteral("扭曲过渡"));
    EXPECT_EQ(catalog.at(22).toObject().value("category").toString(), QStringLiteral("淡入淡出"));
    EXPECT_EQ(catalog.at(49).toObject().value("name").toString(), QStringLiteral("节奏脉冲"));
    for (int i = 44; i < 50; ++i)
        EXPECT_EQ(catalog.at(i).toObject().value("category").toString(), QStringLiteral("循环"));
}

} // namespace
} // namespace tesk
