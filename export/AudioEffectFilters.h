#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace tesk {

// One clip's audio settings as ffmpeg audio filters: noise reduction, beautifying, pitch, voice
// and effect presets, loudness normalisation and one per-sample expression for volume keys,
// keyframed fades, channel mode and pan. `rangeStartMs`..`rangeEndMs` is the clip's source
// range; `volumeFactor` is the static volume the caller applies after this text. Every filter
// begins with ","; the text is empty when nothing applies. Unknown ids add nothing.
QString audioEffectFilters(
    const QJsonObject& settings, qint64 rangeStartMs, qint64 rangeEndMs, double volumeFactor, bool reversed);

} // namespace tesk
