#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tesk {

// Keyframes run on the clip's own clock: inMs plus the time since the clip's start on the
// timeline, held inside the clip. Neither speed nor reversal enters it.
qint64 keyframeClockAt(const Project& project, int index, qint64 time);

// Whether timeline time `time` lies in the span of clip `index`: start <= time < end.
bool clipSpansTime(const Project& project, int index, qint64 time);

// The keyframe object of a settings document (a clip's `visual` or `audioSettings`).
QJsonObject keyframesOf(const QJsonObject& document);

// Stores `keys` as the document's keyframe object; an empty one takes the object away.
void storeKeyframes(QJsonObject& document, const QJsonObject& keys);

// `track` with one entry {time, value} at `time`: an entry of that time is replaced, otherwise
// the new one goes before the first later entry, so times stay ascending and unique.
QJsonArray withKeyframe(QJsonArray track, qint64 time, const QJsonValue& value);

// Whether every clip of `clips` has a visual keyframe of every key of `keys` at the playhead.
bool sectionKeyedAt(const Project& project, const QList<int>& clips, const QStringList& keys, qint64 playhead);

enum class KeyframeToggle { Applied, Refused, CompoundClip };

// The keyframe button of a section on `clips` of `project` (a copy): when every clip is keyed
// at the playhead for every key, those keys go; otherwise every clip gets them there, with the
// values it shows at that time. Refused for a clip index outside the list or a clip whose
// section is off; a compound clip is refused with its own outcome. Only meaningful when applied.
KeyframeToggle toggleSectionKeyframes(
    Project& project, const QList<int>& clips, const QStringList& keys, qint64 playhead);

// The values of the clip's keyframes at `time` whose sections are on, by property (audio
// properties prefixed "audio:"). With `remove` those keyframes leave the clip.
QJsonObject gatherKeyframes(Clip& clip, qint64 time, bool remove);

// Writes the clipboard's values as keyframes at `time`, skipping properties whose section is off.
void pasteKeyframes(Clip& clip, qint64 time, const QJsonObject& clipboard);

enum class KeyframeMove { Moved, Unchanged, Refused };

// Moves the clip's enabled keyframes at `from` to `to`, held inside the clip. Refused as a whole
// when a moved property already has a keyframe at the target, or when nothing sits at `from`.
KeyframeMove moveKeyframes(Clip& clip, qint64 from, qint64 to);

} // namespace tesk
