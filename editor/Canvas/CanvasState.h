#pragma once

namespace tesk {

// Canvas editing flags and the cached presentation value.
struct CanvasState {
    bool deformationEditing = false;
    bool presentationValid = false;
    bool presentationActive = false;
};

} // namespace tesk
