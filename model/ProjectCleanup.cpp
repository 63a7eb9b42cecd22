/*
 * Removes the tracks that orderedTracks() does not report and closes the gaps in the lane numbers.
 * The order and the primary lane are read first, while the old numbers still hold; then a map from
 * old to new numbers is built for each kind, and clips, order, counts and states are rewritten
 * from these maps. Text lanes are handled apart, by searching the text clips for each lane number.
 */
#include "model/Project.h"

#include <QMap>

#include <algorithm>

namespace tesk {

namespace {

// The lanes of one kind that stay, in their old order: old number -> new
// number, plus the state each kept lane carries over.
struct KeptLanes {
    QMap<int, int> renumbered;
    QList<TrackState> states;
};

KeptLanes keptLanes(const Project& project, const QList<TrackRef>& ordered, bool audio, int laneCount)
{
    KeptLanes kept;
    // With lanes 0 and 2 of three in use, the map holds 0 to 0 and 2 to 1, and lane 1 gets no
    // entry.
    for (int lane = 0; lane < laneCount; ++lane) {
        if (ordered.contains(TrackRef{audio, lane})) {
            kept.renumbered.insert(lane, int(kept.states.size()));
            kept.states.append(project.track(audio, lane));
        }
    }
    return kept;
}

void storeStates(const KeptLanes& kept, TrackState& mainTrack, QMap<int, TrackState>& laneStates)
{
    // Lane 0 keeps its state in the main track field, so the map starts at lane 1.
    laneStates.clear();
    if (kept.states.isEmpty()) {
        mainTrack = TrackState{};
        return;
    }
    mainTrack = kept.states.constFirst();
    for (qsizetype lane = 1; lane < kept.states.size(); ++lane) {
        laneStates.insert(int(lane), kept.states.at(lane));
    }
}

} // namespace

void Project::clearEmptyTracks()
{
    QList<TrackRef> ordered = orderedTracks();
    const int primary = primaryLane();

    const KeptLanes video = keptLanes(*this, ordered, false, videoLaneCount);
    const KeptLanes audio = keptLanes(*this, ordered, true, audioLaneCount);

    for (Clip& clip : clips) {
        clip.lane = video.renumbered.value(clip.lane, 0);
    }
    primaryVideoLane = video.renumbered.value(primary, 0);
    for (MusicClip& clip : music) {
        clip.lane = audio.renumbered.value(clip.lane, 0);
    }
    for (TrackRef& ref : ordered) {
        ref.lane = (ref.audio ? audio : video).renumbered.value(ref.lane, 0);
    }
    // One lane of either kind remains even when none is in use.
    videoLaneCount = std::max<int>(int(video.states.size()), 1);
    audioLaneCount = std::max<int>(int(audio.states.size()), 1);
    storeStates(video, videoTrack, videoLaneStates);
    storeStates(audio, audioTrack, audioLaneStates);

    QMap<int, int> textLanes;
    QList<TrackState> keptTextTracks;
    for (qsizetype lane = 0; lane < textTracks.size(); ++lane) {
        const bool used
            = std::any_of(texts.begin(), texts.end(), [lane](const TextClip& clip) { return clip.lane == lane; });
        if (used) {
            textLanes.insert(int(lane), int(keptTextTracks.size()));
            keptTextTracks.append(textTracks.at(lane));
        }
    }
    for (TextClip& clip : texts) {
        clip.lane = textLanes.value(clip.lane, 0);
    }
    textTracks = keptTextTracks;

    trackOrder = ordered;
    // Keep a stored order only where it shows something the derived one does not.
    Project derived = *this;
    derived.trackOrder.clear();
    // The copy already has the new lane numbers, so the two orders can be compared directly.
    if (derived.orderedTracks() == trackOrder) {
        trackOrder.clear();
    }
}

} // namespace tesk
