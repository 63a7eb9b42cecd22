/*
 * Builds the map of values the audio page reads for the current selection. One clip is picked as
 * the target, its settings are evaluated at the media time under the playhead, and that view
 * becomes the base. The selected clips are then compared with it to narrow `available`,
 * `canKeyframe` and `length` and to gather the keys that differ. Nothing here changes the project.
 */
#include "editor/Audio/AudioSettingsView.h"

#include "editor/Selection/ClipTransformEdit.h"
#include "editor/Timeline/ClipMarkers.h"
#include "model/settings/AudioSettings.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

constexpr double kSilentDecibels = -60.0;

template <typename AnyClip>
QVariantMap viewOf(
    const Project& project, const QList<AnyClip>& list, bool music, int index, qint64 playhead, bool locked)
{
    return clipAudioView(list.at(index), audioClipStart(project, music, index), playhead, locked);
}

// Whether one selected clip can take the settings the page shows.
template <typename AnyClip> bool clipAvailable(const Project& project, const AnyClip& clip)
{
    return soundAsset(project, clip.assetId) && !detachedSound(clip.audioSettings);
}

QString clipIdOf(const Project& project, const AudioTarget& target)
{
    return target.music ? project.music.at(target.index).id : project.clips.at(target.index).id;
}

// Starts from the default settings, so the page has values to show without a clip. `sourceTime`,
// `mixed` and the two resource keys are absent from this map.
QVariantMap noTargetMap()
{
    QVariantMap map = audioDefaults().toVariantMap();
    map.insert(QStringLiteral("available"), false);
    map.insert(QStringLiteral("canKeyframe"), false);
    map.insert(QStringLiteral("detached"), false);
    map.insert(QStringLiteral("length"), 0);
    return map;
}

} // namespace

bool detachedSound(const QJsonObject& settings)
{
    const QJsonValue value = settings.value(QStringLiteral("detached"));
    return value.isBool() && value.toBool();
}

// Zero and below are kept away from log10, which has no finite value there. A volume of 1 gives 0
// dB, 0.5 about -6.02 and 2 about 6.02.
double volumeDecibels(double volume)
{
    return volume > 0 ? 20.0 * std::log10(volume) : kSilentDecibels;
}

bool soundAsset(const Project& project, const QString& assetId)
{
    const Asset* asset = project.asset(assetId);
    return asset && asset->hasAudio && !asset->stillImage && !project.virtualAsset(assetId);
}

bool selectedAudioTarget(const Project& project, const SelectionLists& lists, AudioTarget* target)
{
    *target = {};
    if (!lists.texts.isEmpty() || (lists.clips.isEmpty() && lists.audio.isEmpty()))
        return false;
    target->music = !lists.audio.isEmpty();
    target->index = target->music ? lists.audio.constFirst() : lists.clips.constFirst();
    // Only the first index of the chosen list is tried: when it is out of range or its asset has
    // no usable sound, later ones are not considered.
    const qsizetype count = target->music ? project.music.size() : project.clips.size();
    if (target->index < 0 || target->index >= count)
        return false;
    const QString& assetId
        = target->music ? project.music.at(target->index).assetId : project.clips.at(target->index).assetId;
    return soundAsset(project, assetId);
}

qint64 audioClipStart(const Project& project, bool music, int index)
{
    return music ? project.music.at(index).startMs : project.startOf(index);
}

template <typename AnyClip> qint64 audioClipTime(const AnyClip& clip, qint64 start, qint64 playhead)
{
    // With start 1000 and length 4000, playhead 500 gives offset 0, 3000 gives 2000 and 9000 gives
    // 3999, the last millisecond of the clip.
    const qint64 offset = std::min(std::max<qint64>(playhead - start, 0), clip.length() - 1);
    return sourceTimeAt(clip, offset);
}

template <typename AnyClip> QJsonObject heardAudioSettings(const AnyClip& clip, qint64 time)
{
    // A copy, so the clip's stored document stays as it is. The inserts replace values under the
    // same keys and must come before the evaluation, which reads them.
    QJsonObject document = clip.audioSettings;
    document.insert(QStringLiteral("volumeDb"), volumeDecibels(clip.volume));
    document.insert(QStringLiteral("fadeIn"), clip.fadeInMs);
    document.insert(QStringLiteral("fadeOut"), clip.fadeOutMs);
    return evaluatedAudioSettings(document, time);
}

template <typename AnyClip> QVariantMap clipAudioView(const AnyClip& clip, qint64 start, qint64 playhead, bool locked)
{
    const qint64 time = audioClipTime(clip, start, playhead);
    QVariantMap view = heardAudioSettings(clip, time).toVariantMap();
    const bool detached = detachedSound(clip.audioSettings);
    view.insert(QStringLiteral("available"), true);
    view.insert(QStringLiteral("length"), clip.length());
    view.insert(QStringLiteral("sourceTime"), time);
    // `time` is clamped and so exists even with the playhead off the clip; keyframes need the real
    // position. With start 1000 and length 4000, playhead 4999 counts and 5000 does not.
    view.insert(QStringLiteral("canKeyframe"), playheadOnClip(clip, start, playhead) && !locked && !detached);
    view.insert(QStringLiteral("detached"), detached);
    return view;
}

// The template bodies are in this source file, so other files can link only against the types
// listed here. A further clip type needs its own three lines.
template qint64 audioClipTime(const Clip&, qint64, qint64);
template qint64 audioClipTime(const MusicClip&, qint64, qint64);
template QJsonObject heardAudioSettings(const Clip&, qint64);
template QJsonObject heardAudioSettings(const MusicClip&, qint64);
template QVariantMap clipAudioView(const Clip&, qint64, qint64, bool);
template QVariantMap clipAudioView(const MusicClip&, qint64, qint64, bool);

QVariantMap audioInspectorMap(const Project& project, const SelectionLists& lists, qint64 playhead, bool locked)
{
    AudioTarget target;
    if (!selectedAudioTarget(project, lists, &target))
        return noTargetMap();
    QVariantMap shown = target.music ? viewOf(project, project.music, true, target.index, playhead, locked)
                                     : viewOf(project, project.clips, false, target.index, playhead, locked);
    bool available = true;
    bool keyable = true;
    QStringList mixed;
    qint64 shortest = shown.value(QStringLiteral("length")).toLongLong();
    // Runs while `shown` still holds the target's plain view; the values for the whole selection
    // are written only after both calls. Indices outside the list are passed over and affect no
    // result.
    const auto compare = [&](const auto& list, bool music, const QList<int>& indices) {
        for (const int index : indices) {
            if (index < 0 || index >= list.size())
                continue;
            const auto& clip = list.at(index);
            available = available && clipAvailable(project, clip);
            const QVariantMap view = viewOf(project, list, music, index, playhead, locked);
            keyable = keyable && view.value(QStringLiteral("canKeyframe")).toBool();
            addMixedKeys(view, shown, mixed);
            shortest = std::min(shortest, clip.length());
        }
    };
    compare(project.clips, false, lists.clips);
    compare(project.music, true, lists.audio);

    // A missing level reads as an empty object and ends in empty strings. Only the target's
    // presets are shown, not those of the other clips.
    const QJsonObject presets = project.library.value(QStringLiteral("audioResources"))
                                    .toObject()
                                    .value(clipIdOf(project, target))
                                    .toObject();
    shown.insert(QStringLiteral("length"), shortest);
    shown.insert(QStringLiteral("voiceResource"), presets.value(QStringLiteral("voice")).toString());
    shown.insert(QStringLiteral("effectResource"), presets.value(QStringLiteral("effect")).toString());
    shown.insert(QStringLiteral("available"), available);
    // A view's `canKeyframe` does not ask whether the asset has sound, so both flags are needed
    // here.
    shown.insert(QStringLiteral("canKeyframe"), keyable && available);
    shown.insert(QStringLiteral("mixed"), mixed);
    return shown;
}

} // namespace tesk
