#pragma once

#include "model/Project.h"

#include <QString>

namespace tesk {

// How long a new text clip lasts.
inline constexpr qint64 kNewTextClipMs = 3000;

// Whether text lane `lane` can take a new text clip at `start`: it holds no graphic and no clip
// overlapping the new clip's span.
bool textLaneFreeAt(const Project& project, int lane, qint64 start);

// The lane a new text clip at `start` goes on: `lane` when it exists, is unlocked and free, or
// for a negative `lane` the first such lane, else a lane appended to `target`; -1 when none fits.
int laneForNewTextClip(Project& target, qint64 start, int lane);

// A new text clip of the default size and length, with a new id.
TextClip newTextClip(const QString& text, qint64 start, int lane);

} // namespace tesk
