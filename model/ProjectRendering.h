#pragma once

#include "model/Project.h"

#include <QString>
#include <QtGlobal>

namespace tesk {

// Carries the fades of `source` (a compound clip) and the target's own fades
// onto a clip or music clip taken out of it. `target` is already placed at its
// new start and range; `cut` is how far into its old span the new start lies,
// `length` its clip length before the cut.
void inheritAudioFades(Clip& target, const Clip& source, qint64 cut, qint64 length);
void inheritAudioFades(MusicClip& target, const Clip& source, qint64 cut, qint64 length);

// Where an item of a compound clip's timeline spanning [start, end) shows through the clip's
// window: [lo, hi) of that timeline, and `start` on the timeline that holds the clip (reversed
// clips show their window back to front).
struct CompoundWindow {
    qint64 lo = 0;
    qint64 hi = 0;
    qint64 start = 0;

    bool empty() const { return lo >= hi; }
};
CompoundWindow compoundWindow(const Clip& compound, qint64 start, qint64 end);

// Cuts the media range of an item starting at `start` on the compound's timeline to `window`.
void cutToWindow(Clip& item, qint64 start, const CompoundWindow& window);
void cutToWindow(MusicClip& item, qint64 start, const CompoundWindow& window);

// Places a transform given inside a compound clip into the compound clip's own frame: offsets
// scaled and moved by the outer transform, scales multiplied, rotations added and, where the item
// can be mirrored (`withMirror`), the two mirror flags combined.
void composeTransform(ClipTransform& inner, const ClipTransform& outer, bool withMirror);

// Id of an item taken out of a compound clip: lower-case hex SHA-256 of
// "<compound clip id>:<item id>", so two uses of one compound never collide.
QString compoundItemId(const QString& compoundClipId, const QString& itemId);

} // namespace tesk
