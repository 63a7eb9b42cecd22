#include "TimelineScene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

using namespace tesk::bench;

constexpr int kScrollSteps = 100;
constexpr int kZoomSteps = 20;

struct StepTimes {
    double scrollMs = 0;
    double zoomMs = 0;
};

// 100 scroll steps of 400 px, then 20 zoom steps in and out; ms per step of each kind.
StepTimes stepsMs(TimelineScene& scene)
{
    scene.home();
    StepTimes times;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kScrollSteps; ++i)
        scene.scroll(400);
    times.scrollMs = double(clock.nsecsElapsed()) / 1e6 / kScrollSteps;
    clock.restart();
    for (int i = 0; i < kZoomSteps; ++i)
        scene.zoom(i % 2 == 0 ? 1.2 : 1 / 1.2);
    times.zoomMs = double(clock.nsecsElapsed()) / 1e6 / kZoomSteps;
    return times;
}

void timelineOfAThousandClips(benchmark::State& state)
{
    PublishedClips published(thousandClips());
    TimelineScene items(false, &published);
    TimelineScene bare(true);
    StepTimes item;
    StepTimes plain;
    for (auto _ : state) {
        const StepTimes b = stepsMs(bare);
        const StepTimes i = stepsMs(items);
        plain.scrollMs += b.scrollMs;
        plain.zoomMs += b.zoomMs;
        item.scrollMs += i.scrollMs;
        item.zoomMs += i.zoomMs;
    }
    const double runs = double(state.iterations());
    const double steps = kScrollSteps + kZoomSteps;
    const double itemStep = (item.scrollMs * kScrollSteps + item.zoomMs * kZoomSteps) / steps / runs;
    const double bareStep = (plain.scrollMs * kScrollSteps + plain.zoomMs * kZoomSteps) / steps / runs;
    state.counters["step_ms"] = itemStep;
    state.counters["bare_step_ms"] = bareStep;
    state.counters["ratio"] = itemStep / bareStep;
    state.counters["scroll_ms"] = item.scrollMs / runs;
    state.counters["bare_scroll_ms"] = plain.scrollMs / runs;
    state.counters["zoom_ms"] = item.zoomMs / runs;
    state.counters["bare_zoom_ms"] = plain.zoomMs / runs;
}
BENCHMARK(timelineOfAThousandClips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

constexpr int kEdits = 20;

struct EditTimes {
    double editMs = 0;
    double selectMs = 0;
    double rebuildMs = 0;
};

// ms per step: one clip's volume changed and refreshed, one selection change, and the whole
// list rebuilt (every row built again into a model that replaces the one shown, so the view
// makes its items anew); each drawn. With `withList`, the edit and the rebuild also publish the
// `clips` list to the editor's other readers, as `clipsChanged` does.
EditTimes editStepsMs(TimelineScene& scene, PublishedClips& published, bool withList)
{
    EditTimes times;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kEdits; ++i) {
        published.project().clips[3].volume = i % 2 == 0 ? 0.5 : 1.0;
        published.refresh();
        if (withList)
            scene.publish(&published);
        scene.frame();
    }
    times.editMs = double(clock.nsecsElapsed()) / 1e6 / kEdits;
    clock.restart();
    for (int i = 0; i < kEdits; ++i) {
        published.select(i % 2 == 0 ? 3 : 4);
        scene.frame();
    }
    times.selectMs = double(clock.nsecsElapsed()) / 1e6 / kEdits;
    clock.restart();
    std::unique_ptr<PublishedClips> shown;
    for (int i = 0; i < kEdits; ++i) {
        published.project().clips[3].volume = i % 2 == 0 ? 0.5 : 1.0;
        auto fresh = std::make_unique<PublishedClips>(published.project());
        scene.showRows(fresh.get());
        if (withList)
            scene.publish(fresh.get());
        scene.frame();
        shown = std::move(fresh);
    }
    times.rebuildMs = double(clock.nsecsElapsed()) / 1e6 / kEdits;
    scene.show(&published);
    scene.frame();
    return times;
}

// One clip edit and one selection change on the 1,000-clip window against rebuilding the whole
// list: first as the timeline's items see them, then with the `clips` list published as well.
void clipEditsOnAThousandClips(benchmark::State& state)
{
    PublishedClips published(thousandClips());
    TimelineScene scene(false, &published);
    scene.home();
    EditTimes view;
    EditTimes list;
    for (auto _ : state) {
        const EditTimes v = editStepsMs(scene, published, false);
        const EditTimes l = editStepsMs(scene, published, true);
        view.editMs += v.editMs;
        view.selectMs += v.selectMs;
        view.rebuildMs += v.rebuildMs;
        list.editMs += l.editMs;
        list.rebuildMs += l.rebuildMs;
    }
    const double runs = double(state.iterations());
    state.counters["edit_ms"] = view.editMs / runs;
    state.counters["select_ms"] = view.selectMs / runs;
    state.counters["rebuild_ms"] = view.rebuildMs / runs;
    state.counters["edit_ratio"] = view.editMs / view.rebuildMs;
    state.counters["select_ratio"] = view.selectMs / view.rebuildMs;
    state.counters["list_edit_ms"] = list.editMs / runs;
    state.counters["list_rebuild_ms"] = list.rebuildMs / runs;
    state.counters["list_edit_ratio"] = list.editMs / list.rebuildMs;
}
BENCHMARK(clipEditsOnAThousandClips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
