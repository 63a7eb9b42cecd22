#pragma once

#include "media/monitor/MonitorLayer.h"
#include "render/CanvasReveal.h"
#include "render/MatteRender.h"
#include "render/RenderCaches.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <optional>

namespace tesk {

// What one monitor layer shares with the effect pool: the newest request, the installed
// result and the pipeline's cache. Every field but `alive` is guarded by `mutex`; at most one
// task per record runs (`running`), so `cache` needs no lock of its own.
struct LayerEffectWork {
    LayerEffectWork() = default;
    // A record whose effect task spreads its rows over `pool`, the mixer's.
    explicit LayerEffectWork(QThreadPool& pool)
        : caches(pool)
    {
    }

    QMutex mutex;
    QImage source;
    QImage result;
    // The reveal left out of `look` for the compositor to draw, and the one `result` still lacks.
    std::optional<CanvasReveal> reveal;
    std::optional<CanvasReveal> resultReveal;
    // The look of the effect settings, read once when they change.
    LayerLook look;
    MatteFrameTime frameTime;
    QSizeF size{-1, -1};
    quint64 generation = 0;
    quint64 appliedGeneration = 0;
    qint64 structureVersion = 0;
    qint64 sourceImageKey = 0;
    bool running = false;
    // Cleared when the layer drops the record; a task then discards its result.
    std::atomic_bool alive{true};
    MatteRenderCache cache;
    // The layer's grade caches, for its effect task and its painting alike.
    RenderCaches caches;
};

// The structural summary of a visual settings document: it changes when an effect is switched,
// a mask shape appears or becomes ready, a data file or the tracked objects change, and not
// when an amount, colour or position does.
QJsonObject effectStructure(const QJsonObject& visual);

// True when some stroke of the list paints (is no eraser and has points).
bool hasPaintedSelection(const QJsonArray& strokes);

// The effect look of a layer for the frame at `framePosition` (source ms, -1 for none): the grade,
// matte, beauty and effect looks of the layer's own look, moved to the frame's time by the layer's
// prepared motion where its settings change with time; without the speed map under live speed.
// Its placement stays neutral: the layer painter places the picture.
LayerLook layerEffectLook(const MonitorLayer& layer, qint64 framePosition);

// The frame time the matte pipeline reads the look `matte` at: none when nothing in it is read
// at a time (no cut-out tracking, vision or portrait data), 0 for a still, else the frame's
// position, or the layer's own cut-out time without one.
MatteFrameTime layerEffectFrameTime(const MonitorLayer& layer, const MatteLook& matte, qint64 framePosition);

// The size at which a layer of its natural size is drawn on `canvas`.
QSizeF layerRenderSize(const MonitorLayer& layer, QSize canvas);

// One request handed to a pool task.
struct LayerEffectJob {
    QImage source;
    LayerLook look;
    std::optional<CanvasReveal> reveal;
    MatteFrameTime frameTime;
    QSizeF size;
    quint64 generation = 0;
    qint64 structureVersion = 0;
};

// Posts a request (the look of settings already cut to effect keys). True when the caller must
// start a task now: `running` is then set. A request equal to the newest one posts nothing; it
// only restarts a task when that request has not been installed yet. `reveal` is the last
// effect pass left out of `look`, which the result will lack.
bool postLayerEffect(LayerEffectWork& work, const QImage& source, const LayerLook& look, MatteFrameTime frameTime,
    QSizeF size, qint64 structureVersion, const std::optional<CanvasReveal>& reveal = std::nullopt);

// The newest request, as a task copies it.
LayerEffectJob takeLayerEffect(LayerEffectWork& work);

struct LayerEffectOutcome {
    // The result was rendered for an older settings structure and dropped.
    bool discarded = false;
    // A newer request waits: ask again.
    bool newerWaiting = false;
};

// Installs a task's result, with the reveal its job left out, unless its structure is outdated;
// the task is then over.
LayerEffectOutcome installLayerEffect(LayerEffectWork& work, const QImage& image, quint64 generation,
    qint64 structureVersion, qint64 layerStructure, const std::optional<CanvasReveal>& reveal = std::nullopt);

} // namespace tesk
