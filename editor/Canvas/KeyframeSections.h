#pragma once

#include "model/Project.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tesk {

// The property keys an inspector section covers, in the section's order: a fixed section name
// ("transform", "stroke", ...), "grade:" + a colour-grade section, "mask:" + shape id + ":" +
// marker + shape type, or one single property key. Switches and unknown names give nothing.
QStringList groupKeys(const QString& group);

// Whether the inspector section of a visual property is switched on for the
// clip, so that its keyframes take part in editing. A key no section claims
// counts as on.
bool keyframeSectionEnabled(const ClipTransform& transform, const QString& key);

// Whether an audio property of the clip may carry keyframes: never once the
// clip's audio is detached; pan and channel mode only behind their switches.
bool audioFrameEnabled(const Clip& clip, const QString& key);

// One distinct keyframe time of a clip: in source-media ms, and as the
// distance from the clip's start on the timeline.
struct ClipKeyframe {
    qint64 sourceTime = 0;
    qint64 offset = 0;

    bool operator==(const ClipKeyframe&) const = default;
};

// The distinct times of the clip's enabled visual and audio keyframes that
// lie inside its source range, ascending. Keyframes run on the clip's own
// clock, which a reversed clip does not mirror (they are written and
// evaluated at inMs + the time since the clip's start), so the offset is
// sourceTime - inMs for every clip.
QList<ClipKeyframe> clipKeyframeTimes(const Clip& clip);

} // namespace tesk
