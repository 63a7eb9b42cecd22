/*
 * Checks the rules for stored beauty and portrait settings: which JSON values are accepted for a
 * key, what the defaults and the slider catalogue hold, and when a set of settings changes the
 * picture. Most tests walk a table of cases and name the case in a scoped trace, so one failing
 * row does not hide the rows after it. Small builders make valid strokes, targets and settings,
 * and a case then changes the one detail it is about. Validation and effect are separate questions
 * here: a value can be valid and still change nothing.
 */
#include "model/settings/Beauty.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <limits>

using namespace tesk;

namespace {

// One key and value pair with the expected verdict. The value is a QJsonValue so that a row can
// hold a wrong type, such as a number for a switch, as well as a number out of range.
struct ValueCase {
    const char* key;
    QJsonValue value;
    bool valid;
};

TEST(BeautyValidation, PlainKeys)
{
    // Most numeric keys are probed on the limit and just past it, for instance -200 and 200
    // against -201 and 200.5 for portraitExpand. Types are strict: 1 is no substitute for true,
    // nor true for 1. A whole number written as 1.0 passes for portraitMode while 0.5 fails.
    // Strings may hold 4095 UTF-16 units; the row of 4095 characters U+4EBA would be 12285 bytes
    // in UTF-8, so it fails if the limit is ever counted in bytes. The last two rows are keys that
    // are not settings at this level.
    const ValueCase cases[] = {
        {"portraitEnabled", true, true},
        {"portraitEnabled", 1, false},
        {"beautyEnabled", false, true},
        {"beautyEnabled", QStringLiteral("false"), false},
        {"bodyEnabled", true, true},
        {"portraitOutlineEnabled", QJsonValue(), false},
        {"portraitInverted", true, true},
        {"portraitInverted", 0, false},
        {"portraitMode", 0, true},
        {"portraitMode", 1, true},
        {"portraitMode", 1.0, true},
        {"portraitMode", 0.5, false},
        {"portraitMode", 2, false},
        {"portraitMode", -1, false},
        {"portraitMode", true, false},
        {"portraitFeather", 0, true},
        {"portraitFeather", 100, true},
        {"portraitFeather", -1, false},
        {"portraitFeather", 100.5, false},
        {"portraitExpand", -200, true},
        {"portraitExpand", 200, true},
        {"portraitExpand", -201, false},
        {"portraitExpand", 200.5, false},
        {"portraitOutlineType", 0, true},
        {"portraitOutlineType", 8, true},
        {"portraitOutlineType", 9, false},
        {"portraitOutlineType", 1.5, false},
        {"portraitOutlineType", -1, false},
        {"portraitOutlineColor", 0, true},
        {"portraitOutlineColor", 16777215, true},
        {"portraitOutlineColor", 16777216, false},
        {"portraitOutlineColor", 255.5, false},
        {"portraitOutlineColor", QStringLiteral("#ffffff"), false},
        {"portraitOutlineSize", 0, true},
        {"portraitOutlineSize", 400, true},
        {"portraitOutlineSize", 400.5, false},
        {"portraitOutlineSize", -0.5, false},
        {"portraitOutlineOpacity", 100, true},
        {"portraitOutlineOpacity", 101, false},
        {"portraitOutlineOpacity", std::numeric_limits<double>::infinity(), false},
        {"portraitOutlineOpacity", std::numeric_limits<double>::quiet_NaN(), false},
        {"visionData", QString(), true},
        {"visionData", QString(4095, QLatin1Char('a')), true},
        {"visionData", QString(4096, QLatin1Char('a')), false},
        {"visionData", 3, false},
        {"portraitData", QString(4095, QChar(0x4eba)), true},
        {"portraitData", QString(4096, QLatin1Char('a')), false},
        {"portraitData", QJsonValue(), false},
        {"sourceTimeMap", QJsonObject(), true},
        {"sourceTimeMap", QJsonObject{{"noSuchSpeedKey", 1}}, false},
        {"sourceTimeMap", QJsonArray(), false},
        {"sourceTimeMap", 0, false},
        {"smooth", 10, false},
        {"opacity", 10, false},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(validBeautyValue(QString::fromLatin1(c.key), c.value), c.valid);
    }
}

// Builds a stroke that passes validation with all eight members present. The tool and x can be
// changed because the cases below probe those two; a case for a missing member removes it from the
// result.
QJsonObject beautyStroke(const QString& tool = QStringLiteral("slim"), double x = 0.5)
{
    return QJsonObject{
        {"tool", tool}, {"x", x}, {"y", 0.5}, {"dx", 0.1}, {"dy", 0}, {"size", 1}, {"strength", 1}, {"protect", false}};
}

// Wraps values and strokes as one entry of beautyObjects. Both members are written even when
// empty, so the stroke cases also show that an empty values object is accepted.
QJsonObject target(const QJsonObject& values, const QJsonArray& strokes = QJsonArray())
{
    return QJsonObject{{"values", values}, {"strokes", strokes}};
}

TEST(BeautyValidation, BeautyObjects)
{
    // The largest map that is still accepted. Each entry has its own key, since inserting a key
    // twice would replace the entry and leave the count below 32.
    QJsonObject thirtyTwo;
    for (int i = 0; i < 32; ++i) {
        thirtyTwo.insert(QStringLiteral("faces:%1").arg(i), target(QJsonObject{{"smooth", 10}}));
    }
    // The added entry is an empty object, which is valid by itself, so the count of 33 is the
    // reason for the refusal. Its key starts with "bodies:" and the others with "faces:", so the
    // limit covers both together.
    QJsonObject thirtyThree = thirtyTwo;
    thirtyThree.insert("bodies:x", QJsonObject());

    QJsonObject values128;
    for (int i = 0; i < 128; ++i) {
        values128.insert(QStringLiteral("makeup:k%1").arg(i), 1);
    }
    // "smooth" with 1 is a valid value too, so this object is refused for its 129 entries and not
    // for what the last one holds. Makeup keys and slider keys count towards the same limit.
    QJsonObject values129 = values128;
    values129.insert("smooth", 1);

    QJsonArray strokes256;
    for (int i = 0; i < 256; ++i) {
        strokes256.append(beautyStroke());
    }
    // One copy of a valid stroke more than the limit of 256; the strokes are identical, so
    // duplicates are not a reason to refuse a list.
    QJsonArray strokes257 = strokes256;
    strokes257.append(beautyStroke());

    // Differs from a valid stroke by one missing member, which shows that an absent dy is refused
    // and not read as 0.
    QJsonObject withoutDy = beautyStroke();
    withoutDy.remove("dy");

    // Values are held to -100..100 whatever the slider allows: smooth starts at 0 in the
    // catalogue, yet -50 is valid here. Stroke positions may lie well outside 0..1, up to 10
    // either way, and 10.5 is refused. Tool names match by exact case, so "Slim" fails where
    // "slim" passes. Targets and strokes that are not objects make the whole value invalid.
    const struct {
        const char* name;
        QJsonValue value;
        bool valid;
    } cases[] = {
        {"empty", QJsonObject(), true},
        {"empty target", QJsonObject{{"faces:1", QJsonObject()}}, true},
        {"32 targets", thirtyTwo, true},
        {"33 targets", thirtyThree, false},
        {"target as string", QJsonObject{{"faces:1", QStringLiteral("x")}}, false},
        {"128 values", QJsonObject{{"faces:1", target(values128)}}, true},
        {"129 values", QJsonObject{{"faces:1", target(values129)}}, false},
        {"value -100", QJsonObject{{"faces:1", target(QJsonObject{{"flowFace", -100}})}}, true},
        {"value 100.5", QJsonObject{{"faces:1", target(QJsonObject{{"flowFace", 100.5}})}}, false},
        {"value -50 below slider", QJsonObject{{"faces:1", target(QJsonObject{{"smooth", -50}})}}, true},
        {"value as string", QJsonObject{{"faces:1", target(QJsonObject{{"smooth", "10"}})}}, false},
        {"stroke slim", QJsonObject{{"faces:1", target({}, QJsonArray{beautyStroke()})}}, true},
        {"every tool",
            QJsonObject{{"faces:1",
                target({},
                    QJsonArray{beautyStroke("slim"), beautyStroke("smooth"), beautyStroke("blemish"),
                        beautyStroke("stretch"), beautyStroke("bodySlim"), beautyStroke("scale")})}},
            true},
        {"tool in wrong case", QJsonObject{{"faces:1", target({}, QJsonArray{beautyStroke("Slim")})}}, false},
        {"unknown tool", QJsonObject{{"faces:1", target({}, QJsonArray{beautyStroke("warp")})}}, false},
        {"x 10", QJsonObject{{"faces:1", target({}, QJsonArray{beautyStroke("slim", 10)})}}, true},
        {"x -10", QJsonObject{{"faces:1", target({}, QJsonArray{beautyStroke("slim", -10)})}}, true},
        {"x 10.5", QJsonObject{{"faces:1", target({}, QJsonArray{beautyStroke("slim", 10.5)})}}, false},
        {"stroke without dy", QJsonObject{{"faces:1", target({}, QJsonArray{withoutDy})}}, false},
        {"stroke not an object", QJsonObject{{"faces:1", target({}, QJsonArray{1})}}, false},
        {"256 strokes", QJsonObject{{"faces:1", target({}, strokes256)}}, true},
        {"257 strokes", QJsonObject{{"faces:1", target({}, strokes257)}}, false},
        {"not an object", QJsonArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validBeautyValue("beautyObjects", c.value), c.valid);
    }
}

TEST(BeautyDefaults, SixteenKeysThatValidate)
{
    const QJsonObject defaults = beautyDefaults();
    // The count pins the set of keys, so adding or removing a default has to be matched here.
    EXPECT_EQ(defaults.size(), 16);
    // 16777215 is also the highest colour that validation accepts; one more is refused in
    // PlainKeys.
    EXPECT_EQ(defaults.value("portraitOutlineColor"), QJsonValue(16777215));
    EXPECT_EQ(defaults.value("portraitOutlineSize"), QJsonValue(4));
    EXPECT_EQ(defaults.value("portraitOutlineOpacity"), QJsonValue(100));
    EXPECT_EQ(defaults.value("beautyObjects"), QJsonValue(QJsonObject()));
    EXPECT_EQ(defaults.value("visionData"), QJsonValue(QString()));
    // Ties the three functions together: a default whose key beautyProperty() does not know, or
    // whose value validBeautyValue() refuses, fails here under its own key.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_TRUE(beautyProperty(it.key()));
        EXPECT_TRUE(validBeautyValue(it.key(), it.value()));
    }
    // These must be refused: a slider id that belongs inside a person's values, a real key with a
    // capital first letter, and a key outside this set.
    EXPECT_FALSE(beautyProperty("smooth"));
    EXPECT_FALSE(beautyProperty("PortraitEnabled"));
    EXPECT_FALSE(beautyProperty("maskEnabled"));
}

TEST(BeautyCatalog, GroupsAndFields)
{
    const QVariantList catalog = beautyCatalog();
    // An assertion that stops the test, because the code below indexes all seven groups.
    ASSERT_EQ(catalog.size(), 7);
    const char* const groupIds[] = {"skin", "face", "eyes", "nose", "mouth", "brows", "body"};
    const char* const groupLabels[] = {"皮肤", "脸型", "眼睛", "鼻子", "嘴巴", "眉毛", "智能美体"};
    // Number of sliders in each group, in the order of groupIds: 9 + 14 + 6 + 8 + 6 + 7 + 15 = 65,
    // the total checked after the loop. A slider added to a group changes both numbers.
    const int fieldCounts[] = {9, 14, 6, 8, 6, 7, 15};
    int total = 0;
    for (int i = 0; i < 7; ++i) {
        const QVariantMap group = catalog.at(i).toMap();
        EXPECT_EQ(group.value("id").toString(), QString::fromLatin1(groupIds[i]));
        EXPECT_EQ(group.value("label").toString(), QString::fromUtf8(groupLabels[i]));
        EXPECT_EQ(group.value("fields").toList().size(), fieldCounts[i]);
        total += int(group.value("fields").toList().size());
    }
    EXPECT_EQ(total, 65);

    // Looks up a slider by group and position. The index must exist, as at() does not accept one
    // past the end.
    const auto field
        = [&](int group, int index) { return catalog.at(group).toMap().value("fields").toList().at(index).toMap(); };
    // Samples pin positions as well as contents, and several take the last slider of a group, such
    // as index 8 of the 9 in skin or 14 of the 15 in body. A minimum of 0 marks a slider that goes
    // one way, -100 one that goes both ways; the maximum is 100 in each sample.
    const struct {
        int group;
        int index;
        const char* id;
        const char* label;
        int min;
    } samples[] = {
        {0, 0, "smooth", "磨皮", 0},
        {0, 8, "tone", "肤色", 0},
        {1, 8, "vFace", "V脸", -100},
        {1, 13, "hairline", "发际线", -100},
        {2, 2, "eyeDistance", "眼距", -100},
        {3, 7, "noseRoot", "山根", -100},
        {4, 0, "teeth", "白牙", 0},
        {5, 6, "browSword", "剑眉", -100},
        {6, 3, "shoulderAngle", "直角肩", -100},
        {6, 14, "bodyWhite", "美白", 0},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.id);
        const QVariantMap f = field(s.group, s.index);
        EXPECT_EQ(f.value("id").toString(), QString::fromLatin1(s.id));
        EXPECT_EQ(f.value("label").toString(), QString::fromUtf8(s.label));
        EXPECT_EQ(f.value("min").toInt(), s.min);
        EXPECT_EQ(f.value("max").toInt(), 100);
    }
    // Each call hands out its own copy.
    QVariantList copy = beautyCatalog();
    copy.clear();
    EXPECT_EQ(beautyCatalog().size(), 7);
}

// Sets the two retouch switches separately and leaves out portraitEnabled, so a change reported
// for its result has to come from the objects.
QJsonObject visual(bool face, bool body, const QJsonObject& objects)
{
    return QJsonObject{{"beautyEnabled", face}, {"bodyEnabled", body}, {"beautyObjects", objects}};
}

// A lighter stroke than beautyStroke(): it has no protect member, and strength and movement are
// the arguments because they decide whether a stroke has an effect.
QJsonObject stroke(const char* tool, double strength, double dx, double dy)
{
    return QJsonObject{
        {"tool", tool}, {"x", 0.5}, {"y", 0.5}, {"dx", dx}, {"dy", dy}, {"size", 1}, {"strength", strength}};
}

TEST(BeautyEffects, WhenThePictureChanges)
{
    // Both helpers put their data under the same key "faces:1". The body cases use it as well, so
    // it is the value id or the tool, not the prefix of the key, that decides which switch
    // applies.
    const auto values = [](const QJsonObject& v) { return QJsonObject{{"faces:1", QJsonObject{{"values", v}}}}; };
    const auto strokes = [](const QJsonArray& s) { return QJsonObject{{"faces:1", QJsonObject{{"strokes", s}}}}; };
    // A value counts when it is a number other than 0 and the switch for its kind is on: smooth
    // needs the face switch, waist the body switch. Makeup needs a style other than 0, and a
    // missing amount does not cancel it while a stored 0 does. An amount without a style does
    // nothing. Slim and scale strokes without movement change nothing, and slim also needs
    // strength; smooth and blemish work in place. Stretch follows the body switch.
    const struct {
        const char* name;
        QJsonObject visual;
        bool changes;
    } cases[] = {
        {"nothing", QJsonObject(), false},
        {"defaults", beautyDefaults(), false},
        {"portrait on alone", QJsonObject{{"portraitEnabled", true}}, true},
        {"portrait as number", QJsonObject{{"portraitEnabled", 1}}, false},
        {"face value 0", visual(true, false, values({{"smooth", 0}})), false},
        {"face value 10", visual(true, false, values({{"smooth", 10}})), true},
        {"face value with retouch off", visual(false, false, values({{"smooth", 10}})), false},
        {"face value with body only", visual(false, true, values({{"smooth", 10}})), false},
        {"body value with body only", visual(false, true, values({{"waist", 10}})), true},
        {"body value with face only", visual(true, false, values({{"waist", 10}})), false},
        {"makeup without amount", visual(true, false, values({{"makeup:lipstick", 3}})), true},
        {"makeup with amount 0", visual(true, false, values({{"makeup:lipstick", 3}, {"makeupAmount:lipstick", 0}})),
            false},
        {"makeup with amount 20", visual(true, false, values({{"makeup:lipstick", 3}, {"makeupAmount:lipstick", 20}})),
            true},
        {"makeup style 0", visual(true, false, values({{"makeup:lipstick", 0}})), false},
        {"amount alone", visual(true, false, values({{"makeupAmount:blush", 80}})), false},
        {"value as string", visual(true, false, values({{"smooth", "10"}})), false},
        {"slim stroke without movement", visual(true, false, strokes({stroke("slim", 1, 0, 0)})), false},
        {"slim stroke moved", visual(true, false, strokes({stroke("slim", 1, 0.1, 0)})), true},
        {"slim stroke moved vertically", visual(true, false, strokes({stroke("slim", 1, 0, -0.1)})), true},
        {"slim stroke of strength 0", visual(true, false, strokes({stroke("slim", 0, 0.1, 0)})), false},
        {"smooth stroke", visual(true, false, strokes({stroke("smooth", 0.5, 0, 0)})), true},
        {"blemish stroke", visual(true, false, strokes({stroke("blemish", 1, 0, 0)})), true},
        {"smooth stroke with body only", visual(false, true, strokes({stroke("smooth", 1, 0, 0)})), false},
        {"stretch stroke with face only", visual(true, false, strokes({stroke("stretch", 1, 0.1, 0.1)})), false},
        {"stretch stroke with body", visual(false, true, strokes({stroke("stretch", 1, 0.1, 0.1)})), true},
        {"scale stroke without movement", visual(false, true, strokes({stroke("scale", 1, 0, 0)})), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasBeautyEffects(c.visual), c.changes);
    }
}

} // namespace
