// Random seeks, cache hits and sequential playback of a 1080p 30 fps H.264 clip through
// ScrubPreview, against a bare QMediaPlayer + QVideoSink seek-and-wait on the same file
// in the same run. Goals (the label of each benchmark, bench/Goal.h): median seek ≤ 1.1× the
// bare seek, cache hits ≥ 20× faster than a bare seek, playback ≥ 0.9× the bare player's frame
// rate. The first scrub after the decoder rested is measured against both seeks.
//
// The seek goal is not shown met on this machine: 1.11× and 1.14× in two runs with 15 cores
// shared by eight builds (load 25 to 28), where a bare seek takes 400–460 ms at the median and
// 0.86–0.96 s at p95, and the runs differ by more than the gap to the goal. Beyond the bare
// player's decode, a scrub seek turns the landed frame into a picture (QVideoFrame::toImage, and
// a scale to the preview quality) on its worker and hands it to the GUI thread before it shows.
//
// Nor is the playback goal shown met here, for want of free cores. What fell behind was the
// worker's turning of each frame into a picture: 16–20 ms per 1080p frame on one thread at load
// 33 (up to 35–65 ms), and a worker more than two frames behind the playback clock seeks, which
// shows nothing for the hundreds of milliseconds a seek into a long group of pictures costs. The
// conversion now reads its factors from tables and spreads its rows over the worker's pool
// (bench/media/FrameImageBench.cpp). Interleaved runs at load 32–38 on 15 cores read 0.38, 1.09
// and 0.77 with it against 0.22, 0.55 and 0.50 on one thread as before, but also 0.74, 0.85 and
// 1.05 with no conversion at all (a 16 × 16 stand-in picture): at that load the decoder's own
// threads miss the clock now and then whatever the worker does, so the goal holds only on a
// machine with cores to spare (1.06 in a quiet moment here, with one seek in four seconds).
#include "BenchMedia.h"
#include "bench/Goal.h"
#include "media/LocalMediaSource.h"
#include "media/scrub/ScrubPreview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kSeeks = 24;
constexpr qint64 kClipMs = 10000;
constexpr int kPlaybackMs = 4000;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(100);
    }
    return true;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// The baseline: one player on this thread, a position and a wait for its first frame.
struct BarePlayer {
    QMediaPlayer player;
    QVideoSink sink;
    std::atomic<qint64> newestStartUs{-1};
    std::atomic<int> frames{0};

    explicit BarePlayer(const QString& path)
    {
        player.setVideoSink(&sink);
        QObject::connect(
            &sink, &QVideoSink::videoFrameChanged, &sink,
            [this](const QVideoFrame& frame) {
                newestStartUs = frame.startTime();
                ++frames;
            },
            Qt::DirectConnection);
        tesk::openLocalMedia(player, path);
        waitUntil([this] { return player.mediaStatus() == QMediaPlayer::LoadedMedia; });
        player.pause();
        waitUntil([this] { return frames.load() > 0; });
    }

    // Milliseconds from the position change to the first frame at or after it.
    double seekMs(qint64 timeMs)
    {
        newestStartUs = -1;
        QElapsedTimer clock;
        clock.start();
        player.setPosition(timeMs);
        player.play();
        const bool landed = waitUntil([&] {
            const qint64 start = newestStartUs.load();
            return start >= timeMs * 1000 && start < (timeMs + 100) * 1000;
        });
        const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1.0e6;
        player.pause();
        return landed ? elapsed : -1.0;
    }
};

bool covers(const tesk::ScrubPreview& preview, const QString& path, qint64 timeMs)
{
    return preview.frameSource() == path && preview.framePosition() >= 0 && preview.framePosition() <= timeMs
        && timeMs < preview.framePosition() + 34;
}

// The preview opens the file and shows its first frame.
void showFirstFrame(tesk::ScrubPreview& preview, const QString& path)
{
    preview.request(path, 0, 30.0, false, 1.0);
    waitUntil([&] { return covers(preview, path, 0); });
}

void seeksAgainstTheBarePlayer(benchmark::State& state)
{
    tesk::bench::application();
    const QString path = tesk::bench::fullHdClip();
    std::vector<double> bare;
    std::vector<double> scrub;
    std::vector<double> hits;
    for (auto _ : state) {
        BarePlayer baseline(path);
        tesk::ScrubPreview preview;
        showFirstFrame(preview, path);
        std::mt19937 random(7);
        std::uniform_int_distribution<qint64> times(0, kClipMs - 300);
        for (int seek = 0; seek < kSeeks; ++seek) {
            const qint64 timeMs = times(random);
            const double bareMs = baseline.seekMs(timeMs);
            if (bareMs >= 0.0)
                bare.push_back(bareMs);

            const int hitsBefore = preview.cacheHits();
            QElapsedTimer clock;
            clock.start();
            preview.request(path, timeMs, 30.0, false, 1.0);
            if (!waitUntil([&] { return covers(preview, path, timeMs); })) {
                state.SkipWithError("a scrub seek did not land");
                return;
            }
            if (preview.cacheHits() == hitsBefore)
                scrub.push_back(static_cast<double>(clock.nsecsElapsed()) / 1.0e6);

            // The next frame lies in the play-ahead window once it has run.
            waitUntil([] { return false; }, 300);
            const qint64 nextMs = timeMs + 34;
            const int before = preview.cacheHits();
            clock.restart();
            preview.request(path, nextMs, 30.0, false, 1.0);
            const double hitMs = static_cast<double>(clock.nsecsElapsed()) / 1.0e6;
            if (preview.cacheHits() == before + 1)
                hits.push_back(hitMs);
        }
    }
    const double bareMedian = percentile(bare, 0.5);
    const double scrubMedian = percentile(scrub, 0.5);
    const double hitMedian = percentile(hits, 0.5);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["bare_p95_ms"] = percentile(bare, 0.95);
    state.counters["scrub_median_ms"] = scrubMedian;
    state.counters["scrub_p95_ms"] = percentile(scrub, 0.95);
    state.counters["seek_ratio"] = bareMedian > 0.0 ? scrubMedian / bareMedian : 0.0;
    state.counters["hit_median_ms"] = hitMedian;
    state.counters["hit_p95_ms"] = percentile(hits, 0.95);
    state.counters["hit_speedup"] = hitMedian > 0.0 ? bareMedian / hitMedian : 0.0;
    state.counters["scrub_seeks"] = static_cast<double>(scrub.size());
    state.counters["cache_hits"] = static_cast<double>(hits.size());
    tesk::bench::goals(
        state, {tesk::bench::counterGoal("seek_ratio", 1.1), tesk::bench::counterGoal("hit_speedup", 20, true)});
}
BENCHMARK(seeksAgainstTheBarePlayer)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void playbackAgainstTheBarePlayer(benchmark::State& state)
{
    tesk::bench::application();
    const QString path = tesk::bench::fullHdClip();
    double bareRate = 0.0;
    double scrubRate = 0.0;
    for (auto _ : state) {
        {
            BarePlayer baseline(path);
            baseline.player.setPosition(0);
            const int before = baseline.frames.load();
            QElapsedTimer clock;
            clock.start();
            baseline.player.play();
            waitUntil([&] { return clock.elapsed() >= kPlaybackMs; }, kPlaybackMs + 1000);
            bareRate = (baseline.frames.load() - before) * 1000.0 / static_cast<double>(clock.elapsed());
            baseline.player.pause();
        }
        tesk::ScrubPreview preview;
        showFirstFrame(preview, path);
        preview.setPlaybackActive(true);
        int shown = 0;
        qint64 last = preview.framePosition();
        const auto counted = QObject::connect(&preview, &tesk::ScrubPreview::frameChanged, [&] {
            if (preview.framePosition() > last) {
                last = preview.framePosition();
                ++shown;
            }
        });
        // Like the controller's 16 ms tick, asking for the frame of the playback clock.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kPlaybackMs) {
            preview.request(path, clock.elapsed(), 30.0, false, 1.0);
            waitUntil([&] { return false; }, 16);
        }
        scrubRate = shown * 1000.0 / static_cast<double>(clock.elapsed());
        QObject::disconnect(counted);
    }
    state.counters["bare_fps"] = bareRate;
    state.counters["scrub_fps"] = scrubRate;
    state.counters["rate_ratio"] = bareRate > 0.0 ? scrubRate / bareRate : 0.0;
    tesk::bench::goals(state, {tesk::bench::counterGoal("rate_ratio", 0.9, true)});
}
BENCHMARK(playbackAgainstTheBarePlayer)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The first scrub after the decoder rested (its player closed, its cached frames dropped)
// against a scrub seek on a warm decoder and the bare seek, in the same run: the player opens
// again before the frame is decoded, and the frame on show stays until the new one arrives.
void firstScrubAfterRest(benchmark::State& state)
{
    tesk::bench::application();
    const QString path = tesk::bench::fullHdClip();
    std::vector<double> bare;
    std::vector<double> warm;
    std::vector<double> rested;
    for (auto _ : state) {
        BarePlayer baseline(path);
        tesk::ScrubPreview preview;
        showFirstFrame(preview, path);
        std::mt19937 random(11);
        std::uniform_int_distribution<qint64> times(0, kClipMs - 300);
        for (int round = 0; round < kSeeks / 2; ++round) {
            const double bareMs = baseline.seekMs(times(random));
            if (bareMs >= 0.0)
                bare.push_back(bareMs);
            for (const bool rest : {false, true}) {
                if (rest) {
                    preview.rest();
                    if (!waitUntil([&] { return preview.openDecoders() == 0; })) {
                        state.SkipWithError("the decoder did not rest");
                        return;
                    }
                }
                const qint64 timeMs = times(random);
                QElapsedTimer clock;
                clock.start();
                preview.request(path, timeMs, 30.0, false, 1.0);
                if (!waitUntil([&] { return covers(preview, path, timeMs); })) {
                    state.SkipWithError("a scrub did not land");
                    return;
                }
                (rest ? rested : warm).push_back(static_cast<double>(clock.nsecsElapsed()) / 1.0e6);
                // The play-ahead runs out before the next round.
                waitUntil([] { return false; }, 300);
            }
        }
    }
    const double bareMedian = percentile(bare, 0.5);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["warm_median_ms"] = percentile(warm, 0.5);
    state.counters["rested_median_ms"] = percentile(rested, 0.5);
    state.counters["rested_p95_ms"] = percentile(rested, 0.95);
    state.counters["rested_vs_bare"] = bareMedian > 0.0 ? percentile(rested, 0.5) / bareMedian : 0.0;
}
BENCHMARK(firstScrubAfterRest)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
