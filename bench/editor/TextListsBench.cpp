// The text reads that run after every change and on every playback tick, next to the work their
// caches save, over 4,096 subtitle cues: the interface's clip list against building its maps, one
// shown-captions lookup against a scan of every clip, and a caption URL from its cache against
// building and encoding its payload.
#include "editor/Text/CaptionIndex.h"
#include "editor/Text/TextImageUrl.h"
#include "editor/Text/TextLists.h"
#include "model/settings/TextStyle.h"

#include <QVariantList>
#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

constexpr int kCues = 4096;
constexpr qint64 kCueMs = 1500;

// Cues end to end on two lanes, each with a full text style, a highlight and a few markers.
Project cueProject()
{
    Project project;
    project.textTracks = {TrackState{}, TrackState{}};
    const QJsonObject style = textStyleDefaults();
    for (int i = 0; i < kCues; ++i) {
        TextClip clip;
        clip.id = QStringLiteral("cue-%1").arg(i);
        clip.text = QStringLiteral("第 %1 句字幕，说了一些话").arg(i);
        clip.startMs = (i / 2) * kCueMs;
        clip.durationMs = kCueMs;
        clip.lane = i % 2;
        clip.enabled = true;
        clip.fontSize = 48;
        clip.highlights = {QStringLiteral("字幕")};
        clip.markers = {100, 700};
        clip.subtitle = {{QStringLiteral("imported"), true}, {QStringLiteral("format"), QStringLiteral("srt")}};
        clip.transform.visual = style;
        project.texts.append(clip);
    }
    return project;
}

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
    return (tick * 7919) % (kCues / 2 * kCueMs);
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

} // namespace
