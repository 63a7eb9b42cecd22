#include "TimelineScene.h"
#include "editor/Canvas/AppliedEffectsModel.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

constexpr int kSteps = 100;

// One drag: where it presses on its item, how far each of the `kSteps` moves goes, what the
// controller answers after each move, and what puts the item back for the next drag.
struct Drag {
    QQuickItem* item = nullptr;
    QPointF from;
    QPointF step;
    std::function<void(int)> answer;
    std::function<void()> restore;
};

// An offscreen window over the fake `editor` in which drags are timed: the press, `kSteps` moves
// each answered and shown in a frame, and the release.
class DragWindow {
public:
    DragWindow(const DragWindow&) = delete;
    DragWindow& operator=(const DragWindow&) = delete;

    virtual ~DragWindow()
    {
        m_window.reset();
        m_editor.reset();
    }

    // What the controls have sent so far: the editor calls and the edits the window took.
    int sent() const { return m_editor->property("recorded").toInt() + m_window->property("edits").toInt(); }

    void frame()
    {
        QCoreApplication::processEvents();
        (void)m_window->grabWindow();
    }

    // Of the last drag's moves: ms per step spent delivering the move and its answer, and
    // drawing the frame.
    double eventMs() const { return double(m_eventNs) / 1e6 / kSteps; }
    double frameMs() const { return double(m_frameNs) / 1e6 / kSteps; }

    // ms per step of one drag.
    double dragMs(const Drag& drag)
    {
        const QPoint start = drag.item->mapToScene(drag.from).toPoint();
        QElapsedTimer clock;
        clock.start();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start);
        frame();
        QElapsedTimer part;
        m_eventNs = 0;
        m_frameNs = 0;
        for (int i = 1; i <= kSteps; ++i) {
            part.start();
            QTest::mouseMove(m_window.get(), start + (drag.step * i).toPoint());
            if (drag.answer)
                drag.answer(i);
            QCoreApplication::processEvents();
            m_eventNs += part.nsecsElapsed();
            part.start();
            frame();
            m_frameNs += part.nsecsElapsed();
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, start + (drag.step * kSteps).toPoint());
        frame();
        const double ms = double(clock.nsecsElapsed()) / 1e6 / kSteps;
        if (drag.restore) {
            drag.restore();
            frame();
        }
        return ms;
    }

protected:
    DragWindow() = default;

    // Shows the window the QML text describes, over `m_editor`.
    void open(const char* qml)
    {
        QQmlComponent windowComponent(&m_engine);
        windowComponent.setData(qml, QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(windowComponent.create()));
        if (!m_window)
            qFatal("inspector bench: %s", qPrintable(windowComponent.errorString()));
        m_window->show();
    }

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

private:
    qint64 m_eventNs = 0;
    qint64 m_frameNs = 0;
};

// The inspector's colour wheel, tone curve and speed curve in an offscreen window over the fake
// `editor`, each answering its own edits as the controller would (the wheel and the curve take
// the values they send, the speed curve gets settings with the dragged node moved); beside each,
// a bare rectangle of the same size whose marker follows the pointer.
class InspectorScene : public DragWindow {
public:
    InspectorScene()
    {
        m_editor = tesk::bench::countingFakeEditor(m_engine, m_preferences, m_media);
        m_editor->setProperty("speedSettings", speedSettings(0.5));

        open(R"(import QtQuick
import QtQuick.Window
import Tesk
Window {
    property int edits: 0
    width: 720
    height: 700
    visible: true
    color: "#1b1f25"
    GradeWheel { objectName: "wheel"; x: 10; y: 10; width: 138; onEdited: list => { values = list; ++parent.Window.window.edits } }
    GradeCurve { objectName: "curve"; x: 10; y: 230; width: 300; height: 150; onEdited: list => { points = list; ++parent.Window.window.edits } }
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
)");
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

    QQuickItem* wheel() const { return m_wheel; }
    QQuickItem* curve() const { return m_curve; }
    QQuickItem* speedNode() const { return m_speed; }
    QQuickItem* bare(int index) const { return m_bare[index]; }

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
    QQuickItem* m_wheel = nullptr;
    QQuickItem* m_curve = nullptr;
    QQuickItem* m_speed = nullptr;
    QQuickItem* m_speedGraph = nullptr;
    QList<QQuickItem*> m_bare;
};

constexpr int kEffects = 20;
constexpr int kClipMs = 20000;
// Where the dragged effect ends before each drag, far enough from its start that the bare
// slider's wider handles do not overlap.
constexpr int kFirstEnd = 4000;

// The effects page of a clip with `kEffects` applied effects, every card open, beside a bare
// range slider of the same size. The fake editor keeps the last range asked for, and each move
// of the first card's end handle is answered with the whole list again, that effect's end moved
// there, given to the controller's model of the applied effects as the controller gives it
// every edit.
class EffectRangeScene : public DragWindow {
public:
    EffectRangeScene()
    {
        m_editor = tesk::bench::fakeEditor(m_engine, m_preferences, m_media,
            QStringLiteral("Testing.FakeEditor {\n"
                           "    property int recorded: 0\n"
                           "    property var lastEdit: []\n"
                           "    function record(name, args) {\n"
                           "        ++recorded\n"
                           "        if (name === \"editClipEffect\")\n"
                           "            lastEdit = Array.prototype.slice.call(args)\n"
                           "        return answers[name]\n"
                           "    }\n"
                           "}\n"));
        m_rows.setEffects(effects(kFirstEnd));
        m_editor->setProperty("clipEffectRows", QVariant::fromValue<QObject*>(&m_rows));
        open(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tesk
Window {
    property int edits: 0
    width: 760
    height: 700
    visible: true
    color: "#1b1f25"
    Item {
        id: host
        property var sectionStates: ({})
        property bool operationBusy: false
        property bool effectDragging: false
        function sectionKey(group) { return String(group) }
        function setSectionOpen(group, value) {
            var states = Object.assign({}, sectionStates)
            states[group] = value
            sectionStates = states
        }
        Component.onCompleted: {
            var states = {}
            for (var i = 0; i < 20; ++i)
                states["clipEffect:e" + i] = true
            sectionStates = states
        }
    }
    Flickable {
        x: 10
        y: 10
        width: 360
        height: 680
        clip: true
        contentHeight: effects.implicitHeight
        ClipEffectsPanel { id: effects; width: 360; host: host }
    }
    RangeSlider {
        objectName: "bareRange"
        x: 390
        y: 60
        from: 0
        to: 20000
        stepSize: 1
        snapMode: RangeSlider.SnapAlways
        first.value: 0
        second.value: 4000
    }
}
)");
        frame();
        m_range = find(QStringLiteral("effectRange-e0"));
        m_end = find(QStringLiteral("effectRangeEnd-e0"));
        m_bare = find(QStringLiteral("bareRange"));
        m_bare->setSize(m_range->size());
        frame();
        m_bareEnd = m_bare->property("second").value<QObject*>()->property("handle").value<QQuickItem*>();
        if (!m_bareEnd)
            qFatal("no bare handle");
    }

    // The window goes before the model its cards read.
    ~EffectRangeScene() override { m_window.reset(); }

    Drag control()
    {
        return {m_end, QPointF(m_end->width() / 2, m_end->height() / 2), QPointF(1, 0), [this](int) { answer(); },
            [this] { m_rows.setEffects(effects(kFirstEnd)); }};
    }

    Drag bare()
    {
        return {m_bareEnd, QPointF(m_bareEnd->width() / 2, m_bareEnd->height() / 2), QPointF(1, 0), {},
            [this] { m_bare->property("second").value<QObject*>()->setProperty("value", kFirstEnd); }};
    }

private:
    static QList<tesk::clipfx::AppliedEffect> effects(qint64 firstEnd)
    {
        QList<tesk::clipfx::AppliedEffect> list;
        for (int i = 0; i < kEffects; ++i) {
            tesk::clipfx::AppliedEffect effect;
            effect.id = QStringLiteral("e%1").arg(i);
            effect.clipId = QStringLiteral("clip");
            effect.name = QStringLiteral("Effect %1").arg(i);
            effect.resourceKind = QStringLiteral("animation");
            effect.end = i == 0 ? firstEnd : 1000;
            effect.length = kClipMs;
            list.append(effect);
        }
        return list;
    }

    // The controller's answer to the last range asked for.
    void answer()
    {
        const QVariantList edit = m_editor->property("lastEdit").toList();
        if (edit.size() >= 4)
            m_rows.setEffects(effects(edit.at(3).toLongLong()));
    }

    tesk::AppliedEffectsModel m_rows;
    QQuickItem* m_range = nullptr;
    QQuickItem* m_end = nullptr;
    QQuickItem* m_bare = nullptr;
    QQuickItem* m_bareEnd = nullptr;
};

// Each iteration is one round: a drag of the control and the same drag of its bare rectangle,
// the one going first changing every round, so both see the same machine. Reports the medians
// of the rounds' ms per step and their ratio; a control drag that did not send `sends` calls and
// edits ends the run with an error.
void interleaved(benchmark::State& state, DragWindow& scene, const Drag& control, const Drag& bare, int sends)
{
    // Per round: the whole step, and its two parts.
    struct Timed {
        std::vector<double> step, event, frame;

        void add(DragWindow& scene, double ms)
        {
            step.push_back(ms);
            event.push_back(scene.eventMs());
            frame.push_back(scene.frameMs());
        }
    };
    Timed controlMs;
    Timed bareMs;
    bool controlFirst = true;
    const auto dragControl = [&] {
        const int before = scene.sent();
        controlMs.add(scene, scene.dragMs(control));
        return scene.sent() - before == sends;
    };
    const auto dragBare = [&] { bareMs.add(scene, scene.dragMs(bare)); };
    for (auto _ : state) {
        bool sentAll = true;
        if (controlFirst) {
            sentAll = dragControl();
            dragBare();
        } else {
            dragBare();
            sentAll = dragControl();
        }
        if (!sentAll) {
            state.SkipWithError("a drag step sent nothing");
            return;
        }
        controlFirst = !controlFirst;
        state.SetIterationTime((controlMs.step.back() + bareMs.step.back()) * kSteps / 1e3);
    }
    const double step = tesk::bench::median(controlMs.step);
    const double bareStep = tesk::bench::median(bareMs.step);
    state.counters["step_ms"] = step;
    state.counters["bare_step_ms"] = bareStep;
    state.counters["ratio"] = step / bareStep;
    // Where a step's time goes: the move with its answer, and the frame.
    state.counters["event_ms"] = tesk::bench::median(controlMs.event);
    state.counters["frame_ms"] = tesk::bench::median(controlMs.frame);
    state.counters["bare_event_ms"] = tesk::bench::median(bareMs.event);
    state.counters["bare_frame_ms"] = tesk::bench::median(bareMs.frame);
}

void rounds(benchmark::internal::Benchmark* runs)
{
    runs->Iterations(40)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// 100 drag steps around the wheel, each a colour sent and shown on the marker and in the three
// fields, against the same steps moving a marker on a bare rectangle of the wheel's size.
void colourWheelDrag(benchmark::State& state)
{
    InspectorScene scene;
    const QPointF centre(scene.wheel()->width() / 2, scene.wheel()->height() / 2);
    const QPointF step(1, 0.5);
    // The press and every move send a colour; the gesture opens and closes once.
    interleaved(state, scene, {scene.wheel(), centre, step, {}, {}}, {scene.bare(0), centre, step, {}, {}}, kSteps + 3);
}
BENCHMARK(colourWheelDrag)->Apply(rounds);

// 100 drag steps of a tone curve's middle point, each a new curve sent and drawn.
void toneCurveNodeDrag(benchmark::State& state)
{
    InspectorScene scene;
    const QPointF middle(scene.curve()->width() / 2, scene.curve()->height() / 2);
    const QPointF step(1, -0.5);
    // Each drag starts from a curve with its middle point back in place.
    auto restore = [&scene] {
        scene.curve()->parentItem()->setProperty(
            "points", QVariantList{QVariantList{0, 0}, QVariantList{0.5, 0.5}, QVariantList{1, 1}});
    };
    restore();
    interleaved(
        state, scene, {scene.curve(), middle, step, {}, restore}, {scene.bare(1), middle, step, {}, {}}, kSteps + 2);
}
BENCHMARK(toneCurveNodeDrag)->Apply(rounds);

// 100 drag steps of a speed curve node, each an edit sent and the new settings drawn.
void speedCurveNodeDrag(benchmark::State& state)
{
    InspectorScene scene;
    const QPointF inside(scene.speedNode()->width() / 2, scene.speedNode()->height() / 2);
    const QPointF step(1, -0.3);
    Drag node{
        scene.speedNode(), inside, step, [&scene](int i) { scene.answerSpeed(i); }, [&scene] { scene.answerSpeed(0); }};
    interleaved(state, scene, node, {scene.bare(2), QPointF(150, 100), step, {}, {}}, kSteps + 2);
}
BENCHMARK(speedCurveNodeDrag)->Apply(rounds);

// 100 moves of an applied effect's end handle on a clip with 20 effects, each answered with a
// new list of all 20 that the page brings into its cards in place, against the same moves of a
// bare range slider's handle.
void effectRangeDrag(benchmark::State& state)
{
    EffectRangeScene scene;
    // The gesture opens and closes once; the press puts the handle under the pointer and every
    // move asks for one range.
    interleaved(state, scene, scene.control(), scene.bare(), kSteps + 3);
}
BENCHMARK(effectRangeDrag)->Apply(rounds);

} // namespace

int main(int argc, char** argv)
{
    return tesk::bench::windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
