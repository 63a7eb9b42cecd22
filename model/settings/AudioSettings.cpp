#include "model/settings/AudioSettings.h"
#include "model/settings/JsonChecks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace tesk {

namespace {

constexpr qsizetype maxDocumentBytes = 262144;
constexpr qsizetype maxKeyframedProperties = 8;
constexpr qsizetype maxKeyframes = 512;
constexpr qsizetype maxPresetIdLength = 80;
constexpr qsizetype maxSeparationTextLength = 128;
constexpr double maxKeyframeTime = 9007199254740991.0;

const QJsonObject& cachedAudioDefaults()
{
    static const QJsonObject defaults = audioDefaults();
    return defaults;
}

bool numberWithin(const QJsonValue& value, AudioRange range)
{
    if (!value.isDouble())
        return false;
    const double v = value.toDouble();
    return std::isfinite(v) && v >= range.low && v <= range.high;
}

bool stringUpTo(const QJsonValue& value, qsizetype length)
{
    return value.isString() && value.toString().size() <= length;
}

bool keyframedProperty(const QString& name)
{
    return name == QLatin1String("volumeDb") || name == QLatin1String("fadeIn") || name == QLatin1String("fadeOut")
        || name == QLatin1String("pan") || name == QLatin1String("channelMode");
}

bool validKeyframes(const QString& property, const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray keyframes = value.toArray();
    if (keyframes.size() > maxKeyframes)
        return false;
    AudioRange range{};
    audioSettingRange(property, &range);
    double previous = -1;
    for (const QJsonValue& entry : keyframes) {
        const QJsonObject keyframe = entry.toObject();
        const double time = keyframe.value(QStringLiteral("time")).toDouble(-1);
        if (!std::isfinite(time) || time < 0 || !settings::wholeNumber(time) || time > maxKeyframeTime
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
    if (key == QLatin1String("keys"))
        return validKeys(value);
    if (key == QLatin1String("detached") || key == QLatin1String("separationEnabled"))
        return value.isBool();
    if (key == QLatin1String("separationSourceAsset") || key == QLatin1String("separationStem"))
        return stringUpTo(value, maxSeparationTextLength);
    if (key == QLatin1String("detachedVolume"))
        return numberWithin(value, {0, 4});
    const QJsonObject& defaults = cachedAudioDefaults();
    const auto found = defaults.constFind(key);
    if (found == defaults.constEnd())
        return false;
    if (found.value().isBool())
        return value.isBool();
    if (found.value().isString())
        return stringUpTo(value, maxPresetIdLength);
    AudioRange range{};
    return audioSettingRange(key, &range) && numberWithin(value, range);
}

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
    if (key == QLatin1String("volumeDb"))
        *range = {-60, 12};
    else if (key == QLatin1String("fadeIn") || key == QLatin1String("fadeOut"))
        *range = {0, 86400000};
    else if (key == QLatin1String("semitones"))
        *range = {-12, 12};
    else if (key == QLatin1String("cents") || key == QLatin1String("pan"))
        *range = {-100, 100};
    else if (key == QLatin1String("channelMode"))
        *range = {0, 2};
    else if (key == QLatin1String("beautifyAmount"))
        *range = {0, 100};
    else
        return false;
    return true;
}

QJsonObject audioDefaults()
{
    return QJsonObject{
        {QStringLiteral("volumeDb"), 0},
        {QStringLiteral("fadeIn"), 0},
        {QStringLiteral("fadeOut"), 0},
        {QStringLiteral("normalizeEnabled"), false},
        {QStringLiteral("denoiseEnabled"), false},
        {QStringLiteral("beautifyEnabled"), false},
        {QStringLiteral("beautifyAmount"), 50},
        {QStringLiteral("separationEnabled"), false},
        {QStringLiteral("pitchEnabled"), false},
        {QStringLiteral("semitones"), 0},
        {QStringLiteral("cents"), 0},
        {QStringLiteral("panEnabled"), false},
        {QStringLiteral("pan"), 0},
        {QStringLiteral("channelsEnabled"), false},
        {QStringLiteral("channelMode"), 0},
        {QStringLiteral("voice"), QStringLiteral("none")},
        {QStringLiteral("effect"), QStringLiteral("none")},
    };
}

QStringList audioGroupKeys(const QString& section)
{
    if (section == QLatin1String("basic"))
        return {QStringLiteral("volumeDb"), QStringLiteral("fadeIn"), QStringLiteral("fadeOut")};
    if (section == QLatin1String("channels"))
        return {QStringLiteral("channelMode")};
    if (section == QLatin1String("balance"))
        return {QStringLiteral("pan")};
    if (section == QLatin1String("beautify"))
        return {QStringLiteral("beautifyAmount")};
    if (section == QLatin1String("pitch"))
        return {QStringLiteral("semitones"), QStringLiteral("cents")};
    return {section};
}

QJsonObject evaluatedAudioSettings(const QJsonObject& document, int64_t timeMs)
{
    QJsonObject result = audioDefaults();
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
    Q_UNUSED(key);
    return false;
}

} // namespace tesk
