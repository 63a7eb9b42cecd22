// The drop plan the timeline asks for on every pointer move of a library drag, against the bare
// cost of a project at the validity limits: copying it, laying it out explicitly and one
// validity check.
#include "editor/Resources/LibraryDropPlan.h"

#include <benchmark/benchmark.h>

#include "LimitProject.h"

namespace tesk {
namespace {

// The limit project with its clips lengthened so that neighbours on a lane meet at seams.
Project seamedProject()
{
    Project project = bench::limitProject(false);
    for (Clip& clip : project.clips)
        clip.outMs = 5000;
    return project;
}

void Baseline(benchmark::State& state)
{
    const Project project = seamedProject();
    if (!project.valid())
        state.SkipWithError("the bench project is not valid");
    for (auto _ : state) {
        Project copy = project;
        copy.makeExplicit();
        benchmark::DoNotOptimize(copy.valid());
    }
}

// 0: a caption style over the text lane holding 512 captions; 1: a new adjustment over the main
// lane; 2: a transition near a seam in the middle of the main lane; 3: a sticker on a text lane.
QVariantMap request(int which, const Project& project)
{
    const int texts = int(project.textTracks.size());
    const int mainRow = texts + int(project.orderedTracks().indexOf(TrackRef{false, 0}));
    switch (which) {
    case 0:
        return {{QStringLiteral("kind"), QStringLiteral("textpreset")}, {QStringLiteral("row"), 3},
            {QStringLiteral("insertion"), false}, {QStringLiteral("time"), 250000},
            {QStringLiteral("hitTime"), 250300}};
    case 1:
        return {{QStringLiteral("kind"), QStringLiteral("new-adjustment")}, {QStringLiteral("row"), mainRow},
            {QStringLiteral("insertion"), false}, {QStringLiteral("time"), 31000}};
    case 2:
        return {{QStringLiteral("kind"), QStringLiteral("transition")}, {QStringLiteral("row"), mainRow},
            {QStringLiteral("insertion"), false}, {QStringLiteral("time"), 39000}, {QStringLiteral("hitTime"), 40020},
            {QStringLiteral("seamTolerance"), 80}};
    default:
        return {{QStringLiteral("kind"), QStringLiteral("sticker")}, {QStringLiteral("row"), 5},
            {QStringLiteral("insertion"), false}, {QStringLiteral("time"), 5000000}};
    }
}

void DropPlan(benchmark::State& state)
{
    const Project project = seamedProject();
    LibraryDropContext context;
    context.editing = true;
    context.clipBusy = [](const QString&) { return false; };
    const QVariantMap asked = request(int(state.range(0)), project);
    if (!planLibraryDrop(project, asked, context).value(QStringLiteral("valid")).toBool())
        state.SkipWithError("the drop is refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(planLibraryDrop(project, asked, context));
}

BENCHMARK(Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(DropPlan)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tesk
