// The monitor's layers per tick of playback on 300 positioned clips, next to a typed scan of the
// same clips: the prepared layers (what the monitor reads every tick) of still looks and with
// every tenth clip keyframed (evaluated afresh each tick), and the same layers in their QML form.
#include "../ThreeHundredClips.h"
#include "editor/Monitor/MonitorLayers.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

void BM_TypedScanBaseline(benchmark::State& state)
{
    bench::typedScanBaseline(state);
}
BENCHMARK(BM_TypedScanBaseline)->Unit(benchmark::kNanosecond);

// What the monitor's sync costs the editor each tick, and the monitor's reads of each layer.
void BM_PreparedMonitorLayers(benchmark::State& state)
{
    const Project project = bench::threeHundredClips(state.range(0) != 0);
    MonitorLayerCache cache;
    qint64 time = 0;
    double seen = 0;
    for (auto _ : state) {
        const MonitorLayers& layers = cache.layersAt(project, time);
        for (const MonitorLayer& layer : layers)
            seen += layer.look.placement.alpha() + layer.position + (layer.look.placement.simple() ? 1 : 0);
        benchmark::DoNotOptimize(seen);
        time = bench::nextTick(time);
    }
}
BENCHMARK(BM_PreparedMonitorLayers)->ArgName("keyframed")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// The 17-key maps of the same layers, as QML reads them.
void BM_MonitorLayerMaps(benchmark::State& state)
{
    const Project project = bench::threeHundredClips();
    MonitorLayerCache cache;
    qint64 time = 0;
    for (auto _ : state) {
        const QVariantList maps = monitorLayerMaps(cache.layersAt(project, time));
        benchmark::DoNotOptimize(maps.constData());
        time = bench::nextTick(time);
    }
}
BENCHMARK(BM_MonitorLayerMaps)->Unit(benchmark::kMicrosecond);

} // namespace
