#include "TimelineScene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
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

constexpr int kTextClips = 4096;
constexpr int kTextLanes = 8;

// 4,096 text clips of 1.5 s, 2 s apart on each of 8 text lanes.
QList<tesk::TextClip> textClips()
{
    QList<tesk::TextClip> clips;
    for (int i = 0; i < kTextClips; ++i) {
        tesk::TextClip clip;
        clip.id = QStringLiteral("t%1").arg(i);
        clip.text = QStringLiteral("字幕 %1").arg(i);
        clip.lane = i % kTextLanes;
        clip.startMs = qint64(i / kTextLanes) * 2000;
        clip.durationMs = 1500;
        clip.enabled = true;
        clip.fontSize = 56;
        clips.append(clip);
    }
    return clips;
}

// The same steps over 4,096 text clips on 8 lanes: the timeline's text items against plain
// rectangles over the same rows.
void timelineOfFourThousandTexts(benchmark::State& state)
{
    const QList<tesk::TextClip> clips = textClips();
    tesk::TimelineTextModel itemRows;
    tesk::TimelineTextModel bareRows;
    itemRows.setClips(clips);
    bareRows.setClips(clips);
    TimelineScene items(true);
    TimelineScene bare(true);
    items.showTexts(&itemRows, kTextLanes, false);
    bare.showTexts(&bareRows, kTextLanes, true);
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
    state.counters["rows"] = double(itemRows.rowCount());
}
BENCHMARK(timelineOfFourThousandTexts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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

constexpr int kTrimMoves = 200;

struct TrimTimes {
    double ms = 0;
    int frameRequests = 0;
    int plans = 0;
};

int callCount(QObject* editor, const QString& name)
{
    QVariant calls;
    QMetaObject::invokeMethod(editor, "callsOf", Q_RETURN_ARG(QVariant, calls), Q_ARG(QVariant, name));
    return calls.toList().size();
}

// A drag of a clip's right trim edge over 200 pointer moves of 1 px, each shown in a frame.
TrimTimes trimDrag(TimelineScene& scene)
{
    QQuickWindow* window = scene.window();
    QObject* editor = scene.editor();
    editor->setProperty("calls", QVariantList());
    QQuickItem* edge = scene.item(QStringLiteral("videoTrimRight-3"));
    if (!edge)
        qFatal("no trim edge");
    const QPoint start = edge->mapToScene(QPointF(edge->width() / 2, edge->height() / 2)).toPoint();
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    scene.frame();
    for (int i = 1; i <= kTrimMoves; ++i) {
        QTest::mouseMove(window, start + QPoint(i, 0));
        scene.frame();
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(kTrimMoves, 0));
    scene.frame();
    TrimTimes times;
    times.ms = double(clock.nsecsElapsed()) / 1e6;
    times.frameRequests = callCount(editor, QStringLiteral("previewClipTrimFrame"));
    times.plans = callCount(editor, QStringLiteral("previewClipTrim"));
    // The commit is the fake's: nothing changes, so each run starts from the same clip.
    scene.frame();
    return times;
}

// The same 200 plans asked of the controller directly and shown in the window, each in a frame.
double directPlans(TimelineScene& scene)
{
    QQuickWindow* window = scene.window();
    QObject* editor = scene.editor();
    editor->setProperty("calls", QVariantList());
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= kTrimMoves; ++i) {
        QVariant plan;
        QMetaObject::invokeMethod(editor, "previewClipTrim", Q_RETURN_ARG(QVariant, plan),
            Q_ARG(QVariant, QStringLiteral("c3")), Q_ARG(QVariant, false), Q_ARG(QVariant, false),
            Q_ARG(QVariant, qlonglong(4 * kClipMs + i * 1000 / 80)));
        window->setProperty("clipTrimPreview", plan);
        scene.frame();
    }
    window->setProperty("clipTrimPreview", QVariantMap());
    scene.frame();
    return double(clock.nsecsElapsed()) / 1e6;
}

// A trim drag through the clip's edge against the same plans asked directly, on the 1,000-clip
// window; the player is asked for at most one frame per 32 ms of the drag.
void trimDragOnAThousandClips(benchmark::State& state)
{
    PublishedClips published(thousandClips());
    TimelineScene scene(false, &published);
    scene.home();
    double dragMs = 0;
    double directMs = 0;
    int requests = 0;
    int plans = 0;
    double allowed = 0;
    for (auto _ : state) {
        directMs += directPlans(scene);
        const TrimTimes drag = trimDrag(scene);
        dragMs += drag.ms;
        requests += drag.frameRequests;
        plans += drag.plans;
        allowed += drag.ms / 32 + 1;
    }
    const double runs = double(state.iterations());
    state.counters["drag_ms"] = dragMs / runs;
    state.counters["direct_ms"] = directMs / runs;
    state.counters["ratio"] = dragMs / directMs;
    state.counters["frame_requests"] = requests / runs;
    state.counters["plans"] = plans / runs;
    state.counters["frame_requests_allowed"] = allowed / runs;
}
BENCHMARK(trimDragOnAThousandClips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
