/*
 * Checks which speed settings documents validSpeedSettings accepts, and that the built-in presets
 * and defaults are well formed. A table of named documents runs through one parameterised test,
 * most limits being tried on both sides of the edge. The helpers node, evenNodes and numbers build
 * the arrays, taking loose JSON values where a row needs a wrong type. The presets are then passed
 * through the same validation, so the curves offered and the rules for stored curves cannot drift
 * apart.
 */
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace tesk;

namespace {

// Takes JSON values rather than doubles so that a row can put text or an infinite rate in a field.
// The default rates of 1 are valid, which leaves the time as the one thing under test.
QJsonObject node(const QJsonValue& time, const QJsonValue& left = 1.0, const QJsonValue& right = 1.0)
{
    return QJsonObject{{"time", time}, {"left", left}, {"right", right}};
}

// Needs a count of at least 2, since a count of 1 divides 0 by 0. Times rise strictly from 0 to
// exactly 1, as (count - 1) / (count - 1), so a refusal of 513 nodes can come from their number
// alone.
QJsonArray evenNodes(int count)
{
    QJsonArray nodes;
    for (int i = 0; i < count; ++i)
        nodes.append(node(double(i) / (count - 1)));
    return nodes;
}

// Repeats one value, which also shows that beats may be equal, unlike node times.
QJsonArray numbers(int count, double value)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(value);
    return array;
}

// One document and the verdict expected for it. Documents hold just the keys under test, because a
// missing key is valid.
struct ValidityCase {
    const char* name;
    QJsonObject timing;
    bool valid;
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const ValidityCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpeedValidity : public ::testing::TestWithParam<ValidityCase> { };

TEST_P(SpeedValidity, AcceptsOrRefuses)
{
    EXPECT_EQ(validSpeedSettings(GetParam().timing), GetParam().valid) << GetParam().name;
}

// JSON text has no spelling for NaN or infinity, but values built in memory can hold them. NaN
// fails every comparison, so a check written as "below the minimum or above the maximum" would let
// it through.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Node times must rise strictly from 0 to 1, in 2 to 512 nodes, with rates from 0.1 to 10. Up to
// 160 beats lie between 0 and 1 in any order, and a beat base may not hold another. Source times
// are whole numbers from 0 to 2^53 - 1, the last integer before doubles start to skip some.
// Validation refuses a rate of 20, while the map clamps it to 10. A range whose start is after its
// end is accepted here; the map then leaves times alone.
INSTANTIATE_TEST_SUITE_P(Table, SpeedValidity,
    ::testing::Values(ValidityCase{"empty", {}, true}, ValidityCase{"defaults", speedDefaults(), true},
        ValidityCase{"three nodes", {{"nodes", QJsonArray{node(0), node(0.5), node(1)}}}, true},
        ValidityCase{"repeated time", {{"nodes", QJsonArray{node(0), node(0.5), node(0.5), node(1)}}}, false},
        ValidityCase{"ends early", {{"nodes", QJsonArray{node(0), node(0.99)}}}, false},
        ValidityCase{"starts late", {{"nodes", QJsonArray{node(0.01), node(1)}}}, false},
        ValidityCase{"time as text", {{"nodes", QJsonArray{node(0), node("0.5"), node(1)}}}, false},
        ValidityCase{"left missing", {{"nodes", QJsonArray{node(0), QJsonObject{{"time", 1}, {"right", 1}}}}}, false},
        ValidityCase{"node not object", {{"nodes", QJsonArray{node(0), 1}}}, false},
        ValidityCase{"single node", {{"nodes", QJsonArray{node(0)}}}, false},
        ValidityCase{"nodes not array", {{"nodes", QJsonObject{}}}, false},
        ValidityCase{"512 nodes", {{"nodes", evenNodes(512)}}, true},
        ValidityCase{"513 nodes", {{"nodes", evenNodes(513)}}, false},
        ValidityCase{"rate edges on a node", {{"nodes", QJsonArray{node(0, 0.1, 10), node(1, 10, 0.1)}}}, true},
        ValidityCase{"left below 0.1", {{"nodes", QJsonArray{node(0, 0.09), node(1)}}}, false},
        ValidityCase{"right above 10", {{"nodes", QJsonArray{node(0, 1, 10.01), node(1)}}}, false},
        ValidityCase{"node rate infinite", {{"nodes", QJsonArray{node(0, 1, inf), node(1)}}}, false},
        ValidityCase{"160 beats", {{"beats", numbers(160, 1)}}, true},
        ValidityCase{"161 beats", {{"beats", numbers(161, 0.5)}}, false},
        ValidityCase{"beats unordered", {{"beats", QJsonArray{0.8, 0.1, 0}}}, true},
        ValidityCase{"beat above 1", {{"beats", QJsonArray{1.01}}}, false},
        ValidityCase{"beat as text", {{"beats", QJsonArray{"0.5"}}}, false},
        ValidityCase{"beat base", {{"beatBase", QJsonObject{{"rate", 2}, {"preset", "none"}}}}, true},
        ValidityCase{"nested beat base", {{"beatBase", QJsonObject{{"beatBase", QJsonObject{}}}}}, false},
        ValidityCase{"beat base invalid", {{"beatBase", QJsonObject{{"rate", 11}}}}, false},
        ValidityCase{"beat base not object", {{"beatBase", QJsonArray{}}}, false},
        ValidityCase{"sourceIn fraction", {{"sourceIn", 12.5}}, false},
        ValidityCase{"sourceIn negative", {{"sourceIn", -1}}, false},
        ValidityCase{"sourceOut max", {{"sourceOut", 9007199254740991.0}}, true},
        ValidityCase{"sourceOut above max", {{"sourceOut", 9007199254740992.0}}, false},
        ValidityCase{"sourceIn as text", {{"sourceIn", "0"}}, false},
        ValidityCase{"in after out", {{"sourceIn", 5000}, {"sourceOut", 1000}}, true},
        ValidityCase{"rate 0.1", {{"rate", 0.1}}, true}, ValidityCase{"rate 10", {{"rate", 10}}, true},
        ValidityCase{"rate 0.09", {{"rate", 0.09}}, false}, ValidityCase{"rate 20", {{"rate", 20}}, false},
        ValidityCase{"rate NaN", {{"rate", nan}}, false}, ValidityCase{"rate as text", {{"rate", "1"}}, false},
        ValidityCase{"beatStrength 100", {{"beatStrength", 100}}, true},
        ValidityCase{"beatStrength 101", {{"beatStrength", 101}}, false},
        ValidityCase{"beatFrequency 2", {{"beatFrequency", 2}}, true},
        ValidityCase{"beatFrequency 2.01", {{"beatFrequency", 2.01}}, false},
        ValidityCase{"beatSpeed fraction", {{"beatSpeed", 1.5}}, true},
        ValidityCase{"beatSpeed negative", {{"beatSpeed", -0.1}}, false},
        ValidityCase{"preset 128", {{"preset", QString(128, 'a')}}, true},
        ValidityCase{"preset 129", {{"preset", QString(129, 'a')}}, false},
        ValidityCase{"preset not matching nodes", {{"preset", "hero"}, {"nodes", speedPreset("jump")}}, true},
        ValidityCase{"sourceAsset number", {{"sourceAsset", 3}}, false},
        ValidityCase{"beatSource empty", {{"beatSource", ""}}, true}, ValidityCase{"live bool", {{"live", true}}, true},
        ValidityCase{"live as text", {{"live", "true"}}, false},
        ValidityCase{"pitchFollow number", {{"pitchFollow", 1}}, false},
        ValidityCase{"sourceReversed bool", {{"sourceReversed", false}}, true},
        ValidityCase{"unknown key", {{"speed", 1}}, false}, ValidityCase{"key case matters", {{"Rate", 1}}, false}));

TEST(SpeedPresets, EveryPresetIsValidAndSpansTheRange)
{
    // "Hero" is no preset name, yet it still has to give a usable curve: callers index the first
    // and last node without checking for an empty array.
    for (const char* name : {"none", "custom", "montage", "hero", "bullet", "jump", "flashIn", "flashOut", "Hero"}) {
        const QJsonArray nodes = speedPreset(name);
        EXPECT_TRUE(validSpeedSettings({{"preset", name}, {"nodes", nodes}})) << name;
        // Both ends are compared exactly, because validation refuses a curve that starts at 0.01
        // or stops at 0.99.
        EXPECT_EQ(nodes.first()["time"].toDouble(), 0) << name;
        EXPECT_EQ(nodes.last()["time"].toDouble(), 1) << name;
    }
    EXPECT_EQ(speedPreset("montage").size(), 6);
    EXPECT_EQ(speedPreset("flashIn").size(), 4);
    EXPECT_EQ(speedPreset("Hero").size(), 2); // names are case-sensitive
    // Compares the whole object, so a node may hold no further key. Equal left and right rates
    // mean that the curve has no step at this node.
    EXPECT_EQ(speedPreset("hero").at(2).toObject(), (QJsonObject{{"time", 0.4}, {"left", 0.35}, {"right", 0.35}}));
}

TEST(SpeedDefaults, HoldsTheElevenKeys)
{
    const QJsonObject defaults = speedDefaults();
    // A key added to the defaults or dropped from them fails here and calls for a matching look at
    // validation, which refuses keys it does not know.
    EXPECT_EQ(defaults.size(), 11);
    EXPECT_EQ(defaults["rate"].toDouble(), 1);
    EXPECT_EQ(defaults["preset"].toString(), "none");
    // The default nodes are the "none" curve, so switching the preset alone starts from a flat
    // curve.
    EXPECT_EQ(defaults["nodes"].toArray(), speedPreset("none"));
    EXPECT_EQ(defaults["beatStrength"].toDouble(), 50);
    EXPECT_EQ(defaults["beatEffect"].toString(), "none");
    EXPECT_TRUE(defaults["beatSource"].isString());
    EXPECT_TRUE(defaults["beatBase"].isObject());
    // With the flag absent, default settings are not live, and playback stays at rate 1.
    EXPECT_FALSE(defaults.contains("live"));
}

} // namespace
