/*
 * Checks what pictureKeyframes reads from a visual JSON document. A table of small documents
 * covers the summary answers: which corners have a radius of their own, whether there are keys,
 * and whether they move the picture or change its corners. Two further tests look at the tracks
 * themselves, their times and numbers in stored order, and at largestMagnitude, which works on one
 * track and a plain value.
 */
#include "model/settings/PictureKeyframes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

struct Row {
    const char* reason;
    const char* visual;
    // The order follows the corner indices: radiusTL is 0, radiusTR is 1 and radiusBL is 3.
    std::array<bool, 4> ownCorners;
    bool any;
    bool moving;
    bool cornersKeyed;
};

// gtest finds this by the argument's type, so it must stay in the same namespace as Row.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.reason;
}

class PictureKeyframesRows : public ::testing::TestWithParam<Row> { };

TEST_P(PictureKeyframesRows, TellWhatMovesAndWhichCornersAreTheirOwn)
{
    const Row& row = GetParam();
    // Text that fails to parse gives an empty object, not an error, so a typo in a row makes it
    // behave like the "nothingStored" one.
    const PictureKeyframes keys = pictureKeyframes(QJsonDocument::fromJson(row.visual).object());
    EXPECT_EQ(keys.ownCorners, row.ownCorners);
    EXPECT_EQ(keys.any, row.any);
    EXPECT_EQ(keys.moving(), row.moving);
    EXPECT_EQ(keys.cornersKeyed(), row.cornersKeyed);
}

// The reasons become part of the test names, so each must be unique and free of spaces. The rows
// also keep the flags apart: a keyed opacity sets any but not moving, and a plain corner radius
// sets neither.
INSTANTIATE_TEST_SUITE_P(Rows, PictureKeyframesRows,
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
        Row{"anEmptyTrackStillCountsAsKeys", R"({"keys":{"opacity":[]}})", {false, false, false, false}, true, false,
            false},
        Row{"aKeyedTurnMoves", R"({"keys":{"rotation":[{"time":0,"value":0},{"time":900,"value":30}]}})",
            {false, false, false, false}, true, true, false},
        Row{"aKeyedOpacityMovesNothing", R"({"keys":{"opacity":[{"time":0,"value":0},{"time":900,"value":30}]}})",
            {false, false, false, false}, true, false, false}),
    [](const auto& info) { return std::string(info.param.reason); });

TEST(PictureKeyframes, EachPropertyGetsItsOwnTrackInStoredOrder)
{
    const PictureKeyframes keys = pictureKeyframes(QJsonDocument::fromJson(R"({"radiusTL":7,"keys":{
        "x":[{"time":0,"value":-10},{"time":1000,"value":10}],
        "scaleY":[{"time":250,"value":0.5}],
        "opacity":[{"time":0,"value":100},{"time":2000,"value":0}],
        "radiusTL":[{"time":100,"value":3},{"time":300,"value":12}]}})")
                                                       .object());
    EXPECT_EQ(keys.x.times, (QList<qint64>{0, 1000}));
    EXPECT_EQ(keys.x.numbers, (QList<double>{-10, 10}));
    EXPECT_EQ(keys.scaleY.numbers, (QList<double>{0.5}));
    EXPECT_EQ(keys.opacity.times, (QList<qint64>{0, 2000}));
    // The plain radiusTL of 7 does not enter the track, which holds just the keyed 3 and 12.
    EXPECT_EQ(keys.corners[0].numbers, (QList<double>{3, 12}));
    EXPECT_TRUE(keys.y.isEmpty());
    EXPECT_TRUE(keys.scaleX.isEmpty());
    EXPECT_TRUE(keys.rotation.isEmpty());
    EXPECT_TRUE(keys.radius.isEmpty());
    EXPECT_TRUE(keys.corners[1].isEmpty());
    // Halfway between the fade's keys.
    EXPECT_DOUBLE_EQ(keys.opacity.numberAt(1000), 50);
}

TEST(PictureKeyframes, TheLargestMagnitudeLiesOnTheKeysOrIsThePlainValue)
{
    const PictureKeyframes keys = pictureKeyframes(
        QJsonDocument::fromJson(R"({"keys":{"x":[{"time":0,"value":-30},{"time":500,"value":10}]}})").object());
    // The keys win over a larger plain value, which they replace.
    EXPECT_DOUBLE_EQ(largestMagnitude(keys.x, 50), 30);
    // y has no keys, so the plain value decides, with its sign dropped: -5 gives 5.
    EXPECT_DOUBLE_EQ(largestMagnitude(keys.y, -5), 5);
    EXPECT_DOUBLE_EQ(largestMagnitude(keys.y, 0), 0);
}

} // namespace
