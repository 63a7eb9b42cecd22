#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tesk {

struct TextClip;

// True when the clip's subtitle document holds a JSON object under "graphic".
bool isGraphic(const TextClip& clip);

// True when `value` is a valid graphic object (shape kind, polygon points, sticker path).
bool validGraphic(const QJsonValue& value);

// A fresh document with the 18 graphic style keys at their defaults.
QJsonObject graphicStyleDefaults();

bool graphicStyleProperty(const QString& key);

bool validGraphicStyle(const QString& key, const QJsonValue& value);

// The keys of a graphic inspector group ("shapeFill" or "text:shapeFill"), or an
// empty list when the name is no graphic group.
QStringList graphicStyleGroup(const QString& group);

} // namespace tesk
