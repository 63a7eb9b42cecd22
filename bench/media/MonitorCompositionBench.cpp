#include "../BenchApplication.h"
#include "media/monitor/MonitorHost.h"
#include "media/monitor/VisualMixer.h"
#include "media/scrub/ScrubPreview.h"

#include <QJsonObject>
#include <QMediaPlayer>
#include <QPainter>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <QtGui/qtestsupport_gui.h>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

const QSize kCanvas(1920, 1080);

// An editor that shows three 1080p stills: one plain, one turned and scaled, one with an effect.
class BenchHost : public QObject, public MonitorHost {
    Q_OBJECT
    Q_INTERFACES(tesk::MonitorHost)

public:
    MonitorLayers layers;
    QMediaPlayer player;
    ScrubPreview scrub;
    MonitorSignals feed;

    // The remaining answers describe an editor that is neither playing nor scrubbing, so the layer
    // list is the only thing that changes between frames.
    MonitorLayers monitorLayers() const override { return layers; }
    QMediaPlayer* monitorPlayer() const override { return const_cast<QMediaPlayer*>(&player); }
    ScrubPreview* monitorScrubPreview() override { return &scrub; }
    bool monitorPlaying() const override { return false; }
    bool monitorScrubbing() const override { return false; }
    QSize monitorCanvas() const override { return kCanvas; }
    QImage monitorCodeAnimationFrame(const QString&) const override { return {}; }
    // Effect results passed back are dropped, so nothing is kept on the host's side.
    void keepLayerEffect(const QString&, const QImage&, const std::optional<CanvasReveal>&) override { }
    MonitorSignals& monitorSignals() override { return feed; }
};

// Makes a canvas-sized picture with a diagonal gradient, in the premultiplied format that
// QPainter's raster engine handles fastest.
QImage frame(QColor from, QColor to)
{
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

struct Placement {
    double x = 0;
    double scale = 1;
    double rotation = 0;
};

// The three layers' placements at frame `n`: the turned layer drifts so every frame differs.
Placement placement(int layer, int n)
{
    // Frame 0 puts the layer at x 200, frame 99 at 299 and frame 100 at 200 again, so neighbouring
    // frames always differ. The other two layers keep the defaults: centred, full size, unturned.
    if (layer == 1)
        return {200.0 + n % 100, 0.6, 12.0};
    return {};
}

// Builds a still layer whose size matches the canvas. The visual settings go into both `rawVisual`
// and the transform.
MonitorLayer description(const QString& id, const QString& path, const Placement& at, const QJsonObject& visual)
{
    MonitorLayer layer;
    layer.id = id;
    layer.path = path;
    layer.width = 1920;
    layer.height = 1080;
    layer.fps = 30.0;
    layer.still = true;
    layer.outPoint = 1000;
    layer.rawVisual = visual;
    layer.transform.scaleX = at.scale;
    layer.transform.scaleY = at.scale;
    layer.transform.x = at.x;
    layer.transform.rotation = at.rotation;
    layer.transform.visual = visual;
    // Derived from the transform, so it has to come after every transform field is set.
    layer.look = layerLook(layer.transform);
    return layer;
}

struct Scene {
    // Deletes the PNG files with the scene. Declared before the host, so the files outlast the
    // layers that name them.
    QTemporaryDir dir;
    QImage frames[3] = {frame(Qt::darkBlue, Qt::yellow), frame(Qt::red, Qt::cyan), frame(Qt::darkGreen, Qt::white)};
    QString paths[3];
    BenchHost host;

    Scene()
    {
        for (int i = 0; i < 3; ++i) {
            paths[i] = dir.path() + QStringLiteral("/layer%1.png").arg(i);
            frames[i].save(paths[i]);
        }
        // Needs the paths filled in above, as the layers copy them.
        setFrame(0);
    }
    void setFrame(int n)
    {
        // Replaces the whole list, though only the turned layer's x depends on `n`. The ids stay
        // the same from frame to frame, and `shown` looks the layers up by them.
        host.layers = {description("plain", paths[0], placement(0, n), {}),
            description("turned", paths[1], placement(1, n), {}),
            description("effect", paths[2], placement(2, n), QJsonObject{{"gradeLutEnabled", true}})};
    }
    // True once all three layers exist in the mixer and have an image. The benchmarks poll it
    // before timing, so that empty layers are not measured.
    bool shown(const VisualMixer& mixer) const
    {
        for (const char* id : {"plain", "turned", "effect"}) {
            const VisualMixer::Layer* layer = mixer.layer(QString::fromLatin1(id));
            if (!layer || mixer.shownImage(*layer).isNull())
                return false;
        }
        return true;
    }
};

// The bare baseline: three drawImage calls of the same frames with the same placements.
void BM_ThreeDrawImagesBaseline(benchmark::State& state)
{
    bench::application();
    const Scene scene;
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 3; ++i) {
            const Placement at = placement(i, n);
            painter.save();
            // Moves the origin to the layer's centre, so rotation and scale act around it. For the
            // turned layer at frame 0 the centre is (1160, 540) and the picture covers 1152 by 648
            // before its 12 degree turn.
            painter.translate(960 + at.x, 540);
            painter.rotate(at.rotation);
            painter.scale(at.scale, at.scale);
            painter.drawImage(QRectF(-960, -540, 1920, 1080), scene.frames[i]);
            painter.restore();
        }
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
        ++n;
    }
    // The rate counter divides the iteration count by the measured time, giving frames per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreeDrawImagesBaseline)->Unit(benchmark::kMillisecond)->Iterations(600);

// The painter path: a sync of the moved layers and the whole frame painted into one picture.
void BM_PainterComposition(benchmark::State& state)
{
    bench::application();
    Scene scene;
    // Declared after the scene, so the mixer is destroyed before the host it points to.
    VisualMixer mixer;
    mixer.setSize(QSizeF(kCanvas));
    mixer.setEditor(&scene.host);
    // Runs the event loop for up to 30 seconds while the images load, which keeps loading out of
    // the timing.
    if (!QTest::qWaitFor([&] { return scene.shown(mixer); }, 30000)) {
        state.SkipWithError("the layers were never decoded");
        return;
    }
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        scene.setFrame(n);
        // Announces the new list; assigning `layers` alone sends no signal.
        emit scene.host.feed.changed();
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        // Called directly on a picture, so this path needs no window.
        mixer.paint(&painter);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
        ++n;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PainterComposition)->Unit(benchmark::kMillisecond)->Iterations(600);

// The scene-graph path: a sync of the moved layers and one rendered frame of a 1080p window
// (needs a hardware graphics interface: run under Xvfb with QT_QPA_PLATFORM=xcb).
void BM_SceneGraphComposition(benchmark::State& state)
{
    bench::application();
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // Turns off waiting for the display's refresh, which would otherwise cap the rate. The default
    // format has to be set before the window is created.
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    Scene scene;
    QQuickWindow window;
    window.resize(kCanvas);
    VisualMixer mixer(window.contentItem());
    mixer.setSize(QSizeF(kCanvas));
    mixer.setEditor(&scene.host);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitFor([&] { return scene.shown(mixer); }, 30000)) {
        state.SkipWithError("no exposed window or the layers were never decoded");
        return;
    }
    // Asked only after the window is exposed, since the graphics interface is not settled until
    // the scene graph is running.
    if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        state.SkipWithError("the software renderer always paints; run under Xvfb with QT_QPA_PLATFORM=xcb");
        return;
    }
    int swapped = 0;
    // The signal can come from the render thread. With the window as context the lambda runs on
    // the window's own thread, so the counter needs no lock.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++swapped; });
    int n = 0;
    for (auto _ : state) {
        scene.setFrame(n);
        emit scene.host.feed.changed();
        const int before = swapped;
        // Processes events until another swap has been counted, so an iteration lasts until a
        // frame was presented.
        while (swapped == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ++n;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Uses wall time, because rendering may happen on another thread or the GPU, which this thread's
// CPU time would miss.
BENCHMARK(BM_SceneGraphComposition)->Unit(benchmark::kMillisecond)->Iterations(600)->UseRealTime();

} // namespace

#include "MonitorCompositionBench.moc"
