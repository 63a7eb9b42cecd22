#include "EditorWindowRun.h"
#include "MediaFixtures.h"
#include "model/ProjectFile.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <functional>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

constexpr int kMoves = 200;

// The editor window over the real controller with the two clips open.
struct DragWindow {
    QTemporaryDir work;
    EditorWindowRun run;
    QQuickWindow* window = nullptr;

    DragWindow()
    {
        const QString video = tesk::testing::MediaFixtures::videoWithSound();
        const QString path = work.filePath(QStringLiteral("drags/drags.tesk"));
        if (video.isEmpty() || !tesk::test::saveFixtureProject(path, tesk::test::twoHalfSizeClips(video)))
            qFatal("no fixture project");
        window = run.openedProjectWindow(path);
        if (!window)
            qFatal("the editor window did not open");
    }

    QQuickItem* shown(const QString& name)
    {
        QQuickItem* item = nullptr;
        if (!waitFor([&] { return (item = run.item(name)) && item->isVisible() && item->width() > 0; }, 10000))
            qFatal("%s is not shown", qPrintable(name));
        return item;
    }

    // ms for `kMoves` pointer moves of a press on `item`, each delivered before the next.
    double dragMs(QQuickItem* item, QPoint step)
    {
        const QPoint from = centreOf(item);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= kMoves; ++i) {
            QTest::mouseMove(window, from + step * (i % 40));
            QCoreApplication::processEvents();
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + step * (kMoves % 40));
        QCoreApplication::processEvents();
        run.editor.undo();
        QCoreApplication::processEvents();
        return ms;
    }

    // ms for the same number of updates made directly, inside one gesture.
    double directMs(
        const std::function<void()>& begin, const std::function<void(int)>& update, const std::function<void()>& end)
    {
        begin();
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= kMoves; ++i) {
            update(i % 40);
            QCoreApplication::processEvents();
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        end();
        QCoreApplication::processEvents();
        run.editor.undo();
        QCoreApplication::processEvents();
        return ms;
    }
};

// A corner handle of the selected clip's frame dragged over 200 moves, against the same 200
// scale updates sent to the controller directly; and the group box of both clips dragged over
// 200 moves against 200 direct group moves. Both interleaved in one run.
void canvasHandleDrags(benchmark::State& state)
{
    DragWindow shown;
    EditorWindowRun& run = shown.run;
    const double factor = shown.shown(QStringLiteral("previewCanvas"))->property("factor").toDouble();
    double corner = 0;
    double cornerDirect = 0;
    double group = 0;
    double groupDirect = 0;
    for (auto _ : state) {
        run.editor.selectClip(0, false);
        QQuickItem* handle = shown.shown(QStringLiteral("previewScaleHandle3"));
        corner += shown.dragMs(handle, QPoint(2, 1));
        cornerDirect += shown.directMs([&] { run.editor.beginClipTransform(); },
            [&](int i) {
                const double scale = 0.5 + i * 2 / factor / 1920;
                run.editor.setClipTransform(
                    QVariantMap{{QStringLiteral("scaleX"), scale}, {QStringLiteral("scaleY"), scale}});
            },
            [&] { run.editor.endClipTransform(); });

        run.editor.selectClip(1, true);
        QQuickItem* box = shown.shown(QStringLiteral("selectionGroupMove"));
        group += shown.dragMs(box, QPoint(2, 1));
        groupDirect += shown.directMs([&] { run.editor.beginSelectionTransform(); },
            [&](int i) { run.editor.transformSelection(1, 0, i * 2 / factor, i / factor); },
            [&] { run.editor.endSelectionTransform(); });
    }
    const double runs = double(state.iterations());
    state.counters["corner_move_ms"] = corner / runs / kMoves;
    state.counters["corner_direct_ms"] = cornerDirect / runs / kMoves;
    state.counters["corner_ratio"] = corner / cornerDirect;
    state.counters["group_move_ms"] = group / runs / kMoves;
    state.counters["group_direct_ms"] = groupDirect / runs / kMoves;
    state.counters["group_ratio"] = group / groupDirect;
}
BENCHMARK(canvasHandleDrags)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

// The application lives on main's stack, so it goes before the statics of Qt Quick Controls.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
