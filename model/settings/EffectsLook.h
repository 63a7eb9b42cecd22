#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace tesk {

// One pixel pass of a clip's effects at one moment, as the clip-effect evaluation asked for it:
// either an effect of a type or a transition run on the layer alone.
struct EffectPass {
    bool transition = false;
    // The effect type, or the transition's index, as stored (painters round toward zero).
    double type = 0;
    // How far through the effect or transition the moment is, 0…1.
    double phase = 0;
    // A transition's push out of the picture instead of into it.
    bool pushOut = false;

    bool operator==(const EffectPass&) const = default;
};

// The pixel passes of a layer at one moment, in the order they run; read once from the
// evaluated settings' "fxPasses" so that the passes look no key up.
struct EffectsLook {
    QList<EffectPass> passes;

    bool operator==(const EffectsLook&) const = default;
};

// The passes of evaluated visual settings; an entry that is no object is a pass of type 0,
// which changes nothing, and a missing list gives none.
EffectsLook effectsLook(const QJsonObject& visual);

// The "fxPasses" list that `effectsLook` reads back as `look`, for readers of documents at the
// edge (a caption picture's address).
QJsonArray effectPassesDocument(const EffectsLook& look);

} // namespace tesk
