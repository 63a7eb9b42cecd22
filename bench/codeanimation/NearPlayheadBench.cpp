// The renderers of the clips near the playhead kept up to date on every step of a played
// timeline of 50 code-animation clips, against the bare walk over the same clips comparing their
// times. The renderers run on the tests' stand-in code host, started on the launcher's thread.
// The time the event loop then takes on this thread (the steps' lines written, renderers let go of
// retired and new ones made ahead for their clips, hosts handed over, renderers deleted) is
// reported beside each step as "eventsPerStep" (microseconds).
//
// SyncAgainstBareWalk/FiftyClips times both sides in the same run, in alternating rounds, on this
// thread's CPU clock beside the wall clock: on a shared machine the wall time also holds the
// time the thread waited for a CPU, which the CPU clock leaves out.
#include "../BenchApplication.h"
#include "ScriptedCodeEditor.h"
#include "codeanimation/CodeAnimations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

// The baseline: the clips under or just ahead of the playhead at `t`, found by comparing times.
void bareWalk(const tesk::Project& project, qint64 t)
{
    int near = 0;
    for (const tesk::Clip& clip : project.clips) {
        const bool under = clip.startMs <= t && t < clip.startMs + clip.length();
        const bool ahead = clip.startMs - t > 0 && clip.startMs - t <= 1500;
        near += under || ahead ? 1 : 0;
    }
    benchmark::DoNotOptimize(near);
}

void BareWalkOverTheClips(benchmark::State& state)
{
    const tesk::Project project = fiftyClips();
    qint64 t = 0;
    for (auto _ : state) {
        t = (t + kStepMs) % kLengthMs;
        bareWalk(project, t);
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

// The stand-in host as the runtime every renderer of the run starts; false when the build has
// none.
bool standInRuntime(QTemporaryDir& runtime)
{
#ifdef TESK_FAKE_CODE_HOST
    const QString host = QStringLiteral(TESK_FAKE_CODE_HOST);
#else
    // Built without the tests, which bring the stand-in host.
    const QString host;
#endif
    if (host.isEmpty() || !QFile::link(host, runtime.filePath(QStringLiteral("tesk-code-host"))))
        return false;
    QFile page(runtime.filePath(QStringLiteral("host.html")));
    if (!page.open(QIODevice::WriteOnly) || page.write("{}") != 2)
        return false;
    page.close();
    qputenv("TESK_CODE_ANIMATION_RUNTIME", runtime.path().toUtf8());
    return true;
}

// The event loop's turn as a running loop makes it: posted work, then the objects let go of,
// which outside a running loop are deleted only when asked.
void turnTheLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One lap first, so the measured steps find the pool as play leaves it.
void playOneLap(tesk::test::ScriptedCodeEditor& editor, tesk::CodeAnimations& animations)
{
    for (qint64 t = 0; t < kLengthMs; t += kStepMs) {
        editor.preview = t;
        animations.sync();
        turnTheLoop();
    }
}

// An editor playing a project over the stand-in host, with one lap played.
struct PlayedTimeline {
    QTemporaryDir runtime;
    tesk::test::ScriptedCodeEditor editor;
    std::unique_ptr<tesk::CodeAnimations> animations;

    // False, the run ended with the reason, without a stand-in host.
    bool start(benchmark::State& state, const tesk::Project& project)
    {
        tesk::bench::application();
        if (!standInRuntime(runtime)) {
            state.SkipWithError("no stand-in host");
            return false;
        }
        editor.project = project;
        animations = std::make_unique<tesk::CodeAnimations>(editor);
        playOneLap(editor, *animations);
        return true;
    }
};

void SyncOnEveryStep(benchmark::State& state, Walk walk)
{
    PlayedTimeline played;
    if (!played.start(state,
            walk == Walk::OneLongClip
                ? tesk::test::animationProject({tesk::test::animationClip("long", 0, kLengthMs, 0)})
                : fiftyClips()))
        return;
    tesk::test::ScriptedCodeEditor& editor = played.editor;
    tesk::CodeAnimations& animations = *played.animations;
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
            turnTheLoop();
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

// This thread's CPU time and the steady clock, in nanoseconds.
struct Clocks {
    double cpu = 0;
    double wall = 0;
};

Clocks readClocks()
{
    Clocks now;
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return double((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 100.0;
    };
    now.cpu = ticks(kernel) + ticks(user);
#else
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    now.cpu = double(cpu.tv_sec) * 1e9 + double(cpu.tv_nsec);
#endif
    now.wall = double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    return now;
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    const auto at = values.begin() + qsizetype(q * double(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// What reading both clocks twice costs, taken off every timed block: the median of a few pairs.
Clocks readingCost()
{
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int i = 0; i < 15; ++i) {
        const Clocks start = readClocks();
        const Clocks end = readClocks();
        cpu.push_back(end.cpu - start.cpu);
        wall.push_back(end.wall - start.wall);
    }
    return {quantile(cpu, 0.5), quantile(wall, 0.5)};
}

// Per-step times of the rounds of one side, in nanoseconds.
struct Side {
    std::vector<double> cpu;
    std::vector<double> wall;
};

// Blocks of steps of a round; only the steps are timed, `between` runs after each block.
constexpr int kBlocks = 20;

template <typename Step, typename Between> void timeRound(Side& side, Step&& step, Between&& between)
{
    const Clocks cost = readingCost();
    Clocks spent;
    for (int block = 0; block < kBlocks; ++block) {
        const Clocks start = readClocks();
        for (int i = 0; i < kStepsPerFlush; ++i)
            step();
        const Clocks end = readClocks();
        spent.cpu += std::max(0.0, end.cpu - start.cpu - cost.cpu);
        spent.wall += std::max(0.0, end.wall - start.wall - cost.wall);
        between();
    }
    side.cpu.push_back(spent.cpu / (kBlocks * kStepsPerFlush));
    side.wall.push_back(spent.wall / (kBlocks * kStepsPerFlush));
}

// The two sides' rounds taken in turns, the one going first changing every round: each benchmark
// iteration is one round of each. Reports the medians of the rounds' per-step times (ns) on both
// clocks, the median of the rounds' ratios with their quartiles beside it ("Low", "High"), the
// share of a 60 Hz frame one step takes on the wall clock (percent), and the event loop's turns
// per step (ns, wall clock) outside the timed steps.
void SyncAgainstBareWalk(benchmark::State& state)
{
    PlayedTimeline played;
    if (!played.start(state, fiftyClips()))
        return;
    tesk::test::ScriptedCodeEditor& editor = played.editor;
    tesk::CodeAnimations& animations = *played.animations;
    const tesk::Project bare = fiftyClips();
    qint64 syncT = 0;
    qint64 bareT = 0;
    double turnsNs = 0;
    qint64 turns = 0;
    const auto syncStep = [&] {
        syncT = (syncT + kStepMs) % kLengthMs;
        editor.preview = syncT;
        animations.sync();
    };
    const auto bareStep = [&] {
        bareT = (bareT + kStepMs) % kLengthMs;
        bareWalk(bare, bareT);
    };
    const auto turn = [&] {
        const Clocks start = readClocks();
        turnTheLoop();
        turnsNs += readClocks().wall - start.wall;
        ++turns;
    };
    const auto nothing = [] {};
    Side synced;
    Side walked;
    bool syncFirst = true;
    for (auto _ : state) {
        if (syncFirst) {
            timeRound(synced, syncStep, turn);
            timeRound(walked, bareStep, nothing);
        } else {
            timeRound(walked, bareStep, nothing);
            timeRound(synced, syncStep, turn);
        }
        syncFirst = !syncFirst;
        state.SetIterationTime(synced.wall.back() * 1e-9);
    }
    const auto ratios = [](const std::vector<double>& steps, const std::vector<double>& bases) {
        std::vector<double> each;
        for (size_t i = 0; i < steps.size() && i < bases.size(); ++i)
            each.push_back(bases[i] > 0 ? steps[i] / bases[i] : 0.0);
        return each;
    };
    const std::vector<double> cpuRatios = ratios(synced.cpu, walked.cpu);
    const std::vector<double> wallRatios = ratios(synced.wall, walked.wall);
    state.counters["cpuStep"] = quantile(synced.cpu, 0.5);
    state.counters["cpuBare"] = quantile(walked.cpu, 0.5);
    state.counters["cpuRatio"] = quantile(cpuRatios, 0.5);
    state.counters["cpuRatioLow"] = quantile(cpuRatios, 0.25);
    state.counters["cpuRatioHigh"] = quantile(cpuRatios, 0.75);
    state.counters["wallStep"] = quantile(synced.wall, 0.5);
    state.counters["wallBare"] = quantile(walked.wall, 0.5);
    state.counters["wallRatio"] = quantile(wallRatios, 0.5);
    state.counters["wallRatioLow"] = quantile(wallRatios, 0.25);
    state.counters["wallRatioHigh"] = quantile(wallRatios, 0.75);
    state.counters["framePercent"] = quantile(synced.wall, 0.5) / (1e9 / 60.0) * 100.0;
    state.counters["turnsPerStep"] = turns > 0 ? turnsNs / double(turns * kStepsPerFlush) : 0.0;
    state.counters["renderers"] = double(animations.rendererCount());
}
BENCHMARK(SyncAgainstBareWalk)->Name("SyncAgainstBareWalk/FiftyClips")->Iterations(101)->UseManualTime();

} // namespace
