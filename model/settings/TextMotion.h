#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "model/Project.h"

namespace tesk {

// A text clip's in, loop and out animations and its followed object, read once from its settings
// so that each moment is found without reading them again.
struct TextMotion {
    enum class Part : quint8 { In, Loop, Out };
    struct Animation {
        Part part = Part::In;
        qint64 type = 0;
        double duration = 1;
        double offset = 0;
        double end = 0;
    };
    // Where the followed object was at a time: its offset and its scale.
    struct Sample {
        qint64 time = 0;
        double dx = 0;
        double dy = 0;
        double scale = 1;
    };
    // The animations that move, in the settings' order (in, loop, out).
    QList<Animation> animations;
    // The tracking samples while tracking is on, else none.
    QList<Sample> samples;
    bool distance = false;
    double offsetX = 0;
    double offsetY = 0;
    bool scale = false;

    bool isEmpty() const { return animations.isEmpty() && samples.isEmpty(); }
    // Moves and turns `transform` to clip-local `timeMs` on a canvas of `width` x `height`; the
    // opacity factor the animations give.
    double apply(ClipTransform& transform, qint64 timeMs, double width, double height) const;

private:
    void follow(ClipTransform& transform, qint64 timeMs) const;
};

// The text motion of the settings `visual` ("textAnimations", "textTrackData" while
// "textTrackingEnabled").
TextMotion textMotion(const QJsonObject& visual);

// Applies text tracking and the in/out/loop animations at clip-local `timeMs`; the opacity factor
// the animations give, which travels in the layer's look (`textLayerOpacity`), never in the
// settings document.
double evaluateTextMotion(ClipTransform& transform, qint64 timeMs, double width, double height);

// Re-aligns animations and track after the clip's start or length changed. Set the new
// duration first; `deltaMs` is how far the start moved later within the content.
void adjustTextMotion(TextClip& clip, qint64 deltaMs);

// Validates the value of "textAnimations" or "textTrackData"; any other key is refused.
bool validTextMotion(const QString& key, const QJsonValue& value);

} // namespace tesk
