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

const QString kCompoundTimeline = QStringLiteral("compoundTimeline");

// Where an item spanning [start, start + length) of a compound's timeline shows through the
// compound clip's window, relative to the clip's own start.
struct Cut {
    qint64 from = 0;
    qint64 to = 0;
    qint64 start = 0;

    bool empty() const { return from >= to; }
};

Cut cutToWindow(const Clip& parent, qint64 start, qint64 length)
{
    Cut cut;
    cut.from = std::max(start, parent.inMs);
    cut.to = std::min(addTime(start, length), parent.outMs);
    cut.start = parent.reversed ? subTime(parent.outMs, cut.to) : subTime(cut.from, parent.inMs);
    return cut;
}

// The item's media range cut to the window, in the item's own direction.
template <typename Item> void cutRange(Item& item, qint64 start, const Cut& cut)
{
    const qint64 in
        = item.reversed ? subTime(item.outMs, subTime(cut.to, start)) : addTime(item.inMs, subTime(cut.from, start));
    item.inMs = in;
    item.outMs = addTime(in, subTime(cut.to, cut.from));
}

// The inner items of the compound clip `parent` that its window shows, placed relative to the
// clip's start, with the clip's switch, direction, gain, fades and transform carried onto them.
struct WindowContent {
    QList<Clip> clips;
    QList<MusicClip> music;
    QList<TextClip> texts;
};

WindowContent windowContent(const Project& inner, const Clip& parent, double outerOriginalVolume)
{
    WindowContent content;
    // The items are placed relative to the parent's start, so its fades are too.
    Clip fadeSource = parent;
    fadeSource.startMs = 0;
    for (Clip item : inner.clips) {
        const qint64 start = item.startMs;
        const qint64 length = item.length();
        const Cut cut = cutToWindow(parent, start, length);
        if (cut.empty())
            continue;
        cutRange(item, start, cut);
        item.startMs = cut.start;
        item.enabled = item.enabled && parent.enabled;
        item.reversed = item.reversed != parent.reversed;
        item.volume = parent.volume * inner.originalVolume * item.volume;
        inheritAudioFades(item, fadeSource, subTime(cut.from, start), length);
        composeTransform(item.transform, parent.transform, true);
        content.clips.append(item);
    }
    for (MusicClip item : inner.music) {
        const qint64 start = item.startMs;
        const qint64 length = item.length();
        const Cut cut = cutToWindow(parent, start, length);
        if (cut.empty())
            continue;
        cutRange(item, start, cut);
        item.startMs = cut.start;
        item.enabled = item.enabled && parent.enabled;
        item.reversed = item.reversed != parent.reversed;
        // Audio-lane clips are not scaled by a timeline's original sound level, but the parent was.
        item.volume = parent.volume * outerOriginalVolume * item.volume;
        inheritAudioFades(item, fadeSource, subTime(cut.from, start), length);
        content.music.append(item);
    }
    for (TextClip item : inner.texts) {
        const Cut cut = cutToWindow(parent, item.startMs, item.durationMs);
        if (cut.empty())
            continue;
        item.enabled = item.enabled && parent.enabled;
        item.startMs = cut.start;
        item.durationMs = subTime(cut.to, cut.from);
        composeTransform(item.transform, parent.transform, false);
        content.texts.append(item);
    }
    return content;
}

} // namespace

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
    int result = kMaxDepth + 1;
    if (!state.isEmpty()) {
        m_visiting.insert(assetId);
        int deepest = 0;
        const QJsonArray clips = state.value(QStringLiteral("clips")).toArray();
        for (const QJsonValue& clip : clips) {
            deepest = std::max(deepest, depth(clip.toObject().value(QStringLiteral("assetId")).toString()));
            if (deepest >= kMaxDepth)
                break;
        }
        m_visiting.remove(assetId);
        result = std::min(deepest + 1, kMaxDepth + 1);
    }
    m_known.insert(assetId, result);
    return result;
}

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
    working.makeExplicit();
    QSet<QString> clipIds;
    QSet<QString> musicIds;
    const QSet<QString> textIds(lists.texts.cbegin(), lists.texts.cend());
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (int index : lists.clips) {
        if (index < 0 || index >= working.clips.size())
            continue;
        clipIds.insert(working.clips.at(index).id);
        earliest = std::min(earliest, working.clips.at(index).startMs);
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

    working.clips.removeIf([&](const Clip& clip) { return clipIds.contains(clip.id); });
    working.music.removeIf([&](const MusicClip& clip) { return musicIds.contains(clip.id); });
    working.texts.removeIf([&](const TextClip& clip) { return textIds.contains(clip.id); });
    if (!working.clips.isEmpty() && working.videoLaneCount >= kMaxLanes)
        return result;

    Asset asset;
    asset.id = newId();
    asset.path = QString::fromLatin1(kCompoundPathPrefix) + inner.timelineId;
    asset.durationMs = length;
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
    compound.lane = working.clips.isEmpty() ? 0 : working.videoLaneCount++;
    working.clips.append(compound);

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
    return !project.library.value(assetId).toObject().value(kCompoundTimeline).toString().isEmpty();
}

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

    const qint64 parentStart = project.startOf(index);
    Project outer = project;
    outer.makeExplicit();
    outer.clips.removeAt(index);

    if (outer.textTracks.size() + inner.textTracks.size() > kMaxTextTracks)
        return result;
    const int textOffset = int(outer.textTracks.size());
    outer.textTracks.append(inner.textTracks);
    for (TextClip clip : content.texts) {
        clip.id = newId();
        clip.startMs = addTime(clip.startMs, parentStart);
        clip.lane += textOffset;
        outer.texts.append(clip);
    }

    if (outer.videoLaneCount + inner.videoLaneCount > kMaxLanes
        || outer.audioLaneCount + inner.audioLaneCount > kMaxLanes)
        return result;
    const int videoOffset = outer.clips.isEmpty() ? 0 : outer.videoLaneCount;
    const int audioOffset = outer.music.isEmpty() ? 0 : outer.audioLaneCount;
    // Seams between dissolved clips follow both clips to their new ids.
    IdMap clipIds;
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
    for (int lane = 0; lane < inner.videoLaneCount; ++lane)
        outer.track(false, lane + videoOffset) = inner.track(false, lane);
    for (int lane = 0; lane < inner.audioLaneCount; ++lane)
        outer.track(true, lane + audioOffset) = inner.track(true, lane);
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
