/*
 * Carries timeline items and their settings between places: a selection becomes a small project of
 * its own, which is later merged into a target at the playhead, or one item's look and sound is
 * copied onto others. The selection's start times are rebased to zero, so pasting only has to add
 * the playhead. Pasting first merges media and timelines, which fills a map of renamed asset ids,
 * and then places clips that follow that map. Both kinds of paste work on a copy of the project,
 * so a refusal leaves the caller's project as it was. Properties run in two steps: the copy strips
 * what belongs to the source alone, and the paste puts back what belongs to each receiving item.
 */
#include "editor/Selection/Clipboard.h"

#include "editor/Canvas/AdjustmentLayers.h"
#include "editor/Selection/ItemIds.h"
#include "editor/Timeline/Timelines.h"
#include "model/AssetsInUse.h"
#include "model/ProjectTime.h"
#include "model/settings/Schema.h"
#include "platform/PathIdentity.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <limits>

namespace tesk {

namespace {

// The highest lane index of the video and the audio lanes, and of the text tracks.
constexpr int kLastLane = 31;
constexpr int kLastTextTrack = 255;

const QString kSeamTransition = QStringLiteral("seamTransition");

// Ranges are half-open, so clips that touch do not collide: 0 to 1000 and 1000 to 2000 are free of
// each other, while a start of 999 would overlap.
bool overlaps(qint64 start, qint64 length, qint64 otherStart, qint64 otherLength)
{
    return start < addTime(otherStart, otherLength) && otherStart < addTime(start, length);
}

template <typename Item> bool laneTaken(const QList<Item>& items, int lane, qint64 start, qint64 length)
{
    return std::any_of(items.cbegin(), items.cend(),
        [&](const Item& item) { return item.lane == lane && overlaps(start, length, item.startMs, item.length()); });
}

// Text clips carry their length in durationMs, so they are compared here and not through
// laneTaken, which asks each item for length().
bool textTrackTaken(const Project& project, int lane, qint64 start, qint64 length)
{
    return std::any_of(project.texts.cbegin(), project.texts.cend(), [&](const TextClip& clip) {
        return clip.lane == lane && overlaps(start, length, clip.startMs, clip.durationMs);
    });
}

// The first text track from `first` where a text clip of `length` ms at `start` fits, appending
// default tracks to `project` as the search reaches them; -1 when none up to the last one does.
int firstFreeTextTrack(Project* project, int first, qint64 start, qint64 length)
{
    for (int lane = std::max(first, 0); lane <= kLastTextTrack; ++lane) {
        // Tracks must exist up to `lane` before its lock is read. With 2 tracks and a search from
        // lane 4, three are appended. They stay in the project even when the search moves on or
        // fails, so callers should pass a copy they can drop.
        while (project->textTracks.size() <= lane)
            project->textTracks.append(TrackState{});
        if (!project->textLaneLocked(lane) && !textTrackTaken(*project, lane, start, length))
            return lane;
    }
    return -1;
}

// The one test for settings tied to a clip's own sound, such as separationSourceAsset. Copying
// strips these keys and pasting keeps the receiver's, so both sides have to use the same test.
bool startsWithOwnSoundKey(const QString& key)
{
    return key.startsWith(QLatin1String("separation")) || key.startsWith(QLatin1String("detached"));
}

QJsonObject withoutOwnSoundKeys(QJsonObject settings)
{
    // erase() already returns the entry after the removed one, so the iterator advances by hand
    // only when a key is kept; doing both would skip an entry.
    for (auto it = settings.begin(); it != settings.end();) {
        if (startsWithOwnSoundKey(it.key()))
            it = settings.erase(it);
        else
            ++it;
    }
    return settings;
}

// The library entry an asset travels with: the target's folders differ, so the folder stays behind.
QJsonObject travellingEntry(const Project& project, const QString& assetId)
{
    // An asset without a library entry gives an empty object here, which mergeMedia takes to mean
    // there is nothing to store.
    QJsonObject entry = project.library.value(assetId).toObject();
    entry.remove(QStringLiteral("folder"));
    return entry;
}

// Whether an asset of the clipboard is the target's asset of the same id: the same file, or for
// an asset without a file (a compound clip) the same content.
bool sameMedia(const Project& target, const Asset& ours, const Project& clipboard, const Asset& theirs)
{
    // When only one of the two has a file they count as different media; the library entries are
    // compared only when both paths are empty.
    if (!ours.path.isEmpty() || !theirs.path.isEmpty())
        return !ours.path.isEmpty() && !theirs.path.isEmpty() && platform::samePath(ours.path, theirs.path);
    return travellingEntry(target, ours.id) == travellingEntry(clipboard, theirs.id);
}

// Points `object`'s member `key` at the new id of an asset that came under one.
void followAsset(QJsonObject* object, const QString& key, const IdMap& assetIds)
{
    // A missing or non-string value reads as an empty string and is left alone, as is an id that
    // was not renamed.
    const QString id = object->value(key).toString();
    if (!id.isEmpty() && assetIds.contains(id))
        object->insert(key, assetIds.value(id));
}

void followAsset(QJsonObject* object, const QString& member, const QString& key, const IdMap& assetIds)
{
    // Without this check a missing member would be inserted as an empty object.
    if (!object->value(member).isObject())
        return;
    // QJsonObject hands out values, not references, so the nested object is changed as a copy and
    // has to be written back.
    QJsonObject inner = object->value(member).toObject();
    followAsset(&inner, key, assetIds);
    object->insert(member, inner);
}

// A clip's references to assets besides its own, as the rule for assets in use reads them: the
// retimed clip's source and the separated sound's.
template <typename Item> void followAssets(Item* clip, const IdMap& assetIds)
{
    if (assetIds.contains(clip->assetId))
        clip->assetId = assetIds.value(clip->assetId);
    followAsset(&clip->timing, QStringLiteral("sourceAsset"), assetIds);
    followAsset(&clip->audioSettings, QStringLiteral("separationSourceAsset"), assetIds);
}

// A stored timeline (a compound's content, or another timeline) whose clips follow the assets that
// came under new ids.
QJsonObject followingAssets(QJsonObject timeline, const IdMap& assetIds)
{
    // Does on stored JSON what followAssets does on live clips: the clip's asset, the retimed
    // source and the separated sound's source. A new kind of asset reference has to be added in
    // both places.
    for (const QString& list : {QStringLiteral("clips"), QStringLiteral("music")}) {
        QJsonArray items = timeline.value(list).toArray();
        for (QJsonValueRef value : items) {
            QJsonObject item = value.toObject();
            followAsset(&item, QStringLiteral("assetId"), assetIds);
            followAsset(&item, QStringLiteral("timing"), QStringLiteral("sourceAsset"), assetIds);
            followAsset(&item, QStringLiteral("audioSettings"), QStringLiteral("separationSourceAsset"), assetIds);
            // Assigning through the QJsonValueRef writes the changed item back into `items`;
            // `item` itself is only a copy.
            value = item;
        }
        if (timeline.contains(list))
            timeline.insert(list, items);
    }
    return timeline;
}

// Appends the assets (with their library entries, the folder left out) and the other timelines of
// `clipboard` that `target` lacks. An asset whose id the target gives to other media (projects
// made apart can hold the same id) comes under a new id, entered in `assetIds` for the pasted
// clips to follow.
void mergeMedia(Project* target, const Project& clipboard, IdMap* assetIds)
{
    // Points at the target's own assets for comparison; null marks an id taken by an asset added
    // in this merge. The pointers hold only while target->assets is untouched, which is why new
    // assets gather in `added` and are appended after the loop.
    QHash<QString, const Asset*> present;
    for (const Asset& asset : std::as_const(target->assets))
        present.insert(asset.id, &asset);
    QList<Asset> added;
    QHash<QString, QJsonObject> entries;
    for (Asset asset : clipboard.assets) {
        const QString id = asset.id;
        const auto same = present.constFind(id);
        if (same != present.cend() && *same != nullptr && sameMedia(*target, **same, clipboard, asset))
            continue;
        if (same != present.cend())
            asset.id = assetIds->remapped(id);
        present.insert(asset.id, nullptr);
        // Looked up by the id the clipboard used, since the asset may just have been renamed, but
        // stored under the new one.
        added.append(asset);
        // A compound clip's content lives only in its asset's entry.
        const QJsonObject entry = travellingEntry(clipboard, id);
        if (!entry.isEmpty())
            entries.insert(asset.id, entry);
    }
    target->assets.append(added);
    // Every new id is known only now: a compound's clips may use an asset listed after it.
    const QString snapshotKey = QStringLiteral("compoundSnapshot");
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->value(snapshotKey).isObject())
            entry->insert(snapshotKey, followingAssets(entry->value(snapshotKey).toObject(), *assetIds));
        for (const QString& origin : assetOriginKeys())
            followAsset(&*entry, origin, *assetIds);
        target->library.insert(entry.key(), *entry);
    }
    // Starts with the target's current timeline, so that one is not added a second time as another
    // timeline. Timelines are matched by id alone.
    QSet<QString> timelineIds{target->timelineId};
    for (const QJsonObject& timeline : std::as_const(target->otherTimelines))
        timelineIds.insert(timeline.value(QStringLiteral("timelineId")).toString());
    for (const QJsonObject& timeline : clipboard.otherTimelines) {
        const QString id = timeline.value(QStringLiteral("timelineId")).toString();
        if (timelineIds.contains(id))
            continue;
        timelineIds.insert(id);
        target->otherTimelines.append(followingAssets(timeline, *assetIds));
    }
}

} // namespace

// Copies the whole project before emptying its item lists, so assets, library and other timelines
// travel along for mergeMedia to pick from. Lanes are kept as they are; only times are rebased.
Project selectionProject(const Project& project, const SelectionLists& lists)
{
    Project selection = project;
    selection.makeExplicit();
    selection.clips.clear();
    selection.music.clear();
    selection.texts.clear();
    selection.markers.clear();
    for (int index : lists.clips) {
        if (index < 0 || index >= project.clips.size())
            continue;
        Clip clip = project.clips.at(index);
        // The start is asked of the source project by the source index, because the clip gets a
        // different index in the selection.
        clip.startMs = project.startOf(index);
        selection.clips.append(clip);
    }
    for (int index : lists.audio) {
        if (index >= 0 && index < project.music.size())
            selection.music.append(project.music.at(index));
    }
    if (!lists.texts.isEmpty()) {
        const QSet<QString> ids(lists.texts.cbegin(), lists.texts.cend());
        for (const TextClip& clip : project.texts) {
            if (ids.contains(clip.id))
                selection.texts.append(clip);
        }
    }
    // Rebases across all three lists together, keeping their offsets: starts of 3000 and 4500
    // become 0 and 1500. With nothing selected the maximum remains, but then no item exists to
    // subtract it from.
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const Clip& clip : std::as_const(selection.clips))
        earliest = std::min(earliest, clip.startMs);
    for (const MusicClip& clip : std::as_const(selection.music))
        earliest = std::min(earliest, clip.startMs);
    for (const TextClip& clip : std::as_const(selection.texts))
        earliest = std::min(earliest, clip.startMs);
    for (Clip& clip : selection.clips)
        clip.startMs = subTime(clip.startMs, earliest);
    for (MusicClip& clip : selection.music)
        clip.startMs = subTime(clip.startMs, earliest);
    for (TextClip& clip : selection.texts)
        clip.startMs = subTime(clip.startMs, earliest);
    selection.clearEmptyTracks();
    return selection;
}

// Searches upwards only, so an item never lands below the lane it asks for. Locked lanes are
// passed over even when the project has no items; -1 means every lane from `first` to the last is
// locked or taken.
int firstFreeLane(const Project& project, bool audio, int first, qint64 start, qint64 length)
{
    const bool empty = audio ? project.music.isEmpty() : project.clips.isEmpty();
    for (int lane = std::max(first, 0); lane <= kLastLane; ++lane) {
        if (project.track(audio, lane).locked)
            continue;
        if (empty)
            return lane;
        const bool taken
            = audio ? laneTaken(project.music, lane, start, length) : laneTaken(project.clips, lane, start, length);
        if (!taken)
            return lane;
    }
    return -1;
}

// Items are placed one at a time into `working`, so each search also sees those pasted before it.
// An item copied at 1500 and pasted at playhead 5000 starts at 6500.
PastedClips pastedClips(const Project& target, const Project& clipboard, qint64 playhead)
{
    PastedClips result;
    if (clipboard.clips.isEmpty() && clipboard.music.isEmpty() && clipboard.texts.isEmpty())
        return result;
    Project working = target;
    working.makeExplicit();
    IdMap assetIds;
    mergeMedia(&working, clipboard, &assetIds);
    // The current timeline is not in otherTimelines, hence the one subtracted from the limit.
    if (working.assets.size() > kMaxProjectAssets || working.otherTimelines.size() > kMaxTimelines - 1) {
        result.outcome = PastedClips::Outcome::TooMany;
        return result;
    }
    // Set ahead of the loops so that every early return below reports a missing lane. The index
    // and id lists may be partly filled by then and mean something only once the outcome is
    // Pasted.
    result.outcome = PastedClips::Outcome::NoLane;
    IdMap clipIds;
    // All new clip ids are made before any clip is placed, so remapSeam gets the full map even for
    // a clip that comes later in the list.
    for (const Clip& clip : clipboard.clips)
        clipIds.remapped(clip.id);
    // Shared by the three loops below, so video, audio and text items that were grouped together
    // end up in the same new group.
    IdMap groupIds;
    for (Clip clip : clipboard.clips) {
        clip.id = clipIds.value(clip.id);
        followAssets(&clip, assetIds);
        clip.groupId = groupIds.remapped(clip.groupId);
        clip.startMs = addTime(clip.startMs, playhead);
        remapSeam(&clip, clipIds);
        clip.lane = firstFreeLane(working, false, clip.lane, clip.startMs, clip.length());
        if (clip.lane < 0)
            return result;
        working.videoLaneCount = std::max(working.videoLaneCount, clip.lane + 1);
        // The index is taken before the append, when the size equals the position the clip is
        // about to get.
        result.clips.append(int(working.clips.size()));
        working.clips.append(clip);
    }
    for (MusicClip clip : clipboard.music) {
        clip.id = newId();
        followAssets(&clip, assetIds);
        clip.groupId = groupIds.remapped(clip.groupId);
        clip.startMs = addTime(clip.startMs, playhead);
        clip.lane = firstFreeLane(working, true, clip.lane, clip.startMs, clip.length());
        if (clip.lane < 0)
            return result;
        working.audioLaneCount = std::max(working.audioLaneCount, clip.lane + 1);
        result.audio.append(int(working.music.size()));
        working.music.append(clip);
    }
    for (TextClip clip : clipboard.texts) {
        clip.id = newId();
        clip.groupId = groupIds.remapped(clip.groupId);
        clip.startMs = addTime(clip.startMs, playhead);
        if (clip.lane > kLastTextTrack)
            return result;
        clip.lane = firstFreeTextTrack(&working, clip.lane, clip.startMs, clip.durationMs);
        if (clip.lane < 0)
            return result;
        result.texts.append(clip.id);
        working.texts.append(clip);
    }
    result.outcome = PastedClips::Outcome::Pasted;
    result.project = std::move(working);
    return result;
}

// Takes one source: the first valid clip, else the first valid audio clip, else the first listed
// text. Fields the source does not supply keep their earlier values, so fromClip and fromText
// decide which ones count.
bool copyProperties(const Project& project, const SelectionLists& lists, CopiedProperties* properties)
{
    const auto validIndex = [](const QList<int>& indices, qsizetype size) {
        for (int index : indices) {
            if (index >= 0 && index < size)
                return index;
        }
        return -1;
    };
    const int clip = validIndex(lists.clips, project.clips.size());
    const int audio = validIndex(lists.audio, project.music.size());
    if (clip < 0 && audio < 0) {
        if (lists.texts.isEmpty())
            return false;
        const auto text = std::find_if(project.texts.cbegin(), project.texts.cend(),
            [&lists](const TextClip& candidate) { return candidate.id == lists.texts.constFirst(); });
        if (text == project.texts.cend())
            return false;
        properties->transform = text->transform;
        properties->fontSize = text->fontSize;
        properties->highlights = text->highlights;
        properties->fromClip = false;
        properties->fromText = true;
        return true;
    }
    properties->fromText = false;
    properties->fromClip = clip >= 0;
    if (clip >= 0) {
        const Clip& source = project.clips.at(clip);
        properties->transform = source.transform;
        // A seam transition belongs to the clip that holds it, so it is not copied;
        // pasteProperties keeps the receiver's own.
        properties->transform.visual.remove(kSeamTransition);
        properties->volume = source.volume;
        properties->audioSettings = withoutOwnSoundKeys(source.audioSettings);
    } else {
        const MusicClip& source = project.music.at(audio);
        properties->volume = source.volume;
        properties->audioSettings = withoutOwnSoundKeys(source.audioSettings);
    }
    return true;
}

// The result is the copied settings plus the receiver's own sound keys, which win over copied
// ones. Any other setting that only the receiver had is dropped.
QJsonObject mergedAudioSettings(const QJsonObject& copied, const QJsonObject& own)
{
    QJsonObject merged = copied;
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        if (startsWithOwnSoundKey(it.key()))
            merged.insert(it.key(), it.value());
    }
    return merged;
}

bool pasteProperties(Project* project, const SelectionLists& lists, const CopiedProperties& copied, bool filterOnly)
{
    const bool clipsSelected = !lists.clips.isEmpty() || !lists.audio.isEmpty();
    // Text properties go only to texts, and clip or audio properties only to clips and audio, so a
    // selection mixing texts with either is refused whichever was copied. An empty selection
    // passes and changes nothing.
    if (copied.fromText ? clipsSelected : !lists.texts.isEmpty())
        return false;
    // fromClip is tested first because `transform` may still hold an earlier copy's values when
    // the source was an audio clip.
    const bool filterMode
        = copied.fromClip && copied.transform.visual.value(QStringLiteral("gradeFilterLayer")).toBool();
    if (filterMode != filterOnly)
        return false;
    Project working = *project;
    if (!lists.texts.isEmpty()) {
        const QSet<QString> ids(lists.texts.cbegin(), lists.texts.cend());
        for (TextClip& clip : working.texts) {
            if (!ids.contains(clip.id))
                continue;
            clip.transform = copied.transform;
            clip.fontSize = copied.fontSize;
            clip.highlights = copied.highlights;
        }
    }
    const QString opacity = QStringLiteral("opacity");
    const QString keysKey = QStringLiteral("keys");
    const QString adjustmentKey = QStringLiteral("gradeAdjustmentLayer");
    for (int index : lists.clips) {
        if (index < 0 || index >= working.clips.size())
            continue;
        Clip& clip = working.clips[index];
        if (filterMode) {
            // A filter layer takes only the opacity, keyframes included.
            QJsonObject& visual = clip.transform.visual;
            visual.insert(opacity, copied.transform.visual.value(opacity).toDouble(settings::kOpacityDefault));
            QJsonObject keys = visual.value(keysKey).toObject();
            const QJsonObject copiedKeys = copied.transform.visual.value(keysKey).toObject();
            // The receiver's opacity keyframes are replaced or removed, never merged, as leftover
            // ones would not match the opacity just written. Its other keyframes stay.
            if (copiedKeys.contains(opacity))
                keys.insert(opacity, copiedKeys.value(opacity));
            else
                keys.remove(opacity);
            if (keys.isEmpty())
                visual.remove(keysKey);
            else
                visual.insert(keysKey, keys);
            continue;
        }
        if (clip.filterLayer())
            continue;
        clip.volume = copied.volume;
        clip.audioSettings = mergedAudioSettings(copied.audioSettings, clip.audioSettings);
        // An audio source has no transform to give, so a clip receives only its volume and sound
        // settings.
        if (!copied.fromClip)
            continue;
        // Both values must be read before the transform is overwritten, since they describe the
        // receiving clip and are put back afterwards.
        const QJsonValue seam = clip.transform.visual.value(kSeamTransition);
        const bool adjustment = clip.adjustmentLayer();
        clip.transform = copied.transform;
        if (!seam.isUndefined())
            clip.transform.visual.insert(kSeamTransition, seam);
        // Whether a clip is an adjustment layer is the receiver's own trait: pasting from an
        // adjustment layer does not turn an ordinary clip into one, nor the reverse.
        if (adjustment)
            clip.transform.visual.insert(adjustmentKey, true);
        else
            clip.transform.visual.remove(adjustmentKey);
    }
    if (!filterMode) {
        for (int index : lists.audio) {
            if (index < 0 || index >= working.music.size())
                continue;
            MusicClip& clip = working.music[index];
            clip.volume = copied.volume;
            clip.audioSettings = mergedAudioSettings(copied.audioSettings, clip.audioSettings);
        }
    }
    *project = std::move(working);
    // True means the paste was allowed, not that something changed: invalid indices and skipped
    // filter layers are passed over silently.
    return true;
}

} // namespace tesk
