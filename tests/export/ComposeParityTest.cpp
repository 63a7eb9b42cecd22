#include "ExportJobSpy.h"
#include "VideoTestSupport.h"
#include "export/BakedLayers.h"
#include "export/ExportJob.h"
#include "media/monitor/MonitorHost.h"
#include "media/monitor/VisualMixer.h"
#include "media/scrub/ScrubPreview.h"
#include "model/settings/Keyframes.h"
#include "render/CanvasReveal.h"
#include "render/Compose.h"
#include "render/RenderCaches.h"
#include "tests/render/BeautyFixtures.h"

#include <QImageReader>
#include <QJsonArray>
#include <QMediaPlayer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>
#include <algorithm>
#include <gtest/gtest.h>

namespace tesk {

namespace {

using namespace tesk::test;

// The editor as the monitor sees it: the layers of one moment on a canvas of the export's size.
class ParityHost : public QObject, public MonitorHost {
    Q_OBJECT
    Q_INTERFACES(tesk::MonitorHost)

public:
    ParityHost() { player.setVideoSink(&sink); }

    MonitorLayers layers;
    QMediaPlayer player;
    QVideoSink sink;
    ScrubPreview scrub;
    MonitorSignals feed;

    MonitorLayers monitorLayers() const override { return layers; }
    QMediaPlayer* monitorPlayer() const override { return const_cast<QMediaPlayer*>(&player); }
    ScrubPreview* monitorScrubPreview() override { return &scrub; }
    bool monitorPlaying() const override { return false; }
    bool monitorScrubbing() const override { return false; }
    QSize monitorCanvas() const override { return canvas; }
    QSize canvas{320, 240};
    QImage monitorCodeAnimationFrame(const QString&) const override { return {}; }
    void keepLayerEffect(const QString&, const QImage&, const std::optional<CanvasReveal>& reveal) override
    {
        keptReveal = reveal;
    }
    std::optional<CanvasReveal> keptReveal;
    MonitorSignals& monitorSignals() override { return feed; }
};

// A 320 x 240 picture whose colours change across and down, so a grade, a turn or a misplaced
// mask shows.
QString gradientPicture(const QTemporaryDir& dir)
{
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(60 + x * 180 / 319, 200 - y * 150 / 239, 90 + (x + y) % 64));
    }
    const QString path = dir.filePath(QStringLiteral("gradient.png"));
    EXPECT_TRUE(image.save(path));
    return path;
}

// The largest channel difference between two pictures of one size (premultiplied or opaque).
int largestDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

int pixelsApart(const QImage& a, const QImage& b, int tolerance)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int apart = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++apart;
        }
    }
    return apart;
}

// The monitor layer of a clip of the 320 x 240 still at `path`, `time` ms in, its look and
// transform still to be set.
MonitorLayer stillLayer(const Clip& clip, const QString& path, qint64 time)
{
    MonitorLayer layer;
    layer.id = clip.id;
    layer.path = path;
    layer.width = 320;
    layer.height = 240;
    layer.fps = 30;
    layer.still = true;
    layer.inPoint = clip.inMs;
    layer.outPoint = clip.outMs;
    layer.position = time;
    layer.cutoutFrameTime = time;
    layer.rawVisual = clip.transform.visual;
    return layer;
}

// One frame of a graded, masked, beautified and effected picture, turned and scaled, under an
// inverting adjustment layer at 70 % opacity: what the compositor, the monitor's painted frame,
// the bake's composite and the export each make of it.
class ComposeParity : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = gradientPicture(dir);
        project = exportCanvas();
        project.positioned = true;
        project.videoLaneCount = 2;
        project.assets << videoAsset(QStringLiteral("picture"), path, 5000, true);
        Clip clip = mainClip(QStringLiteral("picture"), 0, 1000, 0);
        clip.transform.scaleX = clip.transform.scaleY = 0.8;
        clip.transform.rotation = 12;
        clip.transform.x = 14;
        clip.transform.visual
            = QJsonObject{{"gradeAdjustEnabled", true}, {"gradeBrightness", -25}, {"gradeSaturation", 40},
                {"maskEnabled", true}, {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}},
                {"mask:r:size", 70}, {"beautyEnabled", true}, {"visionData", vision.path()},
                {"beautyObjects", QJsonObject{{"f", QJsonObject{{"values", QJsonObject{{"white", 100}}}}}}},
                {"clipEffects", QJsonArray{QJsonObject{{"id", "e"}, {"type", 272}, {"start", 0}, {"end", 1000}}}}};
        project.clips << clip;
        Clip adjustment = mainClip(QStringLiteral("picture"), 0, 1000, 0);
        adjustment.lane = 1;
        adjustment.transform.visual = QJsonObject{
            {"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true}, {"gradeLookMode", 5}, {"opacity", 70}};
        project.clips << adjustment;
        ASSERT_TRUE(project.valid());
        for (const Clip& each : std::as_const(project.clips)) {
            evaluated << evaluatedTransform(each.transform, each.inMs + kTime, 320, 240);
            looks << layerLook(evaluated.last());
        }
    }

    // The frame by the compositor, from the source picture as the bake reads it.
    QImage composed()
    {
        QImageReader reader(path);
        const QImage source = reader.read();
        QList<PreparedLayer> layers;
        for (qsizetype i = 0; i < project.clips.size(); ++i) {
            PreparedLayer layer;
            layer.look = &looks.at(i);
            layer.canvasSize = QSize(320, 240);
            if (!project.clips.at(i).adjustmentLayer()) {
                layer.picture = source;
                layer.frameTime = kTime;
            }
            layers << layer;
        }
        QImage canvas(320, 240, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        composeFrame(canvas, layers, caches);
        return canvas;
    }

    // The monitor's layers at the time, as the editor's layer list makes them.
    MonitorLayers monitorLayers() const
    {
        MonitorLayers list;
        for (qsizetype i = 0; i < project.clips.size(); ++i) {
            MonitorLayer layer = stillLayer(project.clips.at(i), path, kTime);
            layer.transform = evaluated.at(i);
            layer.look = looks.at(i);
            layer.effectsActive = !looks.at(i).effects.passes.isEmpty();
            list << layer;
        }
        return list;
    }

    // The monitor's painted frame once the first layer's effect picture is in; null when it never
    // comes. `pending` receives the reveal the effect picture left to the compositor, `kept` the
    // reveal handed to the editor beside the picture it keeps for clicks.
    QImage monitorFrame(std::optional<CanvasReveal>* pending = nullptr, std::optional<CanvasReveal>* kept = nullptr)
    {
        ParityHost host;
        host.layers = monitorLayers();
        VisualMixer mixer;
        mixer.setSize(QSizeF(320, 240));
        mixer.setEditor(&host);
        const QString clipId = project.clips.first().id;
        if (!QTest::qWaitFor(
                [&] {
                    const VisualMixer::Layer* record = mixer.layer(clipId);
                    return record && !mixer.shownImage(*record).isNull();
                },
                60000))
            return {};
        if (pending)
            *pending = mixer.pendingReveal(*mixer.layer(clipId));
        if (kept)
            *kept = host.keptReveal;
        QImage monitor(320, 240, QImage::Format_ARGB32_Premultiplied);
        monitor.fill(Qt::black);
        {
            QPainter painter(&monitor);
            mixer.paint(&painter);
        }
        return monitor;
    }

    // The bake's composite at the time; null when the bake fails.
    QImage bakedFrame()
    {
        std::atomic_bool stop{false};
        std::optional<BakedFiles> baked;
        QString failure;
        const BakeReports reports{
            [](double) {}, [&](const BakedFiles& files) { baked = files; }, [&](const QString& m) { failure = m; }};
        runBake(project, dir.path(), stop, reports);
        EXPECT_TRUE(baked) << failure.toStdString();
        return baked ? videoFrame(baked->composite, int(kTime * 30 / 1000), 320, 240) : QImage();
    }

    static constexpr qint64 kTime = 500;
    // A face over the middle of the picture, which the retouch whitens.
    const beautytest::Vision vision{
        QJsonObject{{"faces", QJsonArray{beautytest::faceIn(QRectF(100, 60, 120, 120), QSizeF(320, 240))}}}};
    QTemporaryDir dir;
    QString path;
    Project project;
    QList<ClipTransform> evaluated;
    QList<LayerLook> looks;
    RenderCaches caches;
};

TEST_F(ComposeParity, TheMonitorTheBakeAndTheExportShowTheCompositorsFrame)
{
    const QImage expected = composed();
    // Each part of the look shows: the picture left alone differs from the composed frame.
    {
        QImage untouched(320, 240, QImage::Format_ARGB32_Premultiplied);
        untouched.fill(Qt::black);
        QPainter painter(&untouched);
        painter.drawImage(0, 0, QImage(path));
        painter.end();
        EXPECT_GT(pixelsApart(expected, untouched, 40), 320 * 240 / 2);
    }
    for (const char* part : {"gradeAdjustEnabled", "maskEnabled", "beautyEnabled", "clipEffects"}) {
        SCOPED_TRACE(part);
        const ClipTransform full = evaluated.first();
        const LayerLook fullLook = looks.first();
        ClipTransform without = project.clips.first().transform;
        if (QByteArray(part) == "clipEffects")
            without.visual.remove(QString::fromLatin1(part));
        else
            without.visual.insert(QString::fromLatin1(part), false);
        evaluated.first() = evaluatedTransform(without, kTime, 320, 240);
        looks.first() = layerLook(evaluated.first());
        EXPECT_GT(pixelsApart(composed(), expected, 2), 200);
        evaluated.first() = full;
        looks.first() = fullLook;
    }

    // The monitor's painted frame, pixel for pixel.
    const QImage monitor = monitorFrame();
    ASSERT_FALSE(monitor.isNull());
    EXPECT_EQ(largestDifference(monitor, expected), 0);

    // The bake's composite: its layer file holds straight alpha, so the mask's soft edge may
    // round by a step or two; nothing else moves.
    const QImage bakeFrame = bakedFrame();
    ASSERT_FALSE(bakeFrame.isNull());
    EXPECT_LE(largestDifference(bakeFrame, expected), 2);

    // The export, encoded lossy, within the export tests' tolerance.
    const QString target = dir.filePath(QStringLiteral("parity.mp4"));
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(project, target, {})) << spy.failures.value(0).toStdString();
    ASSERT_TRUE(spy.waitForEnd(120000));
    ASSERT_EQ(spy.completedPaths, QStringList{target}) << spy.failures.value(0).toStdString();
    const QImage exported = videoFrame(target, int(kTime * 30 / 1000), 320, 240);
    ASSERT_FALSE(exported.isNull());
    EXPECT_LT(pixelsApart(exported, expected, 64), 320 * 240 / 50);
}

// An adjustment layer whose grade, opacity or placement is keyed, over a turned picture: at each
// of three moments the monitor's painted frame, its layer moved by the typed tracks the layer list
// prepares, is the compositor's frame of the settings evaluated then, pixel for pixel; so is the
// bake's frame, but for straight-alpha rounding.
TEST_F(ComposeParity, AKeyedAdjustmentLayerShowsTheCompositorsFrameAtEveryMoment)
{
    const auto ramp = [](qint64 from, const QJsonValue& a, qint64 to, const QJsonValue& b) {
        return QJsonArray{QJsonObject{{"time", from}, {"value", a}}, QJsonObject{{"time", to}, {"value", b}}};
    };
    struct Row {
        const char* reason;
        QJsonObject visual;
    };
    const Row rows[] = {
        {"a keyed grade at a keyed opacity",
            {{"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true},
                {"keys",
                    QJsonObject{{"gradeBrightness", ramp(0, -60, 1000, 60)},
                        {"gradeSaturation", ramp(200, 0, 800, -80)}, {"opacity", ramp(0, 20, 1000, 100)}}}}},
        {"a keyed grade while blending is off",
            {{"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true}, {"blendEnabled", false},
                {"keys", QJsonObject{{"gradeContrast", ramp(0, -50, 1000, 50)}, {"opacity", ramp(0, 0, 1000, 50)}}}}},
        {"a transition moved and faded by its keys",
            {{"gradeAdjustmentLayer", true},
                {"clipEffects",
                    QJsonArray{QJsonObject{{"id", "t"}, {"type", 0}, {"start", 0}, {"end", 1000}, {"enabled", false},
                        {"resourceKind", "transition"}}}},
                {"keys",
                    QJsonObject{{"x", ramp(0, -60, 1000, 60)}, {"scaleX", ramp(0, 0.5, 1000, 1)},
                        {"opacity", ramp(0, 40, 1000, 90)}}}}},
    };
    project.clips[0].transform.visual = QJsonObject();
    ParityHost host;
    VisualMixer mixer;
    mixer.setSize(QSizeF(320, 240));
    mixer.setEditor(&host);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        project.clips[1].transform.visual = row.visual;
        ASSERT_TRUE(project.valid());
        QTemporaryDir bakeDir;
        std::atomic_bool stop{false};
        std::optional<BakedFiles> baked;
        QString failure;
        const BakeReports reports{
            [](double) {}, [&](const BakedFiles& files) { baked = files; }, [&](const QString& m) { failure = m; }};
        runBake(project, bakeDir.path(), stop, reports);
        ASSERT_TRUE(baked) << failure.toStdString();

        QImage first;
        for (const qint64 time : {100, 500, 900}) {
            SCOPED_TRACE(time);
            evaluated.clear();
            looks.clear();
            for (const Clip& each : std::as_const(project.clips)) {
                evaluated << evaluatedTransform(each.transform, each.inMs + time, 320, 240);
                looks << layerLook(evaluated.last());
            }
            const QImage expected = composed();
            if (first.isNull())
                first = expected;
            else
                EXPECT_GT(pixelsApart(expected, first, 2), 1000) << "the keys move the frame";

            MonitorLayers layers = monitorLayers();
            MonitorLayer& adjustment = layers[1];
            const Clip& clip = project.clips[1];
            adjustment.motion = layerMotion(clip.transform, QSize(320, 240));
            ASSERT_TRUE(adjustment.motion);
            adjustment.keyTime = clip.inMs + time;
            adjustment.look = adjustment.motion->look;
            adjustment.transform = clip.transform;
            adjustment.motion->keyframes.apply(adjustment.look, adjustment.transform, adjustment.keyTime, 320, 240);
            host.layers = layers;
            emit host.feed.changed();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const VisualMixer::Layer* record = mixer.layer(project.clips.first().id);
                    return record && !mixer.shownImage(*record).isNull();
                },
                60000));
            QImage monitor(320, 240, QImage::Format_ARGB32_Premultiplied);
            monitor.fill(Qt::black);
            {
                QPainter painter(&monitor);
                mixer.paint(&painter);
            }
            EXPECT_EQ(largestDifference(monitor, expected), 0);

            const QImage bakeFrame = videoFrame(baked->composite, int(time * 30 / 1000), 320, 240);
            ASSERT_FALSE(bakeFrame.isNull());
            EXPECT_LE(largestDifference(bakeFrame, expected), 2);
        }
    }
}

// The picture untransformed over the whole canvas, its clip effects ending in a reveal under way:
// the monitor leaves the reveal out of the effect pool's picture and switches it straight into
// its painted canvas, and still shows the compositor's frame pixel for pixel; a turned or
// translucent layer keeps the whole picture. The bake's composite shows the same frame.
TEST_F(ComposeParity, AReveal)
{
    struct Row {
        const char* reason;
        double rotation;
        double opacity;
        bool straight;
    };
    const Row rows[] = {
        {"untransformed", 0, 100, true},
        {"turned", 12, 100, false},
        {"translucent", 0, 60, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        Clip& clip = project.clips.first();
        clip.transform.scaleX = clip.transform.scaleY = 1;
        clip.transform.x = 0;
        clip.transform.rotation = row.rotation;
        clip.transform.visual.insert("maskEnabled", false);
        clip.transform.visual.insert("opacity", row.opacity);
        clip.transform.visual.insert("clipEffects",
            QJsonArray{QJsonObject{{"id", "t"}, {"type", 0}, {"transitionIndex", 242}, {"start", 0}, {"end", 1000}}});
        ASSERT_TRUE(project.valid());
        evaluated.first() = evaluatedTransform(clip.transform, kTime, 320, 240);
        looks.first() = layerLook(evaluated.first());
        ASSERT_TRUE(trailingReveal(looks.first()));
        const QImage expected = composed();
        // The reveal shows: without it the frame differs.
        {
            const LayerLook full = looks.first();
            looks.first() = withoutLastPass(full);
            EXPECT_GT(pixelsApart(composed(), expected, 2), 320 * 240 / 10);
            looks.first() = full;
        }

        std::optional<CanvasReveal> pending;
        std::optional<CanvasReveal> kept;
        const QImage monitor = monitorFrame(&pending, &kept);
        ASSERT_FALSE(monitor.isNull());
        EXPECT_EQ(pending.has_value(), row.straight);
        // A click tests the picture as shown: the reveal left out of it goes with it.
        EXPECT_EQ(kept, pending);
        EXPECT_EQ(largestDifference(monitor, expected), 0);

        if (!row.straight)
            continue;
        const QImage bakeFrame = bakedFrame();
        ASSERT_FALSE(bakeFrame.isNull());
        EXPECT_LE(largestDifference(bakeFrame, expected), 2);
    }
}

// A clip with a catalogue effect and a catalogue animation (a reveal pass and a fade), its layer
// moved by the typed tracks as the editor's layer list moves it: at each moment the monitor's
// painted frame is the compositor's frame of the settings evaluated then, and so is the export's.
TEST_F(ComposeParity, ACatalogueEffectAndAnimationShowTheCompositorsFrameAtEveryMoment)
{
    Clip& clip = project.clips[0];
    clip.transform = ClipTransform{};
    clip.outMs = 3000;
    clip.transform.visual = QJsonObject{{"clipEffects",
        QJsonArray{QJsonObject{{"id", "e"}, {"type", 260}, {"start", 0}, {"end", 3000}, {"resourceKind", "effect"}},
            QJsonObject{{"id", "a"}, {"type", 250}, {"start", 0}, {"end", 2500}, {"resourceKind", "animation"}}}}};
    project.clips.removeLast();
    ASSERT_TRUE(project.valid());
    const QString target = dir.filePath(QStringLiteral("catalogue.mp4"));
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(project, target, {})) << spy.failures.value(0).toStdString();
    ASSERT_TRUE(spy.waitForEnd(120000));
    ASSERT_EQ(spy.completedPaths, QStringList{target}) << spy.failures.value(0).toStdString();
    ParityHost host;
    VisualMixer mixer;
    mixer.setSize(QSizeF(320, 240));
    mixer.setEditor(&host);
    for (const qint64 time : {400, 1200, 2000}) {
        SCOPED_TRACE(time);
        evaluated = {evaluatedTransform(clip.transform, clip.inMs + time, 320, 240)};
        looks = {layerLook(evaluated.first())};
        const QImage expected = composed();

        MonitorLayers layers = monitorLayers();
        MonitorLayer& layer = layers[0];
        layer.position = time;
        layer.motion = layerMotion(clip.transform, QSize(320, 240));
        ASSERT_TRUE(layer.motion);
        layer.keyTime = clip.inMs + time;
        layer.look = layer.motion->look;
        layer.transform = clip.transform;
        layer.motion->keyframes.apply(layer.look, layer.transform, layer.keyTime, 320, 240);
        layer.effectsActive = !layer.look.effects.passes.isEmpty();
        host.layers = layers;
        emit host.feed.changed();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const VisualMixer::Layer* record = mixer.layer(clip.id);
                return record && !mixer.shownImage(*record).isNull();
            },
            60000));
        QTest::qWait(200);
        QImage monitor(320, 240, QImage::Format_ARGB32_Premultiplied);
        monitor.fill(Qt::black);
        {
            QPainter painter(&monitor);
            mixer.paint(&painter);
        }
        EXPECT_LE(largestDifference(monitor, expected), 1);

        const QImage exported = videoFrame(target, int(time * 30 / 1000), 320, 240);
        ASSERT_FALSE(exported.isNull());
        EXPECT_LT(pixelsApart(exported, expected, 24), 320 * 240 / 100);
    }
}

// A portrait project: a clip sliding in by a clip effect, its mask keyed, a text entrance moving it
// and its deformation switched by keyed numbers (which a switch reads as off), its look moved by the
// typed tracks the layer list prepares on the project's canvas. At each moment the monitor's painted
// frame is the compositor's frame of the settings evaluated then on that canvas, and the export
// (drawn from the clip's bake) shows it too.
TEST(PortraitParity, AMovingEffectAKeyedMaskAndATextEntranceShowOneFrameEverywhere)
{
    constexpr int kW = 1080;
    constexpr int kH = 1920;
    QTemporaryDir dir;
    const QString path = gradientPicture(dir);
    Project project = exportCanvas();
    project.canvasWidth = kW;
    project.canvasHeight = kH;
    project.positioned = true;
    project.assets << videoAsset(QStringLiteral("picture"), path, 5000, true);
    Clip clip = mainClip(QStringLiteral("picture"), 0, 1000, 0);
    const auto ramp = [](double from, double to) {
        return QJsonArray{QJsonObject{{"time", 0}, {"value", from}}, QJsonObject{{"time", 1000}, {"value", to}}};
    };
    clip.transform.visual
        = QJsonObject{{"maskEnabled", true}, {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}},
            {"deformEnabled", true}, {"deformTRX", -300}, {"deformBLY", -250},
            {"keys", QJsonObject{{"mask:r:size", ramp(40, 90)}, {"deformEnabled", ramp(1, 0)}}},
            {"clipEffects", QJsonArray{QJsonObject{{"id", "s"}, {"type", 2}, {"start", 0}, {"end", 800}}}},
            {"textAnimations", QJsonObject{{"in", QJsonObject{{"type", 2}, {"duration", 700}, {"end", 1000}}}}}};
    project.clips << clip;
    ASSERT_TRUE(project.valid());

    const QString target = dir.filePath(QStringLiteral("portrait.mp4"));
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(project, target, {})) << spy.failures.value(0).toStdString();
    ASSERT_TRUE(spy.waitForEnd(240000));
    ASSERT_EQ(spy.completedPaths, QStringList{target}) << spy.failures.value(0).toStdString();

    ParityHost host;
    host.canvas = QSize(kW, kH);
    VisualMixer mixer;
    mixer.setSize(QSizeF(kW, kH));
    mixer.setEditor(&host);
    RenderCaches caches;
    QImageReader reader(path);
    const QImage source = reader.read();
    QImage first;
    for (const qint64 time : {200, 500, 900}) {
        SCOPED_TRACE(time);
        const LayerLook look = layerLook(evaluatedTransform(clip.transform, clip.inMs + time, kW, kH));
        PreparedLayer prepared;
        prepared.look = &look;
        prepared.canvasSize = QSize(kW, kH);
        prepared.picture = source;
        prepared.frameTime = time;
        QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        composeFrame(expected, {prepared}, caches);
        if (first.isNull())
            first = expected;
        else
            EXPECT_GT(pixelsApart(expected, first, 2), 1000) << "the frame moves";

        MonitorLayer layer = stillLayer(clip, path, time);
        layer.motion = layerMotion(clip.transform, QSize(kW, kH));
        ASSERT_TRUE(layer.motion);
        layer.keyTime = clip.inMs + time;
        layer.look = layer.motion->look;
        layer.transform = clip.transform;
        layer.motion->keyframes.apply(layer.look, layer.transform, layer.keyTime, kW, kH);
        layer.effectsActive = !layer.look.effects.passes.isEmpty();
        const VisualMixer::Layer* before = mixer.layer(clip.id);
        const qint64 shown = before ? mixer.shownImage(*before).cacheKey() : 0;
        host.layers = {layer};
        emit host.feed.changed();
        // The effect picture of this moment, not the one before.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const VisualMixer::Layer* record = mixer.layer(clip.id);
                return record && !mixer.shownImage(*record).isNull() && mixer.shownImage(*record).cacheKey() != shown;
            },
            60000));
        QImage monitor(kW, kH, QImage::Format_ARGB32_Premultiplied);
        monitor.fill(Qt::black);
        {
            QPainter painter(&monitor);
            mixer.paint(&painter);
        }
        EXPECT_LE(largestDifference(monitor, expected), 1);

        const QImage exported = videoFrame(target, int(time * 30 / 1000), kW, kH);
        ASSERT_FALSE(exported.isNull());
        EXPECT_LT(pixelsApart(exported, expected, 40), kW * kH / 100);
    }
}

} // namespace

} // namespace tesk

#include "ComposeParityTest.moc"
