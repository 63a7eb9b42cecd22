/*
 * Checks the pre-rendering of clips whose look is painted by the layer painter before ffmpeg
 * encodes the export. The tests work at three levels: bake::ClipFrames paints single frames that
 * must equal a direct paintVisualLayer() call to the pixel, VisualBakeJob turns a project into
 * layer files, and ExportJob runs the bake and then ffmpeg. Exported pictures are compared with a
 * tolerance because the encoding is lossy. Further tests cancel or destroy jobs midway and check
 * that late results are ignored and temporary files go away.
 */
#include "ExportJobSpy.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "VideoTestSupport.h"
#include "export/BakeClipFrames.h"
#include "export/BakeSteps.h"
#include "export/BakedLayers.h"
#include "export/ExportJob.h"
#include "export/VisualBakeJob.h"
#include "model/settings/Keyframes.h"
#include "render/RenderCaches.h"
#include "render/VisualEffects.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

QJsonObject stroke()
{
    // Pure green is chosen to stand out against the red source, so that a test can find the
    // outline by counting green pixels.
    return QJsonObject{{QStringLiteral("strokeEnabled"), true}, {QStringLiteral("strokeType"), 1},
        {QStringLiteral("strokeColor"), 0x00ff00}, {QStringLiteral("strokeOpacity"), 100},
        {QStringLiteral("strokeSize"), 10}};
}

// Key times are on the source's clock, not the clip's: for a clip that starts at 500 ms, a key at
// 500 falls on its first frame.
QJsonArray keysOf(std::initializer_list<std::pair<qint64, double>> entries)
{
    QJsonArray keys;
    for (const auto& [time, value] : entries)
        keys.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return keys;
}

// A clip keyed only in its placement and opacity is moved by its keys read once: each frame the
// bake paints is the frame its settings evaluated at that time paint, before, inside and after
// its keys.
TEST(BakeClipFrames, KeyedPlacementAndOpacityPaintAsTheEvaluatedLookDoes)
{
    const QSize size(192, 108);
    // Two colours, so a turn shows in the pixels.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 40, 160));
    // The unnamed painter ends with this statement, so the picture is no longer being painted on
    // when it is used below.
    QPainter(&picture).fillRect(0, 0, size.width() / 3, size.height(), QColor(240, 200, 40));

    Clip clip = makeClip(QStringLiteral("a"), 500, 2500);
    clip.transform.scaleX = clip.transform.scaleY = 0.5;
    QJsonObject visual = stroke();
    // The position keys span the whole clip, while turn and opacity are keyed from 1000 to 2000
    // only, which leaves stretches before and after their keys.
    visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("x"), keysOf({{500, -40}, {2500, 40}})},
            {QStringLiteral("rotation"), keysOf({{1000, 0}, {2000, 30}})},
            {QStringLiteral("opacity"), keysOf({{1000, 100}, {2000, 30}})}});
    clip.transform.visual = visual;

    RenderCaches caches;
    // One ClipFrames object paints the whole series, so anything it keeps from one frame to the
    // next is tested too. The expected side starts from new caches at each time.
    bake::ClipFrames frames(clip, size, caches);
    QList<QImage> painted;
    // With the clip starting at 500, these are the source times 500, 900, 1500, 1999 and 2500:
    // before, inside, just short of the end of, and after the turn and opacity keys.
    for (const qint64 t : {0, 400, 1000, 1499, 2000}) {
        painted.append(frames.paint(picture, t));
        RenderCaches ownCaches;
        LayerPaintCache cache;
        QImage expected = bake::transparentCanvas(size);
        QPainter painter(&expected);
        const LayerLook look
            = layerLook(evaluatedTransform(clip.transform, clip.inMs + t, size.width(), size.height()));
        paintVisualLayer(&painter, picture, look, size, QSize(), &cache, ownCaches, false, clip.inMs + t);
        // Painting has to be finished before the image is compared.
        painter.end();
        EXPECT_EQ(painted.last(), expected) << t;
    }
    // Without this, the test would also pass if both sides ignored the keys.
    EXPECT_NE(painted.first(), painted.last()) << "the keys move the layer";
}

// Keys of the stroke and the grade, a beat pulse, a tracked mask and clip effects move the look of
// the stored settings by their typed tracks: each frame is the one the settings evaluated at its
// time paint, faded by the effects alone as their own evaluation fades them.
TEST(BakeClipFrames, KeyedEffectsPulsesTrackingAndClipEffectsPaintAsTheEvaluatedLookDoes)
{
    const QSize size(96, 54);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 40, 160));
    QPainter(&picture).fillRect(0, 0, size.width() / 3, size.height(), QColor(240, 200, 40));
    const QJsonArray effects{
        QJsonObject{{"id", "in"}, {"type", 0}, {"start", 500}, {"end", 1500}},
        QJsonObject{{"id", "turn"}, {"type", 46}, {"start", 500}, {"end", 2500}},
    };
    // Each entry drives the look over time by another route: keys on stroke and grade, beat hits,
    // a tracked mask, and clip effects together with an opacity key. The first is built in a
    // lambda because it extends stroke().
    const QJsonObject visuals[] = {
        [] {
            QJsonObject visual = stroke();
            visual.insert("gradeAdjustEnabled", true);
            visual.insert("keys",
                QJsonObject{{"strokeSize", keysOf({{500, 2}, {2500, 14}})},
                    {"gradeBrightness", keysOf({{1000, -60}, {2000, 60}})}});
            return visual;
        }(),
        QJsonObject{{"gradeBeatEnabled", true}, {"gradeBeatHits", QJsonArray{1000, 1600}}, {"gradeBeatStyle", 3},
            {"gradeBeatStrength", 100}},
        QJsonObject{{"maskEnabled", true}, {"maskShapes", QJsonArray{QJsonObject{{"id", "c"}, {"type", "circle"}}}},
            {"mask:c:size", 40},
            {"maskTracking", QJsonObject{{"c", QJsonObject{{"x", keysOf({{500, -30}, {2500, 30}})}}}}}},
        QJsonObject{{"clipEffects", effects}, {"keys", QJsonObject{{"opacity", keysOf({{500, 100}, {2500, 40}})}}}},
    };
    for (const QJsonObject& visual : visuals) {
        Clip clip = makeClip(QStringLiteral("a"), 500, 2500);
        clip.transform.scaleX = clip.transform.scaleY = 0.5;
        clip.transform.visual = visual;
        ClipTransform effectsOnly;
        // For a look without clip effects the value is undefined, and inserting that leaves the
        // key out, so the fade is then the one of default settings.
        effectsOnly.visual.insert("clipEffects", visual.value("clipEffects"));
        RenderCaches caches;
        bake::ClipFrames frames(clip, size, caches);
        QList<QImage> painted;
        // The times 400 and 500 are the source times 900 and 1000, on either side of the moment
        // when the first beat hit and several keys begin.
        for (const qint64 t : {0, 400, 500, 1000, 1499, 1600, 2000}) {
            painted.append(frames.paint(picture, t));
            RenderCaches ownCaches;
            LayerPaintCache cache;
            QImage expected = bake::transparentCanvas(size);
            QPainter painter(&expected);
            // The fade from the effects is put on the painter, apart from the look that is
            // painted. Opacity is all that is read from this evaluation, in percent, so 40 becomes
            // 0.4; the canvas size passed here places nothing.
            painter.setOpacity(visualLook(evaluatedTransform(effectsOnly, clip.inMs + t, 1920, 1080)).opacity / 100.0);
            const LayerLook look
                = layerLook(evaluatedTransform(clip.transform, clip.inMs + t, size.width(), size.height()));
            paintVisualLayer(&painter, picture, look, size, QSize(), &cache, ownCaches, false, clip.inMs + t);
            painter.end();
            EXPECT_EQ(painted.last(), expected) << t;
        }
        // Compares source times 900 and 1000. For the pulse, that is the frame before the first
        // hit against the frame on it.
        EXPECT_NE(painted.at(1), painted.at(2)) << "the settings move with time";
    }
}

// Holds a project whose first clip needs baking. Tests change their own copy of it, since
// GoogleTest builds a new fixture for each one.
class VisualBakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        red = colourVideo(QStringLiteral("red"), 2);
        ASSERT_TRUE(QFileInfo(red).size() > 0);
        project = redCanvas(red);
        // At half size the 320 × 240 picture covers 160 × 120, which leaves room on the canvas for
        // the outline around it.
        project.clips[0].transform.scaleX = 0.5;
        project.clips[0].transform.scaleY = 0.5;
        project.clips[0].transform.visual = stroke();
        // If the clip didn't need baking, the exports below would take the direct ffmpeg route and
        // prove nothing about the bake.
        ASSERT_TRUE(needsVisualBake(project.clips[0].transform));
    }

    QString in(const QString& name) const { return QDir(out.path()).filePath(name); }
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    QString red;
    Project project;
    QTemporaryDir out;
};

TEST_F(VisualBakeTest, AStrokedClipIsPreRenderedAndExportedAsTheLayerPainterDrawsIt)
{
    RenderCaches caches;
    const QString target = in(QStringLiteral("stroke.mp4"));
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(project, target, {}))
        << spy.failures.size() << spy.failures.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(job.running());
    ASSERT_TRUE(spy.waitForEnd(120000));
    ASSERT_EQ(spy.completedPaths, QStringList{target}) << spy.failures.value(0).toStdString();
    // The pre-render fills the first 40 % of the bar, ffmpeg the rest.
    ASSERT_GE(spy.progressSeen.size(), 3);
    EXPECT_DOUBLE_EQ(spy.progressSeen.first(), 0.0);
    // The bar must not jump back, above all where the work passes from the bake to ffmpeg.
    for (qsizetype i = 1; i < spy.progressSeen.size(); ++i)
        EXPECT_GE(spy.progressSeen.at(i), spy.progressSeen.at(i - 1)) << i;
    EXPECT_TRUE(
        std::any_of(spy.progressSeen.begin(), spy.progressSeen.end(), [](double p) { return p > 0 && p <= 0.4; }));
    // The layer files must not show up beside the export.
    EXPECT_EQ(files(), QStringList{QStringLiteral("stroke.mp4")});

    QImage source(320, 240, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    QImage expected(320, 240, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::black);
    {
        // The inner scope ends the painter before the expected image is read.
        QPainter painter(&expected);
        paintVisualLayer(
            &painter, source, project.clips[0].transform, QSize(320, 240), QSize(), nullptr, caches, false);
    }
    // Frame 15 is half a second in. The picture and the stroke don't change over time, so the
    // expected image needs no time of its own.
    const QImage actual = videoFrame(target, 15, 320, 240);
    ASSERT_FALSE(actual.isNull());
    // Chroma subsampling smears colour along the edge between red and green, so a pixel counts as
    // wrong only when a channel is off by more than 64, and up to 2 % of them may be: 76800 / 50 =
    // 1536.
    int wrong = 0;
    int green = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const QColor a = actual.pixelColor(x, y);
            const QColor e = expected.pixelColor(x, y);
            if (std::abs(a.red() - e.red()) > 64 || std::abs(a.green() - e.green()) > 64
                || std::abs(a.blue() - e.blue()) > 64)
                ++wrong;
            // Counted in the expected image, to make sure the painter really drew an outline.
            // Otherwise two pictures without one would agree.
            if (e.green() > 200 && e.red() < 50)
                ++green;
        }
    }
    EXPECT_GT(green, 500);
    EXPECT_LT(wrong, 320 * 240 / 50);
}

TEST_F(VisualBakeTest, ACancelDuringThePreRenderEndsItAndALateCompletionIsIgnored)
{
    // The longer clip gives the bake more frames, so that it is still at work when the cancel
    // comes.
    project.clips[0].outMs = 2000;
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(project, in(QStringLiteral("cancelled.mp4")), {}));
    job.cancel();
    // The event loop has not run since cancel(), so the signal must have been sent from inside
    // that call.
    EXPECT_EQ(spy.cancellations, 1);
    EXPECT_FALSE(job.running());
    // Whatever the worker still posts must not start ffmpeg.
    QTest::qWait(1500);
    EXPECT_TRUE(spy.completedPaths.isEmpty());
    EXPECT_TRUE(spy.failures.isEmpty());
    EXPECT_FALSE(job.running());
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

// Whatever way a pre-rendered export ends, its layer files leave the system temporary folder
// with it; while it runs they sit in a folder named by this editor's process id.
TEST_F(VisualBakeTest, NoLayerFileOutlivesAPreRenderedExport)
{
    // 4096 bytes of the letter x: the file exists, so start() accepts it, but it can't be decoded.
    const QString broken = in(QStringLiteral("broken.mp4"));
    test::writeFile(broken, QByteArray(4096, 'x'));
    Project unreadable = project;
    unreadable.assets[0].path = broken;
    // The stroked clip bakes; ffmpeg then meets the unreadable media of the plain one after it.
    Project unreadableAfter = project;
    Asset second = project.assets[0];
    second.id = QStringLiteral("broken");
    second.path = broken;
    unreadableAfter.assets << second;
    Clip plain = project.clips[0];
    plain.id = QStringLiteral("plain");
    plain.assetId = second.id;
    // Default settings need no bake, so this clip's file is first opened by ffmpeg, after the
    // stroked clip has been pre-rendered.
    plain.transform = {};
    unreadableAfter.clips << plain;
    // Shows that the failure expected later comes from the media and not from a malformed project.
    ASSERT_TRUE(unreadableAfter.valid());

    enum class End { Completed, Failed, Cancelled };
    enum class Cancel { Never, InThePreRender, OnceFfmpegRuns };
    struct Row {
        const char* name;
        Project project;
        Cancel cancel;
        End end;
    };
    const Row rows[] = {
        {"a finished export", project, Cancel::Never, End::Completed},
        {"a pre-render that fails", unreadable, Cancel::Never, End::Failed},
        {"an ffmpeg run that fails after the pre-render", unreadableAfter, Cancel::Never, End::Failed},
        {"a cancel during the pre-render", project, Cancel::InThePreRender, End::Cancelled},
        {"a cancel once ffmpeg runs", project, Cancel::OnceFfmpegRuns, End::Cancelled},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temp;
        // Qt takes its temporary folder from TMPDIR on Unix. Pointing it at an empty folder per
        // row means that whatever appears there belongs to this job.
        const ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(temp.path()));
        const auto left
            = [&temp] { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
        // Declared after the folder and the environment change, so the job is destroyed before
        // either of them.
        ExportJob job;
        ExportJobSpy spy(job);
        if (row.cancel == Cancel::OnceFfmpegRuns) {
            // The launch shows 0.4 the moment ffmpeg has been started.
            QObject::connect(&job, &ExportJob::changed, [&job] {
                // The exact comparison with 0.4 picks out the launch itself and not some later
                // progress. The running() check stops a second cancel, should the signal come
                // again once the job has ended.
                if (job.running() && job.progress() == 0.4)
                    job.cancel();
            });
        }
        // The counter gives each row a fresh target, because the file left by a finished export
        // would make a later start() refuse.
        ASSERT_TRUE(job.start(row.project, in(QStringLiteral("out-%1.mp4").arg(++n)), {}));
        // Listed before the event loop runs, so the folder must already exist when start()
        // returns.
        const QStringList baking = left();
        ASSERT_EQ(baking.size(), 1);
        EXPECT_TRUE(baking.first().startsWith(QStringLiteral("tesk-bake-%1-").arg(QCoreApplication::applicationPid())))
            << baking.first().toStdString();
        if (row.cancel == Cancel::InThePreRender)
            job.cancel();
        ASSERT_TRUE(spy.waitForEnd(120000));
        // These three counts together demand exactly one kind of ending, reported once.
        EXPECT_EQ(spy.completedPaths.size(), row.end == End::Completed ? 1 : 0);
        EXPECT_EQ(spy.failures.size(), row.end == End::Failed ? 1 : 0) << spy.failures.join(u'|').toStdString();
        EXPECT_EQ(spy.cancellations, row.end == End::Cancelled ? 1 : 0);
        // A stopped worker takes its files with it as it ends, which a cancel does not wait for.
        if (row.cancel == Cancel::InThePreRender)
            (void)QTest::qWaitFor([&] { return left().isEmpty(); }, 60000);
        // Checked while the job object still exists, so the cleanup has to come with the end of
        // the export and can't be left to the destructor.
        EXPECT_EQ(left(), QStringList()) << "the job is still alive";
    }
}

TEST_F(VisualBakeTest, ACompletionOfAnOlderBakeNeverRestartsTheExport)
{
    // The first bake completes while its export is cancelled and a second one has begun.
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(project, in(QStringLiteral("first.mp4")), {}));
    job.cancel();
    // The same job starts again at once, while the worker of the first bake may still be busy. Its
    // completion must not be taken for that of the second.
    ASSERT_TRUE(job.start(project, in(QStringLiteral("second.mp4")), {}));
    // Waits for either outcome, so that a failure shows in the comparison below instead of as a
    // timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.completedPaths.isEmpty() || !spy.failures.isEmpty(); }, 120000));
    // Gives a late completion of the first bake time to arrive before the results are checked.
    QTest::qWait(500);
    EXPECT_EQ(spy.completedPaths, QStringList{in(QStringLiteral("second.mp4"))});
    EXPECT_EQ(files(), QStringList{QStringLiteral("second.mp4")});
}

TEST_F(VisualBakeTest, TheFrameTotalCountsOnlyTheClipsDrawn)
{
    Clip hidden = project.clips[0];
    hidden.enabled = false;
    project.clips << hidden;
    TextClip plain;
    plain.id = QStringLiteral("plain");
    plain.enabled = true;
    plain.durationMs = 500;
    project.texts << plain;
    BakePlan plan = bakePlan(project);
    // The plan holds indexes into the project's lists, not ids. The disabled copy at index 1 is
    // left out.
    EXPECT_EQ(plan.clips, QList<int>{0});
    EXPECT_TRUE(plan.texts.isEmpty());
    // The one-second clip makes 30 frames at 30 fps; the plain text adds none, since it isn't
    // baked on its own.
    EXPECT_DOUBLE_EQ(plan.frameTotal, 30);

    TextClip bilingual = plain;
    bilingual.id = QStringLiteral("two");
    bilingual.subtitle = QJsonObject{{QStringLiteral("bilingual"), true}};
    TextClip off = plain;
    off.enabled = false;
    project.texts << bilingual << off;
    plan = bakePlan(project);
    // One bilingual text bakes every enabled text on a visible lane.
    EXPECT_EQ(plan.texts, (QList<int>{0, 1}));
    // Each of the two baked texts lasts 500 ms, or 15 frames. The disabled one at index 2 adds
    // nothing, so the total is 60.
    EXPECT_DOUBLE_EQ(plan.frameTotal, 30 + 15 + 15);
}

TEST_F(VisualBakeTest, TheJobWritesCanvasSizedLosslessLayersAndItsMarkers)
{
    VisualBakeJob job;
    // The spies are connected before start() so that no early signal is missed.
    QSignalSpy completed(&job, &VisualBakeJob::completed);
    QSignalSpy progress(&job, &VisualBakeJob::progress);
    job.start(project);
    ASSERT_TRUE(completed.wait(60000));
    const BakedFiles baked = completed.first().first().value<BakedFiles>();
    // Results are looked up by clip id, whereas the file is named by the clip's index. An id that
    // wasn't baked gives an empty path.
    const QString path = baked.clips.value(project.clips[0].id);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/0.mkv")));
    EXPECT_TRUE(baked.texts.isEmpty());
    const QJsonObject stream = probe(path).value(QLatin1String("streams")).toArray().at(0).toObject();
    // FFV1 is lossless, and bgra carries an alpha channel, so the layer can be laid over others
    // without loss.
    EXPECT_EQ(stream.value(QLatin1String("codec_name")).toString(), QStringLiteral("ffv1"));
    EXPECT_EQ(stream.value(QLatin1String("pix_fmt")).toString(), QStringLiteral("bgra"));
    EXPECT_EQ(stream.value(QLatin1String("width")).toInt(), 320);
    EXPECT_EQ(progress.size(), 8); // frames 0, 4, …, 28 of 30
}

TEST_F(VisualBakeTest, DestroyingARunningJobStopsItWithoutASignal)
{
    project.clips[0].outMs = 2000;
    auto job = std::make_unique<VisualBakeJob>();
    bool signalled = false;
    QObject::connect(job.get(), &VisualBakeJob::completed, [&] { signalled = true; });
    QObject::connect(job.get(), &VisualBakeJob::failed, [&] { signalled = true; });
    job->start(project);
    // Destroys the job while its worker may be in the middle of a frame.
    job.reset();
    // Runs the event loop so that anything the worker had queued would be delivered and set the
    // flag.
    QTest::qWait(200);
    EXPECT_FALSE(signalled);
}

} // namespace

// A layer whose pixels the matte pipeline changes is baked frame by frame and exported as the
// layer painter draws it, each family of the look on its own and all together.
TEST_F(VisualBakeTest, GradedMaskedAndEffectedClipsAreExportedAsTheLayerPainterDrawsThem)
{
    const QJsonObject graded{{"gradeAdjustEnabled", true}, {"gradeBrightness", -60}};
    const QJsonObject masked{{"maskEnabled", true},
        {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}}, {"mask:r:size", 40}};
    const QJsonObject washed{
        {"clipEffects", QJsonArray{QJsonObject{{"id", "e"}, {"type", 29}, {"start", 0}, {"end", 1000}}}}};
    // The three parts have no key in common, so merging them overwrites nothing.
    QJsonObject all = graded;
    for (const QJsonObject& part : {masked, washed})
        for (auto it = part.begin(); it != part.end(); ++it)
            all.insert(it.key(), it.value());
    struct Row {
        const char* name;
        QJsonObject visual;
    };
    const Row rows[] = {{"graded", graded}, {"masked", masked}, {"washed", washed}, {"all three", all}};

    QImage source(320, 240, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    // Paints one still over black with its own caches, so nothing is carried over between looks.
    const auto painted = [&](const ClipTransform& transform) {
        RenderCaches caches;
        QImage canvas(320, 240, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        paintVisualLayer(&painter, source, transform, QSize(320, 240), QSize(), nullptr, caches, false);
        return canvas;
    };
    // The same placement without a look, as the reference for how much a look changes.
    ClipTransform plainTransform = project.clips[0].transform;
    plainTransform.visual = {};
    const QImage plain = painted(plainTransform);
    for (const Row& row : rows) {
        project.clips[0].transform.visual = row.visual;
        ASSERT_TRUE(needsVisualBake(project.clips[0].transform)) << row.name;
        // Spaces are removed from the name, so "all three" is written to allthree.mp4.
        const QString target = in(QStringLiteral("%1.mp4").arg(QString::fromLatin1(row.name).remove(u' ')));
        ExportJob job;
        ExportJobSpy spy(job);
        ASSERT_TRUE(job.start(project, target, {})) << row.name;
        ASSERT_TRUE(spy.waitForEnd(120000)) << row.name;
        ASSERT_EQ(spy.completedPaths, QStringList{target}) << row.name << spy.failures.value(0).toStdString();

        // Frame 15 of 30 per second: half a second into the clip.
        const QImage expected
            = painted(evaluatedTransform(project.clips[0].transform, 500, project.canvasWidth, project.canvasHeight));
        const QImage actual = videoFrame(target, 15, 320, 240);
        ASSERT_FALSE(actual.isNull()) << row.name;
        int wrong = 0;
        int changed = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const QColor a = actual.pixelColor(x, y);
                const QColor e = expected.pixelColor(x, y);
                const QColor p = plain.pixelColor(x, y);
                if (std::abs(a.red() - e.red()) > 40 || std::abs(a.green() - e.green()) > 40
                    || std::abs(a.blue() - e.blue()) > 40)
                    ++wrong;
                // The source is pure red, so the red channel is enough to tell a darkened, hidden
                // or tinted pixel from the plain one.
                if (std::abs(e.red() - p.red()) > 40)
                    ++changed;
            }
        }
        // The half-size picture covers 160 × 120 = 19200 pixels, of which more than 2000 must
        // differ from the plain one. This rules out a match between two pictures that both lack
        // the look.
        EXPECT_GT(changed, 2000) << row.name << ": the look changes the picture";
        EXPECT_LT(wrong, 320 * 240 / 50) << row.name;
    }
}
