/*
 * Pins down the text style schema: which keys belong to it, which values they accept, what the
 * defaults are and which keys a group name stands for. Most tests run a table of cases through one
 * function and attach a trace, so a failure names its case. The tests also check the functions
 * against each other: defaults must pass validation, group members must be known properties and
 * choice keys must refuse fractions. Keys for the text shape are accepted as style properties too,
 * but the defaults leave them out.
 */
#include "model/settings/TextStyle.h"

#include "model/settings/GraphicStyle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

using namespace tesk;

namespace {

// One key, one JSON value and the expected verdict. The JSON type matters as much as the number:
// "56" is refused for a font size that accepts 56.
struct ValueCase {
    const char* key;
    QJsonValue value;
    bool valid;
};

// Not a finite number, so it must fail a bounded range such as the font size's 8 to 400.
const double infinity = std::numeric_limits<double>::infinity();

TEST(TextStyle, ValueValidation)
{
    // Ranges include both ends, and cases sit on and just past them: font size 400 passes and
    // 400.5 fails. Sizes, spacing and opacities take fractions, while colours and choices must be
    // whole. Switches need real booleans, so 0 and 1 are refused. A font name may be empty or up
    // to 256 characters long, but a line break is refused. Bubble types form two separate ranges,
    // 0 to 3 and 10 to 109, so 4 and 9 fail although they lie between valid values.
    const QList<ValueCase> cases = {
        {"textFontSize", 7.5, false},
        {"textFontSize", 8, true},
        {"textFontSize", 12.5, true},
        {"textFontSize", 400, true},
        {"textFontSize", 400.5, false},
        {"textFontSize", "56", false},
        {"textFontSize", infinity, false},
        {"textColor", 16777215, true},
        {"textColor", 0, true},
        {"textColor", 16777216, false},
        {"textColor", -1, false},
        {"textColor", 255.5, false},
        {"textColor", "#ffffff", false},
        {"textStrokeColor", 255.5, false},
        {"textArtColor", 16777216, false},
        {"textBubbleAccentColor", 1234, true},
        {"textFont", QString(256, QChar(u'a')), true},
        {"textFont", QString(257, QChar(u'a')), false},
        {"textFont", "Noto\nSans", false},
        {"textFont", "", true},
        {"textFont", 12, false},
        {"textBold", 1, false},
        {"textBold", false, true},
        {"textItalic", true, true},
        {"textUnderline", "true", false},
        {"textStrokeEnabled", 0, false},
        {"textBlendEnabled", true, true},
        {"textSpacing", -30, true},
        {"textSpacing", -30.5, false},
        {"textSpacing", 100, true},
        {"textSpacing", 100.5, false},
        {"textLineSpacing", -50, true},
        {"textLineSpacing", -51, false},
        {"textLineSpacing", 200, true},
        {"textLineSpacing", 200.1, false},
        {"textAlign", 0, true},
        {"textAlign", 3, true},
        {"textAlign", 4, false},
        {"textAlign", 1.5, false},
        {"textAlign", -1, false},
        {"textOpacity", 0, true},
        {"textOpacity", 100, true},
        {"textOpacity", 100.5, false},
        {"textStrokeOpacity", -0.5, false},
        {"textBackgroundOpacity", 60.5, true},
        {"textShadowOpacity", 101, false},
        {"textStrokeSize", 0, true},
        {"textStrokeSize", 400, true},
        {"textStrokeSize", 401, false},
        {"textStrokeSize", -1, false},
        {"textBackgroundRadius", 400, true},
        {"textBackgroundRadius", 400.5, false},
        {"textBackgroundWidth", 0, false},
        {"textBackgroundWidth", 1, true},
        {"textBackgroundWidth", 400, true},
        {"textBackgroundHeight", 401, false},
        {"textBackgroundHeight", 0.5, false},
        {"textBackgroundX", -2000, true},
        {"textBackgroundX", 2001, false},
        {"textBackgroundY", 2000, true},
        {"textBackgroundY", -2000.5, false},
        {"textGlowMode", 0, true},
        {"textGlowMode", 1, true},
        {"textGlowMode", 0.5, false},
        {"textGlowMode", 2, false},
        {"textGlowStrength", 100, true},
        {"textGlowStrength", 100.5, false},
        {"textGlowRange", 200, true},
        {"textGlowRange", 201, false},
        {"textShadowBlur", 0, true},
        {"textShadowBlur", -1, false},
        {"textShadowDistance", 2000, true},
        {"textShadowDistance", 2001, false},
        {"textShadowAngle", -360, true},
        {"textShadowAngle", 360, true},
        {"textShadowAngle", 361, false},
        {"textArtStyle", 0, true},
        {"textArtStyle", 100, true},
        {"textArtStyle", 101, false},
        {"textArtStyle", 2.5, false},
        {"textBubbleTail", -100, true},
        {"textBubbleTail", 100.5, false},
        {"textBubbleOutline", 400, true},
        {"textBubbleOutline", 401, false},
        {"textBubbleType", 0, true},
        {"textBubbleType", 3, true},
        {"textBubbleType", 10, true},
        {"textBubbleType", 109, true},
        {"textBubbleType", 4, false},
        {"textBubbleType", 9, false},
        {"textBubbleType", 110, false},
        {"textBubbleType", 10.5, false},
        {"textBendMode", 2, true},
        {"textBendMode", 3, false},
        {"textBendMode", 0.5, false},
        {"textBendAmount", -100, true},
        {"textBendAmount", 100, true},
        {"textBendAmount", 100.5, false},
        {"textBendEnabled", QJsonArray(), false},
        // Keys outside the schema, and graphic keys judged by the graphic rules.
        {"textSize", 56, false},
        {"textGlow", true, false},
        {"textfontSize", 56, false},
        {"opacity", 50, false},
        {"textShapeWidth", 8192, true},
        {"textShapeWidth", 0, false},
        {"textShapeWidth", 400.5, true},
        {"textShapeFillEnabled", 1, false},
    };
    for (const ValueCase& c : cases) {
        // The cases share one expectation line, so the trace is what tells which key and value
        // failed.
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.value.toVariant().toString().toStdString());
        EXPECT_EQ(validTextStyleValue(QString::fromLatin1(c.key), c.value), c.valid);
    }
}

TEST(TextStyle, NullAndObjectValuesAreRefused)
{
    // The loop runs over the list that keys() returns by value, which stays alive for the whole
    // loop even though the temporary defaults object does not. Taking the keys from the defaults
    // means a newly added key is covered without touching this test.
    for (const QString& key : textStyleDefaults().keys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(validTextStyleValue(key, QJsonValue()));
        EXPECT_FALSE(validTextStyleValue(key, QJsonObject()));
    }
}

TEST(TextStyle, DefaultsHoldTheFortyThreeKeysAndValidate)
{
    const QJsonObject defaults = textStyleDefaults();
    // Adding or removing a default key changes this count, so the number and the test's name have
    // to move with the schema.
    EXPECT_EQ(defaults.size(), 43);
    EXPECT_EQ(defaults.value("textFontSize"), QJsonValue(56));
    EXPECT_EQ(defaults.value("textFont"), QJsonValue(""));
    // A JSON true does not equal the number 1, so these comparisons fix the type of a default as
    // well as its value.
    EXPECT_EQ(defaults.value("textBold"), QJsonValue(true));
    EXPECT_EQ(defaults.value("textAlign"), QJsonValue(1));
    EXPECT_EQ(defaults.value("textStrokeEnabled"), QJsonValue(true));
    EXPECT_EQ(defaults.value("textStrokeSize"), QJsonValue(2));
    EXPECT_EQ(defaults.value("textBackgroundOpacity"), QJsonValue(60));
    EXPECT_EQ(defaults.value("textGlowRange"), QJsonValue(15));
    EXPECT_EQ(defaults.value("textBubbleOutline"), QJsonValue(100));
    EXPECT_EQ(defaults.value("textArtColor"), QJsonValue(16777215));
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_TRUE(it.key().startsWith("text"));
        // The defaults hold pure text keys. A graphic key such as textShapeWidth would satisfy
        // textStyleProperty and still fail here.
        EXPECT_FALSE(graphicStyleProperty(it.key()));
        EXPECT_TRUE(textStyleProperty(it.key()));
        // Ties the two functions together: a default outside the accepted range fails here, even
        // for keys without a value check above.
        EXPECT_TRUE(validTextStyleValue(it.key(), it.value()));
    }
}

// Keys match exactly, including case. The prefix text is not enough: textShape is only the start
// of real keys, and textAnimations holds motion, not style.
TEST(TextStyle, PropertyCoversTextAndGraphicKeys)
{
    EXPECT_TRUE(textStyleProperty("textBendAmount"));
    EXPECT_TRUE(textStyleProperty("textShapeShadowOpacity"));
    EXPECT_FALSE(textStyleProperty("textShape"));
    EXPECT_FALSE(textStyleProperty("TextColor"));
    EXPECT_FALSE(textStyleProperty("textAnimations"));
    EXPECT_FALSE(textStyleProperty("scaleX"));
    EXPECT_FALSE(textStyleProperty(""));
}

TEST(TextStyle, Groups)
{
    // Shared by two cases, since a group must give the same keys with and without its text:
    // prefix.
    const QStringList glow = {"textGlowColor", "textGlowStrength", "textGlowRange"};
    // The prefix is removed once and case matters, then a known group expands and any other name
    // comes back as a single key. So text:text:glow becomes text:glow and is not looked up again,
    // Text:glow stays whole, and text:Glow gives Glow instead of the glow keys. An empty name
    // yields a list holding one empty string, not an empty list.
    const QList<std::pair<QString, QStringList>> cases = {
        {"text:glow", glow},
        {"glow", glow},
        {"text:transform", {"scaleX", "scaleY", "x", "y", "rotation"}},
        {"scale", {"scaleX", "scaleY"}},
        {"text:position", {"x", "y"}},
        {"text:blend", {"textOpacity"}},
        {"text:stroke", {"textStrokeColor", "textStrokeOpacity", "textStrokeSize"}},
        {"text:background",
            {"textBackgroundColor", "textBackgroundOpacity", "textBackgroundRadius", "textBackgroundHeight",
                "textBackgroundWidth", "textBackgroundX", "textBackgroundY"}},
        {"text:shadow",
            {"textShadowColor", "textShadowOpacity", "textShadowBlur", "textShadowDistance", "textShadowAngle"}},
        {"bend", {"textBendAmount"}},
        {"text:shapeFill", {"textShapeFillColor", "textShapeFillOpacity"}},
        {"shapeRound", {"textShapeRoundRadius"}},
        {"text:textOpacity", {"textOpacity"}},
        {"textFontSize", {"textFontSize"}},
        {"text:Glow", {"Glow"}},
        {"Text:glow", {"Text:glow"}},
        {"text:text:glow", {"text:glow"}},
        {"", {""}},
        {"text:", {""}},
    };
    for (const auto& [group, keys] : cases) {
        SCOPED_TRACE(group.toStdString());
        // List comparison includes order, so rearranging the keys of a group fails this check.
        EXPECT_EQ(textStyleGroup(group), keys);
    }
}

TEST(TextStyle, GroupsNameOnlySchemaKeys)
{
    // Listed apart because transform keys are not style properties; textStyleProperty refuses
    // scaleX.
    const QStringList transformKeys = {"scaleX", "scaleY", "x", "y", "rotation"};
    // The braces hold plain C strings, so each pass builds its own QString. A group name that
    // textStyleGroup does not know would come back as itself and then have to pass as a key below.
    for (const QString group : {"stroke", "background", "glow", "shadow", "bend", "blend", "shapeBasic", "shapeSize",
             "shapeFill", "shapeStroke", "shapeRound", "shapeShadow"}) {
        SCOPED_TRACE(group.toStdString());
        for (const QString& key : textStyleGroup(group)) {
            EXPECT_TRUE(textStyleProperty(key) || transformKeys.contains(key)) << key.toStdString();
            // Groups carry values and leave out the on/off switches: glow gives colour, strength
            // and range, but no key ending in Enabled.
            EXPECT_FALSE(key.endsWith("Enabled")) << key.toStdString();
        }
    }
}

// Accepting only whole numbers does not make a key a choice: textColor refuses 255.5 and is still
// expected to be false here. The match is exact, so textalign is not textAlign.
TEST(TextStyle, ChoiceKeysAreTheWholeNumberChoices)
{
    const QList<std::pair<QString, bool>> cases = {
        {"textAlign", true},
        {"textGlowMode", true},
        {"textArtStyle", true},
        {"textBubbleType", true},
        {"textBendMode", true},
        {"textShapeStrokeStyle", true},
        {"textColor", false},
        {"textFontSize", false},
        {"textBendAmount", false},
        {"textBubbleTail", false},
        {"textShapeWidth", false},
        {"textShapeFillColor", false},
        {"motionSamples", false},
        {"textalign", false},
    };
    for (const auto& [key, choice] : cases) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(textStyleChoiceKey(key), choice);
    }
    // Every choice key refuses a fraction between two of its choices.
    for (const auto& [key, choice] : cases) {
        // Other keys are skipped because a fraction can be valid for them, as 12.5 is for
        // textFontSize. For the choices 0.5 lies between 0 and 1, inside the range, so only the
        // whole-number rule can refuse it.
        if (choice) {
            SCOPED_TRACE(key.toStdString());
            EXPECT_FALSE(validTextStyleValue(key, 0.5));
        }
    }
}

} // namespace
