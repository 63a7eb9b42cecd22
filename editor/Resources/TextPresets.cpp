/*
 * Turns a text clip's look into a stored preset and keeps the list of presets.
 * `textPresetProperties` flattens the transform as it stands at the playhead, so animated values
 * are frozen at that moment. Adding and removing both load the whole array, change it and save it
 * back.
 */
#include "editor/Resources/TextPresets.h"

#include "app/UiLanguage.h"
#include "app/UserLibraries.h"
#include "model/settings/Keyframes.h"
#include "model/settings/TextStyle.h"
#include "model/settings/VisualSettings.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace tesk {

namespace {

constexpr qsizetype kMaxPresetName = 80;
const std::array<const char*, 6> kGeometryKeys{"scaleX", "scaleY", "x", "y", "rotation", "uniform"};

} // namespace

QVariantList textPresetList(const UserLibraries& libraries)
{
    return libraries.textPresets().toVariantList();
}

QJsonObject textPresetProperties(const TextClip& clip, qint64 playhead, int width, int height)
{
    const qint64 clipTime = std::max<qint64>(subTime(playhead, clip.startMs), 0);
    const QJsonObject flat = transformJson(evaluatedTransform(clip.transform, clipTime, width, height));
    QJsonObject properties;
    for (auto it = flat.constBegin(); it != flat.constEnd(); ++it) {
        if (textStyleProperty(it.key()))
            properties.insert(it.key(), it.value());
    }
    // Position, scale and rotation are copied by name, whatever `textStyleProperty` says of them.
    for (const char* key : kGeometryKeys) {
        const QString name = QLatin1String(key);
        if (flat.contains(name))
            properties.insert(name, flat.value(name));
    }
    if (!properties.contains(QStringLiteral("textFontSize")))
        properties.insert(QStringLiteral("textFontSize"), clip.fontSize);
    return properties;
}

bool appendTextPreset(UserLibraries& libraries, const QString& name, const QJsonObject& properties)
{
    QJsonArray presets = libraries.textPresets();
    if (presets.size() >= kMaxTextPresets)
        return false;
    // With three presets stored, a blank name gets the number 4. The number follows the count, so
    // after a removal it can repeat one in use. A name that is not blank keeps its outer spaces.
    const QString stored = name.trimmed().isEmpty()
        ? translated(QStringLiteral("我的预设 %1"), {QString::number(presets.size() + 1)})
        : name.left(kMaxPresetName);
    presets.append(QJsonObject{
        {QStringLiteral("id"), newId()}, {QStringLiteral("name"), stored}, {QStringLiteral("properties"), properties}});
    libraries.saveTextPresets(presets);
    return true;
}

void removeTextPreset(UserLibraries& libraries, const QString& id)
{
    QJsonArray presets = libraries.textPresets();
    // Going backwards lets `removeAt` run without skipping the entry that follows.
    for (qsizetype i = presets.size() - 1; i >= 0; --i) {
        if (presets.at(i).toObject().value(QStringLiteral("id")).toString() == id)
            presets.removeAt(i);
    }
    libraries.saveTextPresets(presets);
}

} // namespace tesk
