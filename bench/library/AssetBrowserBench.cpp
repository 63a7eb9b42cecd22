/*
 * Times scrolling the asset browser's grid and dragging a marquee over it, and reports both as
 * ratios against plain grids holding the same number of cells. The scene fills the fake editor
 * first, builds one window from inline QML and hands out its three grids, which the benchmark
 * drives through the same two timing methods. A step covers event delivery and a grab of the whole
 * window, so its milliseconds also include drawing the grids that stand still. Scroll runs leave a
 * grid at its top, and the marquee runs that follow rely on that.
 */
#include "TimelineScene.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// The QML module is linked in statically, so its plugin has to be referenced here or `import Tesk`
// would find no types.
Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

constexpr int kAssets = 128;
constexpr int kFolders = 120;
constexpr int kScrollSteps = 100;
constexpr int kMarqueeMoves = 60;

QVariantList assets()
{
    QVariantList rows;
    for (int i = 0; i < kAssets; ++i) {
        // The flags repeat at different strides so that card states mix: row 0 is added,
        // audio-only and missing at once, row 51 is added and missing, row 1 is none of them.
        // Durations run from 1000 to 40000 and start again at row 40.
        rows.append(QVariantMap{{QStringLiteral("index"), i}, {QStringLiteral("id"), QStringLiteral("a%1").arg(i)},
            {QStringLiteral("name"), QStringLiteral("素材 %1.mp4").arg(i)},
            {QStringLiteral("source"), QStringLiteral("file:///media/%1.mp4").arg(i)},
            {QStringLiteral("folder"), QString()}, {QStringLiteral("imported"), i},
            {QStringLiteral("created"), 1000 * i}, {QStringLiteral("fileType"), QStringLiteral("mp4")},
            {QStringLiteral("duration"), 1000 * (i % 40 + 1)}, {QStringLiteral("audioOnly"), i % 5 == 0},
            {QStringLiteral("added"), i % 3 == 0}, {QStringLiteral("missing"), i % 17 == 0}});
    }
    return rows;
}

// Half the folders at the root, the others one level down, so the grid and the tree both list many.
QVariantList folders()
{
    QVariantList rows;
    for (int i = 0; i < kFolders; ++i) {
        // Folder 60 gets parent f0 and folder 119 gets f59, so each of the 60 root folders has
        // exactly one child.
        rows.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("f%1").arg(i)},
            {QStringLiteral("name"), QStringLiteral("文件夹 %1").arg(i)},
            {QStringLiteral("parent"), i < kFolders / 2 ? QString() : QStringLiteral("f%1").arg(i - kFolders / 2)}});
    }
    return rows;
}

// The asset browser in an offscreen window over the fake `editor` with 128 assets and 120
// folders; beside it a grid of bare rectangles with the same cells and rows, each with the name
// and length a card shows, whose marquee only draws its rectangle.
class BrowserScene {
public:
    BrowserScene()
    {
        // The editor and its lists are set up before the component is created, so the browser's
        // bindings find the full data when they first run.
        m_editor = tesk::bench::countingFakeEditor(m_engine, m_preferences, m_media);
        m_editor->setProperty("assets", assets());
        m_editor->setProperty("libraryFolders", folders());
        QQmlComponent windowComponent(&m_engine);
        // The browser opens f0 to f59 on completion, which are the parents of the other 60
        // folders. Both plain grids take their count from `browser.rows`, so they follow whatever
        // the browser lists.
        windowComponent.setData(R"(import QtQuick
import QtQuick.Window
import Tesk
Window {
    id: window
    width: 1240
    height: 700
    visible: true
    color: "#191c21"
    AssetBrowser {
        id: browser
        objectName: "browser"
        x: 10
        width: 440
        height: 690
        dragLayer: window.contentItem
        Component.onCompleted: {
            var open = ({ "": true })
            for (var i = 0; i < 60; ++i)
                open["f" + i] = true
            expandedFolders = open
        }
    }
    // A grid in the browser grid's cells, and the frame of one of its cards.
    component Cells: GridView {
        y: 120
        width: 310
        height: 560
        clip: true
        cellWidth: 136
        cellHeight: 80
    }
    component Frame: Rectangle {
        x: 4
        width: 128
        height: 72
        radius: 4
        color: "#10151a"
    }
    Cells {
        id: bare
        objectName: "bareGrid"
        x: 470
        model: browser.rows.length
        // What every card must show: its frame, its name on a strip and its length.
        delegate: Frame {
            required property int index
            Rectangle {
                y: 50
                width: 128
                height: 22
                color: "#c4141c22"
                Text { anchors.fill: parent; anchors.margins: 5; verticalAlignment: Text.AlignVCenter; textFormat: Text.PlainText; elide: Text.ElideMiddle; text: "素材 " + index + ".mp4"; color: "#e4ebf3"; font.pixelSize: 10 }
            }
            Rectangle {
                x: 5
                y: 4
                width: length.implicitWidth
                height: length.implicitHeight
                radius: 3
                color: "#aa10171d"
                Text { id: length; padding: 2; text: "00:" + (10 + index % 40); color: "#e4ebf3"; font.pixelSize: 9 }
            }
        }
        MouseArea {
            id: bareMarquee
            objectName: "bareMarquee"
            parent: bare.contentItem
            width: bare.width
            height: Math.max(bare.height, bare.contentHeight)
            property point from
            onPressed: mouse => { from = Qt.point(mouse.x, mouse.y); box.width = 0; box.height = 0 }
            onPositionChanged: mouse => {
                box.x = Math.min(from.x, mouse.x)
                box.y = Math.min(from.y, mouse.y)
                box.width = Math.abs(mouse.x - from.x)
                box.height = Math.abs(mouse.y - from.y)
            }
        }
        Rectangle {
            id: box
            parent: bare.contentItem
            z: 10
            color: "#2087edc4"
            border.color: "#87edc4"
        }
    }
    // The same cells as frames alone, for the figure against rectangles without any text.
    Cells {
        objectName: "frameGrid"
        x: 800
        model: browser.rows.length
        delegate: Frame {}
    }
}
)",
            QUrl());
        // The cast gives null both when creation fails and when the root is not a window, and
        // either ends the run with the component's errors.
        m_window.reset(qobject_cast<QQuickWindow*>(windowComponent.create()));
        if (!m_window)
            qFatal("asset browser: %s", qPrintable(windowComponent.errorString()));
        m_window->show();
        QQuickItem* browser = find(QStringLiteral("browser"));
        m_grid = find(QStringLiteral("assetGrid"), browser);
        m_bare = find(QStringLiteral("bareGrid"));
        // Replaces the 310 by 560 written in the QML, so that all three grids show equally many
        // cells at a time.
        m_bare->setSize(m_grid->size());
        m_frames = find(QStringLiteral("frameGrid"));
        m_frames->setSize(m_grid->size());
        // Expects 128 assets plus the 60 root folders, 188 rows. The nested folders must not be
        // counted, and any other total would make the figures incomparable between runs.
        const int rows = browser->property("rows").toList().size();
        if (rows != kAssets + kFolders / 2)
            qFatal("the grid lists %d rows", rows);
        frame();
    }

    ~BrowserScene()
    {
        // The window goes first, because its items still have bindings on the editor. The engine,
        // a member declared earlier, outlives both.
        m_window.reset();
        m_editor.reset();
    }

    QQuickItem* grid() const { return m_grid; }
    QQuickItem* bare() const { return m_bare; }
    QQuickItem* frames() const { return m_frames; }

    // Delivers pending events, then renders synchronously through the grab, so the frame is
    // finished when this returns. Reading the picture back is part of the time measured.
    void frame()
    {
        QCoreApplication::processEvents();
        (void)m_window->grabWindow();
    }

    // ms per step: `kScrollSteps` steps of 60 px down the grid, each shown in a frame.
    double scrollMs(QQuickItem* grid)
    {
        // The jump to the top and its frame come before the clock starts, so the cost of returning
        // from an earlier position is not counted.
        grid->setProperty("contentY", 0);
        frame();
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= kScrollSteps; ++i) {
            // The position is set directly, without a flick animation. The last step reaches 6000;
            // at two columns the 188 cells make 94 rows of 80 px, 7520 in all, so the view still
            // has cards there.
            grid->setProperty("contentY", i * 60);
            frame();
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6 / kScrollSteps;
        // Back to the top after the time is taken, ready for the marquee.
        grid->setProperty("contentY", 0);
        frame();
        return ms;
    }

    // ms per step: a marquee from the blank strip right of the cards across them, `kMarqueeMoves`
    // moves of the held pointer, each shown in a frame.
    double marqueeMs(QQuickItem* grid)
    {
        // Two columns of 136 px cells end at 272, so x 290 is beside the cards and the press does
        // not land on one.
        const QPoint start = grid->mapToScene(QPointF(290, 10)).toPoint();
        QElapsedTimer clock;
        clock.start();
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start);
        frame();
        for (int i = 1; i <= kMarqueeMoves; ++i) {
            // The pointer goes left and down from the start: move 1 is at (286, 18) in the grid
            // and move 60 at (50, 490), so the rectangle grows with every move.
            QTest::mouseMove(m_window.get(), start + QPoint(-4 * i, 8 * i));
            frame();
        }
        // Releases where the last move ended, so the rectangle does not change size on release.
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, start + QPoint(-4 * kMarqueeMoves, 8 * kMarqueeMoves));
        frame();
        // The press and the release each have a frame inside the timed span, hence 62 frames for
        // 60 moves.
        return double(clock.nsecsElapsed()) / 1e6 / (kMarqueeMoves + 2);
    }

private:
    // Searches the whole window unless given a starting item. A missing item aborts the run, so
    // callers use the result without a null check.
    QQuickItem* find(const QString& name, QQuickItem* from = nullptr) const
    {
        QQuickItem* found = tesk::bench::findItem(from ? from : m_window->contentItem(), name);
        if (!found)
            qFatal("no item %s", qPrintable(name));
        return found;
    }

    // The preferences and media are handed to the editor, so they are declared first and destroyed
    // last.
    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_editor;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_grid = nullptr;
    QQuickItem* m_bare = nullptr;
    QQuickItem* m_frames = nullptr;
};

// The grid scrolled and a marquee drawn over it, against the same steps on the bare grid, in one
// run; each iteration measures both, bare first.
void assetBrowserOf128AssetsAnd120Folders(benchmark::State& state)
{
    // Built once outside the loop, so loading the QML and the first frame are not in any figure.
    BrowserScene scene;
    std::vector<double> scroll, bareScroll, framesScroll, marquee, bareMarquee;
    for (auto _ : state) {
        framesScroll.push_back(scene.scrollMs(scene.frames()));
        bareScroll.push_back(scene.scrollMs(scene.bare()));
        scroll.push_back(scene.scrollMs(scene.grid()));
        bareMarquee.push_back(scene.marqueeMs(scene.bare()));
        marquee.push_back(scene.marqueeMs(scene.grid()));
    }
    // The median keeps one slow round out of five from moving the result.
    const double s = tesk::bench::median(scroll);
    const double bs = tesk::bench::median(bareScroll);
    const double m = tesk::bench::median(marquee);
    const double bm = tesk::bench::median(bareMarquee);
    state.counters["scroll_ms"] = s;
    state.counters["bare_scroll_ms"] = bs;
    // A ratio of 2 means that a step on the browser's grid takes twice as long as on the plain
    // one.
    state.counters["scroll_ratio"] = s / bs;
    state.counters["frames_scroll_ms"] = tesk::bench::median(framesScroll);
    state.counters["frames_scroll_ratio"] = s / tesk::bench::median(framesScroll);
    state.counters["marquee_ms"] = m;
    state.counters["bare_marquee_ms"] = bm;
    state.counters["marquee_ratio"] = m / bm;
}
BENCHMARK(assetBrowserOf128AssetsAnd120Folders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return tesk::bench::windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
