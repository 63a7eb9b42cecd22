#pragma once

#include "model/LayerLook.h"
#include "model/Project.h"
#include "model/settings/KeyframeTracks.h"

#include <QtGlobal>

namespace tesk {

// A text clip's layer at one moment: its look and its transform's placement there (the
// transform's settings document stays the stored one).
struct TextMoment {
    LayerLook look;
    ClipTransform transform;
};

// How a text clip's layer changes with time, prepared once per change of the clip by whoever
// draws it at many moments (the bake, the monitor's text frames): each moment is then found
// from the typed look without evaluating the settings document again.
class TextLayerMotion {
public:
    explicit TextLayerMotion(const TextClip& clip);

    // The layer `timeMs` after the clip's start on a canvas of `width` x `height`.
    TextMoment at(qint64 timeMs, double width, double height) const;
    // Something in the settings changes the layer with time.
    bool timed() const { return m_timed; }

private:
    TextMoment m_stored;
    bool m_timed = false;
    LookKeyframes m_keyframes;
};

} // namespace tesk
