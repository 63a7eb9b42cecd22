#pragma once

#include "model/settings/KeyframeTracks.h"

#include <QJsonObject>
#include <QString>

namespace tesk {

// An ffmpeg expression of time for a keyframed number of a settings document: linear between
// its keys, holding the first value before them and the last after them. `time` is an
// expression giving the current moment in seconds in the keys' time base. Without keys the
// plain value (0 when missing). Keys are taken in stored order, not sorted.
QString linearKeyframeExpression(const QJsonObject& document, const QString& property, const QString& time);

// The number that expression gives at `seconds` in the keys' time base, for sizes that must be
// known before ffmpeg runs.
double linearKeyframeValue(const QJsonObject& document, const QString& property, double seconds);

// The same for a track read once: `plain` stands where the track holds no keys.
QString linearKeyframeExpression(const KeyframeTrack& keys, double plain, const QString& time);
double linearKeyframeValue(const KeyframeTrack& keys, double plain, double seconds);

} // namespace tesk
