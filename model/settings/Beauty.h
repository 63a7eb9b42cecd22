#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantList>

namespace tesk {

// The fixed face and body catalogue: groups {id, label, fields[{id, label, min, max}]}.
QVariantList beautyCatalog();

// Defaults of the 16 portrait and beauty keys of a visual document (built on each call).
QJsonObject beautyDefaults();

// True for the brush tools that act on bodies; the others act on faces.
bool beautyBodyTool(const QString& tool);

// True for exactly the 16 portrait and beauty keys.
bool beautyProperty(const QString& key);

// True when value may be stored under a portrait or beauty key.
bool validBeautyValue(const QString& key, const QJsonValue& value);

// True when the portrait or beauty settings of a visual document change its picture.
bool hasBeautyEffects(const QJsonObject& visual);

} // namespace tesk
