#pragma once

// Keyframes read once per change into typed tracks, for those that evaluate a clip at many times
// (the monitor's layers, the bake's frames).

#include "model/Project.h"
#include "model/VisualLook.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace tesk {

// One property's keyframes read once: their times and values, and how the property goes from
// one key to the next, so the value at any time is found without reading the document again.
struct KeyframeTrack {
    // Numbers blend linearly, colours channel by channel, and choices switch at each key.
    enum class Blend : quint8 { Linear, Colour, Held };

    QString property;
    Blend blend = Blend::Linear;
    QList<qint64> times;
    // Each key's value as stored, as a number (0 for another type), and as a colour.
    QList<QJsonValue> values;
    QList<double> numbers;
    QList<qint64> colours;
    QList<bool> numeric;

    bool isEmpty() const { return times.isEmpty(); }
    // The value at `timeMs` on the keyframe clock: the last key at or before it, blended towards
    // the next one while that key holds a number; an undefined value without keys.
    QJsonValue valueAt(qint64 timeMs) const;
    // The same value as a number, 0 where it is no number.
    double numberAt(qint64 timeMs) const;
};

// The track of `property` from its stored keys ({time, value} entries with increasing times).
KeyframeTrack keyframeTrack(const QString& property, const QJsonArray& keys);

// Every non-empty track of a settings document's "keys", in the document's order.
QList<KeyframeTrack> keyframeTracks(const QJsonObject& visual);

// The keyframes of a clip that move nothing but its placement and opacity: they change a look
// prepared once, at each time, without evaluating the settings document again.
struct PlacementKeyframes {
    enum class Field : quint8 { X, Y, ScaleX, ScaleY, Rotation, Radius, Opacity };
    struct Track {
        Field field = Field::X;
        KeyframeTrack keys;
    };
    QList<Track> tracks;
    // The corners with a radius of their own, which a keyframed shared radius leaves alone.
    std::array<bool, 4> ownCorners{};

    // Moves the keyed fields of `look`, and of `transform` (the look's source, which keeps no
    // opacity field), to their values at `timeMs` on the clip's keyframe clock.
    void apply(VisualLook& look, ClipTransform& transform, qint64 timeMs) const;
};

// The placement keyframes of `visual` when they are all that changes in it with time (no other
// key is keyframed and nothing is tracked, pulsed or in motion); nothing otherwise.
std::optional<PlacementKeyframes> placementKeyframes(const QJsonObject& visual);

} // namespace tesk
