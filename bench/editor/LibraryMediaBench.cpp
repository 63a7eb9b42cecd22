// A media-library item dragged over the timeline (the plan asked at every pointer move, with
// snapping on), against the drag plan of one asset at the same point.
#include "editor/Resources/LibraryMedia.h"
#include "editor/Selection/PlacementPlanner.h"

#include <benchmark/benchmark.h>

#include "LimitProject.h"

namespace tesk {
namespace {

constexpr qint64 kDropTime = 31000;

PlacementContext context()
{
    PlacementContext made;
    made.preservesBusyClips = [](const Project&) { return true; };
    return made;
}

void AssetPlacementPreview(benchmark::State& state)
{
    const Project project = bench::limitProject(false);
    const PlacementContext placement = context();
    for (auto _ : state) {
        Project trial = project;
        benchmark::DoNotOptimize(planPlacement(&trial, {0}, false, kDropTime, 0, false, placement).toMap());
    }
}

void LibraryMediaPlacement(benchmark::State& state)
{
    const Project project = bench::limitProject(false);
    const PlacementContext placement = context();
    Asset item = bench::asset(QStringLiteral("item"), false);
    item.durationMs = 3000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            libraryMediaPlan(project, item, 12000, kDropTime, 0, 100.0, QStringLiteral("Rain"), placement).toMap());
    }
}

BENCHMARK(AssetPlacementPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibraryMediaPlacement)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tesk
