/*
 * Times a media probe of the generated clip from start to its completion signal, running an event
 * loop for each iteration.
 */
#include "BenchMedia.h"
#include "media/MediaProbe.h"

#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void probeFullHdClip(benchmark::State& state)
{
    tesk::bench::application();
    const QString path = tesk::bench::fullHdClip();
    tesk::MediaProbe probe;
    for (auto _ : state) {
        QEventLoop loop;
        bool ok = false;
        // Only this handler sets `ok`; a failure just quits the loop, so `ok` tells the two
        // endings apart.
        const auto done = QObject::connect(&probe, &tesk::MediaProbe::completed, &loop, [&] {
            ok = true;
            loop.quit();
        });
        const auto failed = QObject::connect(&probe, &tesk::MediaProbe::failed, &loop, &QEventLoop::quit);
        probe.start(path, QStringLiteral("bench"));
        loop.exec();
        // The probe is reused, so each round removes its own handlers.
        QObject::disconnect(done);
        QObject::disconnect(failed);
        if (!ok) {
            state.SkipWithError("the probe failed");
            break;
        }
    }
}
BENCHMARK(probeFullHdClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
