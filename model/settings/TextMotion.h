#pragma once

#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include "model/Project.h"

namespace tesk {

// Applies text tracking and the in/out/loop animations at clip-local `timeMs` and
// writes "textAnimationOpacity" into the transform's visual document.
void evaluateTextMotion(ClipTransform& transform, qint64 timeMs, double width, double height);

// Re-aligns animations and track after the clip's start or length changed. Set the new
// duration first; `deltaMs` is how far the start moved later within the content.
void adjustTextMotion(TextClip& clip, qint64 deltaMs);

// Validates the value of "textAnimations" or "textTrackData"; any other key is refused.
bool validTextMotion(const QString& key, const QJsonValue& value);

} // namespace tesk
