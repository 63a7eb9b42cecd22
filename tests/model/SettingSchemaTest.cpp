/*
 * Checks that the setting tables agree with the default documents, validators and lookup functions
 * that expose the same defaults, bounds, choice types and sections. Some tests compare rows with
 * values written by hand, which catches a change in a table. Others loop over whole tables and
 * compare them with functions such as validVisual() or settingSchemaMap(), which catches code that
 * no longer follows a table. Both kinds are needed, because a loop accepts a wrong number as long
 * as both sides share it.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

#include <cmath>

#include "model/VisualLook.h"
#include "model/settings/AudioSettings.h"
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

// The tables whose rows can be checked one by one through validVisual(). The array holds addresses
// of the tables the schema functions return by reference, so nothing is copied.
const SettingTable* const kTables[] = {&settings::effectSchema(), &settings::matteSchema(), &settings::gradeSchema()};
// Every family the inspector reads, each by its own keys.
const SettingTable* const kFamilies[] = {&settings::effectSchema(), &settings::matteSchema(), &settings::gradeSchema(),
    &settings::beautySchema(), &settings::textStyleSchema(), &settings::graphicStyleSchema(), &settings::audioSchema()};

// Returns the first match in list order, so it relies on keys being unique across the families,
// which TheInspectorMapCarriesEveryRow checks. Mask parameters and inspector ranges are not
// searched. An unknown key gives null, so callers assert before they use the row.
const SettingRow* rowOf(const QString& key)
{
    for (const SettingTable* table : kFamilies) {
        if (const SettingRow* row = table->find(key))
            return row;
    }
    return nullptr;
}

// Selects the types whose low and high bound a single number. Loops filter with this before they
// compare values with bounds, because a structure row, for example, holds no plain number.
bool scalar(const SettingRow& row)
{
    return row.type == SettingType::Number || row.type == SettingType::Choice || row.type == SettingType::Color;
}

// Builds the smallest animated document: one key with one keyframe at time 0 and no static value
// beside it, so a refusal must come from the keyframe.
QJsonObject keyframed(const QString& key, double value)
{
    return QJsonObject{{"keys", QJsonObject{{key, QJsonArray{QJsonObject{{"time", 0}, {"value", value}}}}}}};
}

// Expected values are literals, independent of the tables, so a changed row cannot change its own
// expectation.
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
    // A missing key has to end the case here, as the checks below dereference the row. Each
    // parameter runs as its own test, so the other rows are still checked.
    ASSERT_NE(row, nullptr) << known.key;
    EXPECT_EQ(row->type, known.type) << known.key;
    EXPECT_EQ(row->fallback.toDouble(), known.fallback) << known.key;
    EXPECT_EQ(row->low, known.low) << known.key;
    EXPECT_EQ(row->high, known.high) << known.key;
    EXPECT_EQ(row->section, QLatin1String(known.section)) << known.key;
}

// An entry reads key, type, default, low, high, section: scaleX defaults to 1 within 0.01 to 10
// and belongs to transform. A key added here must come from one of the families that rowOf()
// searches.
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
        KnownRow{"gradeHsl23Light", SettingType::Number, 0, -100, 100, "Hsl"},
        KnownRow{"portraitMode", SettingType::Choice, 0, 0, 1, "portrait"},
        KnownRow{"portraitExpand", SettingType::Number, 0, -200, 200, "portrait"},
        KnownRow{"portraitOutlineColor", SettingType::Color, 16777215, 0, 16777215, "portraitOutline"},
        KnownRow{"portraitOutlineSize", SettingType::Number, 4, 0, 400, "portraitOutline"},
        KnownRow{"volumeDb", SettingType::Number, 0, -60, 12, "basic"},
        KnownRow{"fadeOut", SettingType::Number, 0, 0, 86400000, "basic"},
        KnownRow{"beautifyAmount", SettingType::Number, 50, 0, 100, "beautify"},
        KnownRow{"cents", SettingType::Number, 0, -100, 100, "pitch"},
        KnownRow{"channelMode", SettingType::Number, 0, 0, 2, "channels"}));

// Beauty and audio read their defaults from their tables: the documents hold the rows that have a
// default, written by hand here, and the keys set only by their own actions stay out.
TEST(SettingSchema, BeautyAndAudioDefaultsComeFromTheirTables)
{
    // The document sizes count only rows that have a default. Giving another beauty or audio row a
    // default changes the 16 or 17 expected here.
    const QJsonObject beauty = beautyDefaults();
    EXPECT_EQ(beauty.size(), 16);
    // Comparing QJsonValue objects checks the type as well as the value: false does not equal 0,
    // and an empty object does not equal an empty string.
    EXPECT_EQ(beauty.value("portraitEnabled"), QJsonValue(false));
    EXPECT_EQ(beauty.value("portraitOutlineOpacity"), QJsonValue(100));
    EXPECT_EQ(beauty.value("beautyObjects"), QJsonValue(QJsonObject()));
    EXPECT_EQ(beauty.value("visionData"), QJsonValue(QString()));
    const QJsonObject audio = audioDefaults();
    EXPECT_EQ(audio.size(), 17);
    EXPECT_EQ(audio.value("beautifyAmount"), QJsonValue(50));
    EXPECT_EQ(audio.value("voice"), QJsonValue("none"));
    // Each key must be missing from the defaults yet known to the schema. The second check keeps a
    // misspelled key from passing merely because it is absent.
    for (const char* unset : {"detached", "detachedVolume", "separationStem", "separationSourceAsset", "keys"}) {
        EXPECT_FALSE(audio.contains(QLatin1String(unset))) << unset;
        EXPECT_NE(settings::audioSchema().find(QLatin1String(unset)), nullptr) << unset;
    }
    // Bounds and choices are the rows'.
    AudioRange range{};
    ASSERT_TRUE(audioSettingRange("volumeDb", &range));
    EXPECT_EQ(range.low, -60);
    EXPECT_EQ(range.high, 12);
    // No range is reported for this key, yet its values are limited: 4 is accepted and 4.5
    // refused. A false result therefore does not mean that every value is valid.
    EXPECT_FALSE(audioSettingRange("detachedVolume", &range));
    EXPECT_TRUE(validAudioSetting("detachedVolume", 4));
    EXPECT_FALSE(validAudioSetting("detachedVolume", 4.5));
    // List equality depends on order, so semitones has to come before cents.
    EXPECT_EQ(audioGroupKeys("pitch"), QStringList({"semitones", "cents"}));
    EXPECT_TRUE(validBeautyValue("portraitExpand", -200));
    EXPECT_FALSE(validBeautyValue("portraitExpand", 201));
    EXPECT_FALSE(validBeautyValue("portraitMode", 0.5));
    // A beauty key is asked for through the matte function, which has to recognise it too.
    EXPECT_TRUE(matteChoiceKey("portraitOutlineType"));
}

// Opacity's default is written once: the row, the typed look, the effect motion and a reset read it.
TEST(SettingSchema, OpacityDefaultIsTheRowsDefault)
{
    const SettingRow* row = rowOf("opacity");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->fallback.toDouble(), settings::kOpacityDefault);
    EXPECT_EQ(VisualLook{}.opacity, settings::kOpacityDefault);
    // Fixes the shared constant itself. Without this line the checks above would pass for whatever
    // number the row, the look and the constant agree on.
    EXPECT_EQ(settings::kOpacityDefault, 100.0);
}

// A control whose range is not its stored key's keeps both, each named: a text clip's own font size
// (8 to 300) beside the style key's (8 to 400).
TEST(SettingSchema, AControlsOwnRangeIsNamedBesideTheKeys)
{
    const SettingRow* clipSize = settings::inspectorRangeSchema().find("clipFontSize");
    const SettingRow* styleSize = settings::textStyleSchema().find("textFontSize");
    ASSERT_NE(clipSize, nullptr);
    ASSERT_NE(styleSize, nullptr);
    EXPECT_EQ(clipSize->low, 8);
    EXPECT_EQ(clipSize->high, 300);
    EXPECT_EQ(styleSize->low, 8);
    EXPECT_EQ(styleSize->high, 400);
    const QVariantMap map = settings::settingSchemaMap();
    // The map stores these rows under the prefixes inspector: and mask:, which keeps them apart
    // from the plain setting keys.
    EXPECT_EQ(map.value("inspector:clipFontSize").toMap().value("high").toDouble(), 300);
    EXPECT_EQ(map.value("mask:brushSize").toMap().value("default").toDouble(), 12);
    // This key has an extra part between prefix and parameter name. The lookup must still reach
    // the brushSize default of 12.
    EXPECT_EQ(maskParameterDefault("mask:s1:brushSize"), QJsonValue(12));
}

// The documents the readers fall back on hold exactly the schema's keys with the schema's defaults.
TEST(SettingSchema, DefaultDocumentsAreTheTables)
{
    const QJsonObject effects = visualEffectDefaults();
    const QJsonObject matte = matteDefaults();
    const QJsonObject grade = colorDefaults();
    const QJsonObject beauty = beautyDefaults();
    // The document and the table are each compared with 156, so a row lost from both at once is
    // noticed as well.
    EXPECT_EQ(grade.size(), 156);
    EXPECT_EQ(settings::gradeSchema().size(), 156);
    // The matte document also holds the beauty keys, so its size is the sum of the two groups.
    EXPECT_EQ(settings::matteSchema().size() + beauty.size(), matte.size());
    // The effect defaults add the 27 keys from the deformation switch to the motion-blur samples.
    EXPECT_EQ(effects.size() - matte.size(), 27);
    for (const QJsonObject* document : {&effects, &grade}) {
        // Goes from document to table, so a default without a row is caught by the null check.
        // Beauty keys are passed over here; BeautyAndAudioDefaultsComeFromTheirTables covers their
        // document.
        for (auto it = document->begin(); it != document->end(); ++it) {
            if (beauty.contains(it.key()))
                continue;
            const SettingRow* row = rowOf(it.key());
            ASSERT_NE(row, nullptr) << qPrintable(it.key());
            EXPECT_EQ(row->fallback, it.value()) << qPrintable(it.key());
        }
    }
    // These keys stay out of the effect defaults. For an untouched clip, opacity and the blend
    // values come from transformJson(), as the next lines show.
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
            // Each default is put in a document of its own, so a failure points to one row and
            // cannot be caused by a neighbouring key.
            EXPECT_TRUE(validVisual(QJsonObject{{row.key, row.fallback}})) << qPrintable(row.key);
            // Structure rows get only the document check above, because the single-value check and
            // the number bounds below do not apply to them.
            if (row.type == SettingType::Structure)
                continue;
            EXPECT_TRUE(settings::validSettingValue(row, row.fallback)) << qPrintable(row.key);
            // The bounds are inclusive, so a default may sit right on one, as opacity does with
            // 100 in 0 to 100.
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
            // nextafter() gives the closest double outside a bound, so a validator with even a
            // tiny tolerance would fail. For an upper bound of 100, the very next representable
            // value must already be refused.
            const double below = std::nextafter(row.low, -HUGE_VAL);
            const double above = std::nextafter(row.high, HUGE_VAL);
            // motionSamples admits only 1, 2, 4 and 6 of its range.
            const double high = key == QLatin1String("motionSamples") ? 6 : row.high;
            EXPECT_TRUE(validVisual(QJsonObject{{key, row.low}})) << qPrintable(key);
            EXPECT_TRUE(validVisual(QJsonObject{{key, high}})) << qPrintable(key);
            EXPECT_FALSE(validVisual(QJsonObject{{key, below}})) << qPrintable(key);
            EXPECT_FALSE(validVisual(QJsonObject{{key, above}})) << qPrintable(key);
            if (row.type != SettingType::Number) {
                // The half step lies inside the range, so only the whole-number rule can refuse
                // it. For gradeBeatStyle, with 0 to 5, this tries 0.5.
                EXPECT_FALSE(validVisual(QJsonObject{{key, row.low + 0.5}})) << qPrintable(key);
            }
            // The scalar rows of these tables must be keyframable. A row that is not ends the
            // whole test here, before its keyframed values are tried.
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
    // One stored key makes this document sparse but not empty. The comparison with ClipTransform{}
    // below covers the empty one.
    bare.visual = QJsonObject{{"strokeEnabled", false}};
    ClipTransform spelled = bare;
    // Writes the row defaults into the copy, leaving out the transform section. Its scaleX, for
    // example, is also absent from the effect default document.
    for (const SettingRow& row : settings::effectSchema()) {
        if (row.section != QLatin1String("transform"))
            spelled.visual.insert(row.key, row.fallback);
    }
    // If the look used a fallback of its own that differed from a row's default, the sparse and
    // the spelled-out document would give different looks here.
    EXPECT_EQ(visualLook(bare), visualLook(spelled));
    EXPECT_EQ(visualLook(ClipTransform{}), visualLook(spelled));
    EXPECT_EQ(visualLook(bare).opacity, 100.0);
}

// Choices switch at keyframes; the schema's type says which keys are choices.
TEST(SettingSchema, ChoiceKeysAreTheChoiceRows)
{
    // The equality works in both directions: a choice row must be reported as one, and a row of
    // another type must not. The loops below do the same for matte and grade.
    for (const SettingRow& row : settings::effectSchema())
        EXPECT_EQ(visualEffectChoiceKey(row.key), row.type == SettingType::Choice) << qPrintable(row.key);
    for (const SettingRow& row : settings::matteSchema())
        EXPECT_EQ(matteChoiceKey(row.key), row.type == SettingType::Choice) << qPrintable(row.key);
    for (const SettingRow& row : settings::gradeSchema())
        EXPECT_EQ(colorChoiceKey(row.key), row.type == SettingType::Choice) << qPrintable(row.key);
    // Two keys with the same prefix need different answers, so a lookup that went by the prefix
    // alone would fail one of these lines.
    EXPECT_TRUE(colorChoiceKey("gradeMaskOutlineType"));
    EXPECT_FALSE(colorChoiceKey("gradeMaskOutlineSize"));
}

// The grade sections of the inspector come from the rows' sections.
TEST(SettingSchema, GradeSectionsAreTheRowsSections)
{
    // The section cannot be read off the key's spelling: gradeCurveRed belongs to Rgb, while
    // gradeOffsetB belongs to Wheels.
    EXPECT_EQ(colorSection("gradeFilterLayer"), "Identity");
    EXPECT_EQ(colorSection("gradeMaskShapes"), "Mask");
    // A composite key with colons has to resolve to the same section as the plain gradeMaskShapes.
    EXPECT_EQ(colorSection("gradeMask:a:x"), "Mask");
    EXPECT_EQ(colorSection("gradeCurveRed"), "Rgb");
    EXPECT_EQ(colorSection("gradeHueCurve3"), "HueCurves");
    EXPECT_EQ(colorSection("gradeOffsetB"), "Wheels");
    EXPECT_EQ(colorSection("gradeVignette"), "Adjust");
    // A group is asked for by grade: and the section name. The comparison includes order, so the
    // keys must come back exactly in this sequence.
    EXPECT_EQ(colorGroup("grade:Beat"),
        QStringList({"gradeBeatClock", "gradeBeatPulse", "gradeBeatStrength", "gradeBeatStyle"}));
    EXPECT_EQ(colorGroup("grade:Lut"), QStringList({"gradeLutAmount", "gradeLutSkin"}));
}

// The inspector's map carries each row as it stands in the table.
TEST(SettingSchema, TheInspectorMapCarriesEveryRow)
{
    const QVariantMap map = settings::settingSchemaMap();
    qsizetype rows = 0;
    // An empty prefix means the key is used as it stands. Only mask parameters and inspector
    // ranges are stored under a prefix.
    const std::pair<const SettingTable*, QString> tables[] = {{&settings::effectSchema(), {}},
        {&settings::matteSchema(), {}}, {&settings::gradeSchema(), {}}, {&settings::beautySchema(), {}},
        {&settings::textStyleSchema(), {}}, {&settings::graphicStyleSchema(), {}}, {&settings::audioSchema(), {}},
        {&settings::maskParameterSchema(), "mask:"}, {&settings::inspectorRangeSchema(), "inspector:"}};
    for (const auto& [table, prefix] : tables) {
        // The sum is compared with the map's size after the loop. Two rows with the same final key
        // would share one entry and leave the map smaller than the sum, and an entry without a row
        // would make it larger.
        rows += table->size();
        for (const SettingRow& row : *table) {
            const QVariantMap entry = map.value(prefix + row.key).toMap();
            // A missing key reads as an empty map, whose numbers would read as 0 and could match a
            // row with bounds of 0. Stopping here rules that out.
            ASSERT_FALSE(entry.isEmpty()) << qPrintable(row.key);
            EXPECT_EQ(entry.value("low").toDouble(), row.low) << qPrintable(row.key);
            EXPECT_EQ(entry.value("high").toDouble(), row.high) << qPrintable(row.key);
            // A row without a default hands the inspector none.
            if (row.fallback.isUndefined())
                EXPECT_FALSE(entry.value("default").isValid()) << qPrintable(row.key);
            else
                EXPECT_EQ(QJsonValue::fromVariant(entry.value("default")), row.fallback) << qPrintable(row.key);
            EXPECT_EQ(entry.value("section").toString(), row.section) << qPrintable(row.key);
        }
    }
    // No key of one family stands for another's.
    EXPECT_EQ(map.size(), rows);
    // The map gives the type as a lower-case word, not as the enum's number.
    EXPECT_EQ(map.value("strokeType").toMap().value("type"), "choice");
    EXPECT_EQ(map.value("strokeColor").toMap().value("type"), "color");
    EXPECT_EQ(map.value("gradeCurveRed").toMap().value("type"), "structure");
}

} // namespace
} // namespace tesk
