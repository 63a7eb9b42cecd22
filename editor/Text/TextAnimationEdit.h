#pragma once

#include "editor/Text/TextTrackingJob.h"
#include "model/Project.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// The animation page's map: "in", "out" and "loop", each {type, duration} (type 0 and 500 ms when
// not set), with the phases the one selected text clip stores in place of those; with no clip or
// several selected, the defaults alone.
QVariantMap textAnimationView(const Project& project, const QStringList& ids);

// Sets `phase` ("in", "out" or "loop") of every selected text clip to animation `type` (1 to 5)
// for `duration` ms, or removes it with type 0. An entrance or exit lasts at most half its clip.
// False, with the copy to be thrown away, for another phase, a type or duration out of range, or a
// selected clip on a locked lane or under text tracking.
bool setTextAnimationIn(Project& project, const QStringList& ids, const QString& phase, int type, int duration,
    const TextTrackingJob& tracking);

} // namespace tesk
