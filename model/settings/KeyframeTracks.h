#pragma once

// Keyframes read once per change into typed tracks, for those that evaluate a clip at many times
// (the monitor's layers, the bake's frames).

#include "model/LayerLook.h"
#include "model/Project.h"
#include "model/VisualLook.h"
#include "model/settings/ClipEffects.h"
#include "model/settings/MaskValues.h"
#include "model/settings/TextLook.h"
#include "model/settings/TextMotion.h"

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

// How a clip's settings move its look with time, read once per change of the settings: the typed
// track of every keyframed key of the schema's families (and of the portrait and mask-shape
// parameters) with the field of the look it sets, the looks that keys no family's field takes (a
// switch keyed on and off) give between their keys, the beat pulse, the tracked mask offsets, the
// clip effects and the text motion. A moment is then found from the prepared look without
// evaluating the settings document again.
class LookKeyframes {
public:
    // What a keyframed key sets: a field of one family's look, or nothing the look holds.
    enum class Target : quint8 {
        Unread,
        X,
        Y,
        ScaleX,
        ScaleY,
        Rotation,
        Radius,
        Corner,
        Opacity,
        Deform,
        StrokeType,
        StrokeColour,
        StrokeSize,
        StrokeOpacity,
        ShadowColour,
        ShadowOpacity,
        ShadowBlur,
        ShadowDistance,
        ShadowAngle,
        TextStyle,
        GraphicStyle,
        MatteNumber,
        MatteColour,
        OutlineType,
        OutlineColour,
        OutlineSize,
        OutlineOpacity,
        MaskNumber,
        MaskChoice,
        MaskText,
        GradePercent,
        GradeAdjustPercent,
        GradeChoice,
        GradeTriple,
        GradeHsl,
        GradeWheelMode,
        GradeSharpen,
        GradeClarity,
        GradeBeatPulse,
        GradeBeatStrength,
    };
    struct Track {
        Target target = Target::Unread;
        // The corner, deformation offset, colour channel or HSL range (with its channel in `part`).
        int index = 0;
        int part = 0;
        // What a key of another type reads as: the key's default.
        double fallback = 0;
        double MatteLook::*matteNumber = nullptr;
        QRgb MatteLook::*matteColour = nullptr;
        MatteOutlineLook MatteLook::*outline = nullptr;
        float GradeLook::*gradeNumber = nullptr;
        int GradeLook::*gradeChoice = nullptr;
        float (GradeLook::*gradeTriple)[3] = nullptr;
        // A mask shape's parameter: whose list, the shape and the parameter.
        MaskFamily maskFamily = MaskFamily::Matte;
        QString shape;
        double MaskShapeValues::*maskNumber = nullptr;
        int MaskShapeValues::*maskChoice = nullptr;
        QString MaskShapeValues::*maskText = nullptr;
        // A text or graphic style key's field.
        TextStyleField textField;
        GraphicStyleField graphicField;
        KeyframeTrack keys;
    };

    // Moves `look` and `transform`, the look and transform of the clip's settings as stored
    // (`layerLook(transform)`, or `layerLook(clip)` of a text clip whose keyframes these are), to the moment `timeMs`
    // on the clip's keyframe clock, on a canvas of `width` x `height`: to what evaluating the settings at that moment
    // gives.
    void apply(LayerLook& look, ClipTransform& transform, qint64 timeMs, double width, double height) const;
    // Sets the grade, matte, beauty and effects looks of `look` to their values at `timeMs` on a
    // canvas of `width` x `height`, from the look of the stored settings or of any other moment; the
    // placement stays as it is.
    void applyEffects(LayerLook& look, qint64 timeMs, double width, double height) const;
    // Something but the placement and opacity changes with time.
    bool movesEffects() const { return m_movesEffects; }
    // The placement or opacity changes with time: their keys, a swinging or zooming beat, clip effects.
    bool movesPlacement() const { return m_movesPlacement; }
    const QList<Track>& tracks() const { return m_tracks; }

private:
    friend LookKeyframes lookKeyframes(const QJsonObject& visual);
    friend LookKeyframes textLayerKeyframes(const QJsonObject& visual);
    static LookKeyframes prepared(const QJsonObject& visual, bool textLayer);

    struct TrackedAxis {
        MaskFamily family = MaskFamily::Matte;
        QString shape;
        bool y = false;
        KeyframeTrack samples;
        // The keyframed track of the parameter it moves, or -1; else its stored value.
        qsizetype keyed = -1;
        double base = 0;
    };
    // The raw numbers behind the grade's fields that two keys make.
    struct GradeSums {
        double sharpen = 0;
        double clarity = 0;
        double beatPulse = 0;
        double beatStrength = 50;
    };

    void applyTracks(LayerLook& look, ClipTransform& transform, GradeSums& sums, qint64 timeMs, bool placement) const;
    double beatPulseAt(qint64 timeMs) const;
    void applyTracking(LayerLook& look, qint64 timeMs) const;
    void finishGrade(GradeLook& grade, const GradeSums& sums, bool sumsMoved) const;
    void applyText(LayerLook& look, ClipTransform& transform, qint64 timeMs, double width, double height) const;
    void holdKeys(const QJsonObject& visual, const QList<KeyframeTrack>& held);
    // Sets the families of `look` that the held keys change to their looks at `timeMs`; the
    // placement's own fields (place, size, turn, mirror and corners) and the text stay as they are,
    // and so does the whole placement unless `placement`.
    void applyHeld(LayerLook& look, qint64 timeMs, bool placement) const;

    // The look of the settings with the keys no family's field takes (a switch keyed on and off)
    // set to their values, one for each span from one of their keys to the next, the first one
    // before the first key too. Such a key is read as a switch or a text, which a value between two
    // keys is not, so the look changes at the keys alone.
    struct HeldLook {
        qint64 from = 0;
        LayerLook look;
    };
    QList<HeldLook> m_held;
    // The families some held look changes from the stored settings' look: a moment takes them from
    // its held look.
    struct HeldFamilies {
        bool placement = false;
        bool grade = false;
        bool matte = false;
        bool beauty = false;
        bool effects = false;
    };
    HeldFamilies m_heldFamilies;
    QList<Track> m_tracks;
    // Corners with a radius of their own (stored or keyframed), which the shared radius leaves alone.
    std::array<bool, 4> m_ownCorners{};
    GradeSums m_sums;
    bool m_sumsKeyed = false;
    bool m_movesEffects = false;
    bool m_movesPlacement = false;
    bool m_beat = false;
    QList<double> m_beatHits;
    double m_beatStrength = 0.5;
    qint64 m_beatStyle = 0;
    QList<TrackedAxis> m_tracking;
    QList<ClipEffectEntry> m_effects;
    // The settings hold text motion ("textAnimations" or "textTrackData"), which moves any layer.
    bool m_textMoves = false;
    TextMotion m_textMotion;
    // Prepared for a text clip's layer: its text look follows the style keys and the motion's fade.
    bool m_textLayer = false;
    // Clip effects scale the text's opacity.
    bool m_effectsKey = false;
};

// The prepared motion of the settings `visual`.
LookKeyframes lookKeyframes(const QJsonObject& visual);

// The prepared motion of a text clip's settings `visual`, which moves its text look too, every
// style key included. A text layer's painters read its placement, text look, opacity and effect
// passes alone, which neither an adjustment flag nor a key that no valid document keyframes moves:
// such keys set nothing here.
LookKeyframes textLayerKeyframes(const QJsonObject& visual);

} // namespace tesk
