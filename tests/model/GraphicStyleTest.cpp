/*
 * Pins the rules for graphic objects (shapes and stickers kept in a text clip's subtitle) and for
 * the textShape style keys that go with them. The object tests feed good and bad JSON to
 * validGraphic and show that isGraphic asks for much less. The style tests cover the limits of
 * single values, the defaults, and the key lists behind named groups. Style keys are shared with
 * the text style functions, so both sides are asked and must agree.
 */
#include "model/settings/GraphicStyle.h"

#include "model/Project.h"
#include "model/settings/TextStyle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

using namespace tesk;

namespace {

// Parses a single JSON value. The text is wrapped in brackets because QJsonDocument takes an array
// or object at the top, so a bare string such as "circle" would not parse by itself. Bad text
// fails the running test and gives an undefined value.
QJsonValue json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.array().at(0);
}

// Builds points whose x alternates between 0 and 1 with y at 0.5. All of them are in range, so the
// count alone decides whether the list is valid.
QJsonArray pointList(int count)
{
    QJsonArray points;
    for (int i = 0; i < count; ++i)
        points.append(QJsonArray{double(i % 2), 0.5});
    return points;
}

// Takes any JSON value, so that a case can pass an object where the list of points belongs.
QJsonObject custom(const QJsonValue& points)
{
    return {{"kind", "custom"}, {"points", points}};
}

QJsonObject sticker(const QJsonValue& path)
{
    return {{"kind", "sticker"}, {"path", path}};
}

TEST(GraphicObject, Validation)
{
    struct Case {
        const char* name;
        QJsonValue value;
        bool valid;
    };
    // Kinds are matched with their exact case. A custom shape needs 3 to 128 points, each a pair
    // of numbers from 0 to 1 with both ends allowed; other kinds don't have their points checked,
    // so a line with text there passes. A sticker needs a text path of 1 to 4096 characters
    // without a NUL, which a QString can hold in its middle.
    const QList<Case> cases = {
        {"not an object", json(R"("circle")"), false},
        {"array", json(R"([{"kind":"circle"}])"), false},
        {"empty object", json("{}"), false},
        {"capital kind", json(R"({"kind":"Circle"})"), false},
        {"kind not a string", json(R"({"kind":1})"), false},
        {"unknown kind", json(R"({"kind":"star"})"), false},
        {"circle", json(R"({"kind":"circle"})"), true},
        {"rectangle", json(R"({"kind":"rectangle"})"), true},
        {"triangle", json(R"({"kind":"triangle"})"), true},
        {"diamond", json(R"({"kind":"diamond"})"), true},
        {"trapezoid", json(R"({"kind":"trapezoid"})"), true},
        {"arrow", json(R"({"kind":"arrow","animated":true})"), true},
        {"line with string points", json(R"({"kind":"line","points":"x"})"), true},
        {"custom 2 points", custom(pointList(2)), false},
        {"custom 3 points", custom(pointList(3)), true},
        {"custom 128 points", custom(pointList(128)), true},
        {"custom 129 points", custom(pointList(129)), false},
        {"custom without points", json(R"({"kind":"custom"})"), false},
        {"custom points as object", custom(QJsonObject()), false},
        {"corner points", json(R"({"kind":"custom","points":[[0,1],[1,0],[0,0]]})"), true},
        {"one coordinate", json(R"({"kind":"custom","points":[[0,1],[1,0],[0]]})"), false},
        {"three coordinates", json(R"({"kind":"custom","points":[[0,1],[1,0],[0,0,0]]})"), false},
        {"x above 1", json(R"({"kind":"custom","points":[[0,1],[1.01,0],[0,0]]})"), false},
        {"y below 0", json(R"({"kind":"custom","points":[[0,1],[1,-0.01],[0,0]]})"), false},
        {"x as string", json(R"({"kind":"custom","points":[[0,1],["1",0],[0,0]]})"), false},
        {"point not an array", json(R"({"kind":"custom","points":[[0,1],5,[0,0]]})"), false},
        {"sticker", sticker("stickers/cat.png"), true},
        {"sticker empty path", sticker(""), false},
        {"sticker no path", json(R"({"kind":"sticker"})"), false},
        {"sticker path number", sticker(3), false},
        {"sticker path 4096", sticker(QString(4096, QChar(u'p'))), true},
        {"sticker path 4097", sticker(QString(4097, QChar(u'p'))), false},
        {"sticker path with NUL", sticker(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.png")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validGraphic(c.value), c.valid);
    }
}

TEST(GraphicObject, IsGraphicLooksForAnObject)
{
    const QList<std::pair<QJsonObject, bool>> cases = {
        {QJsonObject(), false},
        {QJsonObject{{"auto", true}}, false},
        {QJsonObject{{"graphic", "circle"}}, false},
        {QJsonObject{{"graphic", QJsonArray{1}}}, false},
        {QJsonObject{{"graphic", QJsonObject()}}, true},
        {QJsonObject{{"graphic", QJsonObject{{"kind", "circle"}}}}, true},
    };
    for (const auto& [subtitle, graphic] : cases) {
        // The cases have no names, so the subtitle as compact JSON tells which one failed.
        SCOPED_TRACE(QJsonDocument(subtitle).toJson(QJsonDocument::Compact).toStdString());
        TextClip clip;
        clip.subtitle = subtitle;
        EXPECT_EQ(isGraphic(clip), graphic);
    }
    // An empty object marks the clip as a graphic yet is no valid graphic, so a true isGraphic
    // must not be taken as proof that the kind or path can be used.
    TextClip empty;
    empty.subtitle = QJsonObject{{"graphic", QJsonObject()}};
    EXPECT_FALSE(validGraphic(empty.subtitle.value("graphic")));
}

TEST(GraphicStyle, ValueValidation)
{
    struct Case {
        const char* key;
        QJsonValue value;
        bool valid;
    };
    // Cases sit on a limit and just past it. Sizes run from 1 to 8192 and may be fractions, as
    // 12.25 shows, while colours and the stroke style must be whole: 16777215 (0xFFFFFF) passes,
    // 16777216 and 0.5 fail. Types are strict, so the text "320" is no width and the number 1 is
    // no switch. Keys outside the graphic style fail whatever their value.
    const QList<Case> cases = {
        {"textShapeWidth", 1, true},
        {"textShapeWidth", 8192, true},
        {"textShapeWidth", 0, false},
        {"textShapeWidth", 8193, false},
        {"textShapeHeight", 0.5, false},
        {"textShapeHeight", 12.25, true},
        {"textShapeWidth", "320", false},
        {"textShapeWidth", std::numeric_limits<double>::infinity(), false},
        {"textShapeOpacity", 100, true},
        {"textShapeOpacity", 100.5, false},
        {"textShapeFillOpacity", -1, false},
        {"textShapeStrokeOpacity", 0, true},
        {"textShapeShadowOpacity", 50.5, true},
        {"textShapeFillEnabled", 1, false},
        {"textShapeFillEnabled", false, true},
        {"textShapeShadowEnabled", "true", false},
        {"textShapeFillColor", 16777215, true},
        {"textShapeFillColor", 16777216, false},
        {"textShapeStrokeColor", 0.5, false},
        {"textShapeShadowColor", -1, false},
        {"textShapeStrokeStyle", 0, true},
        {"textShapeStrokeStyle", 2, true},
        {"textShapeStrokeStyle", 1.5, false},
        {"textShapeStrokeStyle", 3, false},
        {"textShapeStrokeSize", 4096, true},
        {"textShapeStrokeSize", 4097, false},
        {"textShapeRoundRadius", 4096, true},
        {"textShapeRoundRadius", 4097, false},
        {"textShapeRoundRadius", -0.5, false},
        {"textShapeShadowAngle", -360, true},
        {"textShapeShadowAngle", 360.5, false},
        {"textShapeShadowDistance", 2000, true},
        {"textShapeShadowDistance", 2000.5, false},
        {"textShapeDepth", 1, false},
        {"textColor", 0, false},
        {"shapeWidth", 320, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.value.toVariant().toString().toStdString());
        EXPECT_EQ(validGraphicStyle(QString::fromLatin1(c.key), c.value), c.valid);
        // The two validators have to agree on the keys they share. Other keys are left out, since
        // a text style may accept what a graphic refuses.
        if (graphicStyleProperty(QString::fromLatin1(c.key))) {
            EXPECT_EQ(validTextStyleValue(QString::fromLatin1(c.key), c.value), c.valid);
        }
    }
}

TEST(GraphicStyle, DefaultsHoldTheEighteenKeysAndValidate)
{
    const QJsonObject defaults = graphicStyleDefaults();
    // Adding or removing a default changes this count, so the number has to be updated with the
    // list.
    EXPECT_EQ(defaults.size(), 18);
    EXPECT_EQ(defaults.value("textShapeWidth"), QJsonValue(320));
    EXPECT_EQ(defaults.value("textShapeHeight"), QJsonValue(240));
    EXPECT_EQ(defaults.value("textShapeFillEnabled"), QJsonValue(true));
    EXPECT_EQ(defaults.value("textShapeStrokeSize"), QJsonValue(4));
    EXPECT_EQ(defaults.value("textShapeShadowDistance"), QJsonValue(12));
    EXPECT_EQ(defaults.value("textShapeShadowOpacity"), QJsonValue(50));
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_TRUE(it.key().startsWith("textShape"));
        EXPECT_TRUE(graphicStyleProperty(it.key()));
        // A default key must be known to both the graphic and the text style, and its value must
        // pass the validator; otherwise resetting to defaults would store a value that is refused.
        EXPECT_TRUE(textStyleProperty(it.key()));
        EXPECT_TRUE(validGraphicStyle(it.key(), it.value()));
    }
}

TEST(GraphicStyle, Groups)
{
    // The "text:" prefix is optional, so both spellings share this list. It is taken off once:
    // "text:text:shapeFill" finds nothing, and neither does a name in the wrong case.
    const QStringList fill = {"textShapeFillColor", "textShapeFillOpacity"};
    const QList<std::pair<QString, QStringList>> cases = {
        {"shapeFill", fill},
        {"text:shapeFill", fill},
        {"text:shapeBasic",
            {"textShapeWidth", "textShapeHeight", "scaleX", "scaleY", "x", "y", "rotation", "textShapeOpacity"}},
        {"shapeSize", {"textShapeWidth", "textShapeHeight"}},
        {"text:shapeStroke", {"textShapeStrokeColor", "textShapeStrokeSize", "textShapeStrokeOpacity"}},
        {"shapeRound", {"textShapeRoundRadius"}},
        {"text:shapeShadow",
            {"textShapeShadowColor", "textShapeShadowDistance", "textShapeShadowAngle", "textShapeShadowOpacity"}},
        {"text:glow", {}},
        {"shapefill", {}},
        {"text:text:shapeFill", {}},
        {"", {}},
    };
    for (const auto& [group, keys] : cases) {
        SCOPED_TRACE(group.toStdString());
        // QStringList compares element by element, so the order of a group's keys is checked too.
        // The basic group mixes shape keys with placement keys such as scaleX and rotation, and an
        // unknown group gives an empty list.
        EXPECT_EQ(graphicStyleGroup(group), keys);
    }
}

} // namespace
