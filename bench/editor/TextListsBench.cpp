// The text reads that run after every change and on every playback tick, next to the work their
// caches save, over 4,096 subtitle cues: the interface's clip list against building its maps, one
// shown-captions lookup against a scan of every clip, a caption URL from its cache against
// building and encoding its payload, and a playback tick's text frames from the prepared motion
// against evaluating each shown clip's settings document.
#include "../../tests/editor/TextFrameDocument.h"
#include "CueProject.h"
#include "editor/Text/CaptionIndex.h"
#include "editor/Text/TextFrame.h"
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

// A caption's address built from its typed inputs, against finding it by them in the cache.
void BM_TextImageUrlBuild(benchmark::State& state)
{
    const TextImageInputs inputs = TextImageInputs::of(project().texts.at(kCues / 2), 1920, 1080);
    for (auto _ : state) {
        const QString url = inputs.url();
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_TextImageUrlBuild)->Unit(benchmark::kMicrosecond);

void BM_TextImageUrlCacheHit(benchmark::State& state)
{
    const TextImageInputs inputs = TextImageInputs::of(project().texts.at(kCues / 2), 1920, 1080);
    TextImageUrlCache cache;
    cache.url(inputs);
    for (auto _ : state) {
        const QString url = cache.url(inputs);
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_TextImageUrlCacheHit)->Unit(benchmark::kMicrosecond);

// The four cues shown together in the middle of the project, as a tick finds them: styled alone
// (0), keyed in place and size (1), or with an entrance, a loop and an exit (2).
enum class Motion { None, Keyed, Animated };

QJsonArray twoKeys(qint64 t0, double v0, qint64 t1, double v1)
{
    return {QJsonObject{{QStringLiteral("time"), t0}, {QStringLiteral("value"), v0}},
        QJsonObject{{QStringLiteral("time"), t1}, {QStringLiteral("value"), v1}}};
}

Project tickProject(Motion motion)
{
    Project shown = project();
    for (int i = kCues / 2; i < kCues / 2 + 4; ++i) {
        QJsonObject& visual = shown.texts[i].transform.visual;
        if (motion == Motion::Keyed) {
            visual.insert(QStringLiteral("keys"),
                QJsonObject{{QStringLiteral("x"), twoKeys(0, -300, kCueMs, 300)},
                    {QStringLiteral("scaleX"), twoKeys(0, 1, kCueMs, 1.5)}});
        } else if (motion == Motion::Animated) {
            const auto entry = [](int type, int duration) {
                return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("duration"), duration},
                    {QStringLiteral("offset"), 0}, {QStringLiteral("end"), kCueMs}};
            };
            visual.insert(QStringLiteral("textAnimations"),
                QJsonObject{{QStringLiteral("in"), entry(2, 400)}, {QStringLiteral("loop"), entry(1, 600)},
                    {QStringLiteral("out"), entry(1, 400)}});
        }
    }
    return shown;
}

// The ticks of playback through the shown cues, 25 a second.
qint64 frameTime(qint64 tick)
{
    return (kCues / 8) * kCueMs + (tick * 40) % kCueMs;
}

// Today's tick: each shown clip's settings evaluated at the time, its frame and address read from
// the evaluated document.
void BM_TextFrameTickDocument(benchmark::State& state)
{
    const Project shown = tickProject(Motion(state.range(0)));
    textdocument::ImageUrls urls;
    qint64 tick = 0;
    for (auto _ : state) {
        const qint64 time = frameTime(++tick);
        for (int i = kCues / 2; i < kCues / 2 + 4; ++i) {
            const QVariantMap frame = textdocument::frameAt(shown.texts.at(i), time, 1920, 1080, urls);
            benchmark::DoNotOptimize(frame);
        }
    }
}
BENCHMARK(BM_TextFrameTickDocument)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same tick from each clip's motion, prepared once, and an address cached by the typed look.
void BM_TextFrameTickPrepared(benchmark::State& state)
{
    const Project shown = tickProject(Motion(state.range(0)));
    TextMotionCache motions;
    TextImageUrlCache urls;
    qint64 tick = 0;
    for (auto _ : state) {
        const qint64 time = frameTime(++tick);
        for (int i = kCues / 2; i < kCues / 2 + 4; ++i) {
            const TextClip& clip = shown.texts.at(i);
            const PreparedTextFrame& prepared = motions.prepared(shown.texts, clip);
            const TextMoment moment = prepared.motion.at(time - clip.startMs, 1920, 1080);
            const QVariantMap frame
                = textFrameMap(prepared, moment, urls.url(textImageInputs(prepared, moment, 1920, 1080)));
            benchmark::DoNotOptimize(frame);
        }
    }
}
BENCHMARK(BM_TextFrameTickPrepared)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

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
