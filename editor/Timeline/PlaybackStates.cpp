/*
 * Turns a project's track and clip flags into maps for the timeline, applies gain and fade values
 * to a project, and decides how playback should react to a change. Audibility is derived from the
 * mute, solo and visible flags and is not stored. The setters write to the project they are given
 * and report whether a clip matched, so callers pass a copy and compare it afterwards.
 * playbackFollowUp only returns decisions; the caller carries them out.
 */
#include "editor/Timeline/PlaybackStates.h"

#include "editor/Timeline/ClipFades.h"

#include <cmath>

namespace tesk {

namespace {

// audible is passed in because it depends on other lanes too, not on this state alone.
QVariantMap laneEntry(const TrackState& state, bool audible)
{
    return {{QStringLiteral("locked"), state.locked}, {QStringLiteral("visible"), state.visible},
        {QStringLiteral("muted"), state.muted}, {QStringLiteral("solo"), state.solo},
        {QStringLiteral("audible"), audible}};
}

// A sequential project has one main track of each kind; what is heard
// follows the two main tracks' flags, whatever the lane.
bool sequentialAudible(const Project& project, bool audio)
{
    const TrackState video = project.track(false, 0);
    const TrackState sound = project.track(true, 0);
    // Mute beats everything for the audio track. After that its own solo, or a project without
    // clips, makes it heard; otherwise a soloed video track silences it, but only while that track
    // is visible.
    if (audio) {
        if (sound.muted)
            return false;
        if (sound.solo || project.clips.isEmpty())
            return true;
        return video.solo ? !video.visible : true;
    }
    // The video track is silent when hidden or muted, even if it is soloed. Otherwise its own solo
    // or the absence of audio clips makes it heard, and only a soloed audio track can still
    // silence it. With both soloed, both are heard.
    if (!video.visible || video.muted)
        return false;
    if (video.solo || project.music.isEmpty())
        return true;
    return !sound.solo;
}

template <typename AnyClip> bool onUnlockedLane(const Project& project, const AnyClip& clip, bool audio)
{
    return !project.track(audio, clip.lane).locked;
}

} // namespace

QVariantMap playbackStatesOf(const Project& project)
{
    // A soloed lane that is hidden silences nothing.
    bool anySolo = false;
    for (int lane = 0; lane < project.videoLaneCount; ++lane) {
        const TrackState state = project.track(false, lane);
        anySolo = anySolo || (state.solo && state.visible);
    }
    // Audio lanes count by solo alone; their visible flag plays no part here.
    for (int lane = 0; lane < project.audioLaneCount; ++lane)
        anySolo = anySolo || project.track(true, lane).solo;

    QVariantMap states;
    const auto addLanes = [&](bool audio, int count) {
        const QString prefix = audio ? QStringLiteral("a:") : QStringLiteral("v:");
        for (int lane = 0; lane < count; ++lane) {
            const TrackState state = project.track(audio, lane);
            // Mute and hiding are tested before solo, so a lane that is both muted and soloed is
            // not audible. With only v:0 soloed and visible, an unmuted a:0 is not audible either.
            // A project that is not positioned gives all lanes of a kind the same answer.
            bool audible = true;
            if (!project.positioned)
                audible = sequentialAudible(project, audio);
            else if ((!audio && !state.visible) || state.muted)
                audible = false;
            else if (anySolo)
                audible = state.solo;
            states.insert(prefix + QString::number(lane), laneEntry(state, audible));
        }
    };
    addLanes(false, project.videoLaneCount);
    addLanes(true, project.audioLaneCount);

    const QString clipKey = QStringLiteral("clip:");
    for (const Clip& clip : project.clips)
        states.insert(clipKey + clip.id, clip.enabled);
    for (const MusicClip& clip : project.music)
        states.insert(clipKey + clip.id, clip.enabled);
    // A text clip without an entry is therefore an enabled one.
    for (const TextClip& clip : project.texts) {
        if (!clip.enabled)
            states.insert(clipKey + clip.id, false);
    }
    for (int i = 0; i < project.textTracks.size(); ++i) {
        const TrackState& state = project.textTracks.at(i);
        states.insert(QStringLiteral("t:") + QString::number(i),
            QVariantMap{{QStringLiteral("locked"), state.locked}, {QStringLiteral("visible"), state.visible}});
    }
    return states;
}

// The prefixes keep a clip and an audio clip with the same id in separate entries.
QVariantMap clipFadesOf(const Project& project)
{
    QVariantMap fades;
    const auto entry = [](qint64 in, qint64 out) {
        return QVariantMap{{QStringLiteral("fadeIn"), in}, {QStringLiteral("fadeOut"), out}};
    };
    for (const Clip& clip : project.clips)
        fades.insert(QStringLiteral("v:") + clip.id, entry(clip.fadeInMs, clip.fadeOutMs));
    for (const MusicClip& clip : project.music)
        fades.insert(QStringLiteral("a:") + clip.id, entry(clip.fadeInMs, clip.fadeOutMs));
    return fades;
}

std::optional<double> gainForDecibels(double decibels)
{
    // NaN and the infinities are refused first. Both ends of the range are accepted.
    if (!std::isfinite(decibels) || decibels < -60.0 || decibels > 12.0)
        return std::nullopt;
    // The lowest value means silence; the formula below would give 0.001 instead of 0.
    if (decibels <= -60.0)
        return 0.0;
    // 0 dB gives 1, -6 dB about 0.5 and 12 dB about 3.98.
    return std::pow(10.0, decibels / 20.0);
}

bool setClipGainIn(Project& project, const QString& id, bool audio, double gain)
{
    bool found = false;
    // The generic lambda serves both lists. It does not stop at the first match, so all clips
    // sharing the id get the value, except those on locked lanes.
    const auto apply = [&](auto& clips) {
        for (auto& clip : clips) {
            if (clip.id != id || !onUnlockedLane(project, clip, audio))
                continue;
            clip.volume = gain;
            found = true;
        }
    };
    if (audio)
        apply(project.music);
    else
        apply(project.clips);
    return found;
}

// True means that fades were written, even if they equal the old ones; setClipFades compares the
// projects to tell the difference.
bool setClipFadesIn(Project& project, const QString& id, bool audio, qint64 fadeIn, qint64 fadeOut)
{
    bool changed = false;
    const auto apply = [&](auto& clips) {
        for (auto& clip : clips) {
            if (clip.id != id || !onUnlockedLane(project, clip, audio))
                continue;
            const Asset* asset = project.asset(clip.assetId);
            if (!asset || !asset->hasAudio || asset->stillImage)
                continue;
            // Fades that do not fit are skipped and not shortened, so the clip keeps its old ones.
            // Another clip with the same id may still take them.
            if (!fadesFit(clip.length(), fadeIn, fadeOut))
                continue;
            clip.fadeInMs = fadeIn;
            clip.fadeOutMs = fadeOut;
            changed = true;
        }
    };
    if (audio)
        apply(project.music);
    else
        apply(project.clips);
    return changed;
}

PlaybackFollowUp playbackFollowUp(bool audio, bool visual, const PlaybackMoment& moment)
{
    PlaybackFollowUp followUp;
    // While stopped, an audio change only restarts the mix timer. While playing, the mix is
    // switched live if there is sound or a ready mix; with neither, the audio side asks for
    // nothing.
    if (audio) {
        followUp.restartMixTimer = !moment.playing;
        followUp.updateLiveMix = moment.playing && (moment.liveAudio || moment.mixReady);
    }
    if (visual) {
        // While playing, the refresh is put off, and one already pending covers this change too.
        // While stopped, it happens at once.
        followUp.scheduleRefresh = moment.playing && !moment.refreshPending;
        followUp.refreshNow = !moment.playing;
    }
    return followUp;
}

} // namespace tesk
