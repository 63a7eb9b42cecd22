#pragma once

#include "media/monitor/MonitorLayer.h"
#include "model/Project.h"
#include "model/VisualLook.h"
#include "model/settings/KeyframeTracks.h"
#include "model/settings/Speed.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <memory>
#include <optional>

namespace tesk {

// The monitor's layers of one shown project, prepared once per change of the project: each
// clip's source, span and, unless its settings move with time, its evaluated transform and
// look. A time then only scans the prepared rows; the same time gives the last list back.
class MonitorLayerCache {
public:
    // The layers at `time` in `shown` (the preview project), bottom first: one per enabled clip
    // of a visible video lane that covers the time, ordered by lane and then by clip list order.
    // A clip without its asset gives no layer.
    const MonitorLayers& layersAt(const Project& shown, qint64 time);
    // `presentationNeeded` and `plainPreviewTransform` for `shown`, read from the looks prepared
    // with the layers: no settings document is evaluated while nothing changes.
    bool presentationNeeded(const Project& shown, qint64 time, bool softwareRendering);
    QVariantMap plainPreviewTransform(const Project& shown, qint64 time);

    // What the monitor's checks read of a clip's settings whatever the time.
    struct ClipRule {
        // Shown, the clip is always composed: a code animation, live speed, an adjustment layer.
        bool composed = false;
        // Its settings document is not empty; and asks for composition whatever the time: clip
        // effects, mattes, deformation, shadow or a drawn stroke.
        bool settings = false;
        bool settingsCompose = false;
    };

private:
    // What the checks read of a clip, prepared with the layers.
    struct Check {
        ClipRule rule;
        // Changes with time (`Row::timed`), and the typed motion that moves `look`, or null.
        bool timed = false;
        std::shared_ptr<const LayerMotion> motion;
        // The look of the settings where nothing moves them.
        VisualLook look;
    };
    // A clip of a visible lane, in clip list order: what a time is compared with.
    struct Span {
        qint64 start = 0;
        qint64 end = 0;
        int lane = 0;
        int clip = 0;
        // Index into `rows`, or -1 for a clip without its asset.
        int row = -1;
        // The clip can be the main clip (no code animation, no filter layer).
        bool candidate = false;
    };
    struct Row {
        // Changes at every time: keyframes, tracking, beat pulses, clip effects, text motion.
        bool timed = false;
        // The typed motion of timed settings, which moves the prepared look to each time; null
        // where it does not carry them all, and the settings are evaluated at each time instead.
        std::shared_ptr<const LayerMotion> motion;
        int clip = 0;
        qint64 start = 0;
        // The clip's speed settings, read once for the media time of every tick.
        ClipSpeed speed;
        // Everything but the time-dependent fields.
        MonitorLayer layer;
    };

    // Fills the time-dependent fields of a prepared layer for `clipTime` into its clip.
    static void placeInTime(
        MonitorLayer& layer, const Row& row, const Clip& clip, qint64 clipTime, const Project& shown);
    // The look of clip `index` at `keyTime` on its keyframe clock: its placement and opacity are
    // those of the settings evaluated then.
    VisualLook lookAt(int index, qint64 keyTime, const Project& shown) const;

    bool sameSource(const Project& shown) const;
    void prepare(const Project& shown);

    // The project the rows were prepared from; its containers share data with the shown
    // project's until either changes, so the comparison is cheap while nothing did.
    Project m_source;
    bool m_prepared = false;
    QList<Span> m_spans;
    // One per clip, in clip list order.
    QList<Check> m_checks;
    // The layers in drawing order (by lane, then clip list order).
    QList<Row> m_rows;
    // The rows of the last layers, in drawing order, and the times around the last time over
    // which the same spans cover: a tick inside them places the same layers in time again
    // without a scan of the spans.
    QList<int> m_covering;
    qint64 m_coveredFrom = 0;
    qint64 m_coveredUntil = 0;
    qint64 m_lastTime = -1;
    MonitorLayers m_last;
};

// The layers at `time` of `shown`, prepared afresh.
MonitorLayers monitorLayers(const Project& shown, qint64 time);

// The flat settings of a layer at its moment, the form shown on request (nothing draws from it): the
// transform's document over the effect defaults, without keyframes; a moving layer's settings
// evaluated at its moment. The cut-out frame time travels beside them (`cutoutFrameTime`).
QJsonObject monitorLayerSettings(const MonitorLayer& layer);

// The QML form of one layer: 17 keys ("id", "path", "width", "height", "fps", "still", "inPoint",
// "outPoint", "reversed", "primary", "liveSpeed", "sourceRate", "sourceReversed", "position",
// "codeAnimation", "rawVisual", "transform"). The large matte and tracking values stay JSON inside
// "transform", so neither side converts them into nested variants.
QVariantMap monitorLayerMap(const MonitorLayer& layer);
QVariantList monitorLayerMaps(const MonitorLayers& layers);

// Whether the monitor must compose at `time` rather than play one plain picture. A software
// scene graph composes whenever a main clip is shown. Evaluates the settings documents of the
// clips at the time; `MonitorLayerCache` answers the same from looks prepared once per change.
bool presentationNeeded(const Project& shown, qint64 time, bool softwareRendering);

// The placement of the plain picture at `time`: the eight transform values of the main clip
// there, or the neutral placement when no clip is shown. Evaluates the main clip's settings
// document, as `presentationNeeded` does.
QVariantMap plainPreviewTransform(const Project& shown, qint64 time);

} // namespace tesk
