#pragma once

#include "model/Project.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// The tracking options of the one selected text clip, over their defaults: "enabled", "mode",
// "direction", "scale", "distance", "rect" and every further key the clip stores, and
// "available" (one text clip selected, the editor not busy, its lane not locked). With no clip
// or several selected, the defaults alone. The job's own keys ("busy", "progress", "notice")
// are the caller's.
QVariantMap textTrackingOptions(const Project& project, const QStringList& selectedTextIds, bool editorBusy);

// Edits the tracking options of text clip `id` in `project` from `values` ("enabled", "mode",
// "direction", "scale", "distance", "rect", "reset"). False, with the copy to be thrown away,
// for a missing clip, a locked lane, a key outside the list or a value of the wrong type or
// range.
bool setTextTrackingIn(Project& project, const QString& id, const QVariantMap& values);

// The region of `options`' "rect", in fractions of the canvas.
QRectF textTrackingRect(const QVariantMap& options);

// The index of the video clip whose picture lies under canvas point `centre` at timeline time
// `time`: enabled, on a visible lane, showing a moving picture, its mapping invertible; the
// lowest lane wins, then list order. -1 when there is none.
int trackedVideoClip(const Project& project, qint64 time, const QPointF& centre);

} // namespace tesk
