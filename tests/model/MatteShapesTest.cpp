/*
 * Pins down the rules for mask shapes: which parameters a type has, their defaults, which shape
 * lists validate and when a shape is complete enough to draw. Small builders make valid JSON, and
 * the tests then spoil one detail at a time and run the variants through tables. Validity and
 * readiness are separate questions here: an unfinished pen may be stored, but it does not call for
 * the matte pass. The final test ties the parts together by sending the default document through
 * the same key and value checks.
 */
#include "model/settings/Beauty.h"
#include "model/settings/Matte.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// The shape list test walks this table with fixed bounds of 16 and 24. A change in its length must
// be matched there, or names go untested or the loop reads past the end.
const char* const shapeTypes[] = {"linear", "mirror", "circle", "rect", "cutout", "pen", "text", "star", "heart", "cap",
    "cookie", "octagon", "hexagon", "explosion", "brush", "concave", "star12", "vase", "petal", "torn",
    "doubleTriangle", "triangle", "bookmark", "arch"};

// Builds the smallest shape the validator accepts. It adds no points or strokes, even for "pen"
// and "cutout".
QJsonObject shape(const QString& id, const QString& type)
{
    return QJsonObject{{"id", id}, {"type", type}};
}

QJsonArray points(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        // The x value cycles through 0 to 0.9, so any count stays inside the 0 to 1 range:
        // points(3) gives x values of 0, 0.1 and 0.2, all with y at 0.5.
        list.append(QJsonArray{0.1 * (i % 10), 0.5});
    }
    return list;
}

// All four members are present because a stroke in a shape list fails validation without "smart".
QJsonObject stroke(bool erase)
{
    return QJsonObject{{"points", points(2)}, {"size", 10}, {"erase", erase}, {"smart", false}};
}

TEST(MatteShapes, ParametersPerType)
{
    const QStringList geometric = {"x", "y", "angle", "feather", "size"};
    EXPECT_EQ(maskParameters("linear"), QStringList({"x", "y", "angle", "feather"}));
    EXPECT_EQ(maskParameters("rect"), QStringList({"x", "y", "angle", "feather", "size", "radius"}));
    EXPECT_EQ(maskParameters("cutout"), QStringList({"brushSize", "feather", "expand"}));
    EXPECT_EQ(maskParameters("pen"), QStringList({"feather", "expand"}));
    EXPECT_EQ(maskParameters("text"),
        QStringList({"text", "font", "fontSize", "style", "letterSpacing", "lineSpacing", "align"}));
    for (const char* type : {"mirror", "circle", "star", "heart", "arch", "doubleTriangle"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(maskParameters(QString::fromLatin1(type)), geometric);
    }
    // An unknown type is no error here: it gets the five geometric parameters. Names are
    // case-sensitive, so "Rect" takes the same path and loses the "radius" that "rect" has.
    EXPECT_EQ(maskParameters("unknownShape"), geometric);
    EXPECT_EQ(maskParameters("Rect"), geometric);
}

// The default depends on the key's form and its parameter name, not on a shape existing. An empty
// id, a surplus colon, an unknown parameter or the "gradeMask" prefix gives Undefined, which
// differs from a JSON null.
TEST(MatteShapes, ParameterDefaults)
{
    const struct {
        const char* key;
        QJsonValue expected;
    } cases[] = {
        {"mask:s1:x", 0},
        {"mask:s1:y", 0},
        {"mask:s1:angle", 0},
        {"mask:s1:feather", 0},
        {"mask:s1:size", 50},
        {"mask:s1:radius", 0},
        {"mask:s1:brushSize", 12},
        {"mask:s1:expand", 0},
        {"mask:s1:text", QStringLiteral("文字")},
        {"mask:s1:font", QString()},
        {"mask:s1:fontSize", 50},
        {"mask:s1:style", 0},
        {"mask:s1:letterSpacing", 0},
        {"mask:s1:lineSpacing", 0},
        {"mask:s1:align", 0},
        {"mask:no-such-shape-needed:size", 50},
        {"mask::x", QJsonValue(QJsonValue::Undefined)},
        {"mask:s1:x:y", QJsonValue(QJsonValue::Undefined)},
        {"mask:s1:width", QJsonValue(QJsonValue::Undefined)},
        {"maskShapes", QJsonValue(QJsonValue::Undefined)},
        {"gradeMask:s1:x", QJsonValue(QJsonValue::Undefined)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(maskParameterDefault(QString::fromLatin1(c.key)), c.expected);
    }
}

// Crosses each type with its own parameters, so a parameter added to a type without a default or a
// validation rule fails here.
TEST(MatteShapes, EveryParameterDefaultOfEveryTypeValidates)
{
    for (const char* type : shapeTypes) {
        for (const QString& name : maskParameters(QString::fromLatin1(type))) {
            const QString key = QStringLiteral("mask:shape-1:") + name;
            SCOPED_TRACE(key.toStdString() + " of " + type);
            const QJsonValue value = maskParameterDefault(key);
            // Stops the test at a missing default, since the checks below would then only report
            // the same gap again.
            ASSERT_FALSE(value.isUndefined());
            EXPECT_TRUE(matteProperty(key));
            EXPECT_TRUE(validMatteValue(key, value));
        }
    }
}

// Steps just past each edge. A size of 0 fails because the range starts at 1, and style 1.5 lies
// within 0 to 3 but is not a whole number.
TEST(MatteShapes, ParameterEdges)
{
    EXPECT_TRUE(validMatteValue("mask:s1:size", 1));
    EXPECT_TRUE(validMatteValue("mask:s1:size", 400));
    EXPECT_FALSE(validMatteValue("mask:s1:size", 0));
    EXPECT_FALSE(validMatteValue("mask:s1:size", 400.5));
    EXPECT_TRUE(validMatteValue("mask:s1:style", 3));
    EXPECT_FALSE(validMatteValue("mask:s1:style", 1.5));
    EXPECT_FALSE(validMatteValue("mask:s1:style", 4));
    EXPECT_TRUE(validMatteValue("mask:s1:text", QString(1024, QLatin1Char('x'))));
    EXPECT_FALSE(validMatteValue("mask:s1:text", QString(1025, QLatin1Char('x'))));
    EXPECT_FALSE(validMatteValue("mask:s1:text", 3));
}

// One row of the list validation table. The name only labels a failure, and the value is a
// QJsonValue so that a row can also hold something that is not an array.
struct ShapesCase {
    const char* name;
    QJsonValue value;
    bool valid;
};

TEST(MatteShapes, ShapeListValidation)
{
    QJsonArray allTypes;
    QJsonArray sixteen;
    for (int i = 0; i < 24; ++i) {
        // Ids s0 to s23 are distinct, so a repeated id cannot be the cause when a list built from
        // these fails.
        const QJsonObject s = shape(QStringLiteral("s%1").arg(i), QString::fromLatin1(shapeTypes[i]));
        allTypes.append(s);
    }
    for (int i = 0; i < 16; ++i) {
        // The first sixteen types include "cutout" and "pen" without strokes or points, so the
        // valid result for this list also shows that unfinished shapes may be stored.
        sixteen.append(allTypes.at(i));
    }
    // Appending changes only the copy, because Qt's containers detach on write. The new id is
    // unique, which leaves the count as the sole reason for rejection.
    QJsonArray seventeen = sixteen;
    seventeen.append(shape("extra", "circle"));

    QJsonObject pen = shape("p", "pen");
    pen.insert("points", points(5));
    QJsonObject badPen = shape("p", "pen");
    // An x of 1.5 lies beyond the 0 to 1 range of a pen point.
    badPen.insert("points", QJsonArray{QJsonArray{1.5, 0}});
    QJsonObject cutout = shape("c", "cutout");
    cutout.insert("strokes", QJsonArray{stroke(false)});
    QJsonObject badCutout = shape("c", "cutout");
    // The stroke is complete except for "smart", so the row tests that single missing member.
    badCutout.insert("strokes", QJsonArray{QJsonObject{{"points", points(2)}, {"size", 10}, {"erase", false}}});
    QJsonObject inverted = shape("i", "circle");
    inverted.insert("inverted", true);
    QJsonObject invertedNumber = shape("i", "circle");
    // A number does not stand in for a bool, even 1.
    invertedNumber.insert("inverted", 1);
    QJsonObject extra = shape("e", "heart");
    extra.insert("label", 42);

    const ShapesCase cases[] = {
        {"empty list", QJsonArray(), true},
        {"one circle", QJsonArray{shape("a", "circle")}, true},
        {"sixteen shapes", sixteen, true},
        {"seventeen shapes", seventeen, false},
        {"id of 40 characters", QJsonArray{shape(QString(40, QLatin1Char('a')), "rect")}, true},
        {"id of 41 characters", QJsonArray{shape(QString(41, QLatin1Char('a')), "rect")}, false},
        {"empty id", QJsonArray{shape(QString(), "rect")}, false},
        {"id with a colon", QJsonArray{shape("a:b", "rect")}, false},
        {"numeric id", QJsonArray{QJsonObject{{"id", 1}, {"type", "rect"}}}, false},
        {"repeated id", QJsonArray{shape("a", "rect"), shape("a", "circle")}, false},
        {"type in wrong case", QJsonArray{shape("a", "Circle")}, false},
        {"unknown type", QJsonArray{shape("a", "square")}, false},
        {"missing type", QJsonArray{QJsonObject{{"id", "a"}}}, false},
        {"pen with points", QJsonArray{pen}, true},
        {"pen with a point outside", QJsonArray{badPen}, false},
        {"cutout with strokes", QJsonArray{cutout}, true},
        {"cutout with a stroke without smart", QJsonArray{badCutout}, false},
        {"inverted bool", QJsonArray{inverted}, true},
        {"inverted number", QJsonArray{invertedNumber}, false},
        {"other members ignored", QJsonArray{extra}, true},
        {"element not an object", QJsonArray{QStringLiteral("circle")}, false},
        {"not an array", QJsonObject(), false},
    };
    for (const ShapesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validMatteValue("maskShapes", c.value), c.valid);
    }
    // Every one of the 24 type names is known (in lists of at most 16).
    QJsonArray rest;
    // The remaining eight names, "star12" to "arch", go in a second list because all 24 together
    // would break the limit of 16.
    for (int i = 16; i < 24; ++i) {
        rest.append(allTypes.at(i));
    }
    EXPECT_TRUE(validMatteValue("maskShapes", rest));
}

// Most types are ready as soon as they exist. A pen needs three points to enclose an area, and a
// cutout needs at least one stroke that is not an eraser. A stroke without "erase" counts as
// drawing, so readiness is looser than validation, which demands that member.
TEST(MatteShapes, Readiness)
{
    const struct {
        const char* name;
        QJsonObject shape;
        bool ready;
    } cases[] = {
        {"circle", shape("a", "circle"), true},
        {"text", shape("a", "text"), true},
        {"pen without points", shape("a", "pen"), false},
        {"pen with 2 points", QJsonObject{{"type", "pen"}, {"points", points(2)}}, false},
        {"pen with 3 points", QJsonObject{{"type", "pen"}, {"points", points(3)}}, true},
        {"pen with points not an array", QJsonObject{{"type", "pen"}, {"points", 3}}, false},
        {"cutout without strokes", shape("a", "cutout"), false},
        {"cutout with eraser strokes only", QJsonObject{{"type", "cutout"}, {"strokes", QJsonArray{stroke(true)}}},
            false},
        {"cutout with a drawing stroke",
            QJsonObject{{"type", "cutout"}, {"strokes", QJsonArray{stroke(true), stroke(false)}}}, true},
        {"cutout stroke without erase",
            QJsonObject{{"type", "cutout"}, {"strokes", QJsonArray{QJsonObject{{"size", 3}}}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shape goes in directly, without validation first, so malformed members such as
        // points given as the number 3 must yield false.
        EXPECT_EQ(maskShapeReady(c.shape), c.ready);
    }
}

// Decides whether a document needs the matte pass at all. Lists count when they are not empty and
// switches count only as a true bool, so gradeLutEnabled set to 1 does not. A mask needs its
// switch and a ready shape, and a cut-out needs both enabled and applied.
TEST(MatteShapes, MatteEffectsPass)
{
    QJsonObject readyPen{{"type", "pen"}, {"points", points(3)}};
    const struct {
        const char* name;
        QJsonObject visual;
        bool needed;
    } cases[] = {
        {"empty document", QJsonObject(), false},
        {"defaults", matteDefaults(), false},
        {"clip effects", QJsonObject{{"clipEffects", QJsonArray{QJsonObject()}}}, true},
        {"empty clip effects", QJsonObject{{"clipEffects", QJsonArray()}}, false},
        {"fx passes", QJsonObject{{"fxPasses", QJsonArray{QJsonObject()}}}, true},
        {"grade LUT switch", QJsonObject{{"gradeLutEnabled", true}}, true},
        {"grade switch as number", QJsonObject{{"gradeLutEnabled", 1}}, false},
        {"grade switch off", QJsonObject{{"gradeAdjustEnabled", false}}, false},
        {"mask on without shapes", QJsonObject{{"maskEnabled", true}, {"maskShapes", QJsonArray()}}, false},
        {"mask on with a circle", QJsonObject{{"maskEnabled", true}, {"maskShapes", QJsonArray{shape("a", "circle")}}},
            true},
        {"mask off with a circle",
            QJsonObject{{"maskEnabled", false}, {"maskShapes", QJsonArray{shape("a", "circle")}}}, false},
        {"mask on with an unready pen",
            QJsonObject{{"maskEnabled", true}, {"maskShapes", QJsonArray{shape("a", "pen")}}}, false},
        {"mask on with a ready pen", QJsonObject{{"maskEnabled", true}, {"maskShapes", QJsonArray{readyPen}}}, true},
        {"mask on with a non-object shape", QJsonObject{{"maskEnabled", true}, {"maskShapes", QJsonArray{7}}}, true},
        {"cutout on but not applied", QJsonObject{{"cutoutEnabled", true}, {"cutoutApplied", false}}, false},
        {"cutout on and applied", QJsonObject{{"cutoutEnabled", true}, {"cutoutApplied", true}}, true},
        {"chroma key", QJsonObject{{"chromaEnabled", true}}, true},
        {"portrait matte", QJsonObject{{"portraitEnabled", true}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The number 7 in a shape list still counts as ready: it is neither an unfinished pen nor
        // an unfinished cutout.
        EXPECT_EQ(hasMatteEffects(c.visual), c.needed);
    }
}

TEST(MatteShapes, DefaultsHoldEveryKeyAndValidate)
{
    const QJsonObject defaults = matteDefaults();
    // The fixed count catches a key added to or dropped from the defaults, which the loops below
    // would not notice by themselves. Change it together with the set of keys.
    EXPECT_EQ(defaults.size(), 55);
    EXPECT_EQ(defaults.value("cutoutUniform"), QJsonValue(true));
    // 65280 is 0x00FF00, pure green.
    EXPECT_EQ(defaults.value("chromaColor"), QJsonValue(65280));
    EXPECT_EQ(defaults.value("maskShadowAngle"), QJsonValue(45));
    EXPECT_EQ(defaults.value("cutoutBrushSize"), QJsonValue(12));
    EXPECT_EQ(defaults.value("maskShapes"), QJsonValue(QJsonArray()));
    EXPECT_EQ(defaults.value("maskTracking"), QJsonValue(QJsonObject()));
    EXPECT_EQ(defaults.value("cutoutTrackingSignature"), QJsonValue(QString()));
    const QJsonObject beauty = beautyDefaults();
    // The beauty defaults must appear unchanged in the matte defaults. A key missing there reads
    // as Undefined and so fails the comparison.
    for (auto it = beauty.begin(); it != beauty.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(defaults.value(it.key()), it.value());
    }
    // A default that its own validator refuses would make an untouched document invalid, so both
    // the key and its value are checked.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_TRUE(matteProperty(it.key()));
        EXPECT_TRUE(validMatteValue(it.key(), it.value()));
    }
}

} // namespace
