#pragma once

#include "model/settings/KeyframeTracks.h"

#include <QJsonObject>

#include <array>

namespace tesk {

// The keyframes of a clip's placement, opacity and corners, one track per property, read once
// from its settings document for those that describe the whole clip at once (the export's filter
// graph writes each track as an expression of time). A property without keys has an empty
// track and keeps its plain value in the clip's `VisualLook`.
struct PictureKeyframes {
    KeyframeTrack x;
    KeyframeTrack y;
    KeyframeTrack scaleX;
    KeyframeTrack scaleY;
    KeyframeTrack rotation;
    KeyframeTrack opacity;
    KeyframeTrack radius;
    // Each corner's own radius keys, in `VisualLook::corners`' order: top-left, top-right,
    // bottom-right, bottom-left.
    std::array<KeyframeTrack, 4> corners;
    // The corners with a radius of their own, plain or keyed: the shared radius leaves them alone.
    std::array<bool, 4> ownCorners{};
    // The document holds keys for some property, whether or not it is one of the above.
    bool any = false;

    // The shared radius or a corner's own radius is keyframed.
    bool cornersKeyed() const;
    // The place, size or turn is keyframed.
    bool moving() const;
};

PictureKeyframes pictureKeyframes(const QJsonObject& visual);

// The largest magnitude a keyframed or plain number reaches: a linear track's extremes lie on
// its keys.
double largestMagnitude(const KeyframeTrack& keys, double plain);

} // namespace tesk
