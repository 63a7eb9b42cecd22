/*
 * Turns action names into verbs and applies some of those verbs directly to a Project, addressing
 * clips and audio clips by index and texts by id. Nothing is kept between calls: the project and
 * the selection lists come in as arguments. Indices outside the project are skipped, so a stale
 * selection does not read past a list. toggleEnabled and setGroup edit in place, while detachAudio
 * and replaceAsset can fail halfway and therefore work on a copy that replaces the project at the
 * end.
 */
#include "editor/Selection/SelectionActions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

namespace tesk {

namespace {

// The highest audio lane index a timeline has.
constexpr int kLastAudioLane = 31;

template <typename Items> bool validIndex(const Items& items, int index)
{
    return index >= 0 && index < items.size();
}

} // namespace

SelectionVerb selectionVerb(const QString& action)
{
    // Names are compared whole and case-sensitively. The array size must equal the number of rows,
    // since a spare slot would pair a null name with the first verb.
    static const std::array<std::pair<const char16_t*, SelectionVerb>, 15> verbs{{
        {u"copy", SelectionVerb::Copy},
        {u"cut", SelectionVerb::Cut},
        {u"paste", SelectionVerb::Paste},
        {u"copyProperties", SelectionVerb::CopyProperties},
        {u"pasteProperties", SelectionVerb::PasteProperties},
        {u"compound", SelectionVerb::Compound},
        {u"dissolve", SelectionVerb::Dissolve},
        {u"reveal", SelectionVerb::Reveal},
        {u"relink", SelectionVerb::Relink},
        {u"delete", SelectionVerb::Delete},
        {u"disable", SelectionVerb::Disable},
        {u"group", SelectionVerb::Group},
        {u"ungroup", SelectionVerb::Ungroup},
        {u"detachAudio", SelectionVerb::DetachAudio},
        {u"replace", SelectionVerb::Replace},
    }};
    for (const auto& [name, verb] : verbs) {
        if (action == QStringView(name))
            return verb;
    }
    return SelectionVerb::Unknown;
}

bool allowedWhileBusy(SelectionVerb verb)
{
    return verb == SelectionVerb::Copy || verb == SelectionVerb::CopyProperties || verb == SelectionVerb::Reveal;
}

// An index that no longer fits its list is passed over, so the search goes on to the next entry
// and then to the audio clips.
QString selectedMediaAsset(const Project& project, const SelectionLists& lists)
{
    for (int index : lists.clips) {
        if (validIndex(project.clips, index))
            return project.clips.at(index).assetId;
    }
    for (int index : lists.audio) {
        if (validIndex(project.music, index))
            return project.music.at(index).assetId;
    }
    return {};
}

void toggleEnabled(Project* project, const SelectionLists& lists)
{
    const QSet<QString> texts(lists.texts.cbegin(), lists.texts.cend());
    // Becomes the new enabled state of every selected item. One enabled item among three makes it
    // false, so all three end up disabled; with all three disabled it stays true and they are
    // enabled. All kinds are read before the first write, because writing earlier would change the
    // answer.
    bool allDisabled = true;
    for (int index : lists.clips) {
        if (validIndex(project->clips, index))
            allDisabled = allDisabled && !project->clips.at(index).enabled;
    }
    for (int index : lists.audio) {
        if (validIndex(project->music, index))
            allDisabled = allDisabled && !project->music.at(index).enabled;
    }
    for (const TextClip& clip : std::as_const(project->texts)) {
        if (texts.contains(clip.id))
            allDisabled = allDisabled && !clip.enabled;
    }
    for (int index : lists.clips) {
        if (validIndex(project->clips, index))
            project->clips[index].enabled = allDisabled;
    }
    for (int index : lists.audio) {
        if (validIndex(project->music, index))
            project->music[index].enabled = allDisabled;
    }
    for (TextClip& clip : project->texts) {
        if (texts.contains(clip.id))
            clip.enabled = allDisabled;
    }
}

void setGroup(Project* project, const SelectionLists& lists, const QString& groupId)
{
    for (int index : lists.clips) {
        if (validIndex(project->clips, index))
            project->clips[index].groupId = groupId;
    }
    for (int index : lists.audio) {
        if (validIndex(project->music, index))
            project->music[index].groupId = groupId;
    }
    // Texts are selected by id, not by index, so the project's texts are scanned against a set.
    const QSet<QString> texts(lists.texts.cbegin(), lists.texts.cend());
    for (TextClip& clip : project->texts) {
        if (texts.contains(clip.id))
            clip.groupId = groupId;
    }
}

bool detachAudio(Project* project, const QList<int>& clips)
{
    Project working = *project;
    // With no audio clips, lanes are handed out from 0; otherwise from the first index past the
    // present lanes, so the new sound cannot overlap existing audio.
    const int firstLane = working.music.isEmpty() ? 0 : working.audioLaneCount;
    int nextLane = firstLane;
    QHash<int, int> audioLaneOf;
    bool detached = false;
    for (int index : clips) {
        if (!validIndex(working.clips, index))
            continue;
        Clip& clip = working.clips[index];
        const Asset* asset = working.asset(clip.assetId);
        // Clips without sound of their own are skipped rather than failing the whole call.
        if (!asset || !asset->hasAudio || asset->stillImage)
            continue;
        // Clips of one video lane share one new audio lane. With 31 audio lanes in use, clips on
        // two video lanes ask for 31 and then 32; the second is too high, and the copy is dropped.
        auto lane = audioLaneOf.constFind(clip.lane);
        if (lane == audioLaneOf.constEnd()) {
            if (nextLane > kLastAudioLane)
                return false;
            lane = audioLaneOf.insert(clip.lane, nextLane++);
        }
        MusicClip sound;
        sound.id = newId();
        sound.assetId = clip.assetId;
        sound.startMs = clip.startMs;
        sound.inMs = clip.inMs;
        sound.outMs = clip.outMs;
        sound.fadeInMs = clip.fadeInMs;
        sound.fadeOutMs = clip.fadeOutMs;
        sound.audioFades = clip.audioFades;
        sound.reversed = clip.reversed;
        // Copied before the clip gets its detached marks below, so the new audio clip does not
        // carry them.
        sound.audioSettings = clip.audioSettings;
        sound.timing = clip.timing;
        // The project-wide original volume is folded in: a clip at 0.5 with originalVolume 0.8
        // gives 0.4.
        sound.volume = clip.volume * working.originalVolume;
        sound.enabled = true;
        sound.lane = lane.value();
        working.music.append(sound);
        clip.audioSettings.insert(QStringLiteral("detached"), true);
        // Stores the clip's own volume, without originalVolume, and must run before the volume is
        // zeroed.
        clip.audioSettings.insert(QStringLiteral("detachedVolume"), clip.volume);
        clip.volume = 0.0;
        detached = true;
    }
    if (!detached)
        return false;
    working.audioLaneCount = nextLane;
    *project = std::move(working);
    return true;
}

bool replaceAsset(Project* project, const SelectionLists& lists, const QString& value)
{
    bool number = false;
    const int index = value.toInt(&number, 10);
    if (!number || !validIndex(project->assets, index))
        return false;
    const Asset asset = project->assets.at(index);
    Project working = *project;
    for (int clipIndex : lists.clips) {
        if (!validIndex(working.clips, clipIndex))
            continue;
        Clip& clip = working.clips[clipIndex];
        // Read before the media range is rewritten, as the new out point is built from it.
        const qint64 length = clip.length();
        // A still image fits any length. Other media must last at least as long as the clip: for a
        // length of 4000, 3999 ms is refused and 4000 ms gives the range 0 to 4000.
        if (asset.audioOnly || (!asset.stillImage && asset.durationMs < length))
            return false;
        clip.assetId = asset.id;
        clip.inMs = 0;
        clip.outMs = length;
    }
    for (int musicIndex : lists.audio) {
        if (!validIndex(working.music, musicIndex))
            continue;
        MusicClip& clip = working.music[musicIndex];
        const qint64 length = clip.length();
        // Audio clips have no exception for still images: the asset needs sound and enough
        // duration.
        if (!asset.hasAudio || asset.durationMs < length)
            return false;
        clip.assetId = asset.id;
        clip.inMs = 0;
        clip.outMs = length;
    }
    *project = std::move(working);
    return true;
}

} // namespace tesk
