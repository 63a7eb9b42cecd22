#pragma once

namespace tesk {

// Canvas editing flags and the cached presentation value.
struct CanvasState {
    bool deformationEditing = false;
    bool presentationValid = false;
    bool presentationActive = false;
    // Mask editing addresses the colour grade's own mask.
    bool gradingMask = false;
};

} // namespace tesk
