// Drag previews against the bare cost of a project at the validity limits:
// copying it, laying it out explicitly and one validity check.
#include "editor/Selection/PlacementPlanner.h"
#include "editor/Selection/SelectionMovePlanner.h"
#include "editor/Selection/SelectionSummary.h"

#include <benchmark/benchmark.h>

namespace tesk {
namespace {

Asset asset(const QString& id, bool audioOnly)
{
    Asset asset;
    asset.id = id;
    asset.path = QStringLiteral("/media/") + id + QStringLiteral(".mp4");
    asset.durationMs = 600000;
    asset.hasAudio = true;
    asset.audioOnly = audioOnly;
    asset.frameRate = 30;
    asset.width = audioOnly ? 0 : 1920;
    asset.height = audioOnly ? 0 : 1080;
    return asset;
}

// 128 clips on 8 video lanes, 64 audio clips on 4 lanes, 4,096 text clips on 8 lanes.
Project limitProject(bool magnet)
{
    Project project;
    project.positioned = true;
    project.mainMagnet = magnet;
    project.linkage = magnet;
    project.assets = {asset(QStringLiteral("video"), false), asset(QStringLiteral("sound"), true)};
    project.videoLaneCount = 8;
    project.audioLaneCount = 4;
    for (int i = 0; i < 128; ++i) {
        Clip clip = makeClip(QStringLiteral("video"), 0, 4000);
        clip.lane = i % 8;
        clip.startMs = qint64(i / 8) * 5000;
        project.clips.append(clip);
    }
    for (int i = 0; i < 64; ++i) {
        MusicClip clip;
        clip.id = newId();
        clip.assetId = QStringLiteral("sound");
        clip.outMs = 4000;
        clip.volume = 1.0;
        clip.lane = i % 4;
        clip.startMs = qint64(i / 4) * 5000;
        project.music.append(clip);
    }
    for (int lane = 0; lane < 8; ++lane)
        project.textTracks.append(TrackState{});
    for (int i = 0; i < 4096; ++i) {
        TextClip clip;
        clip.id = newId();
        clip.text = QStringLiteral("caption");
        clip.fontSize = 48;
        clip.lane = i % 8;
        clip.startMs = qint64(i / 8) * 1000;
        clip.durationMs = 800;
        project.texts.append(clip);
    }
    return project;
}

void Baseline(benchmark::State& state)
{
    const Project project = limitProject(state.range(0) != 0);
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
    const Project project = limitProject(state.range(0) != 0);
    PlacementContext context;
    context.preservesBusyClips = [](const Project&) { return true; };
    // A new clip dragged over the main lane, where the magnet inserts it.
    Project first = project;
    if (!planPlacement(&first, {0}, false, 31000, 0, false, context).value(QStringLiteral("valid")).toBool())
        state.SkipWithError("the drop is refused");
    for (auto _ : state) {
        Project trial = project;
        benchmark::DoNotOptimize(planPlacement(&trial, {0}, false, 31000, 0, false, context));
    }
}

void SelectionPlacementPreview(benchmark::State& state)
{
    const Project project = limitProject(state.range(0) != 0);
    // Two clips on two video rows and a text clip dragged past the captions.
    const SelectionLists selection{{8, 9}, {}, {project.texts.at(16).id}};
    PlacementContext placement;
    placement.preservesBusyClips = [](const Project&) { return true; };
    const auto preview = [&] {
        SelectionMoveContext context;
        context.selection = selection;
        context.locked = selectionSummary(project, selection, {}).value(QStringLiteral("locked")).toBool();
        context.current = &project;
        context.preservesBusyClips = placement.preservesBusyClips;
        context.placement = placement;
        Project trial = project;
        return planSelectionPlacement(&trial, 600000, 0, false, project.texts.at(16).id, false, context);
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
