// The inspector's subtitle editor over the real subtitle list of 4,096 cues, scrolled in 100
// steps with a frame after each, against a list of bare rectangles over the same model taking
// the same steps, in one run; beside it, one keystroke in the editor's search field.
#include "CueProject.h"
#include "TimelineScene.h"
#include "editor/Text/TextListModels.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// Both lists draw on one model, m_cues: the panel gets it through the fake editor's property, the
// bare list through the window's initial properties. A search typed in the panel therefore changes
// the model under both, and has to be undone before the next round scrolls. Each iteration scrolls
// the two lists and then times one search key, which has a counter of its own and stays out of the
// iteration time.
Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

// A bare row is 66 high with a spacing of 5, so a step of 213 passes exactly three of them, and
// 100 steps pass 300 of the 4,096.
constexpr int kSteps = 100;
// About three cue rows a step.
constexpr qreal kStep = 213;

class SubtitleScene {
public:
    SubtitleScene()
    {
        const tesk::Project project = tesk::bench::cueProject();
        // Filled before any QML exists, so both lists open on the full set of cues.
        m_cues.setClips(project.texts, project.textTracks);
        m_editor = tesk::bench::countingFakeEditor(m_engine, m_preferences, m_media);
        m_editor->setProperty("subtitleListModel", QVariant::fromValue<QObject*>(&m_cues));

        QQmlComponent component(&m_engine);
        // The bare delegate reads a single role, cueText, and reuseItems lets the list recycle its
        // rows, so scrolling mostly rebinds existing items.
        component.setData(R"(import QtQuick
import QtQuick.Window
import Tesk
Window {
    property var cues
    width: 760
    height: 700
    visible: true
    color: "#1b1f25"
    SubtitleEditorPanel { objectName: "panel"; width: 360; height: 700 }
    ListView {
        objectName: "bare"
        x: 380
        width: 360
        height: 700
        clip: true
        spacing: 5
        reuseItems: true
        model: cues
        delegate: Rectangle {
            required property string cueText
            width: 360
            height: 66
            radius: 6
            color: "#20262e"
            Text { x: 33; y: 8; width: 300; text: cueText; color: "#d7e2eb"; wrapMode: Text.Wrap }
        }
    }
}
)",
            QUrl());
        // Initial properties are set before the bindings first run, so the bare list never starts
        // with an undefined model.
        m_window.reset(qobject_cast<QQuickWindow*>(
            component.createWithInitialProperties({{QStringLiteral("cues"), QVariant::fromValue<QObject*>(&m_cues)}})));
        if (!m_window)
            qFatal("%s", qPrintable(component.errorString()));
        QQuickItem* panel = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("panel"));
        // The list and the search field are looked up inside the panel, the bare list from the
        // window's root. All three are owned by the window.
        m_list = tesk::bench::findItem(panel, QStringLiteral("subtitleEditorList"));
        m_search = tesk::bench::findItem(panel, QStringLiteral("subtitleSearch"));
        m_bare = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("bare"));
        if (!m_list || !m_search || !m_bare)
            qFatal("no subtitle editor");
        frame();
        // Checked after a frame has been drawn. A list holding only part of the cues would make
        // the scroll figures meaningless, so the run stops here.
        if (m_list->property("count").toInt() != tesk::bench::kCues)
            qFatal("the editor lists %d cues", m_list->property("count").toInt());
    }
    ~SubtitleScene()
    {
        m_window.reset();
        m_editor.reset();
    }

    QQuickItem* editorList() const { return m_list; }
    QQuickItem* bare() const { return m_bare; }

    double scrollMs(QQuickItem* view) { return tesk::bench::scrollMs(m_window.get(), view, kSteps, kStep); }

    // ms of one keystroke narrowing the search to a tenth of the cues ("9"), and the frame that
    // shows it; the search is cleared after.
    double searchKeyMs()
    {
        // Focus is taken before the clock starts, so its cost is left out of the figure.
        m_search->forceActiveFocus();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(m_window.get(), '9');
        frame();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        // Asks the model, not the field, so it proves that the key went all the way through. It
        // also relies on the field being empty on entry, as anything left there would make the
        // search differ from "9".
        if (m_cues.search() != QLatin1String("9"))
            qFatal("the search field did not reach the list");
        // One backspace takes away the one character and brings back the full list for the next
        // round, outside the measured time.
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        frame();
        return ms;
    }

private:
    void frame() { tesk::bench::windowFrame(m_window.get()); }

    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    // Held by value and declared ahead of the engine, the editor and the window, so it outlives
    // everything that points to it.
    tesk::SubtitleListModel m_cues;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_editor;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_list = nullptr;
    QQuickItem* m_search = nullptr;
    QQuickItem* m_bare = nullptr;
};

// Each iteration scrolls both lists, the one going first changing every round, then types one
// search keystroke.
void subtitleEditorScroll(benchmark::State& state)
{
    SubtitleScene scene;
    std::vector<double> editorMs;
    std::vector<double> bareMs;
    std::vector<double> searchMs;
    bool editorFirst = true;
    for (auto _ : state) {
        if (editorFirst) {
            editorMs.push_back(scene.scrollMs(scene.editorList()));
            bareMs.push_back(scene.scrollMs(scene.bare()));
        } else {
            bareMs.push_back(scene.scrollMs(scene.bare()));
            editorMs.push_back(scene.scrollMs(scene.editorList()));
        }
        // Comes after both scrolls, so neither of them ever runs over a narrowed list.
        searchMs.push_back(scene.searchKeyMs());
        editorFirst = !editorFirst;
        // The scroll figures are per step, so they are multiplied back to seconds: 3 ms and 1 ms
        // give 4 * 100 / 1000 = 0.4 s.
        state.SetIterationTime((editorMs.back() + bareMs.back()) * kSteps / 1e3);
    }
    state.counters["step_ms"] = tesk::bench::median(editorMs);
    state.counters["bare_step_ms"] = tesk::bench::median(bareMs);
    state.counters["ratio"] = tesk::bench::median(editorMs) / tesk::bench::median(bareMs);
    state.counters["search_key_ms"] = tesk::bench::median(searchMs);
}
// With eight rounds each list goes first four times. Manual time makes the reported figure the sum
// of both scrolls, without the search.
BENCHMARK(subtitleEditorScroll)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tesk::bench::windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
