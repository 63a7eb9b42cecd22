#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "model/Project.h"

namespace tesk {

// The default document of the effects family: the matte defaults with the deform,
// stroke, shadow, stabilise and motion-blur defaults over them.
QJsonObject visualEffectDefaults();

// The flat JSON view of a transform read by renderers and the inspector.
QJsonObject transformJson(const ClipTransform& transform);

// Accepts a visual settings document only when every key passes its family's check. `accepted` is
// a document that passed this check before (the same clip's as last committed): a value equal to
// its value there under the same key is not checked again, so an edit of one key does not walk a
// clip's long tracking or keyframe data once more. Equal shared values compare at once.
bool validVisual(const QJsonObject& visual, const QJsonObject& accepted = {});

// True for the effects-family keys whose values are whole-number choices
// ("strokeType", "stabilizeMode", "motionDirection", "motionSamples").
bool visualEffectChoiceKey(const QString& key);

} // namespace tesk
