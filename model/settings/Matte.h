#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tesk {

// Defaults of the mask, cut-out and chroma keys followed by the portrait and beauty keys (55 keys).
QJsonObject matteDefaults();

// Parameter names of a mask shape type, in inspector order.
QStringList maskParameters(const QString& type);

// Default of a "mask:<id>:<parameter>" key; an undefined value for any other key.
QJsonValue maskParameterDefault(const QString& key);

// True for the keys of the matte family (including portrait and beauty, and mask shape parameters).
bool matteProperty(const QString& key);

// True when value may be stored under a matte key (also used for keyframe values).
bool validMatteValue(const QString& key, const QJsonValue& value);

// True when one mask shape has enough drawing to be rendered.
bool maskShapeReady(const QJsonObject& shape);

// True when an (evaluated) visual document needs the matte/effect pixel pass.
bool hasMatteEffects(const QJsonObject& visual);

// True for matte keys that hold whole-number choices (style codes), which keyframes switch instead of blending.
bool matteChoiceKey(const QString& key);

} // namespace tesk
