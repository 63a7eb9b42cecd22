#pragma once

#include "model/Project.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace tesk {

// Playback flags for the timeline: "v:" / "a:" + lane -> {locked, visible,
// muted, solo, audible}; "clip:" + id -> enabled for clips and audio clips,
// and false for disabled text clips only; "t:" + text lane -> {locked, visible}.
QVariantMap playbackStatesOf(const Project& project);

// "v:" + clip id and "a:" + audio clip id -> {fadeIn, fadeOut}.
QVariantMap clipFadesOf(const Project& project);

// The linear gain of a gain-line value: 0 at -60 dB and below, nothing for a
// value outside [-60, +12] or one that is not finite.
std::optional<double> gainForDecibels(double decibels);

// Sets the volume of every clip (or audio clip) with that id on an unlocked
// lane; true when one was found.
bool setClipGainIn(Project& project, const QString& id, bool audio, double gain);

// Sets the fades of every clip (or audio clip) with that id on an unlocked
// lane whose asset has sound and is no still image, when the values fit the
// clip as they are; true when one changed.
bool setClipFadesIn(Project& project, const QString& id, bool audio, qint64 fadeIn, qint64 fadeOut);

// What a change of track flags, clip flags or fades asks of the audio mix and
// the monitor, given the state of playback.
struct PlaybackFollowUp {
    // Rebuild the mix once the edits settle.
    bool restartMixTimer = false;
    // Switch the sounding mix without stopping playback.
    bool updateLiveMix = false;
    // Refresh the monitor on the next event-loop turn.
    bool scheduleRefresh = false;
    bool refreshNow = false;
};

struct PlaybackMoment {
    bool playing = false;
    // Timeline playback or an axis audition sounds.
    bool liveAudio = false;
    bool mixReady = false;
    bool refreshPending = false;
};

PlaybackFollowUp playbackFollowUp(bool audio, bool visual, const PlaybackMoment& moment);

} // namespace tesk
