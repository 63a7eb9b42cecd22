/*
 * Checks how numbers and keyframes are written into ffmpeg filter graphs. Tables of rows feed the
 * parameterised tests, and each row's reason becomes the name of its test. The expected texts are
 * compared character by character, so a change in digits or brackets shows up even where the value
 * stays the same. The last test holds the text form and the computed value of one track side by
 * side, as both have to describe the same curve.
 */
#include "export/KeyframeExpression.h"
#include "export/FilterNumbers.h"
#include "platform/FfmpegArgs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

struct NumberRow {
    // Used as the test's name, so it has to be unique in its table and made of letters, digits and
    // underscores.
    const char* reason;
    double value;
    const char* text;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the row type.
// Without it a failing row is shown as raw bytes.
void PrintTo(const NumberRow& row, std::ostream* os)
{
    *os << row.reason;
}

class GeneralNumberForm : public ::testing::TestWithParam<NumberRow> { };

TEST_P(GeneralNumberForm, WritesTwelveSignificantDigits)
{
    // One side is a std::string, so the contents are compared and not two pointers.
    EXPECT_EQ(generalNumber(GetParam().value).toStdString(), GetParam().text);
}

// The form is that of printf's %.12g: trailing zeros are dropped, and the exponent form starts
// below 0.0001 and from 1e12 on. 123456789012 has twelve digits and is still written out, while
// 1e12 would need thirteen.
INSTANTIATE_TEST_SUITE_P(Rows, GeneralNumberForm,
    ::testing::Values(NumberRow{"wholeNumber", 30, "30"}, NumberRow{"half", 0.5, "0.5"},
        NumberRow{"negativeFraction", -2.25, "-2.25"}, NumberRow{"zero", 0, "0"},
        NumberRow{"twelveDigitsRounded", 2.0 / 3.0, "0.666666666667"},
        NumberRow{"smallestFixedExponent", 0.0001, "0.0001"}, NumberRow{"belowFixedRange", 0.00001, "1e-05"},
        NumberRow{"largestFixedExponent", 123456789012.0, "123456789012"}, NumberRow{"beyondFixedRange", 1e12, "1e+12"},
        NumberRow{"pitchFactor", 0.8655, "0.8655"}),
    [](const auto& info) { return std::string(info.param.reason); });

// These forms have a fixed number of decimals and keep trailing zeros, unlike the general form
// above. Milliseconds become seconds, so 1500 is "1.500", and 0.1234567 is rounded to "0.123457".
TEST(GraphNumberForms, SecondsHaveThreeDecimalsAndVolumesSix)
{
    EXPECT_EQ(tesk::platform::ffmpeg::seconds(1500), QStringLiteral("1.500"));
    EXPECT_EQ(tesk::platform::ffmpeg::seconds(0), QStringLiteral("0.000"));
    EXPECT_EQ(tesk::platform::ffmpeg::seconds(-250), QStringLiteral("-0.250"));
    EXPECT_EQ(graphVolume(1), QStringLiteral("1.000000"));
    EXPECT_EQ(graphVolume(0.1234567), QStringLiteral("0.123457"));
}

struct ExpressionRow {
    const char* reason;
    const char* document;
    const char* property;
    // The text that stands for the time in the result. It is inserted as it is, so a sum brings
    // its own brackets, as "(T+2)" does.
    const char* time;
    const char* expected;
};

void PrintTo(const ExpressionRow& row, std::ostream* os)
{
    *os << row.reason;
}

class LinearKeyframeExpression : public ::testing::TestWithParam<ExpressionRow> { };

TEST_P(LinearKeyframeExpression, BuildsTheLinearTerms)
{
    const ExpressionRow& row = GetParam();
    const QJsonObject document = QJsonDocument::fromJson(row.document).object();
    EXPECT_EQ(linearKeyframeExpression(document, QString::fromLatin1(row.property), QString::fromLatin1(row.time))
                  .toStdString(),
        row.expected);
}

// The result is the first key's value plus one term for each pair of neighbours: the change times
// a share clipped to 0..1. Key times are in milliseconds and written in seconds. For keys 1 at
// 1500 and 2 at 2000, the time 1.75 gives 1 + 1 * (0.25 / 0.5) = 1.5. A pair with equal values
// adds nothing, nor does one whose time does not advance, which keeps a division by zero out of
// the expression.
INSTANTIATE_TEST_SUITE_P(Rows, LinearKeyframeExpression,
    ::testing::Values(ExpressionRow{"plainValueWithoutKeys", R"({"x":12.5})", "x", "t", "12.5"},
        ExpressionRow{"nothingGivesZero", R"({})", "x", "t", "0"},
        ExpressionRow{"plainValueOfWrongTypeGivesZero", R"({"x":"5"})", "x", "t", "0"},
        ExpressionRow{"risingSegment", R"({"keys":{"x":[{"time":0,"value":0},{"time":1000,"value":100}]}})", "x", "t",
            "0+(100)*clip((t-(0))/(1),0,1)"},
        ExpressionRow{"segmentStartingLater", R"({"keys":{"x":[{"time":1500,"value":1},{"time":2000,"value":2}]}})",
            "x", "(T+2)", "1+(1)*clip(((T+2)-(1.5))/(0.5),0,1)"},
        ExpressionRow{"fallingSegmentWritesNegativeChange",
            R"({"keys":{"x":[{"time":0,"value":50},{"time":2000,"value":0}]}})", "x", "t",
            "50+(-50)*clip((t-(0))/(2),0,1)"},
        ExpressionRow{"equalFirstPairAddsNothing",
            R"({"keys":{"x":[{"time":0,"value":5},{"time":1000,"value":5},{"time":3000,"value":9}]}})", "x", "t",
            "5+(4)*clip((t-(1))/(2),0,1)"},
        ExpressionRow{"keysAtTheSameTimeAddNothing",
            R"({"keys":{"x":[{"time":0,"value":0},{"time":0,"value":10},{"time":1000,"value":20}]}})", "x", "t",
            "0+(10)*clip((t-(0))/(1),0,1)"},
        ExpressionRow{"keysOutOfOrderAddNothingForTheBackwardPair",
            R"({"keys":{"x":[{"time":2000,"value":0},{"time":1000,"value":10}]}})", "x", "t", "0"},
        ExpressionRow{"keysWinOverThePlainValue", R"({"x":99,"keys":{"x":[{"time":0,"value":1}]}})", "x", "t", "1"},
        ExpressionRow{"missingKeyValueCountsAsZero", R"({"keys":{"x":[{"time":0},{"time":500,"value":2}]}})", "x", "t",
            "0+(2)*clip((t-(0))/(0.5),0,1)"},
        ExpressionRow{"otherPropertyKeysAreIgnored",
            R"({"y":3,"keys":{"x":[{"time":0,"value":1},{"time":9,"value":2}]}})", "y", "t", "3"}),
    [](const auto& info) { return std::string(info.param.reason); });

// A track read once: the plain value stands only where the track holds no keys.
TEST(LinearKeyframeTrack, ThePlainValueStandsOnlyWithoutKeys)
{
    const KeyframeTrack none = keyframeTrack(QStringLiteral("x"), {});
    EXPECT_EQ(linearKeyframeExpression(none, 12.5, QStringLiteral("t")), QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(linearKeyframeValue(none, -3, 7), -3);

    // The 99 handed in below is the plain value. It must not show up in any result, since this
    // track has keys.
    const KeyframeTrack ramp = keyframeTrack(
        QStringLiteral("x"), QJsonDocument::fromJson(R"([{"time":1000,"value":20},{"time":3000,"value":60}])").array());
    EXPECT_EQ(linearKeyframeExpression(ramp, 99, QStringLiteral("t")), QStringLiteral("20+(40)*clip((t-(1))/(2),0,1)"));
    // Before the first key, a quarter of the way, and after the last.
    EXPECT_DOUBLE_EQ(linearKeyframeValue(ramp, 99, 0), 20);
    // The time is in seconds here, though the keys hold milliseconds: 20 + 40 * (1.5 - 1) / 2 =
    // 30.
    EXPECT_DOUBLE_EQ(linearKeyframeValue(ramp, 99, 1.5), 30);
    EXPECT_DOUBLE_EQ(linearKeyframeValue(ramp, 99, 9), 60);
}

} // namespace
