#include "TimelineScene.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

constexpr int kSteps = 100;

// The inspector's colour wheel, tone curve and speed curve in an offscreen window over the QML
// tests' fake `editor`, each answering its own edits as the controller would (the wheel and the
// curve take the values they send, the speed curve gets settings with the dragged node moved);
// beside each, a bare rectangle of the same size whose marker follows the pointer.
class InspectorScene {
public:
    InspectorScene()
    {
        m_editor = tesk::bench::fakeEditor(m_engine, m_preferences, m_media);
        m_editor->setProperty("speedSettings", speedSettings(0.5));

        QQmlComponent windowComponent(&m_engine);
        windowComponent.setData(R"(import QtQuick
import QtQuick.Window
import Tesk
Window {
    width: 720
    height: 700
    visible: true
    color: "#1b1f25"
    GradeWheel { objectName: "wheel"; x: 10; y: 10; width: 138; onEdited: list => values = list }
    GradeCurve { objectName: "curve"; x: 10; y: 230; width: 300; height: 150; onEdited: list => points = list }
    SpeedCurve { objectName: "speed"; x: 10; y: 420; width: 300; height: 210 }
    Bare { objectName: "bareWheel"; x: 380; y: 10 }
    Bare { objectName: "bareCurve"; x: 380; y: 230 }
    Bare { objectName: "bareSpeed"; x: 380; y: 420 }
    component Bare: Rectangle {
        color: "#151c23"
        Rectangle {
            id: marker
            width: 8
            height: 8
            radius: 4
            color: "#ffffff"
        }
        MouseArea {
            anchors.fill: parent
            onPressed: mouse => { marker.x = mouse.x; marker.y = mouse.y }
            onPositionChanged: mouse => { marker.x = mouse.x; marker.y = mouse.y }
        }
    }
}
)",
            QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(windowComponent.create()));
        if (!m_window)
            qFatal("inspector controls: %s", qPrintable(windowComponent.errorString()));
        m_window->show();
        m_wheel = find(QStringLiteral("gradeWheelArea"), find(QStringLiteral("wheel")));
        m_curve = find(QStringLiteral("gradeCurvePlot"), find(QStringLiteral("curve")));
        m_speed = find(QStringLiteral("speedCurveNodeDrag"), find(QStringLiteral("speedCurveNode-1")));
        m_speedGraph = find(QStringLiteral("speed"));
        for (const QString& name :
            {QStringLiteral("bareWheel"), QStringLiteral("bareCurve"), QStringLiteral("bareSpeed")})
            m_bare.append(find(name));
        m_bare[0]->setSize(m_wheel->size());
        m_bare[1]->setSize(m_curve->size());
        m_bare[2]->setSize(m_speedGraph->size());
        frame();
    }

    ~InspectorScene()
    {
        m_window.reset();
        m_editor.reset();
    }

    QQuickItem* wheel() const { return m_wheel; }
    QQuickItem* curve() const { return m_curve; }
    QQuickItem* speedNode() const { return m_speed; }
    QQuickItem* bare(int index) const { return m_bare[index]; }

    void frame()
    {
        QCoreApplication::processEvents();
        (void)m_window->grabWindow();
    }

    // One drag of `item` from `from`, `kSteps` moves of `step` each shown in a frame; `answer`
    // runs after each move, as the controller's reply would.
    double dragMs(QQuickItem* item, QPointF from, QPointF step, const std::function<void(int)>& answer = {})
    {
        const QPoint start = item->mapToScene(from).toPoint();
        m_editor->setProperty("calls", QVariantList());
        QElapsedTimer clock;
        clock.start();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start);
        frame();
        for (int i = 1; i <= kSteps; ++i) {
            QTest::mouseMove(m_window.get(), start + (step * i).toPoint());
            if (answer)
                answer(i);
            frame();
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, start + (step * kSteps).toPoint());
        frame();
        return double(clock.nsecsElapsed()) / 1e6 / kSteps;
    }

    // The settings after a drag has moved the middle node to `time`.
    static QVariantMap speedSettings(double time)
    {
        auto node = [](double t, double speed) {
            return QVariantMap{
                {QStringLiteral("time"), t}, {QStringLiteral("left"), speed}, {QStringLiteral("right"), speed}};
        };
        return QVariantMap{{QStringLiteral("available"), true}, {QStringLiteral("editable"), true},
            {QStringLiteral("preset"), QStringLiteral("custom")}, {QStringLiteral("inClip"), true},
            {QStringLiteral("cursor"), 0.3},
            {QStringLiteral("nodes"), QVariantList{node(0, 1), node(time, 2), node(1, 1)}},
            {QStringLiteral("nodeTimes"), QVariantList{0, time * 6000, 6000}}};
    }

    void answerSpeed(int step) { m_editor->setProperty("speedSettings", speedSettings(0.3 + 0.4 * step / kSteps)); }

private:
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr) const
    {
        QQuickItem* found = tesk::bench::findItem(under ? under : m_window->contentItem(), name);
        if (!found)
            qFatal("no %s", qPrintable(name));
        return found;
    }

    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_editor;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_wheel = nullptr;
    QQuickItem* m_curve = nullptr;
    QQuickItem* m_speed = nullptr;
    QQuickItem* m_speedGraph = nullptr;
    QList<QQuickItem*> m_bare;
};

void report(benchmark::State& state, double itemMs, double bareMs)
{
    const double runs = double(state.iterations());
    state.counters["step_ms"] = itemMs / runs;
    state.counters["bare_step_ms"] = bareMs / runs;
    state.counters["ratio"] = itemMs / bareMs;
}

// `runs` times: a drag of the bare rectangle `bareIndex`, then the same drag of `item`.
void dragBoth(benchmark::State& state, InspectorScene& scene, QQuickItem* item, int bareIndex, QPointF from,
    QPointF step, const std::function<void()>& afterRun = {})
{
    double itemMs = 0;
    double bareMs = 0;
    for (auto _ : state) {
        bareMs += scene.dragMs(scene.bare(bareIndex), from, step);
        itemMs += scene.dragMs(item, from, step);
        if (afterRun)
            afterRun();
    }
    report(state, itemMs, bareMs);
}

// 100 drag steps around the wheel, each a colour sent and the marker drawn again, against the
// same steps moving a marker on a bare rectangle of the wheel's size.
void colourWheelDrag(benchmark::State& state)
{
    InspectorScene scene;
    const QPointF centre(scene.wheel()->width() / 2, scene.wheel()->height() / 2);
    dragBoth(state, scene, scene.wheel(), 0, centre, QPointF(0.5, 0.4));
}
BENCHMARK(colourWheelDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 100 drag steps of a tone curve's middle point, each a new curve sent and painted.
void toneCurveNodeDrag(benchmark::State& state)
{
    InspectorScene scene;
    const QPointF middle(scene.curve()->width() / 2, scene.curve()->height() / 2);
    // Each run starts from a curve with its middle point back in place.
    auto restore = [&scene] {
        scene.curve()->parentItem()->setProperty(
            "points", QVariantList{QVariantList{0, 0}, QVariantList{0.5, 0.5}, QVariantList{1, 1}});
    };
    restore();
    dragBoth(state, scene, scene.curve(), 1, middle, QPointF(0.6, -0.5), restore);
}
BENCHMARK(toneCurveNodeDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 100 drag steps of a speed curve node, each an edit sent and the new settings drawn.
void speedCurveNodeDrag(benchmark::State& state)
{
    InspectorScene scene;
    double item = 0;
    double bare = 0;
    for (auto _ : state) {
        const QPointF inside(scene.speedNode()->width() / 2, scene.speedNode()->height() / 2);
        bare += scene.dragMs(scene.bare(2), QPointF(150, 100), QPointF(0.5, -0.3));
        item += scene.dragMs(scene.speedNode(), inside, QPointF(0.5, -0.3), [&](int step) { scene.answerSpeed(step); });
        scene.answerSpeed(0);
        scene.frame();
    }
    report(state, item, bare);
}
BENCHMARK(speedCurveNodeDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return tesk::bench::windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
