/*
 * Edits the audio settings of the selected clips and music clips directly in the project it is
 * given. An edit arrives as a patch, and eachSelected walks the selection and hands each clip to
 * editClip, which checks the patch and then writes settings, keyframes, volume, fades and
 * separation. Keyframes live inside the same settings document, one array per setting, sorted by
 * media time. A refusal can come after earlier clips were already changed, so the caller should
 * pass a copy and drop it on false.
 */
#include "editor/Audio/AudioSettingsEdit.h"

#include "editor/Audio/AudioSettingsView.h"
#include "model/settings/AudioSettings.h"
#include "model/settings/Speed.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <type_traits>

namespace tesk {

namespace {

// The entry of the settings document that holds the keyframes: an object from setting key to an
// array of {time, value}.
const QString kKeys = QStringLiteral("keys");

// Built once. It doubles as the list of known keys: editClip refuses a key that is missing here.
const QJsonObject& defaultSettings()
{
    static const QJsonObject defaults = audioDefaults();
    return defaults;
}

// The position of the first keyframe at or after `time`.
qsizetype keyframeSlot(const QJsonArray& keyframes, double time)
{
    // With keyframes at 0, 500 and 900, time 500 gives slot 1, 600 gives 2 and 1000 gives 3, the
    // end. Inserting at the slot keeps the array sorted.
    qsizetype slot = 0;
    while (slot < keyframes.size() && keyframes.at(slot).toObject().value(QStringLiteral("time")).toDouble() < time)
        ++slot;
    return slot;
}

QJsonObject keyframe(qint64 time, const QJsonValue& value)
{
    return QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}

// A value held inside its key's range; values of other keys stay as they are, for the schema to
// judge.
QJsonValue withinRange(const QString& key, const QJsonValue& value)
{
    AudioRange range;
    if (!value.isDouble() || !audioSettingRange(key, &range))
        return value;
    return std::clamp(value.toDouble(), range.low, range.high);
}

// Keeps a fade inside the clip and the other fade inside what is left, and mirrors both into
// the document.
template <typename AnyClip> void boundFades(AnyClip& clip, QJsonObject& settings, const QJsonValue& value, bool in)
{
    const qint64 length = clip.length();
    // In a clip of 1000 ms with a fade-out of 600, a fade-in of 700 stays 700 and cuts the
    // fade-out to 300, so the two never overlap.
    const qint64 fade = std::clamp<qint64>(std::llround(value.toDouble()), 0, length);
    qint64& own = in ? clip.fadeInMs : clip.fadeOutMs;
    qint64& other = in ? clip.fadeOutMs : clip.fadeInMs;
    own = fade;
    other = std::min(other, length - fade);
    // Both are written, since bounding one may have shortened the other, and the patch loop stored
    // the raw value.
    settings.insert(QStringLiteral("fadeIn"), clip.fadeInMs);
    settings.insert(QStringLiteral("fadeOut"), clip.fadeOutMs);
}

// Puts the asset the clip played before its stems were separated back, and forgets the stems.
template <typename AnyClip> void endSeparation(const Project& project, AnyClip& clip, QJsonObject& settings)
{
    // If the source asset has left the project, the clip keeps the asset it plays now, but the
    // separation entries below still go.
    const QString source = settings.value(QStringLiteral("separationSourceAsset")).toString();
    if (!source.isEmpty() && project.asset(source)) {
        clip.assetId = source;
        // Live-speed timing names its asset separately, so it has to follow the clip's asset.
        if (liveSpeed(clip.timing))
            clip.timing.insert(QStringLiteral("sourceAsset"), source);
    }
    settings.remove(QStringLiteral("separationSourceAsset"));
    settings.remove(QStringLiteral("separationStem"));
}

// A music clip needs an asset with sound; a clip also one that is no still image and no compound
// clip's stand-in.
template <typename AnyClip>
bool editClip(
    Project& project, AnyClip& clip, qint64 start, qint64 playhead, const AudioSettingsPatch& patch, bool* changed)
{
    const Asset* asset = project.asset(clip.assetId);
    if (!asset || !asset->hasAudio || detachedSound(clip.audioSettings))
        return false;
    if (!std::is_same_v<AnyClip, MusicClip> && !soundAsset(project, clip.assetId))
        return false;
    const qint64 time = audioClipTime(clip, start, playhead);
    // Off the clip, `keys` stays empty, so the edit changes plain values only and leaves the
    // stored keyframes alone.
    const bool onClip = playheadOnClip(clip, start, playhead);
    QJsonObject settings = clip.audioSettings;
    QJsonObject keys = onClip ? settings.value(kKeys).toObject() : QJsonObject();
    bool keysWritten = false;
    // The stored document is valid, so what the patch writes is all there is to check, before
    // the fades are bounded; the project's own check then sees the whole document.
    for (const auto& [key, value] : patch.values) {
        // Every refusal in this function comes before the clip itself is written, so a refusing
        // clip is left untouched.
        if (!defaultSettings().contains(key) || !validAudioSetting(key, value))
            return false;
        settings.insert(key, value);
        // Only a setting that already has keyframes gets another; the plain value is written
        // either way.
        if (!onClip || !keys.contains(key))
            continue;
        QJsonArray keyframes = keys.value(key).toArray();
        const qsizetype slot = keyframeSlot(keyframes, double(time));
        // A keyframe at this very time is replaced. With keyframes at 0 and 500, an edit at 500
        // removes slot 1 and inserts there; otherwise two would share one time.
        if (slot < keyframes.size() && keyframes.at(slot).toObject().value(QStringLiteral("time")).toDouble() == time)
            keyframes.removeAt(slot);
        keyframes.insert(slot, keyframe(time, value));
        keys.insert(key, keyframes);
        keysWritten = true;
    }
    if (keysWritten) {
        // The keyframes are checked together, once all of the patch is in them.
        if (!validAudioSetting(kKeys, keys))
            return false;
        settings.insert(kKeys, keys);
    }
    // What the edit may touch besides the document, to tell whether the clip changed.
    const double volume = clip.volume;
    const qint64 fadeIn = clip.fadeInMs;
    const qint64 fadeOut = clip.fadeOutMs;
    const QString assetId = clip.assetId;
    const QJsonObject timing = clip.timing;
    // Decibels become a linear gain: 0 gives 1, -20 gives 0.1. The undefined test matters, because
    // an absent value would read as 0 and reset the volume to 1.
    if (!patch.volumeDb.isUndefined())
        clip.volume = std::pow(10.0, patch.volumeDb.toDouble() / 20.0);
    if (!patch.fadeIn.isUndefined())
        boundFades(clip, settings, patch.fadeIn, true);
    // The fade-out comes second and so wins when both are given: 700 and 700 in a clip of 1000 ms
    // end as a fade-in of 300 and a fade-out of 700.
    if (!patch.fadeOut.isUndefined())
        boundFades(clip, settings, patch.fadeOut, false);
    // Only an explicit false ends the separation; true merely stores the setting.
    if (patch.separationEnabled.isBool() && !patch.separationEnabled.toBool())
        endSeparation(project, clip, settings);
    // Compared before the new document is stored below. The flag is only ever raised, so it
    // gathers over all selected clips.
    if (clip.volume != volume || clip.fadeInMs != fadeIn || clip.fadeOutMs != fadeOut || clip.assetId != assetId
        || !(clip.timing == timing) || !(settings == clip.audioSettings))
        *changed = true;
    clip.audioSettings = settings;
    return true;
}

// Runs `step` on every selected clip, then every selected music clip, with its start; stops at
// the first that answers false.
template <typename ProjectRef, typename Step>
bool eachSelected(ProjectRef& project, const SelectionLists& lists, const Step& step)
{
    // ProjectRef may be const, so reading and writing callers share this walk. An index outside
    // the list is skipped and refuses nothing.
    for (const int index : lists.clips) {
        if (index < 0 || index >= project.clips.size())
            continue;
        const qint64 start = audioClipStart(project, false, index);
        if (!step(project.clips[index], start))
            return false;
    }
    for (const int index : lists.audio) {
        if (index < 0 || index >= project.music.size())
            continue;
        const qint64 start = audioClipStart(project, true, index);
        if (!step(project.music[index], start))
            return false;
    }
    return true;
}

// An entry without a whole-number time reads as -1 and so matches no time from 0 up.
bool holdsKeyframeAt(const QJsonArray& keyframes, qint64 time)
{
    return std::any_of(keyframes.begin(), keyframes.end(), [time](const QJsonValue& entry) {
        return entry.toObject().value(QStringLiteral("time")).toInteger(-1) == time;
    });
}

} // namespace

AudioSettingsPatch AudioSettingsPatch::fromMap(const QVariantMap& values)
{
    AudioSettingsPatch patch;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        patch.add(it.key(), QJsonValue::fromVariant(it.value()));
    return patch;
}

AudioSettingsPatch AudioSettingsPatch::fromJson(const QJsonObject& values)
{
    AudioSettingsPatch patch;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        patch.add(it.key(), it.value());
    return patch;
}

void AudioSettingsPatch::add(const QString& key, const QJsonValue& value)
{
    // The keys singled out below stay in the list too, so they are stored as settings as well as
    // acted on.
    values.append({key, value});
    if (key == QLatin1String("volumeDb"))
        volumeDb = value;
    else if (key == QLatin1String("fadeIn"))
        fadeIn = value;
    else if (key == QLatin1String("fadeOut"))
        fadeOut = value;
    else if (key == QLatin1String("separationEnabled"))
        separationEnabled = value;
}

bool editAudioSettings(
    Project& project, const SelectionLists& lists, qint64 playhead, const AudioSettingsPatch& patch, bool* changed)
{
    // Needed because eachSelected answers true for an empty selection. `changed` is not written
    // when this check refuses.
    AudioTarget target;
    if (!selectedAudioTarget(project, lists, &target))
        return false;
    bool any = false;
    const bool done = eachSelected(project, lists,
        [&](auto& clip, qint64 start) { return editClip(project, clip, start, playhead, patch, &any); });
    // Also written when a clip refused, so it says something about the edit only together with a
    // true result.
    if (changed)
        *changed = any;
    return done;
}

bool editAudioSettings(
    Project& project, const SelectionLists& lists, qint64 playhead, const QJsonObject& values, bool* changed)
{
    return editAudioSettings(project, lists, playhead, AudioSettingsPatch::fromJson(values), changed);
}

QJsonObject audioResetPatch(const QString& group)
{
    QJsonObject patch;
    for (const QString& key : audioGroupKeys(group)) {
        // Keys without a default are left out, since editClip would refuse the whole patch over
        // one of them.
        const auto found = defaultSettings().constFind(key);
        if (found != defaultSettings().constEnd())
            patch.insert(key, found.value());
    }
    return patch;
}

bool dropAudioKeyframes(Project& project, const SelectionLists& lists, const QStringList& keys)
{
    bool dropped = false;
    // The step answers true throughout, so a clip without keyframes does not stop the walk.
    eachSelected(project, lists, [&](auto& clip, qint64) {
        const QJsonValue held = clip.audioSettings.value(kKeys);
        if (!held.isObject())
            return true;
        QJsonObject kept = held.toObject();
        for (const QString& key : keys)
            kept.remove(key);
        // A clip that held none of the keys is not rewritten and does not count as a drop.
        if (kept != held.toObject()) {
            clip.audioSettings.insert(kKeys, kept);
            dropped = true;
        }
        return true;
    });
    return dropped;
}

bool restoreDetachedSound(Project& project, int index)
{
    if (index < 0 || index >= project.clips.size() || !detachedSound(project.clips.at(index).audioSettings))
        return false;
    Clip& clip = project.clips[index];
    // Read before the entry is removed below.
    const QJsonValue volume = clip.audioSettings.value(QStringLiteral("detachedVolume"));
    clip.volume = volume.isDouble() ? volume.toDouble() : 1.0;
    clip.audioSettings.remove(QStringLiteral("detached"));
    clip.audioSettings.remove(QStringLiteral("detachedVolume"));
    return true;
}

bool audioKeyframesAt(const Project& project, const SelectionLists& lists, qint64 playhead, const QStringList& keys)
{
    // Without this test an empty selection would count as holding every keyframe.
    if (lists.clips.isEmpty() && lists.audio.isEmpty())
        return false;
    return eachSelected(project, lists, [&](const auto& clip, qint64 start) {
        const qint64 time = audioClipTime(clip, start, playhead);
        const QJsonObject held = clip.audioSettings.value(kKeys).toObject();
        return std::all_of(keys.begin(), keys.end(),
            [&](const QString& key) { return holdsKeyframeAt(held.value(key).toArray(), time); });
    });
}

void toggleAudioKeyframesIn(
    Project& project, const SelectionLists& lists, qint64 playhead, const QStringList& keys, bool on)
{
    eachSelected(project, lists, [&](auto& clip, qint64 start) {
        const qint64 time = audioClipTime(clip, start, playhead);
        // Sampled once, before any keyframe changes, so each key gets the value heard before the
        // toggle.
        const QJsonObject heard = heardAudioSettings(clip, time);
        QJsonObject held = clip.audioSettings.value(kKeys).toObject();
        for (const QString& key : keys) {
            QJsonArray keyframes = held.value(key).toArray();
            // Runs backwards so that a removal does not shift entries still to be visited. It also
            // runs when adding, so a second toggle on replaces the keyframe instead of doubling
            // it.
            for (qsizetype i = keyframes.size() - 1; i >= 0; --i) {
                if (keyframes.at(i).toObject().value(QStringLiteral("time")).toInteger(-1) == time)
                    keyframes.removeAt(i);
            }
            // The slot is looked up after the removal above, which may have moved it.
            if (on)
                keyframes.insert(
                    keyframeSlot(keyframes, double(time)), keyframe(time, withinRange(key, heard.value(key))));
            // An empty array must not stay: editClip takes a key present here as keyframed and
            // would write a keyframe on the next edit.
            if (keyframes.isEmpty())
                held.remove(key);
            else
                held.insert(key, keyframes);
        }
        clip.audioSettings.insert(kKeys, held);
        return true;
    });
}

} // namespace tesk
