#pragma once

// Kept apart from KeyframeTracks.h, which much of the program includes: only the look's motion
// and the export's filter graph read these.

#include "model/settings/KeyframeTracks.h"

#include <QJsonObject>

#include <array>
#include <cstddef>

namespace tesk {

// The keyframes of a clip's place, size, turn, opacity and corners, one track per property, for
// those that describe the whole clip at once (the export's filter graph writes each track as an
// expression of time). They come from the reading `LookKeyframes` makes of the same settings, key
// by key matched once there, and are kept whatever else the document keyframes. A property
// without keys has an empty track and keeps its plain value in the clip's `VisualLook`.
class PlacementKeyframes {
public:
    const KeyframeTrack& x() const { return m_x; }
    const KeyframeTrack& y() const { return m_y; }
    const KeyframeTrack& scaleX() const { return m_scaleX; }
    const KeyframeTrack& scaleY() const { return m_scaleY; }
    const KeyframeTrack& rotation() const { return m_rotation; }
    const KeyframeTrack& opacity() const { return m_opacity; }
    const KeyframeTrack& radius() const { return m_radius; }
    // A corner's own radius keys, in `VisualLook::corners`' order: top-left, top-right,
    // bottom-right, bottom-left.
    const KeyframeTrack& corner(size_t index) const { return m_corners.at(index); }
    // The corner has a radius of its own, plain or keyed: the shared radius leaves it alone.
    bool ownCorner(size_t index) const { return m_ownCorners.at(index); }
    // The settings keyframe some property, whether or not it is one of the above.
    bool any() const { return m_any; }
    // The shared radius or a corner's own radius is keyframed.
    bool cornersKeyed() const;
    // The place, size or turn is keyframed.
    bool moving() const;
    // These keys without any but the fade's: what still moves a picture that holds the rest already.
    PlacementKeyframes fadeOnly() const;

private:
    friend PlacementKeyframes placementKeyframes(const QJsonObject& visual);

    KeyframeTrack m_x;
    KeyframeTrack m_y;
    KeyframeTrack m_scaleX;
    KeyframeTrack m_scaleY;
    KeyframeTrack m_rotation;
    KeyframeTrack m_opacity;
    KeyframeTrack m_radius;
    std::array<KeyframeTrack, 4> m_corners;
    std::array<bool, 4> m_ownCorners{};
    bool m_any = false;
};

// The placement keyframes of the settings `visual`.
PlacementKeyframes placementKeyframes(const QJsonObject& visual);

// The largest magnitude a keyframed or plain number reaches: a linear track's extremes lie on
// its keys.
double largestMagnitude(const KeyframeTrack& keys, double plain);

} // namespace tesk
