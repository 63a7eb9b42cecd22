#pragma once

#include "render/BeautyEffects.h"
#include "render/ColorGradePipeline.h"
#include "render/CutoutStrokes.h"
#include "render/MaskShapes.h"
#include "render/TransitionFields.h"

#include <QJsonArray>
#include <QList>
#include <QMutex>
#include <QThreadPool>

#include <atomic>

namespace tesk {

// What the picture path keeps from one frame to the next, owned by whoever paints (each monitor
// mixer, each bake run, each image provider) and handed down to the painters, so that no cache
// hides in a static and a test reads the counters of its own. Each cache locks around its lists,
// so several threads may paint through one set at once.
struct RenderCaches {
    // Caches with a pool of their own, as many threads as the machine has cores.
    RenderCaches() = default;
    // Caches whose passes run on `pool`, which outlives them: the layers of one monitor share
    // its threads instead of each waking a pool of its own.
    explicit RenderCaches(QThreadPool& pool)
        : m_sharedPool(&pool)
    {
    }
    RenderCaches(const RenderCaches&) = delete;
    RenderCaches& operator=(const RenderCaches&) = delete;

    // The threads the painters spread the rows of a large picture over.
    QThreadPool& pixels() { return m_sharedPool ? *m_sharedPool : m_ownPool; }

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

private:
    QThreadPool m_ownPool;
    QThreadPool* m_sharedPool = nullptr;
};

} // namespace tesk
