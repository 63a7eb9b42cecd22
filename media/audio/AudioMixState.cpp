/*
 * Decides whether a mix rendered for one project can be reused for another. The entry point at the
 * bottom first compares lengths, original volume and clip and lane counts, then picks one of two
 * comparisons. The lenient one skips clips that are silent in both projects; the strict one
 * compares each clip and the track flags. Both pair clips by index, so they rely on the count
 * checks having passed.
 */
#include "media/audio/AudioMixState.h"

#include "model/Project.h"

namespace tesk {

namespace {

bool sameSource(const Project& a, const Project& b, const QString& assetA, const QString& assetB)
{
    if (assetA != assetB)
        return false;
    // An asset missing from either project makes the result false, even when both lack it. Callers
    // may therefore dereference the asset once this has returned true.
    const Asset* x = a.asset(assetA);
    const Asset* y = b.asset(assetB);
    return x && y && x->path == y->path && x->durationMs == y->durationMs && x->hasAudio == y->hasAudio
        && x->audioOnly == y->audioOnly && x->stillImage == y->stillImage;
}

// A template because main clips and music clips are separate types with the same sound fields.
template <typename ClipType> bool sameClipSound(const ClipType& x, const ClipType& y)
{
    return x.inMs == y.inMs && x.outMs == y.outMs && x.startMs == y.startMs && x.lane == y.lane && x.volume == y.volume
        && x.enabled == y.enabled && x.reversed == y.reversed && x.fadeInMs == y.fadeInMs && x.fadeOutMs == y.fadeOutMs
        && x.audioFades == y.audioFades && x.audioSettings == y.audioSettings && x.timing == y.timing;
}

bool heardMain(const Project& project, const Clip& clip)
{
    // A clip without a "detached" entry counts as attached, so its own sound is heard.
    return clip.enabled && !clip.audioSettings.value(QLatin1String("detached")).toBool(false)
        && project.audible(false, clip.lane);
}

bool heardMusic(const Project& project, const MusicClip& clip)
{
    return clip.enabled && project.audible(true, clip.lane);
}

bool sameHeard(const Project& a, const Project& b)
{
    for (qsizetype i = 0; i < a.clips.size(); ++i) {
        const Clip& x = a.clips.at(i);
        const Clip& y = b.clips.at(i);
        if (!sameSource(a, b, x.assetId, y.assetId))
            return false;
        // With the original volume at zero, or a source without audio, edits to this clip cannot
        // change the mix. The source itself was still compared above.
        if (!(a.originalVolume > 0) || !a.asset(x.assetId)->hasAudio)
            continue;
        const bool hx = heardMain(a, x);
        const bool hy = heardMain(b, y);
        // Two unheard clips match whatever their trims or fades; a heard one must match in every
        // sound field.
        if (hx != hy || (hx && !sameClipSound(x, y)))
            return false;
    }
    for (qsizetype i = 0; i < a.music.size(); ++i) {
        const MusicClip& x = a.music.at(i);
        const MusicClip& y = b.music.at(i);
        if (!sameSource(a, b, x.assetId, y.assetId))
            return false;
        const bool hx = heardMusic(a, x);
        const bool hy = heardMusic(b, y);
        if (hx != hy || (hx && !sameClipSound(x, y)))
            return false;
    }
    return true;
}

bool sameTrackFlags(const Project& a, const Project& b, bool audio, int laneCount)
{
    // One lane count serves both projects because the caller has already found the counts equal.
    for (int lane = 0; lane < laneCount; ++lane) {
        const TrackState x = a.track(audio, lane);
        const TrackState y = b.track(audio, lane);
        if (x.visible != y.visible || x.muted != y.muted || x.solo != y.solo)
            return false;
    }
    return true;
}

bool sameEverything(const Project& a, const Project& b)
{
    if (!sameTrackFlags(a, b, false, a.videoLaneCount) || !sameTrackFlags(a, b, true, a.audioLaneCount))
        return false;
    for (qsizetype i = 0; i < a.clips.size(); ++i) {
        const Clip& x = a.clips.at(i);
        const Clip& y = b.clips.at(i);
        if (!sameSource(a, b, x.assetId, y.assetId) || !sameClipSound(x, y))
            return false;
    }
    for (qsizetype i = 0; i < a.music.size(); ++i) {
        const MusicClip& x = a.music.at(i);
        const MusicClip& y = b.music.at(i);
        if (!sameSource(a, b, x.assetId, y.assetId) || !sameClipSound(x, y))
            return false;
    }
    // With virtual assets on either side, matching paths and durations are not enough, so the
    // library and asset list must match too.
    if (a.hasVirtualAssets() || b.hasVirtualAssets())
        return a.library == b.library && a.assets == b.assets;
    return true;
}

} // namespace

bool sameAudioState(const Project& a, const Project& b)
{
    if (a.length() != b.length() || a.positioned != b.positioned || !(a.originalVolume == b.originalVolume)
        || a.clips.size() != b.clips.size() || a.music.size() != b.music.size() || a.videoLaneCount != b.videoLaneCount
        || a.audioLaneCount != b.audioLaneCount)
        return false;
    // Unpositioned projects take the strict path, where even a disabled clip's changed trim makes
    // the mixes differ.
    if (!a.hasVirtualAssets() && !b.hasVirtualAssets() && a.positioned)
        return sameHeard(a, b);
    return sameEverything(a, b);
}

} // namespace tesk
