#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace tesk {

// A fresh document with the seventeen audio settings that have defaults.
QJsonObject audioDefaults();

// The keys of the audio inspector section `section` (given without "audio:").
// A name that is no section is returned alone.
QStringList audioGroupKeys(const QString& section);

// The complete audio settings at `timeMs`: defaults, the document over them,
// then every keyframed property evaluated at that time.
QJsonObject evaluatedAudioSettings(const QJsonObject& document, int64_t timeMs);

bool validAudioSettings(const QJsonObject& document);
// Whether one entry of the document is valid (for "keys", every keyframe under it), the size of
// the whole document aside.
bool validAudioSetting(const QString& key, const QJsonValue& value);

// The closed range a numeric audio setting (and its keyframes) must stay in.
struct AudioRange {
    double low = 0;
    double high = 0;
};
// False for a key that is no numeric setting.
bool audioSettingRange(const QString& key, AudioRange* range);

// True for an audio key whose values are whole-number choices, which keyframes
// must hold instead of blending. The audio schema has none: even channelMode
// accepts fractions and blends.
bool audioChoiceKey(const QString& key);

} // namespace tesk
