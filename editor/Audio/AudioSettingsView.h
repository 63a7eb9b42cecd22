#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QVariantMap>

namespace tesk {

// The clip the audio page shows: a music clip (an index into `music`) or a clip of the main track
// or a video lane (an index into `clips`).
struct AudioTarget {
    bool music = false;
    int index = -1;
};

// The gain of a linear `volume` in decibels, as the audio page shows it: exactly -60 when the
// clip is silent.
double volumeDecibels(double volume);

// The clip's sound was moved to an audio lane.
bool detachedSound(const QJsonObject& settings);

// Whether the asset gives sound the audio settings can work on: it exists, has sound, is no still
// image and is not the stand-in of a compound clip.
bool soundAsset(const Project& project, const QString& assetId);

// The clip the audio page shows for `lists`. False without one: a text clip is selected, nothing
// is, or the first candidate (a music clip before a clip) has no usable sound; `target` still
// names that candidate then.
bool selectedAudioTarget(const Project& project, const SelectionLists& lists, AudioTarget* target);

// Where a clip starts on the timeline: a music clip by its own start, a clip as the track lays
// it out.
qint64 audioClipStart(const Project& project, bool music, int index);

// The media time a clip plays at timeline time `playhead`, the playhead held inside the clip.
template <typename AnyClip> qint64 audioClipTime(const AnyClip& clip, qint64 start, qint64 playhead);

// The playhead lies on the clip.
template <typename AnyClip> bool playheadOnClip(const AnyClip& clip, qint64 start, qint64 playhead)
{
    return playhead >= start && playhead - start < clip.length();
}

// The settings heard at media time `time`: the document with the clip's own volume (in dB) and
// fades, keyframed values winning over them.
template <typename AnyClip> QJsonObject heardAudioSettings(const AnyClip& clip, qint64 time);

// One clip's settings at the playhead as the audio page reads them, with `available`, `length`,
// `sourceTime`, `canKeyframe` and `detached`; `locked` is the selection's.
template <typename AnyClip> QVariantMap clipAudioView(const AnyClip& clip, qint64 start, qint64 playhead, bool locked);

// The audio page's map for the whole selection: the target's view, whether every selected clip
// can take the settings and keyframes, the shortest length, the resources applied as presets and
// the keys on which the selected clips disagree.
QVariantMap audioInspectorMap(const Project& project, const SelectionLists& lists, qint64 playhead, bool locked);

} // namespace tesk
