#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

#include <cmath>

#include "model/VisualLook.h"
#include "model/settings/Beauty.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/Matte.h"
#include "model/settings/Schema.h"
#include "model/settings/VisualSettings.h"

namespace tesk {
namespace {

using settings::SettingRow;
using settings::SettingTable;
using settings::SettingType;

const SettingTable* const kTables[] = {&settings::effectSchema(), &settings::matteSchema(), &settings::gradeSchema()};

const SettingRow* rowOf(const QString& key)
{
    for (const SettingTable* table : kTables) {
        if (const SettingRow* row = table->find(key))
            return row;
    }
    return nullptr;
}

bool scalar(const SettingRow& row)
{
    return row.type == SettingType::Number || row.type == SettingType::Choice || row.type == SettingType::Color;
}

QJsonObject keyframed(const QString& key, double value)
{
    return QJsonObject{{"keys", QJsonObject{{key, QJsonArray{QJsonObject{{"time", 0}, {"value", value}}}}}}};
}

struct KnownRow {
    const char* key;
    SettingType type;
    double fallback;
    double low;
    double high;
    const char* section;
};

class KnownRows : public ::testing::TestWithParam<KnownRow> { };

// A few rows written out by hand, one per kind of bound, so the tables cannot drift unnoticed.
TEST_P(KnownRows, HoldTheirDefaultAndBounds)
{
    const KnownRow& known = GetParam();
    const SettingRow* row = rowOf(QLatin1String(known.key));
    ASSERT_NE(row, nullptr) << known.key;
    EXPECT_EQ(row->type, known.type) << known.key;
    EXPECT_EQ(row->fallback.toDouble(), known.fallback) << known.key;
    EXPECT_EQ(row->low, known.low) << known.key;
    EXPECT_EQ(row->high, known.high) << known.key;
    EXPECT_EQ(row->section, QLatin1String(known.section)) << known.key;
}

INSTANTIATE_TEST_SUITE_P(Table, KnownRows,
    ::testing::Values(KnownRow{"opacity", SettingType::Number, 100, 0, 100, "blend"},
        KnownRow{"scaleX", SettingType::Number, 1, 0.01, 10, "transform"},
        KnownRow{"deformTRY", SettingType::Number, 0, -8192, 8192, "deform"},
        KnownRow{"strokeSize", SettingType::Number, 4, 0, 400, "stroke"},
        KnownRow{"strokeColor", SettingType::Color, 16777215, 0, 16777215, "stroke"},
        KnownRow{"shadowAngle", SettingType::Number, 45, -360, 360, "shadow"},
        KnownRow{"motionSamples", SettingType::Choice, 4, 1, 6, "motion"},
        KnownRow{"cutoutBrushSize", SettingType::Number, 12, 1, 100, "cutout"},
        KnownRow{"cutoutOutlineType", SettingType::Choice, 0, 0, 8, "cutoutOutline"},
        KnownRow{"maskOutlineType", SettingType::Choice, 0, 0, 7, "maskOutline"},
        KnownRow{"chromaColor", SettingType::Color, 65280, 0, 16777215, "chroma"},
        KnownRow{"gradeMaskShadowDistance", SettingType::Number, 10, 0, 2000, "Mask"},
        KnownRow{"gradeBeatStyle", SettingType::Choice, 0, 0, 5, "Beat"},
        KnownRow{"gradeCloneAmount", SettingType::Number, 100, -100, 100, "Clone"},
        KnownRow{"gradeLookMode", SettingType::Choice, 0, 0, 6, "Adjust"},
        KnownRow{"gradeHsl23Light", SettingType::Number, 0, -100, 100, "Hsl"}));

// The documents the readers fall back on hold exactly the schema's keys with the schema's defaults.
TEST(SettingSchema, DefaultDocumentsAreTheTables)
{
    const QJsonObject effects = visualEffectDefaults();
    const QJsonObject matte = matteDefaults();
    const QJsonObject grade = colorDefaults();
    const QJsonObject beauty = beautyDefaults();
    EXPECT_EQ(grade.size(), 156);
    EXPECT_EQ(settings::gradeSchema().size(), 156);
    EXPECT_EQ(settings::matteSchema().size() + beauty.size(), matte.size());
    // The effect defaults add the 27 keys from the deformation switch to the motion-blur samples.
    EXPECT_EQ(effects.size() - matte.size(), 27);
    for (const QJsonObject* document : {&effects, &grade}) {
        for (auto it = document->begin(); it != document->end(); ++it) {
            if (beauty.contains(it.key()))
                continue;
            const SettingRow* row = rowOf(it.key());
            ASSERT_NE(row, nullptr) << qPrintable(it.key());
            EXPECT_EQ(row->fallback, it.value()) << qPrintable(it.key());
        }
    }
    for (const char* own : {"opacity", "blendEnabled", "blendMode", "scaleX", "radiusTL"})
        EXPECT_FALSE(effects.contains(QLatin1String(own))) << own;
    const QJsonObject shown = transformJson(ClipTransform{});
    EXPECT_EQ(shown.value("opacity"), QJsonValue(100));
    EXPECT_EQ(shown.value("blendEnabled"), QJsonValue(true));
    EXPECT_EQ(shown.value("blendMode"), QJsonValue("normal"));
}

// Every default lies within its bounds and passes the visual validator as stored.
TEST(SettingSchema, EveryDefaultIsValid)
{
    for (const SettingTable* table : kTables) {
        for (const SettingRow& row : *table) {
            EXPECT_TRUE(validVisual(QJsonObject{{row.key, row.fallback}})) << qPrintable(row.key);
            if (row.type == SettingType::Structure)
                continue;
            EXPECT_TRUE(settings::validSettingValue(row, row.fallback)) << qPrintable(row.key);
            if (scalar(row)) {
                EXPECT_LE(row.low, row.fallback.toDouble()) << qPrintable(row.key);
                EXPECT_GE(row.high, row.fallback.toDouble()) << qPrintable(row.key);
            }
        }
    }
}

// The validator's ranges are the schema's: each numeric key accepts both ends and refuses a value just
// outside them, stored and keyframed; whole-number keys refuse a half.
TEST(SettingSchema, TheValidatorTakesItsBoundsFromTheSchema)
{
    for (const SettingTable* table : kTables) {
        for (const SettingRow& row : *table) {
            if (!scalar(row))
                continue;
            const QString& key = row.key;
            const double below = std::nextafter(row.low, -HUGE_VAL);
            const double above = std::nextafter(row.high, HUGE_VAL);
            // motionSamples admits only 1, 2, 4 and 6 of its range.
            const double high = key == QLatin1String("motionSamples") ? 6 : row.high;
            EXPECT_TRUE(validVisual(QJsonObject{{key, row.low}})) << qPrintable(key);
            EXPECT_TRUE(validVisual(QJsonObject{{key, high}})) << qPrintable(key);
            EXPECT_FALSE(validVisual(QJsonObject{{key, below}})) << qPrintable(key);
            EXPECT_FALSE(validVisual(QJsonObject{{key, above}})) << qPrintable(key);
            if (row.type != SettingType::Number) {
                EXPECT_FALSE(validVisual(QJsonObject{{key, row.low + 0.5}})) << qPrintable(key);
            }
            ASSERT_TRUE(row.keyframable) << qPrintable(key);
            EXPECT_TRUE(validVisual(keyframed(key, high))) << qPrintable(key);
            EXPECT_FALSE(validVisual(keyframed(key, above))) << qPrintable(key);
        }
    }
}

// The look built from a document without keys equals the look built from every default written out.
TEST(SettingSchema, AnEmptyDocumentLooksLikeTheDefaults)
{
    ClipTransform bare;
    bare.visual = QJsonObject{{"strokeEnabled", false}};
    ClipTransform spelled = bare;
    for (const SettingRow& row : settings::effectSchema()) {
        if (row.section != QLatin1String("transform"))
            spelled.visual.insert(row.key, row.fallback);
    }
    EXPECT_EQ(visualLook(bare), visualLook(spelled));
    EXPECT_EQ(visualLook(ClipTransform{}), visualLook(spelled));
    EXPECT_EQ(visualLook(bare).opacity, 100.0);
}

// Choices switch at keyframes; the schema's type says which keys are choices.
TEST(SettingSchema, ChoiceKeysAreTheChoiceRows)
{
    for (const SettingRow& row : settings::effectSchema())
        EXPECT_EQ(visualEffectChoiceKey(row.key), row.type == SettingType::Choice) << qPrintable(row.key);
    for (const SettingRow& row : settings::matteSchema())
        EXPECT_EQ(matteChoiceKey(row.key), row.type == SettingType::Choice) << qPrintable(row.key);
    for (const SettingRow& row : settings::gradeSchema())
        EXPECT_EQ(colorChoiceKey(row.key), row.type == SettingType::Choice) << qPrintable(row.key);
    EXPECT_TRUE(colorChoiceKey("gradeMaskOutlineType"));
    EXPECT_FALSE(colorChoiceKey("gradeMaskOutlineSize"));
}

// The grade sections of the inspector come from the rows' sections.
TEST(SettingSchema, GradeSectionsAreTheRowsSections)
{
    EXPECT_EQ(colorSection("gradeFilterLayer"), "Identity");
    EXPECT_EQ(colorSection("gradeMaskShapes"), "Mask");
    EXPECT_EQ(colorSection("gradeMask:a:x"), "Mask");
    EXPECT_EQ(colorSection("gradeCurveRed"), "Rgb");
    EXPECT_EQ(colorSection("gradeHueCurve3"), "HueCurves");
    EXPECT_EQ(colorSection("gradeOffsetB"), "Wheels");
    EXPECT_EQ(colorSection("gradeVignette"), "Adjust");
    EXPECT_EQ(colorGroup("grade:Beat"),
        QStringList({"gradeBeatClock", "gradeBeatPulse", "gradeBeatStrength", "gradeBeatStyle"}));
    EXPECT_EQ(colorGroup("grade:Lut"), QStringList({"gradeLutAmount", "gradeLutSkin"}));
}

// The inspector's map carries each row as it stands in the table.
TEST(SettingSchema, TheInspectorMapCarriesEveryRow)
{
    const QVariantMap map = settings::settingSchemaMap();
    qsizetype rows = 0;
    for (const SettingTable* table : kTables) {
        rows += table->size();
        for (const SettingRow& row : *table) {
            const QVariantMap entry = map.value(row.key).toMap();
            ASSERT_FALSE(entry.isEmpty()) << qPrintable(row.key);
            EXPECT_EQ(entry.value("low").toDouble(), row.low) << qPrintable(row.key);
            EXPECT_EQ(entry.value("high").toDouble(), row.high) << qPrintable(row.key);
            EXPECT_EQ(QJsonValue::fromVariant(entry.value("default")), row.fallback) << qPrintable(row.key);
            EXPECT_EQ(entry.value("section").toString(), row.section) << qPrintable(row.key);
        }
    }
    EXPECT_EQ(map.size(), rows);
    EXPECT_EQ(map.value("strokeType").toMap().value("type"), "choice");
    EXPECT_EQ(map.value("strokeColor").toMap().value("type"), "color");
    EXPECT_EQ(map.value("gradeCurveRed").toMap().value("type"), "structure");
}

} // namespace
} // namespace tesk
