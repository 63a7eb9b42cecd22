/*
 * Fixes what validMatteValue accepts for each kind of matte key: numbers, switches, texts, brush
 * strokes and keys passed on to the beauty rules. Numeric limits live in one table that a single
 * test walks, trying both edges, steps beyond them and values of other types. No conversion is
 * expected anywhere, so a number in a string or a 1 for true is refused. Keys outside the known
 * set must fail for every value tried. A last test separates the choice keys from other numeric
 * keys.
 */
#include "model/settings/Matte.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tesk;

namespace {

// The limits are inclusive. With integral set, a fractional value inside the range is refused too.
struct RangeCase {
    const char* key;
    double minimum;
    double maximum;
    bool integral;
};

// Every numeric matte key with the inclusive range the validator allows.
const RangeCase matteRanges[] = {
    {"cutoutScaleX", 0.01, 10, false},
    {"cutoutScaleY", 0.01, 10, false},
    {"cutoutX", -200, 200, false},
    {"cutoutY", -200, 200, false},
    {"cutoutFeather", 0, 100, false},
    {"cutoutExpand", -200, 200, false},
    {"cutoutBrushSize", 1, 100, false},
    {"cutoutOutlineType", 0, 8, true},
    {"cutoutOutlineColor", 0, 16777215, true},
    {"cutoutOutlineSize", 0, 400, false},
    {"cutoutOutlineOpacity", 0, 100, false},
    {"chromaColor", 0, 16777215, true},
    {"chromaStrength", 0, 100, false},
    {"chromaShadow", 0, 100, false},
    {"chromaFeather", 0, 100, false},
    {"chromaCleanup", 0, 100, false},
    {"maskOutlineType", 0, 7, true},
    {"maskOutlineColor", 0, 16777215, true},
    {"maskOutlineSize", 0, 400, false},
    {"maskOutlineOpacity", 0, 100, false},
    {"maskShadowColor", 0, 16777215, true},
    {"maskShadowOpacity", 0, 100, false},
    {"maskShadowBlur", 0, 200, false},
    {"maskShadowDistance", 0, 2000, false},
    {"maskShadowAngle", -360, 360, false},
    {"mask:s1:x", -200, 200, false},
    {"mask:s1:y", -200, 200, false},
    {"mask:s1:angle", -360, 360, false},
    {"mask:s1:feather", 0, 100, false},
    {"mask:s1:size", 1, 400, false},
    {"mask:s1:radius", 0, 100, false},
    {"mask:s1:brushSize", 1, 100, false},
    {"mask:s1:expand", -200, 200, false},
    {"mask:s1:fontSize", 1, 400, false},
    {"mask:s1:style", 0, 3, true},
    {"mask:s1:letterSpacing", -200, 200, false},
    {"mask:s1:lineSpacing", -200, 200, false},
    {"mask:s1:align", 0, 3, true},
};

TEST(MatteValidation, NumericKeysAcceptTheirRangeEdgesOnly)
{
    for (const RangeCase& range : matteRanges) {
        SCOPED_TRACE(range.key);
        const QString key = QString::fromLatin1(range.key);
        // The scale keys start at 0.01, where a step of 0.5 would land at -0.49 and show only that
        // negatives fail. With 0.005 the tried value is still positive but too small. The exact
        // comparison works because both sides come from the same literal.
        const double step = range.minimum == 0.01 ? 0.005 : 0.5;
        EXPECT_TRUE(validMatteValue(key, range.minimum));
        EXPECT_TRUE(validMatteValue(key, range.maximum));
        EXPECT_FALSE(validMatteValue(key, range.minimum - step));
        EXPECT_FALSE(validMatteValue(key, range.maximum + step));
        // For whole-number keys the step of 0.5 fails for its fraction alone. A full step tests
        // the limit itself: with a maximum of 8, that is 9 rather than 8.5.
        EXPECT_FALSE(validMatteValue(key, range.maximum + 1));
        if (range.integral) {
            // Lies inside the range but between two whole numbers: 1.5 for a range of 0 to 8.
            EXPECT_FALSE(validMatteValue(key, range.minimum + 1.5));
        } else {
            // Aims for a fraction near the middle: a range of 1 to 400 gives 200.5 + 0.25 =
            // 200.75.
            EXPECT_TRUE(validMatteValue(key, (range.minimum + range.maximum) / 2 + 0.25));
        }
        // The text holds a number that would pass as a number, so only its type can be the reason
        // for refusal.
        EXPECT_FALSE(validMatteValue(key, QString::number(range.maximum)));
        EXPECT_FALSE(validMatteValue(key, true));
        EXPECT_FALSE(validMatteValue(key, QJsonValue()));
        EXPECT_FALSE(validMatteValue(key, QJsonArray{range.minimum}));
        // NaN makes every ordered comparison false, so a check written as "below minimum or above
        // maximum" would let it through. This line guards against such a rewrite.
        EXPECT_FALSE(validMatteValue(key, std::numeric_limits<double>::quiet_NaN()));
        EXPECT_FALSE(validMatteValue(key, std::numeric_limits<double>::infinity()));
    }
}

// Strict types matter because 0 and 1 would otherwise pass as false and true.
TEST(MatteValidation, SwitchesAcceptOnlyBools)
{
    const char* const keys[] = {"cutoutEnabled", "cutoutApplied", "cutoutInverted", "cutoutUniform",
        "cutoutOutlineEnabled", "chromaEnabled", "maskEnabled", "maskOutlineEnabled", "maskShadowEnabled"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(validMatteValue(QString::fromLatin1(key), true));
        EXPECT_TRUE(validMatteValue(QString::fromLatin1(key), false));
        EXPECT_FALSE(validMatteValue(QString::fromLatin1(key), 0));
        EXPECT_FALSE(validMatteValue(QString::fromLatin1(key), 1));
        EXPECT_FALSE(validMatteValue(QString::fromLatin1(key), QStringLiteral("true")));
        EXPECT_FALSE(validMatteValue(QString::fromLatin1(key), QJsonValue()));
    }
}

// Shared by two tables. In the text test, key is the property being validated, but in the stroke
// test it only labels the row, and the property is always cutoutStrokes.
struct ValueCase {
    const char* key;
    QJsonValue value;
    bool valid;
};

// Signatures may hold 128 characters, mask texts and fonts 1024. The row with 1024 copies of
// U+6587 shows that the limit counts QString characters, not bytes, as the same text takes 3072
// bytes in UTF-8.
TEST(MatteValidation, TextLikeValues)
{
    const ValueCase cases[] = {
        {"cutoutTrackingSignature", QString(), true},
        {"cutoutTrackingSignature", QString(128, QLatin1Char('a')), true},
        {"cutoutTrackingSignature", QString(129, QLatin1Char('a')), false},
        {"cutoutTrackingSignature", 5, false},
        {"mask:s1:text", QString(1024, QChar(0x6587)), true},
        {"mask:s1:text", QString(1025, QLatin1Char('a')), false},
        {"mask:s1:text", 5, false},
        {"mask:s1:text", QJsonValue(), false},
        {"mask:s1:font", QStringLiteral("Noto Sans"), true},
        {"mask:s1:font", QString(1025, QLatin1Char('a')), false},
        {"mask:s1:font", false, false},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(validMatteValue(QString::fromLatin1(c.key), c.value), c.valid);
    }
}

// A familiar beginning or ending is not enough: "maskFoo" and "fooEnabled" are both unknown. Each
// key is tried with a number, a bool and a string, so that no type slips through as a fallback.
TEST(MatteValidation, UnknownKeysHaveNoValidValue)
{
    const char* const keys[] = {"mask::x", "mask:s1:x:y", "mask:s1:width", "mask:s1", "maskFoo", "chromaKey",
        "cutoutWhatever", "opacity", "Mask:s1:x", "mask:s1:xEnabled", "fooEnabled"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(matteProperty(QString::fromLatin1(key)));
        EXPECT_FALSE(validMatteValue(QString::fromLatin1(key), 0));
        EXPECT_FALSE(validMatteValue(QString::fromLatin1(key), true));
        EXPECT_FALSE(validMatteValue(QString::fromLatin1(key), QString()));
    }
    // An id of 41 characters makes the key itself unknown, so the property check, the default and
    // the validation must all agree on refusing it. At 40 characters the same key is accepted.
    const QString longId = QStringLiteral("mask:") + QString(41, QLatin1Char('a')) + QStringLiteral(":x");
    EXPECT_FALSE(matteProperty(longId));
    EXPECT_TRUE(maskParameterDefault(longId).isUndefined());
    EXPECT_FALSE(validMatteValue(longId, 0));
    const QString longestId = QStringLiteral("mask:") + QString(40, QLatin1Char('a')) + QStringLiteral(":x");
    EXPECT_TRUE(matteProperty(longestId));
    EXPECT_TRUE(validMatteValue(longestId, 0));
}

// These keys are matte properties too, with limits of their own: portraitOutlineType ends at 8,
// whereas maskOutlineType ends at 7.
TEST(MatteValidation, PortraitKeysGoToTheBeautyRules)
{
    EXPECT_TRUE(matteProperty(QStringLiteral("portraitOutlineType")));
    EXPECT_TRUE(validMatteValue(QStringLiteral("portraitOutlineType"), 8));
    EXPECT_FALSE(validMatteValue(QStringLiteral("portraitOutlineType"), 9));
    EXPECT_TRUE(validMatteValue(QStringLiteral("portraitMode"), 1));
    EXPECT_FALSE(validMatteValue(QStringLiteral("portraitMode"), 0.5));
    EXPECT_TRUE(validMatteValue(QStringLiteral("visionData"), QStringLiteral("Media/.vision/abc")));
    EXPECT_FALSE(validMatteValue(QStringLiteral("visionData"), 1));
}

// Writes all four required members, so a test can remove or replace one and know that the rest is
// valid.
QJsonObject stroke(const QJsonArray& points, double size = 12, bool erase = false, bool smart = false)
{
    return QJsonObject{{"points", points}, {"size", size}, {"erase", erase}, {"smart", smart}};
}

// Repeats one point, which is enough for count limits because equal neighbouring points are
// allowed.
QJsonArray pointRow(int count, double x = 0.5, double y = 0.5)
{
    QJsonArray points;
    for (int i = 0; i < count; ++i) {
        points.append(QJsonArray{x, y});
    }
    return points;
}

TEST(MatteValidation, CutoutStrokes)
{
    QJsonObject withoutSmart = stroke(pointRow(2));
    // Starting from a complete stroke and removing one member keeps that gap as the only fault.
    withoutSmart.remove(QStringLiteral("smart"));
    QJsonObject withoutPoints = stroke(pointRow(2));
    withoutPoints.remove(QStringLiteral("points"));
    QJsonObject previewLimit = stroke(pointRow(1));
    // 1048576 characters is 1024 times 1024. The full mask below may be four times as long,
    // 4194304, and each limit is tried again with one character more.
    previewLimit.insert(QStringLiteral("previewMask"), QString(1048576, QLatin1Char('A')));
    QJsonObject previewOver = stroke(pointRow(1));
    previewOver.insert(QStringLiteral("previewMask"), QString(1048577, QLatin1Char('A')));
    QJsonObject maskLimit = stroke(pointRow(1));
    maskLimit.insert(QStringLiteral("mask"), QString(4194304, QLatin1Char('A')));
    QJsonObject maskOver = stroke(pointRow(1));
    maskOver.insert(QStringLiteral("mask"), QString(4194305, QLatin1Char('A')));
    QJsonObject maskNumber = stroke(pointRow(1));
    maskNumber.insert(QStringLiteral("mask"), 1);
    QJsonObject extra = stroke(pointRow(1));
    // Members the stroke rules do not require must not make a stroke invalid.
    extra.insert(QStringLiteral("referenceTime"), 1200);
    extra.insert(QStringLiteral("motionId"), QStringLiteral("m1"));

    QJsonArray strokes512;
    QJsonArray strokes513;
    for (int i = 0; i < 512; ++i) {
        strokes512.append(stroke(pointRow(1)));
    }
    // Takes a copy at the limit of 512, and the next line adds the one stroke that exceeds it.
    strokes513 = strokes512;
    strokes513.append(stroke(pointRow(1)));

    const ValueCase cases[] = {
        {"empty list", QJsonArray(), true},
        {"one stroke", QJsonArray{stroke(pointRow(3))}, true},
        {"stroke with empty points", QJsonArray{stroke(QJsonArray())}, true},
        {"eraser smart stroke", QJsonArray{stroke(pointRow(2), 1, true, true)}, true},
        {"size 100", QJsonArray{stroke(pointRow(2), 100)}, true},
        {"size 0.5", QJsonArray{stroke(pointRow(2), 0.5)}, false},
        {"size 100.5", QJsonArray{stroke(pointRow(2), 100.5)}, false},
        {"without smart", QJsonArray{withoutSmart}, false},
        {"without points", QJsonArray{withoutPoints}, false},
        {"erase as number",
            QJsonArray{QJsonObject{{"points", QJsonArray()}, {"size", 5}, {"erase", 0}, {"smart", false}}}, false},
        {"point [1, 0]", QJsonArray{stroke(QJsonArray{QJsonArray{1, 0}})}, true},
        {"point [1.0001, 0]", QJsonArray{stroke(QJsonArray{QJsonArray{1.0001, 0}})}, false},
        {"point [0, -0.1]", QJsonArray{stroke(QJsonArray{QJsonArray{0, -0.1}})}, false},
        {"point with three numbers", QJsonArray{stroke(QJsonArray{QJsonArray{0, 0, 0}})}, false},
        {"point as string", QJsonArray{stroke(QJsonArray{QJsonArray{"0", 0}})}, false},
        {"4096 points", QJsonArray{stroke(pointRow(4096))}, true},
        {"4097 points", QJsonArray{stroke(pointRow(4097))}, false},
        {"preview mask at limit", QJsonArray{previewLimit}, true},
        {"preview mask over limit", QJsonArray{previewOver}, false},
        {"mask at limit", QJsonArray{maskLimit}, true},
        {"mask over limit", QJsonArray{maskOver}, false},
        {"mask as number", QJsonArray{maskNumber}, false},
        {"further members", QJsonArray{extra}, true},
        {"stroke not an object", QJsonArray{5}, false},
        {"512 strokes", strokes512, true},
        {"513 strokes", strokes513, false},
        {"not an array", QJsonObject(), false},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Points must be pairs of numbers from 0 to 1, edges included, so [1, 0] passes and
        // [1.0001, 0] fails. A stroke may have no points at all and at most 4096, and its size
        // runs from 1 to 100.
        EXPECT_EQ(validMatteValue(QStringLiteral("cutoutStrokes"), c.value), c.valid);
    }
}

// Being limited to whole numbers does not make a key a choice: maskOutlineColor is integral in the
// range table but is not one. The form of the key counts as well, so "mask::style" with its empty
// id is refused while "mask:s1:style" is accepted.
TEST(MatteValidation, ChoiceKeys)
{
    for (const char* key : {"cutoutOutlineType", "maskOutlineType", "portraitOutlineType", "portraitMode",
             "mask:s1:style", "mask:s1:align"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(matteChoiceKey(QString::fromLatin1(key)));
    }
    for (const char* key : {"maskOutlineColor", "chromaColor", "mask:s1:x", "mask:s1:fontSize", "cutoutFeather",
             "maskEnabled", "mask::style", "gradeBeatStyle", "portraitFeather"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(matteChoiceKey(QString::fromLatin1(key)));
    }
}

} // namespace
