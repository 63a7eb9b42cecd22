/*
 * Produces the project the preview shows, the media parts behind each compound clip and the next
 * still picture to appear. Flattening goes through `Project::rendered`, and `PreviewCache` keeps
 * each result beside the input it came from, so a call compares first and rebuilds only on a
 * difference. The set of compound assets is shared by the plain-project test and the compound
 * previews. Returned references point into the cache or at the caller's project, so a later call
 * may change what they show.
 */
#include "editor/Preview/PreviewProject.h"

#include <QFileInfo>
#include <QSet>
#include <QVariantList>

#include <algorithm>

namespace tesk {

namespace {

// A window of 2001 ms after the reference, both ends excluded.
constexpr qint64 kUpcomingWindowMs = 2001;

// The length is the span in the source: in 2000 and out 5000 give 3000. "missing" is also true
// when the path names a folder, as only a file passes the test.
QVariantMap partMap(
    const Asset& asset, qint64 start, qint64 inMs, qint64 outMs, bool reversed, double gain, bool video, int priority)
{
    const QFileInfo file(asset.path);
    return {
        {QStringLiteral("source"), QUrl::fromLocalFile(asset.path)},
        {QStringLiteral("start"), start},
        {QStringLiteral("inPoint"), inMs},
        {QStringLiteral("length"), outMs - inMs},
        {QStringLiteral("sourceDuration"), asset.durationMs},
        {QStringLiteral("reversed"), reversed},
        {QStringLiteral("gain"), gain},
        {QStringLiteral("video"), video},
        {QStringLiteral("audio"), asset.hasAudio},
        {QStringLiteral("stillImage"), asset.stillImage},
        {QStringLiteral("priority"), priority},
        {QStringLiteral("missing"), !file.isFile()},
    };
}

// The current project reduced to the compound clip alone, covering the compound's whole content.
Project compoundAlone(const Project& current, const Clip& compound, qint64 durationMs)
{
    // The copy keeps assets and library, which flattening needs to resolve the compound.
    // Everything about the clip's placement is reset, so its trim, volume, direction and track
    // states do not leak into the parts. A clip showing 2000 to 5000 of a 10000 ms compound
    // becomes 0 to 10000.
    Project copy = current;
    Clip whole = compound;
    whole.inMs = 0;
    whole.outMs = durationMs;
    whole.startMs = current.positioned ? 0 : -1;
    whole.lane = 0;
    whole.volume = 1.0;
    whole.enabled = true;
    whole.reversed = false;
    copy.clips = {whole};
    copy.music.clear();
    copy.videoLaneCount = 1;
    copy.audioLaneCount = 1;
    copy.videoTrack = TrackState{};
    copy.audioTrack = TrackState{};
    copy.videoLaneStates.clear();
    copy.audioLaneStates.clear();
    copy.trackOrder.clear();
    copy.originalVolume = 1.0;
    return copy;
}

// Flattened parts stand for media only: absent and nested virtual assets are left out.
const Asset* partAsset(const Project& flat, const QString& assetId)
{
    const Asset* asset = flat.asset(assetId);
    return asset && !flat.virtualAsset(assetId) ? asset : nullptr;
}

QVariantList compoundParts(const Project& flat)
{
    QVariantList parts;
    for (int i = 0; i < flat.clips.size(); ++i) {
        const Clip& clip = flat.clips.at(i);
        if (const Asset* asset = partAsset(flat, clip.assetId)) {
            // The gain combines project and clip volume, for example 0.5 × 0.8 = 0.4, and the lane
            // becomes the priority. Music parts below use their own volume alone and priority 0.
            parts.append(partMap(*asset, flat.startOf(i), clip.inMs, clip.outMs, clip.reversed,
                flat.originalVolume * clip.volume, true, clip.lane));
        }
    }
    for (const MusicClip& clip : flat.music) {
        if (const Asset* asset = partAsset(flat, clip.assetId))
            parts.append(partMap(*asset, clip.startMs, clip.inMs, clip.outMs, clip.reversed, clip.volume, false, 0));
    }
    return parts;
}

// The compound assets of `library`, as `Project::virtualAsset` tells them, gathered again only
// when the library changed.
const QSet<QString>& virtualIdsOf(PreviewCache& cache, const QJsonObject& library)
{
    // The returned set lives in the cache and is refilled in place when the library differs.
    if (!cache.virtualKnown || !(cache.virtualLibrary == library)) {
        cache.virtualIds.clear();
        for (auto it = library.begin(); it != library.end(); ++it) {
            if (it.value().isObject() && virtualAssetEntry(it.value().toObject()))
                cache.virtualIds.insert(it.key());
        }
        cache.virtualLibrary = library;
        cache.virtualKnown = true;
    }
    return cache.virtualIds;
}

bool placesCompound(const QSet<QString>& virtualIds, const QList<Clip>& clips)
{
    return !virtualIds.isEmpty() && std::any_of(clips.cbegin(), clips.cend(), [&](const Clip& clip) {
        return virtualIds.contains(clip.assetId);
    });
}

// Compound clips and seams are what flattening resolves; copies of one project share their
// lists, so the comparison is a pointer check until an edit.
bool needsNoFlattening(PreviewCache& cache, const Project& current)
{
    // Only clips and library are compared, so an edit to the music alone keeps the stored answer.
    if (!cache.plainKnown || !(cache.plainClips == current.clips) || !(cache.plainLibrary == current.library)) {
        cache.plainClips = current.clips;
        cache.plainLibrary = current.library;
        cache.plain
            = !placesCompound(virtualIdsOf(cache, current.library), current.clips) && !current.hasSeamTransitions();
        cache.plainKnown = true;
    }
    return cache.plain;
}

} // namespace

std::optional<TrimPlan> trimPreviewFrom(bool active, const TrimPlan& plan)
{
    // An audio trim gives no plan, because `previewProjectFor` looks for the trimmed id among the
    // main clips only.
    if (!active || !plan.valid || plan.audio)
        return std::nullopt;
    return plan;
}

Project flattenedPreview(const Project& source, const PreviewMediaPath& mediaPath)
{
    // Paths are replaced after flattening and only in the flat copy; `source` keeps its own.
    Project flat = source.rendered(kPreviewNestingDepth);
    for (Asset& asset : flat.assets)
        asset.path = mediaPath(asset);
    return flat;
}

const Project& previewProjectFor(PreviewCache& cache, const Project& current, const std::optional<TrimPlan>& trim,
    bool noProxies, const PreviewMediaPath& mediaPath)
{
    // With proxies present the paths have to be replaced, so even a plain project takes the longer
    // way. On this shortcut the result is the caller's own project and lives no longer than it.
    if (!trim && noProxies && needsNoFlattening(cache, current))
        return current;
    Project copy = current;
    if (trim) {
        // Explicit starts keep the clips after the trimmed one where they are.
        copy.makeExplicit();
        for (Clip& clip : copy.clips) {
            if (clip.id != trim->id)
                continue;
            clip.inMs = trim->inMs;
            clip.outMs = trim->outMs;
            clip.startMs = trim->start;
            break;
        }
    }
    // The trim is already in `copy`, so a moved trim edge rebuilds and an unchanged one does not.
    // What `mediaPath` returns is not compared: a change there alone reuses the stored project
    // while `previewCacheValid` stays true.
    if (!cache.previewCacheValid || !(copy == cache.previewSource)) {
        cache.previewProject = flattenedPreview(copy, mediaPath);
        cache.previewSource = std::move(copy);
        cache.previewCacheValid = true;
    }
    return cache.previewProject;
}

QUrl upcomingStill(const Project& shown, qint64 reference)
{
    int best = -1;
    qint64 bestStart = 0;
    for (int i = 0; i < shown.clips.size(); ++i) {
        const Clip& clip = shown.clips.at(i);
        const qint64 start = shown.startOf(i);
        // With reference 1000, starts from 1001 to 3000 qualify, while 1000 and 3001 do not.
        if (start <= reference || start >= reference + kUpcomingWindowMs)
            continue;
        // On equal starts the clip found first stays.
        if (best >= 0 && start >= bestStart)
            continue;
        const Asset* asset = shown.asset(clip.assetId);
        // A still that is not the clip found at its own start is passed over, and since `best` is
        // set only afterwards, it cannot hide a later candidate.
        if (!asset || !asset->stillImage || shown.clipAt(start) != i)
            continue;
        best = i;
        bestStart = start;
    }
    if (best < 0)
        return {};
    // The asset is known to exist, as the loop accepts no clip without one.
    return QUrl::fromLocalFile(shown.asset(shown.clips.at(best).assetId)->path);
}

const QVariantMap& compoundPreviewsFor(PreviewCache& cache, const Project& current)
{
    const QSet<QString>& virtualIds = virtualIdsOf(cache, current.library);
    if (!placesCompound(virtualIds, current.clips)) {
        // Without a compound clip there is nothing to flatten, whatever else the edit changed.
        if (cache.compoundCacheValid) {
            // Dropping the source releases the stored project copy, and the cleared flag forces a
            // rebuild once a compound clip returns.
            cache.compoundCacheValid = false;
            cache.compoundSource = Project();
            cache.compoundPreviewMap.clear();
        }
        return cache.compoundPreviewMap;
    }
    // The whole project is compared here, so any difference it detects rebuilds the parts of all
    // compound clips.
    if (cache.compoundCacheValid && current == cache.compoundSource)
        return cache.compoundPreviewMap;
    cache.compoundSource = current;
    cache.compoundCacheValid = true;
    cache.compoundPreviewMap.clear();
    for (const Clip& clip : current.clips) {
        if (!virtualIds.contains(clip.assetId))
            continue;
        const Asset* compound = current.asset(clip.assetId);
        if (!compound)
            continue;
        const Project flat = compoundAlone(current, clip, compound->durationMs).rendered(kPreviewNestingDepth);
        // Entries are keyed by clip, so two clips of one compound each get their own list.
        cache.compoundPreviewMap.insert(clip.id, compoundParts(flat));
    }
    return cache.compoundPreviewMap;
}

} // namespace tesk
