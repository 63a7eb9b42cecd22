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

// Id of an item taken out of a compound clip: lower-case hex SHA-256 of
// "<compound clip id>:<item id>", so two uses of one compound never collide.
QString compoundItemId(const QString& compoundClipId, const QString& itemId);

} // namespace tesk
