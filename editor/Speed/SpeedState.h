#pragma once

#include "editor/Speed/SpeedSettings.h"

namespace tesk {

// The speed page's waiting edit, its node list and its preview refresh.
struct SpeedState {
    speed::PendingSpeed pending;
    // The speed page's node list, made once per change of the curve.
    mutable speed::SpeedNodeList nodes;
    bool previewQueued = false;
};

} // namespace tesk
