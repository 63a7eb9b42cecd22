#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tesk {

// The 156 colour-grade keys with their defaults (a copy of one process-wide object).
QJsonObject colorDefaults();

// Section name of a grade key ("Identity", "Mask", "Beat", "Smart", ..., "Adjust" for anything else).
QString colorSection(const QString& key);

// True for the 156 grade keys and for "gradeMask:<id>:<parameter>" mask shape parameters.
bool colorProperty(const QString& key);

// True when value may be stored under a grade key (also used for keyframe values).
bool validColorValue(const QString& key, const QJsonValue& value);

// Keys of one inspector group: "grade:<section>", a single number key, or a grade mask parameter.
QStringList colorGroup(const QString& group);

// The "gradeMask" keys of a visual document renamed to their matte form ("maskShapes", "mask:<id>:<p>", ...).
QJsonObject colorMaskSettings(const QJsonObject& visual);

// The settings a reference match stores from the reference picture's channel means and
// deviations (0…1), which `gradeLook` reads back as the Clone section's reference:
// {"gradeCloneMean": [r, g, b], "gradeCloneStd": [r, g, b], "gradeCloneReady": true}.
QJsonObject referenceMatchSettings(const double (&mean)[3], const double (&deviation)[3]);

// True for grade keys that hold whole-number choices, which keyframes switch instead of blending.
bool colorChoiceKey(const QString& key);

} // namespace tesk
