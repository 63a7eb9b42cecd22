#pragma once

#include "model/Project.h"

namespace tesk {

// Keeps a clip's fades inside it: the fade-in within [0, length - 1], the
// fade-out within [0, length - 1 - fade-in]; both 0 for a clip of 1 ms or less.
void clampClipFades(Clip* clip);

} // namespace tesk
