/*
 * Feeds visual JSON documents to validVisual and checks its verdict, first for the default sets
 * and then for a table of small documents. The table mixes accepted and refused values, given as
 * plain properties or, through keyed, as a one-key track under "keys". The rows share no state, so
 * they can be added or moved freely.
 */
#include "model/settings/Beauty.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/Matte.h"
#include "model/settings/VisualSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Takes any JSON value, so a row can also key a wrong type, such as the text "20" for a feather
// that passes as the number 20.
QJsonObject keyed(const QString& property, const QJsonValue& value)
{
    return QJsonObject{{"keys", QJsonObject{{property, QJsonArray{QJsonObject{{"time", 0}, {"value", value}}}}}}};
}

// The matte, portrait, beauty and grade keys reach their validators through the visual document check.
TEST(MatteVisualChain, DefaultDocumentsPassTheVisualValidator)
{
    EXPECT_TRUE(validVisual(matteDefaults()));
    EXPECT_TRUE(validVisual(beautyDefaults()));
    EXPECT_TRUE(validVisual(colorDefaults()));
    QJsonObject all = matteDefaults();
    const QJsonObject grade = colorDefaults();
    for (auto it = grade.begin(); it != grade.end(); ++it) {
        // insert replaces the value of a name already present, so a name found in both sets would
        // end with the grade's value.
        all.insert(it.key(), it.value());
    }
    EXPECT_TRUE(validVisual(all));
}

TEST(MatteVisualChain, FamilyValuesDecideTheDocument)
{
    // Limits differ by family: outline type 8 is refused for a mask but accepted for a portrait.
    const struct {
        const char* name;
        QJsonObject visual;
        bool valid;
    } cases[] = {
        {"mask outline type 7", {{"maskOutlineType", 7}}, true},
        {"mask outline type 8", {{"maskOutlineType", 8}}, false},
        {"portrait outline type 8", {{"portraitOutlineType", 8}}, true},
        {"shape parameter", {{"mask:s1:size", 400}}, true},
        {"shape parameter out of range", {{"mask:s1:size", 0}}, false},
        {"unknown shape parameter", {{"mask:s1:width", 1}}, false},
        {"grade mask parameter", {{"gradeMask:s1:angle", -360}}, true},
        {"misspelt grade mask key", {{"gradeMaskBogus", 50}}, false},
        {"grade look mode 7", {{"gradeLookMode", 7}}, false},
        {"keyed mask text", keyed("mask:s1:text", QStringLiteral("标题")), true},
        {"keyed grade value", keyed("gradeTemperature", 50), true},
        {"keyed grade value out of range", keyed("gradeTemperature", 150), false},
        {"keyed grade array", keyed("gradeCloneMean", QJsonArray{0.5, 0.5, 0.5}), false},
        {"keyed portrait feather", keyed("portraitFeather", 20), true},
        {"keyed portrait feather as text", keyed("portraitFeather", QStringLiteral("20")), false},
        {"keyed grade mask parameter", keyed("gradeMask:s1:x", -200), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validVisual(c.visual), c.valid);
    }
}

} // namespace
