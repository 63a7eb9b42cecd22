#include "editor/Canvas/KeyframeSections.h"

#include "model/settings/ColorGrade.h"

#include <QJsonArray>
#include <set>

namespace tesk {

namespace {

bool flag(const QJsonObject& visual, const QString& key, bool absent)
{
    const QJsonValue value = visual.value(key);
    return value.isUndefined() ? absent : value.toBool();
}

bool maskShapeListed(const QJsonObject& visual, const QString& shapeId)
{
    const QJsonArray shapes = visual.value(QStringLiteral("maskShapes")).toArray();
    for (const QJsonValue& shape : shapes) {
        if (shape.toObject().value(QStringLiteral("id")).toString() == shapeId)
            return true;
    }
    return false;
}

void collectTimes(const QJsonObject& keys, const Clip& clip, bool audio, std::set<qint64>& times)
{
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const bool enabled
            = audio ? audioFrameEnabled(clip, it.key()) : keyframeSectionEnabled(clip.transform, it.key());
        if (!enabled)
            continue;
        const QJsonArray entries = it.value().toArray();
        for (const QJsonValue& entry : entries) {
            const qint64 time = entry.toObject().value(QStringLiteral("time")).toInteger(0);
            if (clip.inMs <= time && time < clip.outMs)
                times.insert(time);
        }
    }
}

} // namespace

bool keyframeSectionEnabled(const ClipTransform& transform, const QString& key)
{
    const QJsonObject& visual = transform.visual;
    if (colorProperty(key))
        return flag(visual, QStringLiteral("grade") + colorSection(key) + QStringLiteral("Enabled"), false);
    if (key == QLatin1String("opacity"))
        return flag(visual, QStringLiteral("blendEnabled"), true);
    const bool maskOn = flag(visual, QStringLiteral("maskEnabled"), false);
    if (key.startsWith(QLatin1String("mask:")))
        return maskOn && maskShapeListed(visual, key.section(QLatin1Char(':'), 1, 1));
    if ((key.startsWith(QLatin1String("maskOutline")) || key.startsWith(QLatin1String("maskShadow"))) && !maskOn)
        return false;
    for (const char* prefix : {"deform", "stroke", "shadow", "motion", "chroma", "maskOutline", "maskShadow"}) {
        if (key.startsWith(QLatin1String(prefix)))
            return flag(visual, QLatin1String(prefix) + QStringLiteral("Enabled"), false);
    }
    return true;
}

bool audioFrameEnabled(const Clip& clip, const QString& key)
{
    const QJsonObject& settings = clip.audioSettings;
    if (flag(settings, QStringLiteral("detached"), false))
        return false;
    if (key == QLatin1String("pan"))
        return flag(settings, QStringLiteral("panEnabled"), false);
    if (key == QLatin1String("channelMode"))
        return flag(settings, QStringLiteral("channelsEnabled"), false);
    return true;
}

QList<ClipKeyframe> clipKeyframeTimes(const Clip& clip)
{
    std::set<qint64> times;
    collectTimes(clip.transform.visual.value(QStringLiteral("keys")).toObject(), clip, false, times);
    collectTimes(clip.audioSettings.value(QStringLiteral("keys")).toObject(), clip, true, times);
    QList<ClipKeyframe> keyframes;
    keyframes.reserve(qsizetype(times.size()));
    for (qint64 time : times)
        keyframes.append({time, time - clip.inMs});
    return keyframes;
}

} // namespace tesk
