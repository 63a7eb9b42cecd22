#pragma once

#include "model/Project.h"

#include <QVariantList>
#include <QVariantMap>

namespace tesk {

// The layer descriptions of the monitor at `time` in `shown` (the preview project), bottom
// first: one map of 17 keys per enabled clip of a visible video lane that covers the time,
// ordered by lane and then by clip list order. A clip without its asset gives no layer.
QVariantList monitorLayers(const Project& shown, qint64 time);

// Whether the monitor must compose at `time` rather than play one plain picture. A software
// scene graph composes whenever a main clip is shown.
bool presentationNeeded(const Project& shown, qint64 time, bool softwareRendering);

// The placement of the plain picture at `time`: the eight transform values of the main clip
// there, or the neutral placement when no clip is shown.
QVariantMap plainPreviewTransform(const Project& shown, qint64 time);

} // namespace tesk
