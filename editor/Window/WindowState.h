#pragma once

#include "app/WindowAppearance.h"

namespace tesk {

// The editor window's appearance and what its moves and full screen change of the media.
struct WindowState {
    WindowAppearance appearance;
    bool playerFullscreen = false;
    // The timeline media rest while the window moves.
    bool mediaSuspended = false;
};

} // namespace tesk
