#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include "model/Project.h"

namespace tesk {

// True when keyframes of this property switch at each key instead of blending:
// style codes by suffix and every key whose validator accepts only whole-number choices.
bool keyframeHeldProperty(const QString& property);

// The value of one keyframed property at `timeMs` (keyframe clock). `keys` holds
// {time, value} entries with increasing times; an empty array gives an undefined value.
QJsonValue keyframeValue(const QString& property, const QJsonArray& keys, qint64 timeMs);

// The transform at `timeMs` on the clip's keyframe clock: keyframes, beat pulse, mask
// tracking, clip effects and text motion applied in that order. `width` and `height`
// are the canvas size in pixels (1920 x 1080 when there is no canvas).
ClipTransform evaluatedTransform(const ClipTransform& transform, qint64 timeMs, double width, double height);

// What a mask list's tracking adds at `timeMs` to the mask point key `key` ("mask:<id>:x",
// "gradeMask:<id>:y") of the stored settings `visual`, as evaluatedTransform moves it: 0 while the
// list is off or the point has no tracked samples.
double trackedMaskShift(const QJsonObject& visual, const QString& key, qint64 timeMs);

// True when the visual settings hold something evaluatedTransform changes from moment to moment:
// keyframes, a beat pulse, clip effects, text motion or a tracked mask.
bool evaluatedPerFrame(const QJsonObject& visual);

} // namespace tesk
