/*
 * Decides whether a clip's visual settings may be stored and builds the flat JSON view of a
 * transform. Validation sends a key to the first family that claims it, such as text style, colour
 * or matte, and leaves the rest to numeric rules taken from the effects schema or from name
 * patterns. Keyframe tracks use the same family checks for their values, with extra rules for
 * times and value types. The JSON view is layered: shared defaults first, then the clip's stored
 * settings, then the transform's own numbers. The cached defaults and key lists are built on first
 * use and do not change afterwards.
 */
#include "model/settings/VisualSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cmath>

#include "model/settings/ClipEffects.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Matte.h"
#include "model/settings/Schema.h"
#include "model/settings/TextMotion.h"
#include "model/settings/TextStyle.h"

namespace tesk {

namespace {

// The limit counts the entries of one property's track, and a track of exactly this many still
// passes.
constexpr int kMaxKeysPerProperty = 512;
constexpr qsizetype kMaxSeamBytes = 4096;

// Both ends belong to the range. NaN fails both comparisons and so lies outside any range.
bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

// The range a plain numeric key of the effects family or a transform keyframe name accepts,
// decided once per key.
struct PlainRule {
    // Stays false for a key that neither a row nor a name pattern covers; validPlain then refuses
    // whatever value it is given.
    bool known = false;
    double low = 0;
    double high = 0;
    bool whole = false;
    // When set, a short list of permitted numbers replaces the bounds and the whole-number test.
    bool samples = false;
};

// Keys of the picture's own family take their row's bounds; names the family does not list are judged by
// the family's name patterns, whose bounds are the same constants the rows use.
PlainRule plainRule(const QString& key)
{
    using namespace settings;
    auto range = [](double low, double high, bool whole = false) { return PlainRule{true, low, high, whole, false}; };
    const SettingRow* row = effectSchema().find(key);
    // A row of another type gives no numeric bounds here, so its key goes on to the name patterns
    // below.
    if (row
        && (row->type == SettingType::Number || row->type == SettingType::Choice || row->type == SettingType::Color)) {
        PlainRule rule = range(row->low, row->high, row->type != SettingType::Number);
        rule.samples = key == QLatin1String("motionSamples");
        return rule;
    }
    // The first matching pattern wins, so their order matters: a name starting with "radius" and
    // ending in "Opacity" gets the percent range, not the radius one.
    if (key.startsWith(QLatin1String("deform")))
        return range(-kDeformLimit, kDeformLimit);
    if (key.endsWith(QLatin1String("Color")))
        return range(0, kColorHigh, true);
    if (key.endsWith(QLatin1String("Opacity")))
        return range(kPercentLow, kPercentHigh);
    if (key.startsWith(QLatin1String("radius")))
        return range(0, kRadiusHigh);
    if (key.startsWith(QLatin1String("scale")))
        return range(kScaleLow, kScaleHigh);
    return {};
}

bool validPlain(const PlainRule& rule, const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double v = value.toDouble();
    if (!std::isfinite(v) || !rule.known)
        return false;
    // The permitted counts are not contiguous: 3 and 5 lie between valid values and are still
    // refused.
    if (rule.samples)
        return v == 1 || v == 2 || v == 4 || v == 6;
    return (!rule.whole || settings::wholeNumber(v)) && within(v, rule.low, rule.high);
}

bool validPlainNumber(const QString& key, const QJsonValue& value)
{
    return validPlain(plainRule(key), value);
}

// The match is exact and case-sensitive, so "Multiply" is refused while "multiply" passes.
bool validBlendMode(const QJsonValue& value)
{
    static const std::array<QLatin1String, 12> modes = {QLatin1String("normal"), QLatin1String("multiply"),
        QLatin1String("screen"), QLatin1String("overlay"), QLatin1String("darken"), QLatin1String("lighten"),
        QLatin1String("add"), QLatin1String("hardlight"), QLatin1String("softlight"), QLatin1String("colorburn"),
        QLatin1String("linearburn"), QLatin1String("colordodge")};
    if (!value.isString())
        return false;
    const QString mode = value.toString();
    for (const QLatin1String name : modes) {
        if (mode == name)
            return true;
    }
    return false;
}

// A value that is no object converts to an empty one, whose missing "id" then fails the first
// test, so no separate type check is needed.
bool validSeamTransition(const QJsonValue& value)
{
    const QJsonObject seam = value.toObject();
    const QJsonValue id = seam.value(QLatin1String("id"));
    const QJsonValue left = seam.value(QLatin1String("left"));
    if (!id.isString() || id.toString().isEmpty() || !left.isString() || left.toString().isEmpty())
        return false;
    const QJsonValue duration = seam.value(QLatin1String("duration"));
    if (!duration.isDouble())
        return false;
    const double ms = duration.toDouble();
    // The duration is a whole number of milliseconds, with 2 and 60000 themselves allowed.
    if (!settings::wholeNumber(ms) || !within(ms, 2, 60000))
        return false;
    // The size is that of the whole object as compact UTF-8 JSON, so it also bounds extra members
    // that are not checked one by one.
    return QJsonDocument(seam).toJson(QJsonDocument::Compact).size() <= kMaxSeamBytes;
}

// The family whose rules judge a keyframed property's values, decided once per property.
enum class KeyframeFamily { TextStyle, Color, Matte, Plain };

// The order of these tests matches validVisualKey, so a property claimed by two families is judged
// by the same one whether it is stored directly or keyframed.
KeyframeFamily keyframeFamily(const QString& property)
{
    if (textStyleProperty(property))
        return KeyframeFamily::TextStyle;
    if (colorProperty(property))
        return KeyframeFamily::Color;
    if (matteProperty(property))
        return KeyframeFamily::Matte;
    return KeyframeFamily::Plain;
}

// The map goes from property name to an array of entries with "time" and "value". An empty map or
// an empty track passes, since there is nothing in it to refuse.
bool validKeyframeMap(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const QJsonObject map = value.toObject();
    const QLatin1String timeKey("time");
    const QLatin1String valueKey("value");
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QJsonValue track = it.value();
        if (!track.isArray())
            return false;
        const QJsonArray entries = track.toArray();
        if (entries.size() > kMaxKeysPerProperty)
            return false;
        const QString property = it.key();
        const KeyframeFamily family = keyframeFamily(property);
        const PlainRule plain = family == KeyframeFamily::Plain ? plainRule(property) : PlainRule{};
        // Mask shape parameters may keyframe strings; the matte check alone judges them.
        const bool maskParameter = property.startsWith(QLatin1String("mask:"));
        // Starting below zero lets the first key stand at time 0.
        double previous = -1.0;
        for (const QJsonValue& item : entries) {
            if (!item.isObject())
                return false;
            const QJsonObject entry = item.toObject();
            const double time = entry.value(timeKey).toDouble(-1.0);
            // A missing or non-numeric time was read as -1 and fails here. Times must strictly
            // rise: 0, 40, 80 passes, while 0, 40, 40 fails at the third entry, so a track never
            // holds two keys for one moment.
            if (!std::isfinite(time) || time < 0.0 || time > settings::kMaxSafeInteger || !settings::wholeNumber(time)
                || time <= previous)
                return false;
            previous = time;
            const QJsonValue keyValue = entry.value(valueKey);
            bool valid = false;
            switch (family) {
            case KeyframeFamily::TextStyle:
                // The number test comes on top of the family's check: a string or boolean the
                // style accepts as a plain setting still cannot be keyframed.
                valid = keyValue.isDouble() && validTextStyleValue(property, keyValue);
                break;
            case KeyframeFamily::Color:
                valid = keyValue.isDouble() && validColorValue(property, keyValue);
                break;
            case KeyframeFamily::Matte:
                valid = validMatteValue(property, keyValue) && (keyValue.isDouble() || maskParameter);
                break;
            case KeyframeFamily::Plain:
                valid = validPlain(plain, keyValue);
                break;
            }
            if (!valid)
                return false;
        }
    }
    return true;
}

// The order of the tests is part of the rule. Families come before the "Enabled" suffix, so a
// family's own key with that ending follows its family's check, and the numeric rules get only
// what nothing above has claimed.
bool validVisualKey(const QString& key, const QJsonValue& value)
{
    if (key == QLatin1String("textAnimations") || key == QLatin1String("textTrackData"))
        return validTextMotion(key, value);
    if (textStyleProperty(key))
        return validTextStyleValue(key, value);
    if (key == QLatin1String("seamTransition"))
        return validSeamTransition(value);
    if (key == QLatin1String("clipEffects"))
        return validClipEffects(value);
    if (colorProperty(key))
        return validColorValue(key, value);
    if (matteProperty(key))
        return validMatteValue(key, value);
    if (key == QLatin1String("blendMode"))
        return validBlendMode(value);
    if (key.endsWith(QLatin1String("Enabled")))
        return value.isBool();
    if (key == QLatin1String("keys"))
        return validKeyframeMap(value);
    return validPlainNumber(key, value);
}

// Building the list once spares transformJson a walk through the schema on each call.
const QStringList& blendKeys()
{
    static const QStringList keys = settings::sectionKeys(settings::effectSchema(), QStringLiteral("blend"));
    return keys;
}

} // namespace

QJsonObject visualEffectDefaults()
{
    static const QJsonObject defaults = [] {
        // The effect rows are inserted over the matte defaults, so a key present in both ends with
        // the effect row's fallback.
        QJsonObject d = matteDefaults();
        // Opacity, blending and the transform's numbers are the transform's own: transformJson supplies them.
        for (const settings::SettingRow& row : settings::effectSchema()) {
            if (row.section != QLatin1String("blend") && row.section != QLatin1String("transform"))
                d.insert(row.key, row.fallback);
        }
        return d;
    }();
    return defaults;
}

QJsonObject transformJson(const ClipTransform& transform)
{
    QJsonObject json = visualEffectDefaults();
    // Later inserts replace earlier ones. Stored settings override the defaults here, and the
    // transform's own fields below override both, so a "scaleX" in the stored settings never
    // reaches the result.
    for (auto it = transform.visual.constBegin(); it != transform.visual.constEnd(); ++it) {
        json.insert(it.key(), it.value());
    }
    json.insert(QLatin1String("scaleX"), transform.scaleX);
    json.insert(QLatin1String("scaleY"), transform.scaleY);
    json.insert(QLatin1String("x"), transform.x);
    json.insert(QLatin1String("y"), transform.y);
    json.insert(QLatin1String("rotation"), transform.rotation);
    json.insert(QLatin1String("radius"), transform.radius);
    json.insert(QLatin1String("uniform"), transform.uniform);
    json.insert(QLatin1String("mirror"), transform.mirror);
    // Blend keys are absent from the defaults by design, so a fallback is added only where the
    // clip stored no value of its own.
    for (const QString& key : blendKeys()) {
        if (!json.contains(key))
            json.insert(key, settings::effectSchema().find(key)->fallback);
    }
    return json;
}

// Only keys present in `visual` are looked at, so removing a key is always accepted. The shortcut
// is as strict as the check `accepted` once passed: passing an unchecked document there would let
// its values through.
bool validVisual(const QJsonObject& visual, const QJsonObject& accepted)
{
    for (auto it = visual.constBegin(); it != visual.constEnd(); ++it) {
        if (!accepted.isEmpty()) {
            const auto before = accepted.constFind(it.key());
            if (before != accepted.constEnd() && before.value() == it.value())
                continue;
        }
        if (!validVisualKey(it.key(), it.value()))
            return false;
    }
    return true;
}

// Only schema rows count; a key known merely through a name pattern has no row and gives false.
bool visualEffectChoiceKey(const QString& key)
{
    const settings::SettingRow* row = settings::effectSchema().find(key);
    return row && row->type == settings::SettingType::Choice;
}

} // namespace tesk
