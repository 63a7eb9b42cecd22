#pragma once

namespace tesk {

// Canvas editing flags and the cached presentation value.
struct CanvasState {
    bool deformationEditing = false;
    // Computed on first read after each presentationChanged.
    mutable bool presentationValid = false;
    mutable bool presentationActive = false;
    // Mask editing addresses the colour grade's own mask.
    bool gradingMask = false;
};

} // namespace tesk
