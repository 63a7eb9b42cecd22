#pragma once

#include "model/Project.h"

#include <QString>

namespace tesk {

// The reset button of an inspector section on one clip: the section's settings go back to their
// defaults and its keyframes stay where they are, flattened to those defaults (the cut-out and
// outline sections lose theirs instead). Switches and the mirror flag keep their values. False,
// leaving the clip as it was, for a section that has no reset, is switched off on the clip, or
// (for "filter") on a clip that is no filter layer.
bool resetSection(Clip& clip, const QString& group);

// The same button while the grade's own mask is edited: the grade mask's copies of a mask
// section's settings go back to the mask defaults and lose their keyframes; the section's shape
// is no longer inverted.
void resetGradeMaskSection(Clip& clip, const QString& group);

} // namespace tesk
