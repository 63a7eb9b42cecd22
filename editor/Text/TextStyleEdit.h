#pragma once

#include "model/Project.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace tesk {

// The edits of the text pages on the selected text clips `ids` of a project copy, visited in
// project order. Each returns false when the whole edit is to be thrown away.

// Whether every selected clip has a keyframe of each of `keys` exactly at its clip time (playhead
// minus start); true for no keys.
bool textKeyframesAt(const Project& project, const QStringList& ids, qint64 playhead, const QStringList& keys);

// The switch of the effect section `group` falls under ("textStrokeEnabled" for "text:stroke" and
// for "text:textStrokeColor"), or empty when it is in none.
QString textSectionSwitch(const QString& group);

// Whether the keys of `group` may be keyframed, judged on the shown `style`: its section is
// switched on, and every key holds a value that blends or holds as a number (not a mode, not the
// font size).
bool keyframeableTextGroup(const QVariantMap& style, const QString& group);

// Sets a keyframe of each of `keys` at the playhead on every selected clip, holding the clip's own
// evaluated value there, or with `removing` takes those keyframes away. False, with the copy to be
// thrown away, when a list already holds 512 keyframes at other times.
bool toggleTextKeyframesIn(
    Project& project, const QStringList& ids, qint64 playhead, const QStringList& keys, bool removing);

// Writes style, shape and transform `values` into every selected clip that is not on a locked
// lane and not `busy`; a keyframed property inside the clip also gets its keyframe at the
// playhead. On a proportional clip a shape width or height alone brings the other along and one
// scale sets both. False for a value or key that cannot be taken. `changed` tells whether any clip
// differs now.
bool editTextProperties(Project& project, const QStringList& ids, qint64 playhead, const QVariantMap& values,
    const std::function<bool(const QString&)>& busy, bool* changed);

// Puts the keys of `group` back to their defaults on every selected clip and drops their
// keyframes: scale to 1, position and rotation to 0. False when a clip lies on a locked lane.
bool resetTextPropertiesIn(Project& project, const QStringList& ids, const QString& group);

} // namespace tesk
