/*
 * Replaces compound clips by the content of their timelines, so that the result can be handled as
 * one flat project. Seam transitions are resolved first; then the clips are walked from the lowest
 * lane up, and each one on a virtual asset is expanded through a window that cuts, moves and
 * transforms the inner items. Inner content is flattened the same way with one level less and
 * cached by asset and depth. Visibility, mute, solo and volume are worked into the copied items,
 * since the output starts with fresh video and audio track states.
 */
#include "model/ProjectRendering.h"

#include "model/ProjectTime.h"
#include "model/SeamTransitions.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QPair>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace tesk {

namespace {

// Expansion stops once the flattened project holds more than this many clips
// or music clips.
constexpr qsizetype kMaxExpandedItems = 2048;

// The content of one compound asset at one depth depends only on the
// project-wide parts, which every level of one flattening shares, so each is
// flattened once however often it is placed.
using ContentCache = QHash<QPair<QString, int>, std::optional<Project>>;

// Calls compoundContent by way of the stage below and is called by it in turn. Depth falls by one
// per level, so timelines that contain each other still come to an end.
Project flattened(const Project& project, int depth, ContentCache& cache);

// The part of the item's media range that shows through `window`, in the item's own direction.
template <typename AnyClip> void cutRange(AnyClip& item, qint64 start, const CompoundWindow& window)
{
    // Example: an item at 2000 with media 1000 to 5000, seen through 3000 to 4000, keeps 2000 to
    // 3000 when it runs forward and 3000 to 4000 when reversed.
    const qint64 in = item.reversed ? subTime(item.outMs, subTime(window.hi, start))
                                    : addTime(item.inMs, subTime(window.lo, start));
    item.inMs = in;
    item.outMs = addTime(in, subTime(window.hi, window.lo));
}

// Indexes of the clips by lane, list order kept within a lane.
std::vector<qsizetype> laneOrder(const QList<Clip>& clips)
{
    std::vector<qsizetype> order(size_t(clips.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // New lanes are handed out in this order, so sorting by lane keeps the stacking.
    std::stable_sort(
        order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return clips.at(a).lane < clips.at(b).lane; });
    return order;
}

// Expects a target that is already cut and placed, because its length and start are read here.
template <typename AnyClip> void inheritFades(AnyClip& target, const Clip& source, qint64 cut, qint64 length)
{
    // The item's own fades belong to its uncut length. As an envelope they can begin before the
    // visible part: a cut of 300 gives offset -300, so the fade does not restart at the cut.
    if (target.fadeInMs != 0 || target.fadeOutMs != 0) {
        target.audioFades.append(AudioFadeEnvelope{0, length, target.fadeInMs, target.fadeOutMs});
        target.fadeInMs = 0;
        target.fadeOutMs = 0;
    }
    for (AudioFadeEnvelope& envelope : target.audioFades) {
        if (source.reversed) {
            // Mirrors the envelope within the target. Example: an item of 1000 cut to 300 to 800
            // has length 500, and its offset becomes 500 + 300 - 1000 = -200, the 200 hidden at
            // the other end.
            envelope.offset = subTime(subTime(target.length(), subTime(envelope.offset, cut)), envelope.length);
            std::swap(envelope.in, envelope.out);
        } else {
            envelope.offset = subTime(envelope.offset, cut);
        }
    }
    // The compound's own fades join after the loop, as they already run in the outer timeline's
    // direction and must not be shifted or mirrored.
    if (source.fadeInMs != 0 || source.fadeOutMs != 0) {
        target.audioFades.append(AudioFadeEnvelope{
            subTime(source.startMs, target.startMs), source.length(), source.fadeInMs, source.fadeOutMs});
    }
    for (const AudioFadeEnvelope& envelope : source.audioFades) {
        target.audioFades.append(AudioFadeEnvelope{subTime(addTime(source.startMs, envelope.offset), target.startMs),
            envelope.length, envelope.in, envelope.out});
    }
}

// The flattened content of a compound clip's asset, or nothing when it cannot
// be restored.
std::optional<Project> compoundContent(const Project& base, const QString& assetId, int depth, ContentCache& cache)
{
    const QPair<QString, int> key{assetId, depth};
    const auto found = cache.constFind(key);
    if (found != cache.cend()) {
        return found.value();
    }
    std::optional<Project> content;
    Project inner = base;
    inner.otherTimelines.clear();
    QString error;
    if (inner.restoreTimeline(base.compoundState(assetId), &error)) {
        // Nested compounds need the full list of timelines, so it is put back before the inner
        // project is flattened.
        inner.otherTimelines = base.otherTimelines;
        content = depth == 1 ? inner : flattened(inner, depth - 1, cache);
    }
    // A failure is stored too, as an empty value, so a broken asset placed many times is tried
    // once per depth.
    cache.insert(key, content);
    return content;
}

// State of one flattening level: items are read from the base and appended to the output, while
// the two counters hand out the next free lanes.
struct Flattening {
    const Project& base;
    Project output;
    int depth = 0;
    ContentCache& cache;
    int nextLane = 0;
    int nextMusicLane = 0;

    void expand(const Clip& compound)
    {
        // The limit is tested before a compound is expanded, not within it, so one that has begun
        // is taken in whole.
        if (depth <= 0 || output.clips.size() > kMaxExpandedItems || output.music.size() > kMaxExpandedItems) {
            return;
        }
        const QJsonValue draft
            = base.library.value(compound.assetId).toObject().value(QStringLiteral("compoundTimeline"));
        // A compound that stands for the very timeline being flattened would contain itself, so it
        // is left out.
        if ((draft.isString() ? draft.toString() : QString()) == base.timelineId) {
            return;
        }
        if (base.compoundState(compound.assetId).isEmpty()) {
            return;
        }
        const std::optional<Project> content = compoundContent(base, compound.assetId, depth, cache);
        if (!content) {
            return;
        }
        const Project& inner = *content;
        // A silent lane gives gain 0 instead of dropping the compound, because its pictures and
        // texts are still needed.
        const double gain = compound.volume * (base.audible(false, compound.lane) ? base.originalVolume : 0.0);
        takeClips(compound, inner, gain);
        takeTexts(compound, inner);
        takeMusic(compound, inner, gain);
    }

    void takeClips(const Clip& compound, const Project& inner, double gain)
    {
        for (const qsizetype index : laneOrder(inner.clips)) {
            const Clip& item = inner.clips.at(index);
            // Asked of the project rather than read from the clip, since the inner timeline may
            // still be a sequential one.
            const qint64 s = inner.startOf(int(index));
            const qint64 length = item.length();
            const CompoundWindow window = compoundWindow(compound, s, addTime(s, length));
            if (window.empty() || !item.enabled || !inner.track(false, item.lane).visible) {
                continue;
            }
            Clip copy = item;
            // The cut comes before the directions are combined, because it must see the item's own
            // direction. The fades come later, because they need the cut length and the new start.
            cutToWindow(copy, s, window);
            copy.startMs = window.start;
            // Two reversals cancel each other out.
            copy.reversed = item.reversed != compound.reversed;
            copy.volume = item.volume * gain * (inner.audible(false, item.lane) ? inner.originalVolume : 0.0);
            composeTransform(copy.transform, compound.transform, true);
            inheritAudioFades(copy, compound, subTime(window.lo, s), length);
            copy.id = compoundItemId(compound.id, item.id);
            if (!compound.groupId.isEmpty()) {
                copy.groupId = compound.groupId;
            }
            // Each clip gets a lane to itself, so items that overlap after expansion still stack
            // in the order they were taken.
            copy.lane = nextLane++;
            output.clips.append(copy);
        }
    }

    void takeTexts(const Clip& compound, const Project& inner)
    {
        QHash<int, int> lanes;
        for (const TextClip& item : inner.texts) {
            const qint64 s = item.startMs;
            const CompoundWindow window = compoundWindow(compound, s, addTime(s, item.durationMs));
            if (window.empty() || !item.enabled || !inner.textLaneVisible(item.lane)) {
                continue;
            }
            TextClip copy = item;
            copy.startMs = window.start;
            copy.durationMs = subTime(window.hi, window.lo);
            composeTransform(copy.transform, compound.transform, false);
            copy.id = compoundItemId(compound.id, item.id);
            auto lane = lanes.find(item.lane);
            // Texts of one inner lane share one new track per expansion. Tracks are appended, so
            // the lane numbers of the outer texts stay valid.
            if (lane == lanes.end()) {
                output.textTracks.append(TrackState{});
                lane = lanes.insert(item.lane, int(output.textTracks.size() - 1));
            }
            copy.lane = lane.value();
            output.texts.append(copy);
        }
    }

    void takeMusic(const Clip& compound, const Project& inner, double gain)
    {
        for (const MusicClip& item : inner.music) {
            const qint64 s = item.startMs;
            const qint64 length = item.length();
            const CompoundWindow window = compoundWindow(compound, s, addTime(s, length));
            if (window.empty() || !item.enabled) {
                continue;
            }
            MusicClip copy = item;
            cutToWindow(copy, s, window);
            copy.startMs = window.start;
            copy.reversed = item.reversed != compound.reversed;
            // The inner original volume is not applied here; it concerns the sound of clips, not
            // music.
            copy.volume = item.volume * (inner.audible(true, item.lane) ? gain : 0.0);
            inheritAudioFades(copy, compound, subTime(window.lo, s), length);
            copy.id = compoundItemId(compound.id, item.id);
            if (!compound.groupId.isEmpty()) {
                copy.groupId = compound.groupId;
            }
            copy.lane = nextMusicLane++;
            output.music.append(copy);
        }
    }
};

Project compoundStage(const Project& project, int depth, ContentCache& cache)
{
    if (!project.hasVirtualAssets()) {
        return project;
    }
    Project explicitProject = project;
    explicitProject.makeExplicit();
    const Project& base = explicitProject;

    // The output starts as a copy of the base, so texts and project-wide parts carry over and only
    // what is rebuilt gets cleared.
    Flattening flattening{base, base, depth, cache};
    Project& output = flattening.output;
    output.clips.clear();
    output.music.clear();
    output.trackOrder.clear();
    output.videoLaneStates.clear();
    output.audioLaneStates.clear();
    output.videoTrack = TrackState{};
    output.audioTrack = TrackState{};
    output.originalVolume = 1.0;
    // Items that are dropped or cannot be expanded must not shorten the project, so the old length
    // becomes the minimum.
    output.minimumLength = base.length();

    // Outer music takes the first lanes, and music from compounds continues the numbering.
    for (const MusicClip& item : base.music) {
        MusicClip copy = item;
        copy.volume *= base.audible(true, item.lane) ? 1.0 : 0.0;
        copy.lane = flattening.nextMusicLane++;
        output.music.append(copy);
    }

    for (const qsizetype index : laneOrder(base.clips)) {
        const Clip& item = base.clips.at(index);
        if (!item.enabled || !base.track(false, item.lane).visible) {
            continue;
        }
        if (base.virtualAsset(item.assetId)) {
            flattening.expand(item);
            continue;
        }
        Clip copy = item;
        copy.volume *= base.audible(false, item.lane) ? base.originalVolume : 0.0;
        copy.lane = flattening.nextLane++;
        output.clips.append(copy);
    }

    output.videoLaneCount = std::max(1, flattening.nextLane);
    output.audioLaneCount = int(std::max<qsizetype>(1, output.music.size()));
    output.primaryVideoLane = 0;
    return output;
}

Project flattened(const Project& project, int depth, ContentCache& cache)
{
    if (project.hasSeamTransitions()) {
        // Repeats until no seam transition is reported, so renderedSeams has to return a project
        // without any. Depth stays the same because no compound was entered.
        return flattened(renderedSeams(project), depth, cache);
    }
    return compoundStage(project, depth, cache);
}

} // namespace

void inheritAudioFades(Clip& target, const Clip& source, qint64 cut, qint64 length)
{
    inheritFades(target, source, cut, length);
}

void inheritAudioFades(MusicClip& target, const Clip& source, qint64 cut, qint64 length)
{
    inheritFades(target, source, cut, length);
}

// Start and end are in the compound's inner time, the resulting start in the outer one. Example: a
// compound at 10000 showing 1000 to 5000 puts an item at 2000 to 3000 at 11000, or at 12000 when
// reversed. Without overlap the start means nothing, so callers test for an empty window first.
CompoundWindow compoundWindow(const Clip& compound, qint64 start, qint64 end)
{
    CompoundWindow window;
    window.lo = std::max(start, compound.inMs);
    window.hi = std::min(end, compound.outMs);
    window.start = compound.reversed ? addTime(compound.startMs, subTime(compound.outMs, window.hi))
                                     : addTime(compound.startMs, subTime(window.lo, compound.inMs));
    return window;
}

void cutToWindow(Clip& item, qint64 start, const CompoundWindow& window)
{
    cutRange(item, start, window);
}

void cutToWindow(MusicClip& item, qint64 start, const CompoundWindow& window)
{
    cutRange(item, start, window);
}

void composeTransform(ClipTransform& inner, const ClipTransform& outer, bool withMirror)
{
    // The outer scale also applies to the inner offset: x 0.2 under scale 0.5 and offset 0.1 gives
    // 0.2.
    inner.x = inner.x * outer.scaleX + outer.x;
    inner.y = inner.y * outer.scaleY + outer.y;
    inner.scaleX *= outer.scaleX;
    inner.scaleY *= outer.scaleY;
    inner.rotation += outer.rotation;
    if (withMirror) {
        inner.mirror = inner.mirror != outer.mirror;
    }
}

QString compoundItemId(const QString& compoundClipId, const QString& itemId)
{
    // The same pair gives the same id on every rendering, and the compound's id keeps two
    // placements of one inner item apart.
    const QByteArray text = (compoundClipId + QLatin1Char(':') + itemId).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

Project Project::rendered(int depth) const
{
    // Lives for one call only, as the cached content depends on this project's current state.
    ContentCache cache;
    return flattened(*this, depth, cache);
}

} // namespace tesk
