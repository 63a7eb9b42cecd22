#pragma once

#include "render/BeautyEffects.h"
#include "render/ColorGradePipeline.h"
#include "render/CutoutStrokes.h"
#include "render/MaskShapes.h"
#include "render/TransitionFields.h"

#include <QJsonArray>
#include <QList>
#include <QMutex>

#include <atomic>

namespace tesk {

// What the picture path keeps from one frame to the next, owned by whoever paints (each monitor
// mixer, each bake run, each image provider) and handed down to the painters, so that no cache
// hides in a static and a test reads the counters of its own. Each cache locks around its lists,
// so several threads may paint through one set at once.
struct RenderCaches {
    RenderCaches() = default;
    RenderCaches(const RenderCaches&) = delete;
    RenderCaches& operator=(const RenderCaches&) = delete;

    // Grade cubes by the look that shapes them, at most eight.
    grade::CubeCache gradeCubes;
    // LUT files as read, by path, size and modification time, at most four.
    grade::CubeCache lutCubes;
    // How many grade cubes these caches have built: a repeated grade must not add to it.
    std::atomic<int> cubeBuilds{0};
    // Decoded stroke masks and untracked alphas of tracked strokes.
    CutoutStrokeCaches strokes;
    // The colour grade's own mask shapes as last read, so a grade whose shape list is unchanged
    // reads and decodes none of its records again; one entry, under its lock.
    struct GradeMaskShapes {
        QMutex mutex;
        QJsonArray records;
        MaskShapeParameters values;
        QList<MaskShape> shapes;
        bool read = false;
    };
    GradeMaskShapes gradeMask;
    // Transition fields of the clip-effect passes.
    TransitionFieldCache transitions;
    // The vision analyses read for beauty and portrait mattes.
    VisionCaches vision;
};

} // namespace tesk
