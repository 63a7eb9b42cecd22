// The agent's batch edit and snapshot on a project at the validity limits, against the bare
// cost of the same project: a copy laid out explicitly and checked once, and the timeline
// written in the project file's form.
#include "editor/Agent/AutomationBatch.h"
#include "editor/Agent/AutomationSnapshot.h"

#include "LimitProject.h"

#include <QJsonArray>
#include <benchmark/benchmark.h>

namespace tesk {
namespace {

// 128 moves, each clip one second later on its own lane.
QJsonArray moves(const Project& project)
{
    QJsonArray operations;
    for (const Clip& clip : project.clips) {
        operations.append(QJsonObject{{"op", "move"}, {"id", clip.id}, {"start", double(clip.startMs + 1000)}});
        if (operations.size() == 128)
            break;
    }
    return operations;
}

void BatchBaseline(benchmark::State& state)
{
    const Project project = bench::limitProject(false);
    for (auto _ : state) {
        Project copy = project;
        copy.makeExplicit();
        benchmark::DoNotOptimize(copy.valid());
    }
}

void BatchOfMoves(benchmark::State& state)
{
    const Project project = bench::limitProject(false);
    const QJsonArray operations = moves(project);
    for (auto _ : state) {
        const automation::BatchResult result = automation::runBatch(project, operations);
        if (!result.code.isEmpty())
            state.SkipWithError(result.code.toUtf8().constData());
        benchmark::DoNotOptimize(result.working == project);
    }
}

void SnapshotBaseline(benchmark::State& state)
{
    const Project project = bench::limitProject(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(project.captureTimeline());
}

void Snapshot(benchmark::State& state)
{
    const Project project = bench::limitProject(false);
    const SelectionLists selection{{0, 1, 2}, {0}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(automation::snapshot(project, selection, 7, 0));
}

} // namespace
} // namespace tesk

BENCHMARK(tesk::BatchBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(tesk::BatchOfMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(tesk::SnapshotBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(tesk::Snapshot)->Unit(benchmark::kMicrosecond);
