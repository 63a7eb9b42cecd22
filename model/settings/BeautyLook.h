#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace tesk {

// One brush stroke of a person's retouch, in fractions of the person's box: where it lies, its
// size, its strength, and the push of the tools that move.
struct BeautyStroke {
    QString tool; // "tool"
    double x = 0; // "x"
    double y = 0; // "y"
    double size = 0; // "size"
    double strength = 0; // "strength"
    double dx = 0; // "dx"
    double dy = 0; // "dy"
    bool protect = false; // "protect": keeps the eyes, nose and mouth of a face in place

    bool operator==(const BeautyStroke&) const = default;
};

// The retouch of one person: the stored numbers of "values" by key and the "strokes".
struct BeautyPersonLook {
    QHash<QString, double> values;
    QList<BeautyStroke> strokes;

    // A value as a fraction: the stored number / 100, 0 when there is none.
    double fraction(const QString& key) const { return values.value(key, 0.0) / 100; }
    // The stored number, `fallback` when there is none.
    double number(const QString& key, double fallback) const { return values.value(key, fallback); }
    bool isEmpty() const { return values.isEmpty() && strokes.isEmpty(); }

    bool operator==(const BeautyPersonLook&) const = default;
};

// One person's settings as stored under "beautyObjects" (a value that is not a number is none).
BeautyPersonLook beautyPersonLook(const QJsonObject& stored);

// The face and body retouch of a layer, read once per change from its settings document: the
// two switches, the clip's vision analysis folder, and the per-person settings by the ids of
// the analysis' faces and bodies.
struct BeautyLook {
    bool faces = false; // "beautyEnabled"
    bool bodies = false; // "bodyEnabled"
    QString visionFolder; // "visionData"
    QHash<QString, BeautyPersonLook> people; // "beautyObjects", every key it holds

    // Some switch is on and some person has settings: the retouch has work to do once the
    // analysis holds a record for the frame.
    bool active() const { return (faces || bodies) && !people.isEmpty(); }

    bool operator==(const BeautyLook&) const = default;
};

BeautyLook beautyLook(const QJsonObject& visual);

} // namespace tesk
