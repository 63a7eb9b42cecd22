// The text reads that run after every change and on every playback tick, next to the work their
// caches save, over 4,096 subtitle cues: the interface's clip list against building its maps, one
// shown-captions lookup against a scan of every clip, and a caption URL from its cache against
// building and encoding its payload.
#include "CueProject.h"
#include "editor/Text/CaptionIndex.h"
#include "editor/Text/TextImageUrl.h"
#include "editor/Text/TextListModels.h"
#include "editor/Text/TextLists.h"

#include <QVariantList>
#include <benchmark/benchmark.h>
#include <utility>

namespace {

using namespace tesk;

using bench::cueProject;
using bench::kCueMs;
using bench::kCues;

const Project& project()
{
    static const Project cues = cueProject();
    return cues;
}

void BM_TextClipsRebuild(benchmark::State& state)
{
    const QList<TextClip>& texts = project().texts;
    for (auto _ : state) {
        QVariantList maps;
        maps.reserve(texts.size());
        for (const TextClip& clip : texts)
            maps.append(textClipMap(clip));
        benchmark::DoNotOptimize(maps);
    }
}
BENCHMARK(BM_TextClipsRebuild)->Unit(benchmark::kMicrosecond);

void BM_TextClipsUnchanged(benchmark::State& state)
{
    TextListCache cache;
    cache.clips(project().texts);
    for (auto _ : state) {
        const QVariantList& maps = cache.clips(project().texts);
        benchmark::DoNotOptimize(&maps);
    }
}
BENCHMARK(BM_TextClipsUnchanged)->Unit(benchmark::kMicrosecond);

// The times a playback tick asks about: spread over the whole timeline.
qint64 tickTime(qint64 tick)
{
    return (tick * 7919) % (kCues / 4 * kCueMs);
}

void BM_CaptionLinearScan(benchmark::State& state)
{
    const Project& cues = project();
    qint64 tick = 0;
    for (auto _ : state) {
        const qint64 time = tickTime(++tick);
        QList<int> shown;
        for (int i = 0; i < cues.texts.size(); ++i) {
            if (textShownAt(cues, cues.texts.at(i), time))
                shown.append(i);
        }
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_CaptionLinearScan)->Unit(benchmark::kMicrosecond);

void BM_CaptionIndexLookup(benchmark::State& state)
{
    const Project& cues = project();
    CaptionIndex index;
    index.shownAt(cues, 0);
    qint64 tick = 0;
    for (auto _ : state) {
        const QList<int> shown = index.shownAt(cues, tickTime(++tick));
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_CaptionIndexLookup)->Unit(benchmark::kMicrosecond);

void BM_TextImageUrlBuild(benchmark::State& state)
{
    const TextClip& clip = project().texts.at(kCues / 2);
    for (auto _ : state) {
        const QString url = TextImageInputs::of(clip, 1920, 1080).url();
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_TextImageUrlBuild)->Unit(benchmark::kMicrosecond);

void BM_TextImageUrlCacheHit(benchmark::State& state)
{
    const TextClip& clip = project().texts.at(kCues / 2);
    TextImageUrlCache cache;
    cache.url(clip, 1920, 1080);
    for (auto _ : state) {
        const QString url = cache.url(clip, 1920, 1080);
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_TextImageUrlCacheHit)->Unit(benchmark::kMicrosecond);

// The player's case: the evaluated clip carries keys that are not drawn (its animation opacity), so
// its style is a document of its own, compared entry by entry with the cached one.
void BM_TextImageUrlCacheHitEvaluated(benchmark::State& state)
{
    TextClip clip = project().texts.at(kCues / 2);
    clip.transform.visual.insert(QStringLiteral("textAnimationOpacity"), 1.0);
    TextImageUrlCache cache;
    cache.url(clip, 1920, 1080);
    for (auto _ : state) {
        const QString url = cache.url(clip, 1920, 1080);
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_TextImageUrlCacheHitEvaluated)->Unit(benchmark::kMicrosecond);

// Two equal lists with data of their own, as the project's list after an edit elsewhere.
std::pair<QList<TextClip>, QList<TextClip>> equalLists()
{
    QList<TextClip> first = project().texts;
    first.detach();
    QList<TextClip> second = project().texts;
    second.detach();
    return {first, second};
}

// The timeline model handed an equal list, against comparing the two lists field by field.
void BM_TimelineModelSetClipsUnchanged(benchmark::State& state)
{
    const auto [first, second] = equalLists();
    TimelineTextModel model;
    model.setClips(first);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        model.setClips(flip ? second : first);
    }
}
BENCHMARK(BM_TimelineModelSetClipsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TimelineModelBareComparison(benchmark::State& state)
{
    const auto [first, second] = equalLists();
    for (auto _ : state)
        benchmark::DoNotOptimize(first.size() == second.size() && first == second);
}
BENCHMARK(BM_TimelineModelBareComparison)->Unit(benchmark::kMicrosecond);

// A scroll step inside the loaded window, against the reload a zoom step makes.
void BM_TimelineModelScrollInsideTheWindow(benchmark::State& state)
{
    TimelineTextModel model;
    model.setClips(project().texts);
    model.setViewport(600000, 660000, {}, 20, 0, 3);
    qint64 step = 0;
    for (auto _ : state) {
        const qint64 start = 600000 + (++step % 2) * 1000;
        model.setViewport(start, start + 60000, {}, 20, 0, 3);
    }
}
BENCHMARK(BM_TimelineModelScrollInsideTheWindow)->Unit(benchmark::kMicrosecond);

void BM_TimelineModelReloadAfterAZoom(benchmark::State& state)
{
    TimelineTextModel model;
    model.setClips(project().texts);
    qint64 step = 0;
    for (auto _ : state) {
        const double scale = (++step % 2) ? 20 : 21;
        model.setViewport(600000, 660000, {}, scale, 0, 3);
    }
}
BENCHMARK(BM_TimelineModelReloadAfterAZoom)->Unit(benchmark::kMicrosecond);

} // namespace
