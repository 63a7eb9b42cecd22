#pragma once

#include "model/Project.h"

#include <QString>
#include <QVariantMap>

namespace tesk {

// `clip` as the player shows it `time` ms after its start: its transform evaluated there, on a
// canvas of `width` by `height`.
TextClip evaluatedTextClip(const TextClip& clip, qint64 time, double width, double height);

// The player's frame of `shown`, a clip with its transform evaluated at the shown time: its
// placement, opacity, raster size and picture `image`.
QVariantMap textFrameMap(const TextClip& shown, const QString& image);

} // namespace tesk
