#pragma once

#include "model/Project.h"

#include <QImage>
#include <QString>

namespace tesk {

// The text a clip shows: its text, and for a bilingual subtitle with a different source text,
// that source text on the next line.
QString displayedText(const TextClip& clip);

// The clip's styled text for a canvas of width x height: 90 % of the canvas wide, as tall as
// the styled text needs (at most the canvas height), premultiplied ARGB32. Cached per thread.
QImage renderStyledText(const TextClip& clip, int width, int height);

} // namespace tesk
