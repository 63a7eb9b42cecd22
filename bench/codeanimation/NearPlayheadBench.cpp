// The renderers of the clips near the playhead kept up to date on every step of a played
// timeline of 50 code-animation clips, against the bare walk over the same clips comparing their
// times. The renderers run on the tests' stand-in code host, started on the launcher's thread.
// The time the event loop then takes on this thread (the steps' lines written, renderers let go of
// retired and new ones made ahead for their clips, hosts handed over, renderers deleted) is
// reported beside each step as "eventsPerStep" (microseconds).
#include "../BenchApplication.h"
#include "ScriptedCodeEditor.h"
#include "codeanimation/CodeAnimations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kClips = 50;
constexpr qint64 kClipMs = 2000;
constexpr qint64 kLengthMs = kClips * kClipMs;
// One step of a timeline played at 60 frames per second.
constexpr qint64 kStepMs = 16;
// Queued lines reach the hosts once per second of play, outside the measured time.
constexpr int kStepsPerFlush = 60;

tesk::Project fiftyClips()
{
    QList<tesk::Clip> clips;
    for (int i = 0; i < kClips; ++i)
        clips << tesk::test::animationClip(QStringLiteral("c%1").arg(i), 0, kClipMs, i * kClipMs);
    return tesk::test::animationProject(clips);
}

void BareWalkOverTheClips(benchmark::State& state)
{
    const tesk::Project project = fiftyClips();
    qint64 t = 0;
    for (auto _ : state) {
        t = (t + kStepMs) % kLengthMs;
        int near = 0;
        for (const tesk::Clip& clip : project.clips) {
            const bool under = clip.startMs <= t && t < clip.startMs + clip.length();
            const bool ahead = clip.startMs - t > 0 && clip.startMs - t <= 1500;
            near += under || ahead ? 1 : 0;
        }
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BareWalkOverTheClips);

enum class Walk {
    // A lap of the timeline: every 2 s a host starts ahead of the playhead and an idle one is
    // retired, as the bound on idle hosts asks.
    FiftyClips,
    // One clip as long, whose host never changes.
    OneLongClip,
    // Steps of 1 ms back and forth within one frame of a clip in the middle: the clips near the
    // playhead and their frames stay as they are, so the step owes nothing.
    FiftyClipsNothingChanges,
};

void SyncOnEveryStep(benchmark::State& state, Walk walk)
{
    const bool oneClip = walk == Walk::OneLongClip;
    tesk::bench::application();
    QTemporaryDir runtime;
#ifdef TESK_FAKE_CODE_HOST
    const QString host = QStringLiteral(TESK_FAKE_CODE_HOST);
#else
    // Built without the tests, which bring the stand-in host.
    const QString host;
#endif
    if (host.isEmpty() || !QFile::link(host, runtime.filePath(QStringLiteral("tesk-code-host")))) {
        state.SkipWithError("no stand-in host");
        return;
    }
    QFile page(runtime.filePath(QStringLiteral("host.html")));
    if (!page.open(QIODevice::WriteOnly) || page.write("{}") != 2) {
        state.SkipWithError("no page");
        return;
    }
    page.close();
    qputenv("TESK_CODE_ANIMATION_RUNTIME", runtime.path().toUtf8());
    tesk::test::ScriptedCodeEditor editor;
    editor.project
        = oneClip ? tesk::test::animationProject({tesk::test::animationClip("long", 0, kLengthMs, 0)}) : fiftyClips();
    tesk::CodeAnimations animations(editor);
    // One lap first, so the measured steps find the pool as play leaves it.
    for (qint64 t = 0; t < kLengthMs; t += kStepMs) {
        editor.preview = t;
        animations.sync();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Inside frame 15 of clip 25 (at 30 frames a second, 483..516 ms of it).
    const qint64 still = 25 * kClipMs + 500;
    qint64 t = walk == Walk::FiftyClipsNothingChanges ? still : 0;
    int steps = 0;
    QElapsedTimer events;
    qint64 eventsNs = 0;
    for (auto _ : state) {
        t = walk == Walk::FiftyClipsNothingChanges ? (t == still ? still + 1 : still) : (t + kStepMs) % kLengthMs;
        editor.preview = t;
        animations.sync();
        if (++steps % kStepsPerFlush == 0) {
            state.PauseTiming();
            events.start();
            QCoreApplication::processEvents();
            // Outside a running event loop, objects let go during a step are deleted only when
            // asked, as a running loop deletes them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            eventsNs += events.nsecsElapsed();
            state.ResumeTiming();
        }
    }
    state.counters["renderers"] = double(animations.rendererCount());
    state.counters["eventsPerStep"] = steps > 0 ? double(eventsNs) / 1000.0 / steps : 0.0;
}
BENCHMARK_CAPTURE(SyncOnEveryStep, FiftyClips, Walk::FiftyClips)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SyncOnEveryStep, OneLongClip, Walk::OneLongClip)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SyncOnEveryStep, FiftyClipsNothingChanges, Walk::FiftyClipsNothingChanges);

} // namespace
