/*
 * Fills in, evaluates and validates an audio settings document, with the audio schema as the
 * source of keys, types, ranges and defaults. Evaluation lays the document over the defaults, then
 * replaces each keyframed property by its value at the given time. Validation passes each entry
 * through validSetting, which hands the keyframes on to validKeys and validKeyframes. Evaluation
 * checks nothing itself and counts on the order validation enforces: keyframe times that strictly
 * ascend.
 */
#include "model/settings/AudioSettings.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace tesk {

namespace {

// Compared with the length in bytes of the compact JSON; a document of exactly this size passes.
constexpr qsizetype maxDocumentBytes = 262144;
constexpr qsizetype maxKeyframedProperties = 8;
constexpr qsizetype maxKeyframes = 512;

bool numberWithin(const QJsonValue& value, AudioRange range)
{
    if (!value.isDouble())
        return false;
    const double v = value.toDouble();
    return std::isfinite(v) && v >= range.low && v <= range.high;
}

bool keyframedProperty(const QString& name)
{
    const settings::SettingRow* row = settings::audioSchema().find(name);
    return row && row->keyframable && row->type == settings::SettingType::Number;
}

bool validKeyframes(const QString& property, const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray keyframes = value.toArray();
    // An empty list passes, and evaluatedAudioSettings skips it. The limit is inclusive: 512
    // entries are allowed, 513 are not.
    if (keyframes.size() > maxKeyframes)
        return false;
    AudioRange range{};
    audioSettingRange(property, &range);
    // Starting at -1 lets a first keyframe at time 0 pass the strictly-greater test below. Times
    // 0, 500, 500 fail at the third entry.
    double previous = -1;
    for (const QJsonValue& entry : keyframes) {
        const QJsonObject keyframe = entry.toObject();
        // A missing or non-numeric time, or an entry that is no object, reads as -1 and is
        // refused.
        const double time = keyframe.value(QStringLiteral("time")).toDouble(-1);
        if (!std::isfinite(time) || time < 0 || !settings::wholeNumber(time) || time > settings::kMaxSafeInteger
            || time <= previous)
            return false;
        if (!numberWithin(keyframe.value(QStringLiteral("value")), range))
            return false;
        previous = time;
    }
    return true;
}

bool validKeys(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const QJsonObject keys = value.toObject();
    if (keys.size() > maxKeyframedProperties)
        return false;
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (!keyframedProperty(it.key()) || !validKeyframes(it.key(), it.value()))
            return false;
    }
    return true;
}

bool validSetting(const QString& key, const QJsonValue& value)
{
    const settings::SettingRow* row = settings::audioSchema().find(key);
    if (!row)
        return false;
    // Any structure row of the audio schema is checked as keyframes, so another structured setting
    // would need its own branch here.
    if (row->type == settings::SettingType::Structure)
        return validKeys(value);
    // Audio numbers are plain doubles: an integral value sent as text or a bool is refused.
    if (row->type == settings::SettingType::Number)
        return numberWithin(value, {row->low, row->high});
    return settings::validSettingValue(*row, value);
}

// Blends linearly between the two keyframes around t; before the first keyframe its value holds,
// after the last one that value holds. With 10 at time 0 and 20 at 1000, t = 250 gives 10 + 0.25 *
// 10 = 12.5. The list must not be empty, and its times must ascend.
double evaluatedKeyframes(const QJsonArray& keyframes, double t)
{
    const auto timeOf
        = [](const QJsonValue& entry) { return entry.toObject().value(QStringLiteral("time")).toDouble(0); };
    const auto valueOf
        = [](const QJsonValue& entry) { return entry.toObject().value(QStringLiteral("value")).toDouble(0); };
    double v = valueOf(keyframes.first());
    for (qsizetype i = 0; i < keyframes.size(); ++i) {
        const double time = timeOf(keyframes.at(i));
        if (time > t)
            break;
        v = valueOf(keyframes.at(i));
        if (i + 1 < keyframes.size()) {
            const double nextTime = timeOf(keyframes.at(i + 1));
            // Here time <= t < nextTime, so the divisor is positive. When the next keyframe is not
            // later than t the loop moves on to it, so t on a keyframe gives that keyframe's own
            // value.
            if (nextTime > t) {
                v = v + (t - time) / (nextTime - time) * (valueOf(keyframes.at(i + 1)) - v);
                break;
            }
        }
    }
    return v;
}

} // namespace

bool audioSettingRange(const QString& key, AudioRange* range)
{
    const settings::SettingRow* row = settings::audioSchema().find(key);
    // A number without a default (the detached sound's gain) is set by its own action, never by a
    // section or a keyframe.
    if (!row || row->type != settings::SettingType::Number || row->fallback.isUndefined())
        return false;
    *range = {row->low, row->high};
    return true;
}

QJsonObject audioDefaults()
{
    return settings::schemaDefaults(settings::audioSchema());
}

QStringList audioGroupKeys(const QString& section)
{
    QStringList keys;
    for (const settings::SettingRow& row : settings::audioSchema()) {
        if (row.section == section && row.type == settings::SettingType::Number && !row.fallback.isUndefined())
            keys.append(row.key);
    }
    return keys.isEmpty() ? QStringList{section} : keys;
}

QJsonObject evaluatedAudioSettings(const QJsonObject& document, int64_t timeMs)
{
    QJsonObject result = audioDefaults();
    // Every entry is copied, "keys" included, so the result still carries the keyframes. This has
    // to run before the keyframe loop, or a property's fixed value would overwrite its evaluated
    // one.
    for (auto it = document.constBegin(); it != document.constEnd(); ++it)
        result.insert(it.key(), it.value());
    const QJsonObject keys = document.value(QStringLiteral("keys")).toObject();
    const double t = static_cast<double>(timeMs);
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        const QJsonArray keyframes = it.value().toArray();
        if (keyframes.isEmpty())
            continue;
        result.insert(it.key(), evaluatedKeyframes(keyframes, t));
    }
    return result;
}

bool validAudioSettings(const QJsonObject& document)
{
    if (document.isEmpty())
        return true;
    for (auto it = document.constBegin(); it != document.constEnd(); ++it) {
        if (!validSetting(it.key(), it.value()))
            return false;
    }
    // The checks above bound every setting but the keyframes (a few known keys holding flags,
    // numbers and short texts: a few KiB at most), so only a document with keyframes, whose
    // entries may carry more than a time and a value, is measured. The project check runs this
    // for every clip on every edit.
    return !document.contains(QLatin1String("keys"))
        || QJsonDocument(document).toJson(QJsonDocument::Compact).size() <= maxDocumentBytes;
}

bool validAudioSetting(const QString& key, const QJsonValue& value)
{
    return validSetting(key, value);
}

bool audioChoiceKey(const QString& key)
{
    const settings::SettingRow* row = settings::audioSchema().find(key);
    return row && row->type == settings::SettingType::Choice;
}

} // namespace tesk
