#include "model/settings/PlacementKeyframes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

PlacementKeyframes read(const char* visual)
{
    return placementKeyframes(QJsonDocument::fromJson(visual).object());
}

struct Row {
    const char* reason;
    const char* visual;
    std::array<bool, 4> ownCorners;
    bool any;
    bool moving;
    bool cornersKeyed;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.reason;
}

class PlacementKeyframesRows : public ::testing::TestWithParam<Row> { };

TEST_P(PlacementKeyframesRows, TellWhatMovesAndWhichCornersAreTheirOwn)
{
    const Row& row = GetParam();
    const PlacementKeyframes keys = read(row.visual);
    for (size_t c = 0; c < 4; ++c)
        EXPECT_EQ(keys.ownCorner(c), row.ownCorners[c]) << "corner " << c;
    EXPECT_EQ(keys.any(), row.any);
    EXPECT_EQ(keys.moving(), row.moving);
    EXPECT_EQ(keys.cornersKeyed(), row.cornersKeyed);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlacementKeyframesRows,
    ::testing::Values(Row{"nothingStored", R"({})", {false, false, false, false}, false, false, false},
        // A square corner of its own stays square under a rounded or keyed shared radius.
        Row{"aPlainZeroCornerIsItsOwn", R"({"radiusTR":0})", {false, true, false, false}, false, false, false},
        Row{"aKeyedCornerIsItsOwnWithoutAPlainValue",
            R"({"keys":{"radiusBL":[{"time":0,"value":4},{"time":500,"value":9}]}})", {false, false, false, true}, true,
            false, true},
        Row{"aKeyedSharedRadiusOwnsNoCorner", R"({"keys":{"radius":[{"time":0,"value":4}]}})",
            {false, false, false, false}, true, false, true},
        Row{"keysOfAnotherFamilyMoveNothingHere", R"({"keys":{"strokeSize":[{"time":0,"value":4}]}})",
            {false, false, false, false}, true, false, false},
        // The look's motion does not carry such a key, yet the picture must not be taken for still.
        Row{"aKeyNoFamilyKeyframesStillCountsAsKeys", R"({"keys":{"blendEnabled":[{"time":0,"value":1}]}})",
            {false, false, false, false}, true, false, false},
        // Nothing moves on a track without keys, as the monitor reads it.
        Row{"anEmptyTrackIsNoKeys", R"({"keys":{"opacity":[]}})", {false, false, false, false}, false, false, false},
        Row{"aKeyedTurnMoves", R"({"keys":{"rotation":[{"time":0,"value":0},{"time":900,"value":30}]}})",
            {false, false, false, false}, true, true, false},
        Row{"aKeyedOpacityMovesNothing", R"({"keys":{"opacity":[{"time":0,"value":0},{"time":900,"value":30}]}})",
            {false, false, false, false}, true, false, false}),
    [](const auto& info) { return std::string(info.param.reason); });

TEST(PlacementKeyframes, EachPropertyGetsItsOwnTrackInStoredOrder)
{
    const PlacementKeyframes keys = read(R"({"radiusTL":7,"keys":{
        "x":[{"time":0,"value":-10},{"time":1000,"value":10}],
        "scaleY":[{"time":250,"value":0.5}],
        "opacity":[{"time":0,"value":100},{"time":2000,"value":0}],
        "radiusTL":[{"time":100,"value":3},{"time":300,"value":12}]}})");
    EXPECT_EQ(keys.x().times, (QList<qint64>{0, 1000}));
    EXPECT_EQ(keys.x().numbers, (QList<double>{-10, 10}));
    EXPECT_EQ(keys.scaleY().numbers, (QList<double>{0.5}));
    EXPECT_EQ(keys.opacity().times, (QList<qint64>{0, 2000}));
    EXPECT_EQ(keys.corner(0).numbers, (QList<double>{3, 12}));
    EXPECT_TRUE(keys.y().isEmpty());
    EXPECT_TRUE(keys.scaleX().isEmpty());
    EXPECT_TRUE(keys.rotation().isEmpty());
    EXPECT_TRUE(keys.radius().isEmpty());
    EXPECT_TRUE(keys.corner(1).isEmpty());
    // Halfway between the fade's keys.
    EXPECT_DOUBLE_EQ(keys.opacity().numberAt(1000), 50);
}

// Every track lands in its own slot: one key per property, each a different number.
TEST(PlacementKeyframes, NoTrackTakesAnotherOnesSlot)
{
    const PlacementKeyframes keys = read(R"({"keys":{
        "x":[{"time":0,"value":1}], "y":[{"time":0,"value":2}], "scaleX":[{"time":0,"value":3}],
        "scaleY":[{"time":0,"value":4}], "rotation":[{"time":0,"value":5}], "opacity":[{"time":0,"value":6}],
        "radius":[{"time":0,"value":7}], "radiusTL":[{"time":0,"value":8}], "radiusTR":[{"time":0,"value":9}],
        "radiusBR":[{"time":0,"value":10}], "radiusBL":[{"time":0,"value":11}],
        "strokeSize":[{"time":0,"value":12}]}})");
    const std::pair<const KeyframeTrack*, double> places[] = {{&keys.x(), 1}, {&keys.y(), 2}, {&keys.scaleX(), 3},
        {&keys.scaleY(), 4}, {&keys.rotation(), 5}, {&keys.opacity(), 6}, {&keys.radius(), 7}, {&keys.corner(0), 8},
        {&keys.corner(1), 9}, {&keys.corner(2), 10}, {&keys.corner(3), 11}};
    for (const auto& [track, value] : places)
        EXPECT_EQ(track->numbers, (QList<double>{value})) << "the slot of " << value;
    for (size_t c = 0; c < 4; ++c)
        EXPECT_TRUE(keys.ownCorner(c)) << "corner " << c;
}

// What a baked picture still needs of its keys: it holds its place, size and corners already.
TEST(PlacementKeyframes, TheFadeAloneKeepsOnlyTheOpacityKeys)
{
    const PlacementKeyframes keys = read(R"({"radiusTR":5,"keys":{
        "x":[{"time":0,"value":-10},{"time":1000,"value":10}],
        "radius":[{"time":0,"value":4}],
        "opacity":[{"time":0,"value":100},{"time":2000,"value":20}]}})");
    const PlacementKeyframes fade = keys.fadeOnly();
    EXPECT_EQ(fade.opacity().numbers, (QList<double>{100, 20}));
    EXPECT_TRUE(fade.x().isEmpty());
    EXPECT_TRUE(fade.radius().isEmpty());
    EXPECT_FALSE(fade.ownCorner(1));
    EXPECT_FALSE(fade.moving());
    EXPECT_FALSE(fade.cornersKeyed());
    EXPECT_TRUE(fade.any());

    // Without a keyed fade nothing is left that moves.
    EXPECT_FALSE(read(R"({"keys":{"x":[{"time":0,"value":3}]}})").fadeOnly().any());
}

// The export graph's tracks and the monitor's moving look are one reading: at every moment the
// look's placement is what the tracks give.
TEST(PlacementKeyframes, TheTracksGiveTheLookTheMonitorMovesTo)
{
    const QJsonObject visual = QJsonDocument::fromJson(R"({"radiusBR":2,"keys":{
        "x":[{"time":0,"value":-40},{"time":1000,"value":40}],
        "scaleX":[{"time":0,"value":1},{"time":1000,"value":2}],
        "rotation":[{"time":500,"value":90}],
        "opacity":[{"time":0,"value":80},{"time":1000,"value":30}],
        "radius":[{"time":0,"value":0},{"time":1000,"value":20}],
        "radiusTL":[{"time":0,"value":10},{"time":1000,"value":6}]}})")
                                   .object();
    const PlacementKeyframes keys = placementKeyframes(visual);
    const LookKeyframes motion = lookKeyframes(visual);
    ClipTransform stored;
    stored.visual = visual;
    for (const qint64 time : {0, 250, 500, 1000, 1500}) {
        LayerLook look = layerLook(stored);
        ClipTransform transform = stored;
        motion.apply(look, transform, time, 1920, 1080);
        const VisualLook& p = look.placement;
        EXPECT_DOUBLE_EQ(p.x, keys.x().numberAt(time)) << time;
        EXPECT_DOUBLE_EQ(p.scaleX, keys.scaleX().numberAt(time)) << time;
        EXPECT_DOUBLE_EQ(p.rotation, keys.rotation().numberAt(time)) << time;
        EXPECT_DOUBLE_EQ(p.opacity, keys.opacity().numberAt(time)) << time;
        EXPECT_DOUBLE_EQ(p.radius, keys.radius().numberAt(time)) << time;
        EXPECT_DOUBLE_EQ(p.corners[0], keys.corner(0).numberAt(time)) << time;
        // The bottom-right corner keeps its own plain radius; the others follow the shared one.
        EXPECT_DOUBLE_EQ(p.corners[2], 2) << time;
        EXPECT_DOUBLE_EQ(p.corners[1], keys.radius().numberAt(time)) << time;
    }
    // A quarter of the way: x from -40 to 40, opacity from 80 to 30, the top-left corner from 10 to 6.
    EXPECT_DOUBLE_EQ(keys.x().numberAt(250), -20);
    EXPECT_DOUBLE_EQ(keys.opacity().numberAt(250), 67.5);
    EXPECT_DOUBLE_EQ(keys.corner(0).numberAt(250), 9);
    EXPECT_TRUE(keys.ownCorner(2));
    EXPECT_TRUE(keys.corner(2).isEmpty());
}

TEST(PlacementKeyframes, TheLargestMagnitudeLiesOnTheKeysOrIsThePlainValue)
{
    const PlacementKeyframes keys = read(R"({"keys":{"x":[{"time":0,"value":-30},{"time":500,"value":10}]}})");
    // The keys win over a larger plain value, which they replace.
    EXPECT_DOUBLE_EQ(largestMagnitude(keys.x(), 50), 30);
    EXPECT_DOUBLE_EQ(largestMagnitude(keys.y(), -5), 5);
    EXPECT_DOUBLE_EQ(largestMagnitude(keys.y(), 0), 0);
}

} // namespace
