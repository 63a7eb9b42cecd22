#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tesk {

// A fresh document with the 43 text style keys at their defaults (no graphic keys).
QJsonObject textStyleDefaults();

// True for a text style key or a graphic style key.
bool textStyleProperty(const QString& key);

// True when `value` may be stored under the text or graphic style key `key`.
bool validTextStyleValue(const QString& key, const QJsonValue& value);

// The keys of an inspector group ("text:glow", "glow", "text:shapeFill", ...);
// a name that is no group is returned alone.
QStringList textStyleGroup(const QString& group);

// True for a text or graphic style key whose values are whole-number choices
// (alignment, modes, art and bubble styles, stroke style), which keyframes must
// hold instead of blending.
bool textStyleChoiceKey(const QString& key);

} // namespace tesk
