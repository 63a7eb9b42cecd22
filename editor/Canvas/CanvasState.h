#pragma once

#include "editor/Canvas/GraphicShapes.h"

namespace tesk {

// Canvas editing flags, the transform drag, the graphic pen and the cached presentation value.
struct CanvasState {
    bool deformationEditing = false;
    // Computed on first read after each presentationChanged.
    mutable bool presentationValid = false;
    mutable bool presentationActive = false;
    // Mask editing addresses the colour grade's own mask.
    bool gradingMask = false;
    // A transform drag is grouped into one undo point, recorded once it changes something.
    bool transformDragActive = false;
    bool transformDragRecorded = false;
    GraphicPenState pen;
};

} // namespace tesk
