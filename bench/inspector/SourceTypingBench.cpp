// 100 keystrokes typed into a 2,000-line TSX document in the code-animation page's source editor,
// highlighted and staging every keystroke with the fake controller, against the same keystrokes
// in a bare text editor of the same size and font without highlighter or staging.
#include "TimelineScene.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// One scene holds both editors in a single window and serves every iteration; nothing typed is
// removed between rounds, so letters gather in the documents. typeMs focuses one editor, sends key
// events through the window and drains the event loop after each, which brings deferred work
// inside the clock. The loop compares the fake controller's recorded count around each round, then
// reports medians per key and their ratio.
Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

constexpr int kKeys = 100;
constexpr int kLines = 2000;

// Each line carries its own index, title0 to title1999, so no two are alike. The last one also
// ends in a newline, which leaves an empty line at the end of the text.
QString document()
{
    QString text;
    for (int i = 0; i < kLines; ++i) {
        text += QStringLiteral("  const title%1 = interpolate(frame, [0, 30], [0, 1]); // fade \"in\" 10px\n").arg(i);
    }
    return text;
}

class SourceScene {
public:
    SourceScene()
    {
        m_editor = tesk::bench::countingFakeEditor(m_engine, m_preferences, m_media);
        QObject* studio = m_editor->property("codeAnimations").value<QObject*>();
        const QVariantMap documentMap{{QStringLiteral("version"), 2},
            {QStringLiteral("engine"), QStringLiteral("tesk")}, {QStringLiteral("fps"), 30},
            {QStringLiteral("props"), QVariantMap()}, {QStringLiteral("source"), document()}};
        // Set before the window is created, so the page finds an available, unlocked document as
        // soon as its bindings first run.
        studio->setProperty("state",
            QVariantMap{{QStringLiteral("available"), true}, {QStringLiteral("id"), QStringLiteral("c1")},
                {QStringLiteral("locked"), false}, {QStringLiteral("document"), documentMap}});

        QQmlComponent component(&m_engine);
        component.setData(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tesk
Window {
    property string source
    width: 900
    height: 700
    visible: true
    RemotionAnimationInspector { objectName: "page"; width: 440; height: 680; page: 2 }
    ScrollView {
        x: 450
        width: 440
        height: 680
        TextArea {
            objectName: "bare"
            text: source
            wrapMode: TextEdit.NoWrap
            font.family: "monospace"
            font.pixelSize: 12
        }
    }
}
)",
            QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window)
            qFatal("%s", qPrintable(component.errorString()));
        // The bare editor's text is bound to this property. It is set only once, so no later
        // change of it replaces the typed letters.
        m_window->setProperty("source", document());
        // Both pointers are borrowed from the window's item tree and are valid only while m_window
        // lives.
        m_page = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("remotionSourceEditor"));
        m_bare = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("bare"));
        if (!m_page || !m_bare)
            qFatal("no editor");
        QCoreApplication::processEvents();
    }
    ~SourceScene()
    {
        // The window goes before the fake editor behind its page; the engine, declared ahead of
        // both, is destroyed after them.
        m_window.reset();
        m_editor.reset();
    }

    QQuickItem* page() const { return m_page; }
    QQuickItem* bare() const { return m_bare; }
    int recorded() const { return m_editor->property("recorded").toInt(); }

    // ms per keystroke of `kKeys` letters typed in the middle of the editor's document, each
    // delivered with the work it sets off.
    double typeMs(QQuickItem* editor)
    {
        editor->forceActiveFocus();
        // The middle is worked out anew on each call, since earlier rounds may have lengthened the
        // text. Events are drained before the clock starts, so focus and cursor changes are not
        // counted.
        editor->setProperty("cursorPosition", editor->property("length").toInt() / 2);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kKeys; ++i) {
            // The letters run from a to z and start over: key 25 is z, key 26 is a again, and the
            // last, key 99, is v.
            QTest::keyClick(m_window.get(), char('a' + i % 26));
            QCoreApplication::processEvents();
        }
        // Nanoseconds become milliseconds and then a mean per key: 250,000,000 ns is 250 ms, or
        // 2.5 ms for each of 100 keys.
        return double(clock.nsecsElapsed()) / 1e6 / kKeys;
    }

private:
    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_editor;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_page = nullptr;
    QQuickItem* m_bare = nullptr;
};

// Each iteration types into both editors, the one going first changing every round.
void sourceTyping(benchmark::State& state)
{
    SourceScene scene;
    std::vector<double> pageMs;
    std::vector<double> bareMs;
    bool pageFirst = true;
    for (auto _ : state) {
        const int before = scene.recorded();
        if (pageFirst) {
            pageMs.push_back(scene.typeMs(scene.page()));
            bareMs.push_back(scene.typeMs(scene.bare()));
        } else {
            bareMs.push_back(scene.typeMs(scene.bare()));
            pageMs.push_back(scene.typeMs(scene.page()));
        }
        // The count runs on across rounds, so only its growth matters. Fewer than 100 new records
        // ends the benchmark with an error and without counters.
        if (scene.recorded() - before < kKeys) {
            state.SkipWithError("a keystroke staged nothing");
            return;
        }
        pageFirst = !pageFirst;
        // Turns the per-key means back into seconds for the round: 2 ms and 0.5 ms give 2.5 * 100
        // / 1000 = 0.25 s.
        state.SetIterationTime((pageMs.back() + bareMs.back()) * kKeys / 1e3);
    }
    state.counters["key_ms"] = tesk::bench::median(pageMs);
    state.counters["bare_key_ms"] = tesk::bench::median(bareMs);
    state.counters["ratio"] = tesk::bench::median(pageMs) / tesk::bench::median(bareMs);
}
// Ten rounds is an even number, so each editor goes first five times.
BENCHMARK(sourceTyping)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tesk::bench::windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
