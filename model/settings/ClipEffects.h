#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QtGlobal>

#include "model/Project.h"

namespace tesk {

// An owner holds at most this many effect entries; types run from 0 to the last type.
inline constexpr int kMaxClipEffects = 64;
inline constexpr int kLastClipEffectType = 273;

// The 50 built-in effects of the effect browser: {type, name, category} in type order.
QJsonArray clipEffectCatalog();

// Accepts the value of "clipEffects" when it is a well-formed list of effect entries.
bool validClipEffects(const QJsonValue& effects);

// Applies every entry of the visual document's "clipEffects" active at `timeMs` to
// `transform` and writes the requested pixel passes under "fxPasses".
void evaluateClipEffects(ClipTransform& transform, qint64 timeMs, double width, double height);

} // namespace tesk
