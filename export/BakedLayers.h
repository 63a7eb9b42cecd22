#pragma once

#include "export/ExportRequest.h"
#include "media/CodeAnimationFrames.h"
#include "model/Project.h"

#include <QString>
#include <atomic>
#include <functional>

namespace tesk {

// What a bake run reports back; called on the worker thread.
struct BakeReports {
    std::function<void(double)> progress;
    std::function<void(const BakedFiles&)> completed;
    std::function<void(const QString&)> failed;
};

// Which main clips and text clips a bake draws, whether it composes the whole picture
// (the project holds an adjustment layer), and its frame total.
struct BakePlan {
    QList<int> clips;
    QList<int> texts;
    bool composite = false;
    double frameTotal = 0;
};

// Any main clip, enabled or not, on any lane, is an adjustment layer.
bool hasAdjustmentLayer(const Project& project);

BakePlan bakePlan(const Project& project);

// The whole bake on the calling thread: clip layers, then the adjustment composite, then text
// layers, then the markers.
// Ends in exactly one of `completed`, `failed`, or nothing when `stop` is set. Code-animation
// clips are drawn by renderers of `animations`; without one their bake fails.
void runBake(const Project& project, const QString& folder, const std::atomic_bool& stop, const BakeReports& reports,
    const CodeAnimationFrameSource* animations = nullptr);

} // namespace tesk
