// A resource gallery of 2,000 sticker cards over the QML tests' fake editor, scrolled in 100
// steps with a frame after each, against a grid view of bare rectangles in the same cells taking
// the same steps, in one run. The bare cells carry the texts every card must show (its glyph and
// its title), so the ratio measures what the cards add beyond drawing what a user reads. The
// cards draw their titles from the gallery's kept pictures: the first round's figure is the one
// with none kept yet.
#include "TimelineScene.h"

#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

constexpr int kCards = 2000;
constexpr int kSteps = 100;
// Two card rows a step: 100 steps cross 200 of the 500 rows.
constexpr qreal kStep = 206;

QVariantList catalogue()
{
    QVariantList rows;
    for (int i = 0; i < kCards; ++i) {
        rows.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("sticker-%1").arg(i)},
            {QStringLiteral("kind"), QStringLiteral("sticker")},
            {QStringLiteral("title"), QStringLiteral("贴纸 %1").arg(i)},
            {QStringLiteral("metadata"),
                QVariantMap{{QStringLiteral("category"), QStringLiteral("c%1").arg(i % 40)}}}});
    }
    return rows;
}

class GalleryScene {
public:
    GalleryScene()
    {
        m_editor = tesk::bench::countingFakeEditor(m_engine, m_preferences, m_media);
        m_editor->setProperty("resourceCatalogue", catalogue());

        QQmlComponent component(&m_engine);
        component.setData(R"(import QtQuick
import QtQuick.Window
import Tesk
Window {
    width: 1140
    height: 640
    visible: true
    color: "#1b1f25"
    ResourceGallery { objectName: "gallery"; kind: "sticker"; width: 360; height: 640 }
    // A grid of the gallery's cells in the gallery's size.
    component Cells: GridView {
        width: 360
        height: 640
        clip: true
        cacheBuffer: 120
        cellWidth: 90
        cellHeight: 103
        model: 2000
    }
    Cells {
        objectName: "bare"
        x: 380
        // What every card must show: its frame, the glyph of a card without a picture and the
        // catalogue title, elided to the card.
        delegate: Item {
            required property int index
            width: 90
            height: 103
            Rectangle { x: 3; y: 3; width: 84; height: 97; radius: 6; color: "#28323c"; border.color: "#465260" }
            Text { x: 10; y: 8; width: 70; height: 70; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; textFormat: Text.PlainText; text: "◇"; color: "#91b5aa"; font.pixelSize: 24 }
            Text { x: 6; y: 82; width: 78; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight; textFormat: Text.PlainText; text: "贴纸 " + index; color: "#d8e1eb"; font.pixelSize: 10 }
        }
    }
    // The same cells as frames alone, for the figure against rectangles without any text.
    Cells {
        objectName: "frames"
        x: 760
        delegate: Item {
            width: 90
            height: 103
            Rectangle { x: 5; y: 5; width: 80; height: 93; radius: 6; color: "#222a33" }
        }
    }
}
)",
            QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window)
            qFatal("%s", qPrintable(component.errorString()));
        QQuickItem* gallery = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("gallery"));
        m_bare = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("bare"));
        m_frames = tesk::bench::findItem(m_window->contentItem(), QStringLiteral("frames"));
        if (!gallery || !m_bare || !m_frames)
            qFatal("no gallery");
        m_grid = gallery->property("grid").value<QQuickItem*>();
        // The gallery reads the catalogue on the event loop after it is shown.
        const auto cards = [gallery] { return gallery->property("rows").toList().size(); };
        for (int i = 0; i < 10 && cards() < kCards; ++i)
            frame();
        if (cards() != kCards || m_bare->property("count").toInt() != kCards)
            qFatal("the gallery holds %d cards", int(cards()));
    }
    ~GalleryScene()
    {
        m_window.reset();
        m_editor.reset();
    }

    QQuickItem* gallery() const { return m_grid; }
    QQuickItem* bare() const { return m_bare; }
    QQuickItem* frames() const { return m_frames; }

    double scrollMs(QQuickItem* view) { return tesk::bench::scrollMs(m_window.get(), view, kSteps, kStep); }

private:
    void frame() { tesk::bench::windowFrame(m_window.get()); }

    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_editor;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_grid = nullptr;
    QQuickItem* m_bare = nullptr;
    QQuickItem* m_frames = nullptr;
};

// Each iteration scrolls both grids, the one going first changing every round.
void galleryScroll(benchmark::State& state)
{
    GalleryScene scene;
    std::vector<double> galleryMs;
    std::vector<double> bareMs;
    std::vector<double> framesMs;
    bool galleryFirst = true;
    for (auto _ : state) {
        framesMs.push_back(scene.scrollMs(scene.frames()));
        if (galleryFirst) {
            galleryMs.push_back(scene.scrollMs(scene.gallery()));
            bareMs.push_back(scene.scrollMs(scene.bare()));
        } else {
            bareMs.push_back(scene.scrollMs(scene.bare()));
            galleryMs.push_back(scene.scrollMs(scene.gallery()));
        }
        galleryFirst = !galleryFirst;
        state.SetIterationTime((galleryMs.back() + bareMs.back()) * kSteps / 1e3);
    }
    state.counters["step_ms"] = tesk::bench::median(galleryMs);
    state.counters["bare_step_ms"] = tesk::bench::median(bareMs);
    state.counters["ratio"] = tesk::bench::median(galleryMs) / tesk::bench::median(bareMs);
    state.counters["frames_step_ms"] = tesk::bench::median(framesMs);
    state.counters["frames_ratio"] = tesk::bench::median(galleryMs) / tesk::bench::median(framesMs);
    // The first round draws every title it meets; the rounds after find them kept.
    state.counters["first_frames_ratio"] = galleryMs.front() / framesMs.front();
}
BENCHMARK(galleryScroll)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tesk::bench::windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
