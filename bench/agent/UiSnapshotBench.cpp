// The agent's listing of the interface on the editor window with 1,000 clips on its timeline,
// without and with its picture, and a first listing into an empty registry, against a bare
// depth-first walk of the same items that only reads each shown item's rectangle in the window.
#include "TimelineScene.h"
#include "agent/AgentUi.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

using namespace tesk::bench;

double bareWalk(QQuickItem* item)
{
    if (!item || !item->isVisible())
        return 0;
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    double sum = rect.x() + rect.y() + rect.width() + rect.height();
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        sum += bareWalk(child);
    return sum;
}

struct Scene {
    PublishedClips published{thousandClips()};
    TimelineScene window{false, &published};
};

// Made by main once the application exists, and ended before it.
Scene* shownScene = nullptr;

Scene& scene()
{
    return *shownScene;
}

void BM_BareItemWalk(benchmark::State& state)
{
    (void)scene();
    QQuickWindow* window = nullptr;
    for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(candidate); quick && quick->isVisible())
            window = quick;
    }
    if (!window) {
        state.SkipWithError("no editor window");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bareWalk(window->contentItem()));
}
BENCHMARK(BM_BareItemWalk)->Unit(benchmark::kMillisecond);

void BM_UiSnapshot(benchmark::State& state)
{
    (void)scene();
    tesk::UiRegistry registry;
    const bool picture = state.range(0) != 0;
    qsizetype items = 0;
    for (auto _ : state) {
        const QJsonObject shot = tesk::uiSnapshot(registry, picture);
        items = shot.value(QStringLiteral("items")).toArray().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_UiSnapshot)->ArgName("picture")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every item listed anew: nothing of an earlier listing to reuse.
void BM_FirstUiSnapshot(benchmark::State& state)
{
    (void)scene();
    for (auto _ : state) {
        tesk::UiRegistry registry;
        benchmark::DoNotOptimize(tesk::uiSnapshot(registry, false));
    }
}
BENCHMARK(BM_FirstUiSnapshot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return windowBenchMain(argc, argv, [] {
        auto shown = std::make_unique<Scene>();
        shownScene = shown.get();
        benchmark::RunSpecifiedBenchmarks();
        shownScene = nullptr;
    });
}
