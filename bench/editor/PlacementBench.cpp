// Drag previews against the bare cost of a project at the validity limits:
// copying it, laying it out explicitly and one validity check.
#include "editor/Selection/PlacementPlanner.h"
#include "editor/Selection/SelectionMovePlanner.h"
#include "editor/Selection/SelectionSummary.h"

#include <benchmark/benchmark.h>

#include "LimitProject.h"

namespace tesk {
namespace {

void Baseline(benchmark::State& state)
{
    const Project project = bench::limitProject(state.range(0) != 0);
    if (!project.valid())
        state.SkipWithError("the bench project is not valid");
    for (auto _ : state) {
        Project copy = project;
        copy.makeExplicit();
        benchmark::DoNotOptimize(copy.valid());
    }
}

void PlacementPreview(benchmark::State& state)
{
    const Project project = bench::limitProject(state.range(0) != 0);
    PlacementContext context;
    context.preservesBusyClips = [](const Project&) { return true; };
    // A new clip dragged over the main lane, where the magnet inserts it.
    Project first = project;
    if (!planPlacement(&first, {0}, false, 31000, 0, false, context).valid)
        state.SkipWithError("the drop is refused");
    for (auto _ : state) {
        Project trial = project;
        benchmark::DoNotOptimize(planPlacement(&trial, {0}, false, 31000, 0, false, context).toMap());
    }
}

void SelectionPlacementPreview(benchmark::State& state)
{
    const Project project = bench::limitProject(state.range(0) != 0);
    // Two clips on two video rows and a text clip dragged past the captions.
    const SelectionLists selection{{8, 9}, {}, {project.texts.at(16).id}};
    PlacementContext placement;
    placement.preservesBusyClips = [](const Project&) { return true; };
    const auto preview = [&] {
        SelectionMoveContext context;
        context.selection = selection;
        context.locked = summarizeSelection(project, selection, {}).locked;
        context.current = &project;
        context.preservesBusyClips = placement.preservesBusyClips;
        context.placement = placement;
        Project trial = project;
        return planSelectionPlacement(&trial, 600000, 0, false, project.texts.at(16).id, false, context).toMap();
    };
    if (!preview().value(QStringLiteral("valid")).toBool())
        state.SkipWithError("the move is refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(preview());
}

BENCHMARK(Baseline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlacementPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectionPlacementPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tesk
