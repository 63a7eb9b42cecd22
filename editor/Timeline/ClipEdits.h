#pragma once

#include "model/Project.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace tesk {

// About one frame of a clip's media: ceil(1000 / f), f the smaller of the canvas rate and the
// asset's rate, the asset's counting only above 0.
qint64 oneFrameMs(double canvasFps, const Asset* asset);

// Whether [in, out) lies inside the asset and keeps at least one frame, or the whole asset when
// it is shorter than a frame.
bool rangeFits(const Asset& asset, qint64 in, qint64 out, double canvasFps);

// Sets the clip's source range; audio fade envelopes keep their place on the media and the fades
// fit the new length.
void setClipRange(Clip& clip, qint64 in, qint64 out);

// Repeating the selected music clip to the timeline's end.
enum class MusicRepeat { Repeated, NotLast, Covered, TooMany };
struct MusicRepeatResult {
    MusicRepeat outcome = MusicRepeat::Repeated;
    Project project;
};
MusicRepeatResult repeatMusicToEnd(const Project& project, int index);

// The items a deletion removes: clip and music indices, text ids.
struct Deletion {
    QList<int> clips;
    QList<int> music;
    QStringList texts;
};

// Whether a locked lane holds one of the items.
bool deletionTouchesLockedLane(const Project& project, const Deletion& deletion);

// Removes the items, last first. The magnet and the clearing of empty lanes are the caller's.
void removeItems(Project& project, const Deletion& deletion);

// The primary-track flag after a deletion.
void settlePrimaryTrack(Project& project);

// What deleting the selection removes: the selected rows, else the focused music clip, else the
// focused main clip when no music clip is focused. None when that is nothing or an index lies
// outside its list.
std::optional<Deletion> chosenDeletion(
    const Project& project, const Deletion& selected, int focusedMusic, int focusedClip);

// The project after a deletion: the items go, the magnet packs the main track, empty lanes go and
// the primary-track flag settles.
Project withoutItems(const Project& project, const Deletion& deletion);

// The project without music clip `index`: the magnet packs the main track, empty lanes go and the
// audio main track goes with the last music clip.
Project withoutMusicClip(const Project& project, int index);

// The split point of clip `index` at `playhead` in its source coordinate; none when either part
// would keep less than one frame.
std::optional<qint64> splitPoint(const Project& project, int index, qint64 playhead);

// Cuts clip `index` at source time `point`: the left part stays, the right part follows it with a
// new id. The left part keeps the fade-in, the right part the fade-out, each fitted to its length.
void splitClip(Project& project, int index, qint64 point);

// An audio-only asset appended after the last music clip, on lane 0.
MusicClip appendedMusicClip(const Project& project, const Asset& asset);

} // namespace tesk
