/*
 * Decides how a catalogue resource is applied, from its manifest: which route its kind takes,
 * which cached files it needs, what the project records of it, and how a sound preset is switched
 * on or off. A sound preset lives in two places that must change together: the clip's
 * audioSettings hold the value, and the library's audioResources map holds, by clip id and slot,
 * the id of the resource it came from. The toggle reads that second record to tell whether the
 * preset is already on.
 */
#include "editor/Resources/ResourceApplication.h"

#include <QFileInfo>
#include <QJsonArray>

namespace tesk {

namespace {

const QString kAudioResources = QStringLiteral("audioResources");

// Applies the preset to one clip's settings and the clip's audioResources entry.
void toggleOn(QJsonObject& settings, QJsonObject& resources, const QString& clipId, const SoundPreset& preset,
    const QString& id, std::optional<bool> disable)
{
    QJsonObject entry = resources.value(clipId).toObject();
    // An explicit `disable` decides; without it, applying the preset the slot already holds
    // switches it off, and a different one replaces it.
    const bool off = disable.value_or(entry.value(preset.slot).toString() == id);
    // Switching off writes "none" into the settings but removes the slot from the entry, so the
    // next toggle finds no id there and switches on.
    settings.insert(preset.slot, off ? QStringLiteral("none") : preset.value);
    if (off)
        entry.remove(preset.slot);
    else
        entry.insert(preset.slot, id);
    resources.insert(clipId, entry);
}

} // namespace

ResourceDispatch resourceDispatch(const QString& kind)
{
    static const QHash<QString, ResourceDispatch> table{
        {QStringLiteral("audiopreset"), ResourceDispatch::SoundPreset},
        {QStringLiteral("adjustment"), ResourceDispatch::Adjustment},
        {QStringLiteral("video"), ResourceDispatch::Media},
        {QStringLiteral("audio"), ResourceDispatch::Media},
        {QStringLiteral("sticker"), ResourceDispatch::Sticker},
        {QStringLiteral("animation"), ResourceDispatch::ClipEffect},
        {QStringLiteral("effect"), ResourceDispatch::ClipEffect},
        {QStringLiteral("textpreset"), ResourceDispatch::TextLook},
        {QStringLiteral("bubble"), ResourceDispatch::TextDecoration},
        {QStringLiteral("wordart"), ResourceDispatch::TextDecoration},
        {QStringLiteral("transition"), ResourceDispatch::Transition},
    };
    // A kind missing from the table is only recorded, not refused.
    return table.value(kind, ResourceDispatch::RecordOnly);
}

QString resourceIntentKey(const QString& id, const QString& target)
{
    return id + QLatin1Char(':') + target;
}

void dropResourceIntents(QHash<QString, bool>& intents, const QString& id)
{
    // The colon belongs to the prefix: without it, dropping "a1" would also drop the intents of
    // "a12".
    const QString prefix = id + QLatin1Char(':');
    intents.removeIf([&](const QHash<QString, bool>::iterator it) { return it.key().startsWith(prefix); });
}

bool repeatedResourceUse(const QList<ResourceUse>& pending, const ResourceUse& use)
{
    // A use with a negative time never counts as a repeat.
    if (use.askedTime < 0)
        return false;
    return std::any_of(pending.cbegin(), pending.cend(), [&](const ResourceUse& other) {
        return other.projectPath == use.projectPath && other.timelineId == use.timelineId && other.target == use.target
            && other.askedTime == use.askedTime;
    });
}

// True only when every clip has this preset in the slot, so a mixed selection gives false. An
// empty list of clips gives true.
bool batchRemovesPreset(const Project& project, const QStringList& clipIds, const QString& slot, const QString& id)
{
    const QJsonObject resources = project.library.value(kAudioResources).toObject();
    return std::all_of(clipIds.cbegin(), clipIds.cend(),
        [&](const QString& clipId) { return resources.value(clipId).toObject().value(slot).toString() == id; });
}

bool resourcePaths(
    const QJsonObject& manifest, const std::function<QString(const QString&)>& localFile, QMap<QString, QString>& paths)
{
    // Emptied first, but after a failure it holds the files found so far, so it is complete only
    // when the result is true.
    paths.clear();
    for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString role = file.value(QStringLiteral("role")).toString();
        // Pictures for browsing are not needed to apply the resource, so a missing one does not
        // make it fail.
        if (role == QLatin1String("thumbnail") || role == QLatin1String("preview"))
            continue;
        const QString path = file.value(QStringLiteral("path")).toString();
        const QString local = localFile(path);
        if (local.isEmpty())
            return false;
        paths.insert(path, local);
    }
    return true;
}

// The map is sorted by manifest path, so the directory is that of the first path in that order: of
// "b/x" and "a/y", the local folder of "a/y".
QJsonObject resourceRecord(const QJsonObject& manifest, const QMap<QString, QString>& paths)
{
    return {{QStringLiteral("version"), manifest.value(QStringLiteral("version")).toString()},
        {QStringLiteral("kind"), manifest.value(QStringLiteral("kind")).toString()},
        {QStringLiteral("directory"), paths.isEmpty() ? QString() : QFileInfo(paths.first()).absolutePath()}};
}

SoundPreset soundPreset(const QJsonObject& manifest)
{
    const QJsonObject properties
        = manifest.value(QStringLiteral("definition")).toObject().value(QStringLiteral("properties")).toObject();
    SoundPreset preset;
    // "voice" wins when a manifest has both properties; without it the slot is "effect", even if
    // that is missing too.
    preset.slot = properties.contains(QStringLiteral("voice")) ? QStringLiteral("voice") : QStringLiteral("effect");
    const QJsonValue value = properties.value(preset.slot);
    // Other JSON values are turned into text, so a number 3 is stored as "3".
    preset.value = value.isString() ? value.toString() : value.toVariant().toString();
    return preset;
}

bool toggleSoundPreset(Project& project, const QJsonObject& manifest, const QString& target,
    std::optional<bool> disable, const ClipBusyTest& busy)
{
    const SoundPreset preset = soundPreset(manifest);
    const QString id = manifest.value(QStringLiteral("id")).toString();
    // A working copy that both loops write to; it goes back into the library only after a change,
    // so a refused toggle leaves the project untouched.
    QJsonObject resources = project.library.value(kAudioResources).toObject();
    bool changed = false;
    for (Clip& clip : project.clips) {
        // A busy clip or one on a locked lane is passed over, and the result stays false if
        // nothing else matches.
        if (clip.id != target || (busy && busy(clip.id)) || project.track(false, clip.lane).locked)
            continue;
        toggleOn(clip.audioSettings, resources, clip.id, preset, id, disable);
        changed = true;
    }
    for (MusicClip& clip : project.music) {
        // The `true` asks for the audio track here: video and audio lanes are numbered separately,
        // so the lane alone does not name a track.
        if (clip.id != target || (busy && busy(clip.id)) || project.track(true, clip.lane).locked)
            continue;
        toggleOn(clip.audioSettings, resources, clip.id, preset, id, disable);
        changed = true;
    }
    if (changed)
        project.library.insert(kAudioResources, resources);
    return changed;
}

} // namespace tesk
