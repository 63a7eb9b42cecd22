#include "EditorWindowRun.h"
#include "FakeClipRows.h"
#include "MediaFixtures.h"
#include "app/Preferences.h"
#include "editor/EditorItemTypes.h"
#include "export/ExportRequest.h"
#include "media/strip/TimelineMedia.h"
#include "model/ProjectFile.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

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

constexpr int kStrokeMoves = 2000;
constexpr int kHandleMoves = 300;
constexpr int kMeasuredMoves = 100;

// A window of 960 × 540 over the QML tests' fake `editor` holding a matte editor on a mask
// shape, or with `bare` only a mouse area of the same size.
class MatteScene {
public:
    explicit MatteScene(bool bare)
    {
        tesk::registerEditorItemTypes();
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine.rootContext()->setContextProperty(
            QStringLiteral("testExportOptionTables"), tesk::exportOptionTables());
        QQmlComponent fakeComponent(&m_engine, QUrl::fromLocalFile(QStringLiteral(TESK_FAKE_EDITOR)));
        m_editor.reset(fakeComponent.create());
        if (!m_editor)
            qFatal("FakeEditor.qml: %s", qPrintable(fakeComponent.errorString()));
        m_editor->setProperty("preferences", QVariant::fromValue<QObject*>(&m_preferences));
        m_editor->setProperty("timelineMedia", QVariant::fromValue<QObject*>(&m_media));
        m_engine.rootContext()->setContextProperty(QStringLiteral("editor"), m_editor.get());
        QQmlComponent window(&m_engine);
        window.setData(bare ? "import QtQuick\n"
                              "Window {\n"
                              "    width: 960; height: 540; visible: true\n"
                              "    property string tool: \"brush\"\n"
                              "    MouseArea { anchors.fill: parent; hoverEnabled: true; preventStealing: true }\n"
                              "}\n"
                            : "import QtQuick\n"
                              "import Tesk\n"
                              "Window {\n"
                              "    id: root\n"
                              "    width: 960; height: 540; visible: true\n"
                              "    property string tool: \"brush\"\n"
                              "    MatteEditor {\n"
                              "        objectName: \"matte\"\n"
                              "        anchors.fill: parent\n"
                              "        page: \"mask\"\n"
                              "        tool: root.tool\n"
                              "        values: ({ \"mask:s1:size\": 50 })\n"
                              "        shape: ({ id: \"s1\", type: \"rect\" })\n"
                              "        sourceWidth: 960\n"
                              "        sourceHeight: 540\n"
                              "    }\n"
                              "}\n",
            QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(window.create()));
        if (!m_window)
            qFatal("matte window: %s", qPrintable(window.errorString()));
        settle();
    }

    ~MatteScene()
    {
        m_window.reset();
        m_editor.reset();
    }

    QQuickWindow* window() const { return m_window.get(); }

    void settle()
    {
        QCoreApplication::processEvents();
        (void)m_window->grabWindow();
    }

    // ms per move over the last `kMeasuredMoves` of `moves` pointer moves from `from`, each
    // delivered and every tenth drawn.
    double dragMs(QPoint from, int moves, const std::function<QPoint(int)>& at)
    {
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, from);
        QElapsedTimer clock;
        for (int i = 1; i <= moves; ++i) {
            if (i == moves - kMeasuredMoves + 1)
                clock.start();
            QTest::mouseMove(m_window.get(), at(i));
            QCoreApplication::processEvents();
            if (i % 10 == 0)
                (void)m_window->grabWindow();
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6 / kMeasuredMoves;
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, at(moves));
        settle();
        return ms;
    }

    int calls(const QString& name) const
    {
        int count = 0;
        for (const QVariant& call : m_editor->property("calls").toList())
            count += call.toMap().value(QStringLiteral("name")).toString() == name ? 1 : 0;
        return count;
    }

private:
    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_editor;
    std::unique_ptr<QQuickWindow> m_window;
};

// A zigzag of 2 px steps across the window, 2,000 points long.
QPoint strokePoint(int i)
{
    const int row = i / 400;
    const int column = i % 400;
    return QPoint(80 + (row % 2 == 0 ? column : 399 - column) * 2, 60 + row * 8);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The last 100 moves of a 2,000-point brush stroke and of a 300-move drag of the shape's size
// handle on the matte editor, against the same moves over a bare mouse area, interleaved. Each
// figure is the median over the runs, so that one run slowed by a busy machine does not decide.
void matteEditorMoves(benchmark::State& state)
{
    MatteScene matte(false);
    MatteScene bare(true);
    std::vector<double> stroke;
    std::vector<double> strokeBare;
    std::vector<double> handle;
    std::vector<double> handleBare;
    // The size handle of a shape of size 50 at the centre lies a quarter of the height right of it.
    const QPoint sizeHandle(480 + 540 / 4, 270);
    const auto handlePoint = [&](int i) { return sizeHandle + QPoint(i % 100, (i / 100) % 2 * 3); };
    for (auto _ : state) {
        strokeBare.push_back(bare.dragMs(strokePoint(0), kStrokeMoves, strokePoint));
        stroke.push_back(matte.dragMs(strokePoint(0), kStrokeMoves, strokePoint));
        matte.window()->setProperty("tool", QString());
        bare.window()->setProperty("tool", QString());
        matte.settle();
        handleBare.push_back(bare.dragMs(sizeHandle, kHandleMoves, handlePoint));
        handle.push_back(matte.dragMs(sizeHandle, kHandleMoves, handlePoint));
        matte.window()->setProperty("tool", QStringLiteral("brush"));
        matte.settle();
    }
    const double runs = double(state.iterations());
    state.counters["stroke_move_ms"] = median(stroke);
    state.counters["stroke_bare_ms"] = median(strokeBare);
    state.counters["stroke_ratio"] = median(stroke) / median(strokeBare);
    state.counters["handle_move_ms"] = median(handle);
    state.counters["handle_bare_ms"] = median(handleBare);
    state.counters["handle_ratio"] = median(handle) / median(handleBare);
    state.counters["strokes_sent"] = matte.calls(QStringLiteral("appendMatteStroke")) / runs;
    state.counters["patches_sent"] = matte.calls(QStringLiteral("setClipTransform")) / runs;
}
BENCHMARK(matteEditorMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

} // namespace

// The application lives on main's stack, so it goes before the statics of Qt Quick Controls.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qmlRegisterType<FakeClipRows>("Tesk.Testing", 1, 0, "FakeClipRows");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
