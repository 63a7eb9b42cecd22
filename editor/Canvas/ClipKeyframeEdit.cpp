/*
 * Edits keyframe tracks stored under a "keys" object that maps each property to an array of time
 * and value entries. Visual tracks live in the transform's visual document and sound tracks in
 * audioSettings, and the clipboard object merges both. Each edit reads the keys out as a copy,
 * changes the copy and stores it back, so a refused move leaves the clip untouched. Times are on
 * the clip's media clock, which keyframeClockAt derives from a timeline position. Tracks are
 * expected in ascending time order, and insertions keep them so.
 */
#include "editor/Canvas/ClipKeyframeEdit.h"

#include "editor/Canvas/KeyframeSections.h"
#include "editor/Selection/ClipTransformEdit.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Matte.h"
#include "model/settings/VisualSettings.h"

#include <algorithm>
#include <functional>

namespace tesk {

namespace {

const QString& keysKey()
{
    static const QString key = QStringLiteral("keys");
    return key;
}

// Marks audio properties in the gathered object, so that they cannot collide with a visual
// property of the same name. The clip's own tracks are stored without it.
const QLatin1String kAudioPrefix("audio:");

qint64 entryTime(const QJsonValue& entry)
{
    // A missing or non-integer time reads as 0.
    return entry.toObject().value(QLatin1String("time")).toInteger(0);
}

// Position of the first entry whose time is not less than `time`.
qsizetype firstAtOrAfter(const QJsonArray& track, qint64 time)
{
    // Relies on ascending times. For a track at 0, 500 and 1000, time 600 gives 2 and time 2000
    // gives 3, the append position.
    qsizetype at = 0;
    while (at < track.size() && entryTime(track.at(at)) < time)
        ++at;
    return at;
}

bool hasEntryAt(const QJsonArray& track, qint64 time)
{
    // Looks at the whole track, so unlike firstAtOrAfter it does not depend on the order.
    return std::any_of(
        track.begin(), track.end(), [time](const QJsonValue& entry) { return entryTime(entry) == time; });
}

// Drops the properties left without keyframes, and the keyframe object once none is left.
void tidyKeys(QJsonObject& document)
{
    QJsonObject keys = keyframesOf(document);
    for (auto it = keys.begin(); it != keys.end();) {
        // erase already returns the next position, so the iterator advances only when nothing was
        // erased. A value that is not an array reads as empty and is dropped too.
        if (it.value().toArray().isEmpty())
            it = keys.erase(it);
        else
            ++it;
    }
    storeKeyframes(document, keys);
}

// The value a new keyframe of `key` takes: what the clip shows there, else the key's default,
// else the stored corner radius (for corner keys the clip has no value of its own for).
QJsonValue newKeyValue(const QString& key, const QJsonObject& shown, const ClipTransform& stored)
{
    const QJsonValue value = shown.value(key);
    if (!value.isUndefined())
        return value;
    // The prefix is ten characters long, so "gradeMask:" plus a name becomes "mask:" plus that
    // name, the form under which the default is looked up.
    if (key.startsWith(QLatin1String("gradeMask:")))
        return maskParameterDefault(QStringLiteral("mask:") + key.mid(10));
    if (colorProperty(key))
        return colorDefaults().value(key);
    if (key.startsWith(QLatin1String("mask:")))
        return maskParameterDefault(key);
    return stored.radius;
}

// Gathers (and with `remove` takes out) the entries at `time` of every enabled property of one
// keyframe object, last entry first.
void gatherFrom(QJsonObject& keys, qint64 time, bool remove, const QString& prefix,
    const std::function<bool(const QString&)>& enabled, QJsonObject& gathered)
{
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // Tracks of disabled properties are neither copied nor removed.
        if (!enabled(it.key()))
            continue;
        QJsonArray track = it.value().toArray();
        bool touched = false;
        // Walking backwards keeps the remaining indices valid after a removal. If several entries
        // share the time, the first in the track is gathered last and its value wins.
        for (qsizetype i = track.size() - 1; i >= 0; --i) {
            if (entryTime(track.at(i)) != time)
                continue;
            // Stores the bare value without its time, so a paste can put it anywhere.
            gathered.insert(prefix + it.key(), track.at(i).toObject().value(QLatin1String("value")));
            if (remove) {
                track.removeAt(i);
                touched = true;
            }
        }
        // The track is a copy, so a removal takes effect only once it is written back.
        if (touched)
            it.value() = track;
    }
}

// Moves the last entry at `from` of each enabled property to `to`. False when a moved property
// already holds `to`; `moved` tells whether anything went.
bool moveIn(QJsonObject& keys, qint64 from, qint64 to, const std::function<bool(const QString&)>& enabled, bool& moved)
{
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (!enabled(it.key()))
            continue;
        QJsonArray track = it.value().toArray();
        qsizetype last = -1;
        for (qsizetype i = 0; i < track.size(); ++i) {
            if (entryTime(track.at(i)) == from)
                last = i;
        }
        if (last < 0)
            continue;
        // Properties visited earlier may already have moved in this object when the refusal comes,
        // so callers must pass a copy and discard it on false.
        if (hasEntryAt(track, to))
            return false;
        // The entry is taken out before its new place is looked up. Moving 0 to 700 in a track at
        // 0, 500 and 1000 inserts at 1 of the shortened track; an index found beforehand would be
        // 2 and land after 1000. Other fields of the entry travel with it.
        QJsonObject entry = track.takeAt(last).toObject();
        entry.insert(QStringLiteral("time"), to);
        track.insert(firstAtOrAfter(track, to), entry);
        it.value() = track;
        moved = true;
    }
    return true;
}

} // namespace

QJsonObject keyframesOf(const QJsonObject& document)
{
    // A missing or non-object value gives an empty object, so callers need no check of their own.
    return document.value(keysKey()).toObject();
}

void storeKeyframes(QJsonObject& document, const QJsonObject& keys)
{
    // An empty object is removed rather than stored, so a document without keyframes has no "keys"
    // member.
    if (keys.isEmpty())
        document.remove(keysKey());
    else
        document.insert(keysKey(), keys);
}

qint64 keyframeClockAt(const Project& project, int index, qint64 time)
{
    const Clip& clip = project.clips.at(index);
    // Clamps the offset into the clip, then adds the in point. For a clip starting at 10000 with
    // in point 2000 and length 3000, a time of 11000 gives 3000, 5000 gives 2000 and 20000 gives
    // 5000.
    return addTime(clip.inMs, std::min(clip.length(), std::max<qint64>(0, subTime(time, project.startOf(index)))));
}

bool clipSpansTime(const Project& project, int index, qint64 time)
{
    const qint64 start = project.startOf(index);
    // The clip's end itself lies outside, so of two adjoining clips only the later one spans the
    // cut.
    return start <= time && time < addTime(start, project.clips.at(index).length());
}

QJsonArray withKeyframe(QJsonArray track, qint64 time, const QJsonValue& value)
{
    const qsizetype at = firstAtOrAfter(track, time);
    // An entry at the same time is replaced, not doubled. The replacement is a new object holding
    // only time and value.
    if (at < track.size() && entryTime(track.at(at)) == time)
        track.removeAt(at);
    track.insert(at, QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return track;
}

bool sectionKeyedAt(const Project& project, const QList<int>& clips, const QStringList& keys, qint64 playhead)
{
    for (const int index : clips) {
        if (index < 0 || index >= project.clips.size())
            return false;
        // Each clip has its own clock, so one playhead maps to a different key time per clip.
        const qint64 time = keyframeClockAt(project, index, playhead);
        const QJsonObject stored = keyframesOf(project.clips.at(index).transform.visual);
        for (const QString& key : keys) {
            if (!hasEntryAt(stored.value(key).toArray(), time))
                return false;
        }
    }
    // Also reached with an empty clip or key list, which therefore counts as keyed.
    return true;
}

KeyframeToggle toggleSectionKeyframes(
    Project& project, const QList<int>& clips, const QStringList& keys, qint64 playhead)
{
    // keys.first() is read below and needs a non-empty list.
    if (keys.isEmpty())
        return KeyframeToggle::Refused;
    // All checks run before the first change, so a refusal leaves every clip as it was.
    for (const int index : clips) {
        if (index < 0 || index >= project.clips.size())
            return KeyframeToggle::Refused;
        if (project.virtualAsset(project.clips.at(index).assetId))
            return KeyframeToggle::CompoundClip;
    }
    for (const int index : clips) {
        // The first key stands for the whole list, which is expected to come from one section.
        if (!keyframeSectionEnabled(project.clips.at(index).transform, keys.first()))
            return KeyframeToggle::Refused;
    }
    // Must be settled before the loop, whose first edit would change the answer. A selection keyed
    // only in part counts as not present, so the toggle completes it first and removes the keys on
    // the next call.
    const bool present = sectionKeyedAt(project, clips, keys, playhead);
    for (const int index : clips) {
        const qint64 time = keyframeClockAt(project, index, playhead);
        ClipTransform& transform = project.clips[index].transform;
        // Evaluated before this clip's tracks change, so a new key holds the value now shown at
        // that time.
        const QJsonObject shown
            = transformJson(evaluatedTransform(transform, time, kTransformReferenceWidth, kTransformReferenceHeight));
        QJsonObject stored = keyframesOf(transform.visual);
        for (const QString& key : keys) {
            QJsonArray track = stored.value(key).toArray();
            // Present means the tracks held an entry at exactly this time, and the ascending order
            // makes this index point at it.
            if (present)
                track.removeAt(firstAtOrAfter(track, time));
            else
                track = withKeyframe(track, time, newKeyValue(key, shown, transform));
            if (track.isEmpty())
                stored.remove(key);
            else
                stored.insert(key, track);
        }
        storeKeyframes(transform.visual, stored);
    }
    return KeyframeToggle::Applied;
}

QJsonObject gatherKeyframes(Clip& clip, qint64 time, bool remove)
{
    QJsonObject gathered;
    QJsonObject visualKeys = keyframesOf(clip.transform.visual);
    QJsonObject audioKeys = keyframesOf(clip.audioSettings);
    const ClipTransform& transform = clip.transform;
    gatherFrom(
        visualKeys, time, remove, QString(),
        [&transform](const QString& key) { return keyframeSectionEnabled(transform, key); }, gathered);
    gatherFrom(
        audioKeys, time, remove, kAudioPrefix, [&clip](const QString& key) { return audioFrameEnabled(clip, key); },
        gathered);
    // The tracks are written back only for a cut; a plain copy leaves the clip alone. tidyKeys
    // then clears the tracks the cut emptied.
    if (remove) {
        clip.transform.visual.insert(keysKey(), visualKeys);
        clip.audioSettings.insert(keysKey(), audioKeys);
        tidyKeys(clip.transform.visual);
        tidyKeys(clip.audioSettings);
    }
    return gathered;
}

void pasteKeyframes(Clip& clip, qint64 time, const QJsonObject& clipboard)
{
    QJsonObject visualKeys = keyframesOf(clip.transform.visual);
    QJsonObject audioKeys = keyframesOf(clip.audioSettings);
    for (auto it = clipboard.begin(); it != clipboard.end(); ++it) {
        const bool audio = it.key().startsWith(kAudioPrefix);
        const QString property = audio ? it.key().mid(kAudioPrefix.size()) : it.key();
        // Properties the target clip has not enabled are skipped silently, so a paste may apply
        // only part of the clipboard.
        if (audio ? !audioFrameEnabled(clip, property) : !keyframeSectionEnabled(clip.transform, property))
            continue;
        QJsonObject& keys = audio ? audioKeys : visualKeys;
        keys.insert(property, withKeyframe(keys.value(property).toArray(), time, it.value()));
    }
    clip.transform.visual.insert(keysKey(), visualKeys);
    clip.audioSettings.insert(keysKey(), audioKeys);
    tidyKeys(clip.transform.visual);
    tidyKeys(clip.audioSettings);
}

KeyframeMove moveKeyframes(Clip& clip, qint64 from, qint64 to)
{
    // Keeps the target between the in point and 1 ms before the out point: with 2000 and 5000, a
    // target of 9000 becomes 4999. Clamping comes before the comparison, so pushing a key at 4999
    // further right is reported as unchanged.
    to = std::min(subTime(clip.outMs, 1), std::max(clip.inMs, to));
    if (to == from)
        return KeyframeMove::Unchanged;
    QJsonObject visualKeys = keyframesOf(clip.transform.visual);
    QJsonObject audioKeys = keyframesOf(clip.audioSettings);
    const ClipTransform& transform = clip.transform;
    bool moved = false;
    // Both calls work on copies and share one flag. A collision in either set refuses the whole
    // move, and moving something in just one of them is enough to succeed.
    if (!moveIn(
            visualKeys, from, to, [&transform](const QString& key) { return keyframeSectionEnabled(transform, key); },
            moved)
        || !moveIn(
            audioKeys, from, to, [&clip](const QString& key) { return audioFrameEnabled(clip, key); }, moved)
        || !moved)
        return KeyframeMove::Refused;
    clip.transform.visual.insert(keysKey(), visualKeys);
    storeKeyframes(clip.audioSettings, audioKeys);
    return KeyframeMove::Moved;
}

} // namespace tesk
