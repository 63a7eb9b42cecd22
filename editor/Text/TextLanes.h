#pragma once

#include "model/Project.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// The most text lanes a project holds.
inline constexpr int kMaxTextLanes = 256;

// Appends an unlocked, visible text lane; false when the project holds the most lanes already.
bool appendTextLane(Project& target);

// Removes text lane `lane` with its clips and moves the clips of the lanes above it down one;
// false for a lane that does not exist or is locked.
bool removeTextLane(Project& target, int lane);

// Moves the text clips `ids` by `delta` in time and so that the topmost of them lands on `lane`;
// false when any of them leaves or enters a locked lane or a lane that does not exist. Overlaps
// and negative starts are left to the project's validity check.
bool moveTextClips(Project& target, const QStringList& ids, qint64 delta, int lane);

// The id of the first text clip of lane `lane` covering `time`; else, with a tolerance, the one
// nearest to `time` within it (the later one in list order on a tie); else empty.
QString textClipIdAt(const Project& project, qint64 time, int lane, qint64 tolerance);

// The inspector's map of text clip `id`; empty when there is no such clip.
QVariantMap selectedTextMap(const Project& project, const QString& id);

} // namespace tesk
