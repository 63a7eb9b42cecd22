// A read of the preview project from its cache, next to the rebuild it saves: flattening the same
// project (compound clips and seams) at nesting depth 8 with preview media paths.
#include "editor/Preview/PreviewProject.h"
#include "tests/model/RenderingTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tesk;
using namespace tesk::renderingtest;

constexpr int kClips = 96;
constexpr int kCompounds = 8;

void addSeam(Clip& target, const QString& left)
{
    target.transform.visual.insert(QStringLiteral("seamTransition"),
        QJsonObject{{QStringLiteral("id"), newId()}, {QStringLiteral("left"), left}, {QStringLiteral("duration"), 400},
            {QStringLiteral("style"), QStringLiteral("fade")}});
}

// A positioned main track of clips end to end, a seam between every pair, every twelfth clip a
// compound of four clips of its own.
Project benchProject()
{
    Project project = mediaProject(2);
    QList<Clip> inner;
    for (int i = 0; i < 4; ++i)
        inner.append(clipOn(QStringLiteral("inner-%1").arg(i), i % 2, i * 2000, 0, 3000));
    for (int c = 0; c < kCompounds; ++c)
        addCompound(project, QStringLiteral("compound-%1").arg(c),
            timelineOf(project, QStringLiteral("inner-timeline-%1").arg(c), inner));
    for (int i = 0; i < kClips; ++i) {
        const bool compound = i % (kClips / kCompounds) == 0;
        Clip clip = clipOn(QStringLiteral("clip-%1").arg(i), 0, i * 2000, 1000, 3000,
            compound ? QStringLiteral("compound-%1").arg(i / (kClips / kCompounds)) : QStringLiteral("video"));
        if (compound) {
            clip.inMs = 0;
            clip.outMs = 2000;
        }
        if (i > 0 && !compound)
            addSeam(clip, project.clips.last().id);
        project.clips.append(clip);
    }
    return project;
}

QString mediaPath(const Asset& asset)
{
    return asset.path;
}

void BM_PreviewRebuild(benchmark::State& state)
{
    const Project project = benchProject();
    for (auto _ : state) {
        Project flat = flattenedPreview(project, mediaPath);
        benchmark::DoNotOptimize(flat);
    }
}
BENCHMARK(BM_PreviewRebuild)->Unit(benchmark::kMicrosecond);

void BM_PreviewCacheHit(benchmark::State& state)
{
    const Project project = benchProject();
    PreviewCache cache;
    previewProjectFor(cache, project, std::nullopt, true, mediaPath);
    for (auto _ : state) {
        const Project& shown = previewProjectFor(cache, project, std::nullopt, true, mediaPath);
        benchmark::DoNotOptimize(&shown);
    }
}
BENCHMARK(BM_PreviewCacheHit)->Unit(benchmark::kMicrosecond);

} // namespace
