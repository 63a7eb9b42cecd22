#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// What a field-by-field edit of one text clip came to.
enum class TextClipEditResult {
    // The copy holds the edit (which may change nothing).
    Edited,
    // No text clip has that id.
    NoClip,
    // A locked lane or a value that cannot be taken: the copy is to be thrown away.
    Refused,
};

// The transform fields the text pages edit: scaleX, scaleY, x, y, rotation.
const QStringList& textTransformKeys();
// The field of `transform` that `key` names among those, or null.
double* textTransformField(ClipTransform& transform, const QString& key);

// The first text clip with `id`, or null.
TextClip* findTextClip(Project& project, const QString& id);
const TextClip* findTextClip(const Project& project, const QString& id);

// Whether `time` lies within the clip: from its start up to, not including, its end.
bool textClipCovers(const TextClip& clip, qint64 time);

// `values` with the positions, sizes and turns measured on the shown frame of clip `id` turned
// into the clip's stored base values: the shown frame adds animation, tracking and clip effects
// at `playhead`. Unchanged without a true "frameEdit" or without such a clip.
QVariantMap frameMeasuredValues(const Project& project, const QString& id, const QVariantMap& values, qint64 playhead);

// `keys` with a keyframe {time, value} set at `time`: one at that time replaces it, the others
// stay, and the list stays in time order.
QJsonArray upsertKeyframe(const QJsonArray& keys, qint64 time, const QJsonValue& value);

// Applies `values` (style, scaleX, scaleY, x, y, rotation, uniform, text, start, length,
// highlights, fontSize) to the text clip `id` of `target`, keyframing a keyframed key at the
// playhead when it lies within the clip. Limits are left to the project's validity check.
TextClipEditResult editTextClip(Project& target, const QString& id, const QVariantMap& values, qint64 playhead);

// Whether an edit with `values` changes what the text lists show (text, timing, highlights, font
// size), rather than only style and placement.
bool textEditChangesLists(const QVariantMap& values);

} // namespace tesk
