/*
 * Packs a selection into one compound clip, opens such a clip for editing and dissolves it back
 * into its items. A compound is a virtual asset whose library entry holds a timeline id and a
 * snapshot of that timeline; packing writes both, opening copies the content into the project's
 * other timelines, and dissolving restores it and carries the clip's settings onto the items.
 * Packing and dissolving work on copies and hand over the new project only after it has passed
 * valid(), so a refusal leaves the caller's project as it was.
 */
#include "editor/Timeline/CompoundClips.h"

#include "editor/Selection/Clipboard.h"
#include "editor/Selection/ItemIds.h"
#include "editor/Timeline/CompoundRefresh.h"
#include "editor/Timeline/Timelines.h"
#include "model/ProjectRendering.h"
#include "model/ProjectTime.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <limits>

namespace tesk {

namespace {

// The most lanes of each kind, and text tracks, a timeline holds.
constexpr int kMaxLanes = 32;
constexpr int kMaxTextTracks = 256;

// The library key that makes an asset a compound: an entry without it, or with an empty value, is
// treated as plain media.
const QString kCompoundTimeline = QStringLiteral("compoundTimeline");

// The inner items of the compound clip `parent` that its window shows, placed relative to the
// clip's start, with the clip's switch, direction, gain, fades and transform carried onto them.
struct WindowContent {
    QList<Clip> clips;
    QList<MusicClip> music;
    QList<TextClip> texts;
};

// Cuts a clip or audio clip to the window of `parent`, which starts at 0, and carries the
// parent's switch, direction, gain and fades onto it; false when the window does not show it.
template <typename Item> bool takeIntoWindow(Item& item, const Clip& parent, double gain)
{
    // Start and length are read before cutToWindow changes the item, because the fades below are
    // worked out against the uncut item.
    const qint64 start = item.startMs;
    const qint64 length = item.length();
    const CompoundWindow window = compoundWindow(parent, start, addTime(start, length));
    if (window.empty())
        return false;
    cutToWindow(item, start, window);
    item.startMs = window.start;
    item.enabled = item.enabled && parent.enabled;
    // Two reversals cancel out: a reversed item inside a reversed compound plays forwards.
    item.reversed = item.reversed != parent.reversed;
    item.volume *= gain;
    inheritAudioFades(item, parent, subTime(window.lo, start), length);
    return true;
}

// Works on copies of the inner items, so neither the inner project nor the compound clip changes.
// Items outside the window are dropped, and the times returned count from the compound's start;
// dissolvedCompound adds the real start later.
WindowContent windowContent(const Project& inner, const Clip& compound, double outerOriginalVolume)
{
    WindowContent content;
    // Placed relative to the compound clip's start, as are its fades.
    Clip parent = compound;
    parent.startMs = 0;
    for (Clip item : inner.clips) {
        // The inner timeline's original sound level is lost when its clips move out, so it is
        // folded into their volume: a parent volume of 0.5 and an inner level of 0.8 scale each
        // clip by 0.4.
        if (!takeIntoWindow(item, parent, parent.volume * inner.originalVolume))
            continue;
        composeTransform(item.transform, parent.transform, true);
        content.clips.append(item);
    }
    // Audio-lane clips are not scaled by a timeline's original sound level, but the parent was.
    for (MusicClip item : inner.music) {
        if (takeIntoWindow(item, parent, parent.volume * outerOriginalVolume))
            content.music.append(item);
    }
    for (TextClip item : inner.texts) {
        // Text clips have no source range to cut, so the window sets just their start and
        // duration.
        const CompoundWindow window = compoundWindow(parent, item.startMs, addTime(item.startMs, item.durationMs));
        if (window.empty())
            continue;
        item.enabled = item.enabled && parent.enabled;
        item.startMs = window.start;
        item.durationMs = subTime(window.hi, window.lo);
        composeTransform(item.transform, parent.transform, false);
        content.texts.append(item);
    }
    return content;
}

} // namespace

// Walks the clips in the stored snapshot recursively. Plain media gives 0, so a compound of media
// gives 1 and a compound holding that one gives 2; results are capped at kMaxDepth + 1. Results
// are remembered and never dropped, so an instance must not be used after its project changes.
int CompoundDepths::depth(const QString& assetId)
{
    if (!m_project.virtualAsset(assetId))
        return 0;
    const auto known = m_known.constFind(assetId);
    if (known != m_known.cend())
        return known.value();
    // A compound met again inside itself would nest without end.
    if (m_visiting.contains(assetId))
        return kMaxDepth + 1;
    const QJsonObject state = m_project.compoundState(assetId);
    // Stays at the too-deep value when the compound has no stored content.
    int result = kMaxDepth + 1;
    if (!state.isEmpty()) {
        m_visiting.insert(assetId);
        int deepest = 0;
        const QJsonArray clips = state.value(QStringLiteral("clips")).toArray();
        for (const QJsonValue& clip : clips) {
            deepest = std::max(deepest, depth(clip.toObject().value(QStringLiteral("assetId")).toString()));
            // A depth of 8 inside already brings the result to the cap of 9, so further clips
            // cannot change it.
            if (deepest >= kMaxDepth)
                break;
        }
        // The set holds just the assets on the current path, which is what tells a cycle from a
        // compound used twice.
        m_visiting.remove(assetId);
        result = std::min(deepest + 1, kMaxDepth + 1);
    }
    m_known.insert(assetId, result);
    return result;
}

// Copies the selection into an inner timeline, removes it from a working copy of the project and
// puts one clip in its place. The outcome starts as Refused, so each plain early return reports a
// refusal.
CreatedCompound createdCompound(const Project& project, const SelectionLists& lists, const QString& name)
{
    CreatedCompound result;
    Project inner = selectionProject(project, lists);
    const qint64 length = inner.length();
    if (length <= 0)
        return result;
    CompoundDepths depths(inner);
    for (const Clip& clip : std::as_const(inner.clips)) {
        // The new compound adds one level on top of what it holds.
        if (depths.depth(clip.assetId) >= CompoundDepths::kMaxDepth) {
            result.outcome = CreatedCompound::Outcome::TooDeep;
            return result;
        }
    }

    Project working = project;
    // The code below reads start times straight from the clips, so the layout has to be explicit
    // first.
    working.makeExplicit();
    QSet<QString> clipIds;
    QSet<QString> musicIds;
    const QSet<QString> textIds(lists.texts.cbegin(), lists.texts.cend());
    qint64 earliest = std::numeric_limits<qint64>::max();
    // The lowest video lane the selection held: the compound goes back there when it fits.
    int lowestLane = -1;
    for (int index : lists.clips) {
        if (index < 0 || index >= working.clips.size())
            continue;
        // Ids are collected because removing clips shifts the indices of those behind them.
        clipIds.insert(working.clips.at(index).id);
        earliest = std::min(earliest, working.clips.at(index).startMs);
        const int lane = working.clips.at(index).lane;
        lowestLane = lowestLane < 0 ? lane : std::min(lowestLane, lane);
    }
    for (int index : lists.audio) {
        if (index < 0 || index >= working.music.size())
            continue;
        musicIds.insert(working.music.at(index).id);
        earliest = std::min(earliest, working.music.at(index).startMs);
    }
    for (const TextClip& clip : std::as_const(working.texts)) {
        if (textIds.contains(clip.id))
            earliest = std::min(earliest, clip.startMs);
    }

    const QString trimmed = name.trimmed().left(kMaxTimelineNameLength);
    inner.timelineId = newId();
    inner.timelineName = trimmed.isEmpty() ? QString::fromUtf8(kDefaultCompoundName) : trimmed;
    inner.timelineNameDefault = false;
    inner.timelineOrdinal = highestTimelineOrdinal(working) + 1;

    // The selected items go before the lane is tested, otherwise they would block their own place.
    working.clips.removeIf([&](const Clip& clip) { return clipIds.contains(clip.id); });
    working.music.removeIf([&](const MusicClip& clip) { return musicIds.contains(clip.id); });
    working.texts.removeIf([&](const TextClip& clip) { return textIds.contains(clip.id); });
    const qint64 end = addTime(earliest, length);
    // Clips that only touch the span leave it free: for a compound from 1000 to 4000, one ending
    // at 1000 or starting at 4000 is no obstacle. Without a selected video clip lowestLane is -1
    // and the lane counts as not free.
    const bool laneFree
        = lowestLane >= 0 && std::none_of(working.clips.cbegin(), working.clips.cend(), [&](const Clip& clip) {
              return clip.lane == lowestLane && clip.startMs < end && addTime(clip.startMs, clip.length()) > earliest;
          });
    // Only a compound that needs a new lane can run into the lane limit.
    if (!working.clips.isEmpty() && !laneFree && working.videoLaneCount >= kMaxLanes)
        return result;

    Asset asset;
    asset.id = newId();
    asset.path = QString::fromLatin1(kCompoundPathPrefix) + inner.timelineId;
    asset.durationMs = length;
    // One audio clip, or one clip whose asset has sound, is enough for the compound to count as
    // having sound.
    asset.hasAudio
        = !inner.music.isEmpty() || std::any_of(inner.clips.cbegin(), inner.clips.cend(), [&](const Clip& clip) {
              const Asset* media = inner.asset(clip.assetId);
              return media && media->hasAudio;
          });
    asset.width = project.canvasWidth;
    asset.height = project.canvasHeight;
    asset.frameRate = project.canvasFrameRate;
    asset.internalGenerated = true;
    working.assets.append(asset);

    Clip compound = makeClip(asset.id, 0, length);
    compound.startMs = earliest;
    // The old lane count is the index of the new top lane: with 3 lanes the compound goes to lane
    // 3 and the count becomes 4.
    if (laneFree)
        compound.lane = lowestLane;
    else
        compound.lane = working.clips.isEmpty() ? 0 : working.videoLaneCount++;
    working.clips.append(compound);
    // Set before the validity check, so the id means something only with Created.
    result.clipId = compound.id;

    // The entry ties the asset to its timeline: compoundSelected looks for the id, and
    // refreshCompoundAssets compares the snapshot to see whether the compound is out of date.
    working.library.insert(asset.id,
        QJsonObject{
            {QStringLiteral("name"), inner.timelineName},
            {kCompoundTimeline, inner.timelineId},
            {QStringLiteral("compoundSnapshot"), inner.captureTimeline()},
            {QStringLiteral("virtualCompound"), true},
            {QStringLiteral("precomposed"), false},
        });

    working.clearEmptyTracks();
    if (!working.valid())
        return result;
    result.outcome = CreatedCompound::Outcome::Created;
    result.project = std::move(working);
    return result;
}

bool compoundSelected(const Project& project, const SelectionLists& lists)
{
    if (lists.clips.size() != 1)
        return false;
    const int index = lists.clips.first();
    if (index < 0 || index >= project.clips.size())
        return false;
    const QString& assetId = project.clips.at(index).assetId;
    // A missing entry or key reads as an empty string through Qt's JSON defaults, so plain media
    // needs no test of its own.
    return !project.library.value(assetId).toObject().value(kCompoundTimeline).toString().isEmpty();
}

QString openedCompoundDraft(Project* project, const SelectionLists& lists)
{
    if (!compoundSelected(*project, lists))
        return {};
    const QString assetId = project->clips.at(lists.clips.first()).assetId;
    const QString id = project->library.value(assetId).toObject().value(kCompoundTimeline).toString();
    QJsonObject draft = project->compoundState(assetId);
    // The open timeline is never a compound's own content, and content without a timeline opens
    // nowhere.
    if (draft.isEmpty() || id == project->timelineId)
        return {};
    // The draft must carry the id from the library entry, since that is the id returned to the
    // caller.
    draft.insert(QStringLiteral("timelineId"), id);
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (qsizetype i = project->otherTimelines.size() - 1; i >= 0; --i) {
        if (project->otherTimelines.at(i).value(QStringLiteral("timelineId")).toString() == id)
            project->otherTimelines.removeAt(i);
    }
    project->otherTimelines.append(draft);
    return id;
}

// Restores the compound's content into a second project, cuts it to the clip's window and appends
// it to a copy of the outer project on shifted lanes. Broken limits end as Refused, a result that
// fails valid() as Invalid.
DissolvedCompound dissolvedCompound(const Project& project, int index)
{
    DissolvedCompound result;
    if (index < 0 || index >= project.clips.size())
        return result;
    const Clip& parent = project.clips.at(index);
    if (!project.asset(parent.assetId))
        return result;
    Project inner = project;
    inner.otherTimelines.clear();
    QString error;
    if (!inner.restoreTimeline(project.compoundState(parent.assetId), &error))
        return result;
    inner.makeExplicit();
    const WindowContent content = windowContent(inner, parent, project.originalVolume);

    // Taken from the untouched project, where index still points at the compound clip.
    const qint64 parentStart = project.startOf(index);
    Project outer = project;
    outer.makeExplicit();
    outer.clips.removeAt(index);

    if (outer.textTracks.size() + inner.textTracks.size() > kMaxTextTracks)
        return result;
    // Inner text tracks go behind the outer ones: with 3 outer tracks, inner lane 1 becomes lane
    // 4.
    const int textOffset = int(outer.textTracks.size());
    outer.textTracks.append(inner.textTracks);
    for (TextClip clip : content.texts) {
        clip.id = newId();
        clip.startMs = addTime(clip.startMs, parentStart);
        clip.lane += textOffset;
        outer.texts.append(clip);
    }

    // Empty lanes count here too, as they are cleared only at the end: 20 outer and 13 inner video
    // lanes are refused.
    if (outer.videoLaneCount + inner.videoLaneCount > kMaxLanes
        || outer.audioLaneCount + inner.audioLaneCount > kMaxLanes)
        return result;
    // When the compound was the last video clip, its content starts at lane 0 instead of above an
    // empty lane.
    const int videoOffset = outer.clips.isEmpty() ? 0 : outer.videoLaneCount;
    const int audioOffset = outer.music.isEmpty() ? 0 : outer.audioLaneCount;
    // Seams between dissolved clips follow both clips to their new ids.
    IdMap clipIds;
    // Every new id is handed out before the first seam is remapped, because a seam may name a clip
    // further down the list.
    for (const Clip& clip : content.clips)
        clipIds.remapped(clip.id);
    for (Clip clip : content.clips) {
        clip.id = clipIds.value(clip.id);
        remapSeam(&clip, clipIds);
        clip.startMs = addTime(clip.startMs, parentStart);
        clip.lane += videoOffset;
        outer.clips.append(clip);
    }
    for (MusicClip clip : content.music) {
        clip.id = newId();
        clip.startMs = addTime(clip.startMs, parentStart);
        clip.lane += audioOffset;
        outer.music.append(clip);
    }
    // Lane settings, such as the lock, move by the same offset as the clips, so each clip keeps
    // those of its inner lane.
    for (int lane = 0; lane < inner.videoLaneCount; ++lane)
        outer.track(false, lane + videoOffset) = inner.track(false, lane);
    for (int lane = 0; lane < inner.audioLaneCount; ++lane)
        outer.track(true, lane + audioOffset) = inner.track(true, lane);
    // The total follows the offset: 2 outer and 3 inner lanes give 5, or 3 when no outer clip is
    // left.
    outer.videoLaneCount = std::max(1, videoOffset + inner.videoLaneCount);
    outer.audioLaneCount = std::max(1, audioOffset + inner.audioLaneCount);

    outer.clearEmptyTracks();
    if (!outer.valid()) {
        result.outcome = DissolvedCompound::Outcome::Invalid;
        return result;
    }
    result.outcome = DissolvedCompound::Outcome::Dissolved;
    result.project = std::move(outer);
    return result;
}

} // namespace tesk
