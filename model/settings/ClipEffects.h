#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QtGlobal>

#include "model/Project.h"
#include "model/settings/EffectsLook.h"
#include "model/settings/Schema.h"

#include <QList>

namespace tesk {

// An owner holds at most this many effect entries; types run from 0 to the last type.
inline constexpr int kMaxClipEffects = 64;
inline constexpr int kLastClipEffectType = 273;

// The 50 built-in effects of the effect browser: {type, name, category} in type order.
QJsonArray clipEffectCatalog();

// Accepts the value of "clipEffects" when it is a well-formed list of effect entries.
bool validClipEffects(const QJsonValue& effects);

// One entry of "clipEffects" as its evaluation reads it, read once per change of the list.
struct ClipEffectEntry {
    bool enabled = true;
    qint64 start = 0;
    qint64 end = 0;
    qint64 type = 0;
    // A transition run on the layer alone, of the stored index.
    bool transition = false;
    QJsonValue transitionIndex;
    qint64 pushPart = 0;
    bool outgoing = false;
};

// The entries of a "clipEffects" value; anything but a list gives none.
QList<ClipEffectEntry> clipEffectEntries(const QJsonValue& effects);

// What clip effects move at one moment: the placement, the opacity and blending (read while
// blending is on), and the pixel passes they ask for.
struct EffectMotion {
    double x = 0;
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    double opacity = settings::kOpacityDefault;
    bool blendEnabled = true;
    // Some effect faded the layer: blending is then on, in normal mode where it was off.
    bool faded = false;
    bool normalBlend = false;
    QList<EffectPass> passes;
    // The entry each transition pass comes from, -1 for the passes of an effect type.
    QList<qsizetype> passEntries;
};

// The motion of `transform`'s placement at `opacity`, with blending on or off.
EffectMotion effectMotion(const ClipTransform& transform, double opacity, bool blendEnabled);

// Moves the placement of `transform` to the motion's.
void placeByMotion(const EffectMotion& motion, ClipTransform& transform);

// Applies the entries active at `timeMs` to `motion`, in order, on a canvas of `width` x `height`.
void applyClipEffects(
    EffectMotion& motion, const QList<ClipEffectEntry>& entries, qint64 timeMs, double width, double height);

// Applies every entry of the visual document's "clipEffects" active at `timeMs` to
// `transform` and writes the requested pixel passes under "fxPasses".
void evaluateClipEffects(ClipTransform& transform, qint64 timeMs, double width, double height);

} // namespace tesk
