#pragma once

#include "model/Project.h"

#include <QSize>

namespace tesk {

// The raster size of a graphic clip: its shape box rounded up plus the style's margin for
// outline and shadow on every side. Nothing is drawn.
QSize graphicRasterSize(const TextClip& clip);

} // namespace tesk
