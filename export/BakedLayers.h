#pragma once

#include "model/Project.h"

#include <QString>
#include <atomic>
#include <functional>

namespace tesk {

// What a bake run reports back; called on the worker thread.
struct BakeReports {
    std::function<void(double)> progress;
    std::function<void(const Project&)> completed;
    std::function<void(const QString&)> failed;
};

// Which main clips and text clips a bake draws, and its frame total.
struct BakePlan {
    QList<int> clips;
    QList<int> texts;
    double frameTotal = 0;
};

BakePlan bakePlan(const Project& project);

// The whole bake on the calling thread: clip layers, then text layers, then the markers.
// Ends in exactly one of `completed`, `failed`, or nothing when `stop` is set.
void runBake(const Project& project, const QString& folder, const std::atomic_bool& stop, const BakeReports& reports);

} // namespace tesk
