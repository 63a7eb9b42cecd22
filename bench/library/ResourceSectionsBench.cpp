#include "TimelineScene.h"

#include <QElapsedTimer>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

constexpr int kCategories = 40;
constexpr int kEntries = 50;
constexpr int kSteps = 100;

// The filter catalogue: 40 categories of 50 adjustments each.
QVariantList filterCatalogue()
{
    QVariantList rows;
    for (int c = 0; c < kCategories; ++c) {
        for (int e = 0; e < kEntries; ++e) {
            rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("adjustment")},
                {QStringLiteral("id"), QStringLiteral("filter-%1-%2").arg(c).arg(e)},
                {QStringLiteral("title"), QStringLiteral("滤镜 %1-%2").arg(c).arg(e)},
                {QStringLiteral("category"), QStringLiteral("c%1").arg(c)},
                {QStringLiteral("categoryName"), QStringLiteral("分类 %1").arg(c)}});
        }
    }
    return rows;
}

// One offscreen window holding a scrolling view: the filter page's sections with every section
// open, or the same layout drawn with bare rectangles (a header strip per category and a grid of
// card-sized rectangles under it).
class SectionsScene {
public:
    SectionsScene(QQmlEngine& engine, bool bare)
    {
        QQmlComponent component(&engine);
        // The same window around either view.
        const QByteArray view = bare ? R"(
    Flickable {
        objectName: "view"
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: parent.width
            spacing: 8
            Repeater {
                model: 40
                Rectangle {
                    width: column.width
                    height: 44 + grid.height + 10
                    radius: 7
                    color: "#20262e"
                    Rectangle { width: parent.width; height: 34; radius: 7; color: "#303842" }
                    Grid {
                        id: grid
                        x: 10
                        y: 44
                        columns: Math.floor((parent.width - 20) / 90)
                        Repeater {
                            model: 50
                            Item {
                                width: 90
                                height: 103
                                Rectangle { anchors.fill: parent; anchors.margins: 3; radius: 6; color: "#28323c"; border.color: "#465260" }
                            }
                        }
                    }
                }
            }
        }
    }
)"
                                     : R"(
    Flickable {
        objectName: "view"
        anchors.fill: parent
        contentHeight: sections.implicitHeight
        ResourceSections {
            id: sections
            objectName: "sections"
            width: parent.width
            kind: "adjustment"
            actionKind: "filter"
            libraryActions: true
        }
    }
)";
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Tesk\n"
                          "Window { width: 380; height: 800; visible: true; color: \"#1b1f25\"\n"
                + view + "}\n",
            QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window)
            qFatal("sections: %s", qPrintable(component.errorString()));
        m_window->show();
        m_view = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("view"));
        if (!bare) {
            QQuickItem* sections = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("sections"));
            frame();
            QMetaObject::invokeMethod(sections, "expandAll", Q_ARG(QVariant, true));
        }
        // The galleries read their rows on the turns after they are made.
        for (int i = 0; i < 5; ++i)
            frame();
    }

    void frame()
    {
        QCoreApplication::processEvents();
        (void)m_window->grabWindow();
    }

    double contentHeight() const { return m_view->property("contentHeight").toDouble(); }

    // ms per step of scrolling from the top to the bottom in `kSteps` steps, a frame after each.
    double scrollMs()
    {
        const double range = contentHeight() - m_view->height();
        m_view->setProperty("contentY", 0);
        frame();
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= kSteps; ++i) {
            m_view->setProperty("contentY", range * i / kSteps);
            frame();
        }
        return double(clock.nsecsElapsed()) / 1e6 / kSteps;
    }

    // ms of a frame at the middle of the page with nothing changed: the drawing alone.
    double stillFrameMs()
    {
        m_view->setProperty("contentY", (contentHeight() - m_view->height()) / 2);
        frame();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kSteps; ++i) {
            m_window->contentItem()->update();
            frame();
        }
        return double(clock.nsecsElapsed()) / 1e6 / kSteps;
    }

private:
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_view = nullptr;
};

// The filter page (40 categories of 50 filters, every section open) scrolled from top to bottom
// in 100 steps with a frame after each, against the same layout of bare rectangles.
void filterSectionsScroll(benchmark::State& state)
{
    QQmlEngine engine;
    tesk::Preferences preferences;
    tesk::TimelineMedia media;
    std::unique_ptr<QObject> editor = tesk::bench::countingFakeEditor(engine, preferences, media);
    editor->setProperty("resourceCatalogue", filterCatalogue());
    SectionsScene sections(engine, false);
    SectionsScene bare(engine, true);
    std::vector<double> sectionSteps;
    std::vector<double> bareSteps;
    bool sectionsFirst = true;
    for (auto _ : state) {
        if (sectionsFirst) {
            sectionSteps.push_back(sections.scrollMs());
            bareSteps.push_back(bare.scrollMs());
        } else {
            bareSteps.push_back(bare.scrollMs());
            sectionSteps.push_back(sections.scrollMs());
        }
        sectionsFirst = !sectionsFirst;
        state.SetIterationTime((sectionSteps.back() + bareSteps.back()) * kSteps / 1e3);
    }
    const double step = tesk::bench::median(sectionSteps);
    const double bareStep = tesk::bench::median(bareSteps);
    state.counters["step_ms"] = step;
    state.counters["bare_step_ms"] = bareStep;
    state.counters["ratio"] = step / bareStep;
    state.counters["frame_ms"] = sections.stillFrameMs();
    state.counters["bare_frame_ms"] = bare.stillFrameMs();
    state.counters["content_px"] = sections.contentHeight();
    state.counters["bare_content_px"] = bare.contentHeight();
}
BENCHMARK(filterSectionsScroll)->Iterations(5)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tesk::bench::windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
