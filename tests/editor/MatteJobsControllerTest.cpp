/*
 * Runs the background jobs of mask tracking, cut-out following and smart strokes on worker
 * threads, against a generated video and a generated still picture. A call on the editor starts a
 * job and returns while it is still pending; the test then waits with the event loop running,
 * because results are written back into the project after the call. What a job leaves behind is
 * read from the clip's JSON, the undo depth and the error text of its operation. Expected
 * positions come from the known path of the square, with tolerances for the matching.
 */
#include "../media/MediaFixtures.h"
#include "../support/ScopedEnvironment.h"
#include "EditorTestSupport.h"
#include "render/CutoutStrokes.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// 2 s at 25 fps, 320 × 240: a textured 60 × 60 square moving right by 60 pixels a second from
// x = 40 (its centre at 70, 120 when it starts) over a textured background that stays.
QString squareVideo()
{
    // Encoded without loss, so the texture that the tracker matches survives as drawn. A failure
    // to make the file gives an empty path, which SetUp turns into a failed test.
    return testing::MediaFixtures::make(QStringLiteral("tracked-square.mp4"),
               {"-f", "lavfi", "-i",
                   "color=c=gray:s=320x240:r=25:d=2,format=gray,geq=lum='128+60*sin(X/5)*cos(Y/7)'[bg];"
                   "color=c=white:s=60x60:r=25:d=2,format=gray,"
                   "geq=lum='128+110*sin(X/3+Y*Y/90)*cos(Y/4+X*X/120)'[sq];"
                   "[bg][sq]overlay=x='40+60*t':y=90:shortest=1,format=yuv420p",
                   "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"})
        ? testing::MediaFixtures::folder() + QStringLiteral("/tracked-square.mp4")
        : QString();
}

// The square's centre in percent of the frame from its middle, at `seconds`.
double squareX(double seconds)
{
    // At 0 s: 70 / 320 * 100 - 50 = -28.125. At 1.5 s the centre is at 160 and the result is 0,
    // the middle of the frame.
    return (70 + 60 * seconds) / 320 * 100 - 50;
}

// The square video as clip "sq" [0, 2000) at 0 and clip "other" of it after; the mask holds a
// rectangle "r" on the square's start and the cut-out is on.
Project squareProject(const QString& video)
{
    Project project;
    project.assets = {test::TestAsset(QStringLiteral("square"), video).lasting(2000).picture(320, 240).rate(25)};
    // Both clips use one asset and both call their shape r, so the clip id alone tells their
    // results apart.
    for (const char* id : {"sq", "other"}) {
        Clip clip = makeClip(QStringLiteral("square"), 0, 2000);
        clip.id = QString::fromLatin1(id);
        QJsonObject& visual = clip.transform.visual;
        visual.insert(QStringLiteral("maskEnabled"), true);
        visual.insert(QStringLiteral("maskShapes"),
            QJsonArray{QJsonObject{{QStringLiteral("id"), "r"}, {QStringLiteral("type"), "rect"}}});
        visual.insert(QStringLiteral("mask:r:x"), squareX(0));
        visual.insert(QStringLiteral("mask:r:size"), 15);
        visual.insert(QStringLiteral("cutoutEnabled"), true);
        project.clips.append(clip);
    }
    EXPECT_TRUE(project.valid());
    return project;
}

struct SquareEditor : OpenedEditor {
    explicit SquareEditor(const Project& project)
        : OpenedEditor(project)
    {
    }
    // Looks in the timeline now active, and gives an empty object for an id that is not there.
    QJsonObject visual(const QString& id = QStringLiteral("sq")) const
    {
        for (const Clip& clip : current().clips) {
            if (clip.id == id)
                return clip.transform.visual;
        }
        return {};
    }
    // Until the clip's operation ended and every worker thread is gone.
    bool settled(const QString& id = QStringLiteral("sq"))
    {
        // Asks for both conditions, so that neither a pending job nor a thread still winding up is
        // left when the test reads the project. After 60 s the wait gives up and returns false.
        return QTest::qWaitFor(
            [&] { return !editor->clipBusy(id) && editor->findChildren<QThread*>().isEmpty(); }, 60000);
    }
    QString failure(const QString& id = QStringLiteral("sq")) const
    {
        return editor->clipOperations().value(id).toMap().value(QStringLiteral("error")).toString();
    }
};

// The sampled offset of curve `axis` of shape "r" nearest to `time`.
double offsetAt(const QJsonObject& visual, const char* axis, qint64 time)
{
    const QJsonArray samples = visual.value(QLatin1String("maskTracking"))
                                   .toObject()
                                   .value(QLatin1String("r"))
                                   .toObject()
                                   .value(QLatin1String(axis))
                                   .toArray();
    // An empty curve leaves NaN as the result, and a comparison with NaN fails, so missing
    // tracking cannot pass as an offset of 0.
    double best = qInf();
    double value = qQNaN();
    for (const QJsonValue& sample : samples) {
        const double distance = std::abs(sample.toObject().value(QLatin1String("time")).toDouble() - time);
        // Strictly less, so of two samples equally near the earlier in the list wins.
        if (distance < best) {
            best = distance;
            value = sample.toObject().value(QLatin1String("value")).toDouble();
        }
    }
    return value;
}

class MatteJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        video = squareVideo();
        // A fatal failure here keeps the test body from running without a video.
        ASSERT_FALSE(video.isEmpty());
    }
    QString video;
};

TEST_F(MatteJobs, AMaskFollowsTheSquareForwardsAndBackwards)
{
    SquareEditor editor(squareProject(video));
    editor->selectClip(0);
    editor->seekTimeline(0);
    // Direction 2 goes from the playhead to the end of the clip, 1 from the playhead back to its
    // start.
    ASSERT_TRUE(editor->startMaskTracking(QStringLiteral("r"), 2));
    ASSERT_TRUE(editor.settled());
    ASSERT_EQ(editor.failure(), QString());
    EXPECT_NEAR(offsetAt(editor.visual(), "x", 0), 0, 0.01);
    // 0 - (-28.125) = 28.125 percent: the square has moved 90 of 320 pixels by then. The tolerance
    // of 4 is about 13 pixels.
    EXPECT_NEAR(offsetAt(editor.visual(), "x", 1500), squareX(1.5) - squareX(0), 4);
    EXPECT_NEAR(offsetAt(editor.visual(), "y", 1500), 0, 4);
    EXPECT_EQ(editor.undoDepth(), 1);

    // From the end backwards: the shape now sits on the square there, the offsets lead back.
    editor->seekTimeline(1500);
    ASSERT_TRUE(editor->startMaskTracking(QStringLiteral("r"), 1));
    ASSERT_TRUE(editor.settled());
    ASSERT_EQ(editor.failure(), QString());
    // Offsets are still counted from the untracked position, so at 0 the curve comes back to about
    // 0 and not to -28.125.
    EXPECT_NEAR(offsetAt(editor.visual(), "x", 0), 0, 4);
    EXPECT_NEAR(offsetAt(editor.visual(), "x", 1500), squareX(1.5) - squareX(0), 4);
    EXPECT_EQ(editor.undoDepth(), 2);
}

TEST_F(MatteJobs, ACutoutIsFollowedOnceAndThenOnlyApplied)
{
    SquareEditor editor(squareProject(video));
    editor->selectClip(0);
    editor->seekTimeline(0);
    QVariantList points;
    // A short horizontal stroke around x = 70 / 320 = 0.21875, the square's centre at the start.
    for (double dx = -0.05; dx <= 0.05; dx += 0.02)
        points.append(QVariant(QVariantList{0.21875 + dx, 0.5}));
    ASSERT_TRUE(editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("brush"), points, 12));
    ASSERT_TRUE(editor->applyCustomCutout());
    // A video needs its cut-out followed, so the call leaves a job running, unlike the still
    // picture further down, which is applied at once.
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("sq")));
    ASSERT_TRUE(editor.settled());
    ASSERT_EQ(editor.failure(), QString());
    const QJsonObject followed = editor.visual();
    EXPECT_TRUE(followed.value(QLatin1String("cutoutApplied")).toBool());
    EXPECT_EQ(followed.value(QLatin1String("cutoutTrackingSignature")).toString().size(), 64);
    // One step for the stroke and one for the applied result.
    EXPECT_EQ(editor.undoDepth(), 2);

    // The followed cut-out covers the square where it has gone.
    QImage frame(320, 240, QImage::Format_RGB32);
    frame.fill(Qt::white);
    CutoutStrokeCaches strokeCaches;
    const QImage coverage = cutoutCoverage(frame,
        readCutoutStrokes(followed.value(QLatin1String("cutoutStrokes")).toArray(), strokeCaches),
        readCutoutTracking(followed.value(QLatin1String("cutoutTracking")).toObject()), 1500, strokeCaches);
    // Dividing the weighted sum by the plain sum gives the coverage's mean x; on the moved square
    // that is 70 + 60 * 1.5 = 160.
    double sum = 0;
    double weighted = 0;
    for (int y = 0; y < coverage.height(); ++y) {
        for (int x = 0; x < coverage.width(); ++x) {
            const int value = coverage.constScanLine(y)[x];
            sum += value;
            weighted += value * x;
        }
    }
    // Empty coverage would make the division below 0 / 0.
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(weighted / sum, 70 + 90, 12);

    // Unchanged inputs take the shortcut: applied at once, no job.
    ASSERT_TRUE(editor->setClipTransform({{QStringLiteral("cutoutApplied"), false}}));
    ASSERT_TRUE(editor->applyCustomCutout());
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("sq")));
    EXPECT_TRUE(editor.visual().value(QLatin1String("cutoutApplied")).toBool());
    EXPECT_EQ(editor.visual().value(QLatin1String("cutoutTracking")), followed.value(QLatin1String("cutoutTracking")));
}

TEST_F(MatteJobs, AResultLandsOnTheTimelineItStartedOn)
{
    SquareEditor editor(squareProject(video));
    const QString started = editor.current().timelineId;
    editor->selectClip(0);
    ASSERT_TRUE(editor->startMaskTracking(QStringLiteral("r"), 0));
    ASSERT_TRUE(editor->addTimeline());
    const QString active = editor.current().timelineId;
    ASSERT_NE(active, started);
    // Waits for the threads alone: the clip that started the job is not on the timeline now
    // active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->findChildren<QThread*>().isEmpty(); }, 60000));
    EXPECT_EQ(editor.current().timelineId, active);
    EXPECT_TRUE(editor.current().clips.isEmpty());
    // The result can be read here only after switching back, as visual() looks at the active
    // timeline.
    ASSERT_TRUE(editor->switchTimeline(started));
    EXPECT_FALSE(editor.visual().value(QLatin1String("maskTracking")).toObject().isEmpty());
}

TEST_F(MatteJobs, ACancelledJobChangesNothing)
{
    SquareEditor editor(squareProject(video));
    const Project before = editor.current();
    editor->selectClip(0);
    ASSERT_TRUE(editor->startMaskTracking(QStringLiteral("r"), 0));
    // Cancelling may strike before or during the work; either way no curve, error or undo step may
    // remain.
    editor->cancelSelectedOperations();
    ASSERT_TRUE(editor.settled());
    EXPECT_TRUE(editor.current() == before);
    EXPECT_EQ(editor.failure(), QString());
    EXPECT_EQ(editor.undoDepth(), 0);
}

TEST_F(MatteJobs, ADecoderThatNeverStartsIsReported)
{
    SquareEditor editor(squareProject(video));
    const Project before = editor.current();
    // Set after SetUp has made the video, so that the jobs and not the fixture meet the absent
    // decoder.
    test::ScopedEnvironment missing("TESK_FFMPEG", "/nonexistent/ffmpeg");
    editor->selectClip(0);
    ASSERT_TRUE(editor->startMaskTracking(QStringLiteral("r"), 0));
    ASSERT_TRUE(editor.settled());
    EXPECT_EQ(editor.failure(), QStringLiteral("无法启动跟踪解码器"));
    // The other clip, so the second message is read from an operation of its own.
    editor->selectClip(1);
    ASSERT_TRUE(editor->appendMatteStroke(
        QStringLiteral("cutout"), QStringLiteral("brush"), {QVariant(QVariantList{0.2, 0.5})}, 12));
    ASSERT_TRUE(editor->applyCustomCutout());
    ASSERT_TRUE(editor.settled(QStringLiteral("other")));
    EXPECT_EQ(editor.failure(QStringLiteral("other")), QStringLiteral("无法启动抠像跟随分析"));
    EXPECT_TRUE(editor.visual().value(QLatin1String("maskTracking")).toObject().isEmpty());
}

TEST_F(MatteJobs, TwoJobsNeverRunAtOnce)
{
    SquareEditor editor(squareProject(video));
    editor->selectClip(0);
    ASSERT_TRUE(editor->startMaskTracking(QStringLiteral("r"), 0));
    editor->selectClip(1);
    ASSERT_TRUE(editor->startMaskTracking(QStringLiteral("r"), 0));
    // Sampled each time the wait polls: 2 would mean an overlap, and 0 that no thread was seen
    // running at all.
    int mostAtOnce = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int running = 0;
            for (QThread* thread : editor->findChildren<QThread*>())
                running += thread->isRunning() ? 1 : 0;
            mostAtOnce = std::max(mostAtOnce, running);
            return editor->findChildren<QThread*>().isEmpty();
        },
        60000));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_FALSE(editor.visual(QStringLiteral("sq")).value(QLatin1String("maskTracking")).toObject().isEmpty());
    EXPECT_FALSE(editor.visual(QStringLiteral("other")).value(QLatin1String("maskTracking")).toObject().isEmpty());
}

// A light 200 × 150 picture with a dark square over [60, 120) × [40, 100), as a still asset of a
// 3 s clip whose cut-out is on; `strokes` already drawn.
Project stillProject(const QString& path, const QJsonArray& strokes = {})
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(230, 220, 200));
    QPainter painter(&picture);
    painter.fillRect(QRect(60, 40, 60, 60), QColor(30, 40, 120));
    painter.end();
    EXPECT_TRUE(picture.save(path));
    Project project;
    project.assets = {test::TestAsset(QStringLiteral("still"), path).lasting(5000).picture(200, 150).rate(30).still()};
    Clip clip = makeClip(QStringLiteral("still"), 0, 3000);
    // The id that SquareEditor's methods take by default.
    clip.id = QStringLiteral("sq");
    clip.transform.visual.insert(QStringLiteral("cutoutEnabled"), true);
    clip.transform.visual.insert(QStringLiteral("cutoutStrokes"), strokes);
    project.clips = {clip};
    EXPECT_TRUE(project.valid());
    return project;
}

QVariantList squareStroke()
{
    // On the 200 x 150 picture these are the points (80, 60) and (100, 67.5), both inside the dark
    // square.
    return {QVariant(QVariantList{0.4, 0.4}), QVariant(QVariantList{0.5, 0.45})};
}

TEST_F(MatteJobs, ASmartStrokeOverAnObjectGetsItsMask)
{
    // Declared before the editor and so destroyed after it; the picture stays on disk as long as
    // the editor lives.
    QTemporaryDir media;
    // A vision service without its interpreter: the object selection finds the square.
    test::ScopedEnvironment vision("TESK_VISION_ROOT", media.path().toUtf8());
    SquareEditor editor(stillProject(media.filePath(QStringLiteral("still.png"))));
    editor->selectClip(0);
    editor->seekTimeline(100);
    ASSERT_TRUE(editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("smartBrush"), squareStroke(), 8));
    ASSERT_TRUE(editor.settled());
    ASSERT_EQ(editor.failure(), QString());
    const QJsonArray strokes = editor.visual().value(QLatin1String("cutoutStrokes")).toArray();
    ASSERT_EQ(strokes.size(), 1);
    QImage mask;
    ASSERT_TRUE(mask.loadFromData(
        QByteArray::fromBase64(strokes.at(0).toObject().value(QLatin1String("mask")).toString().toLatin1()), "PNG"));
    // (90, 70) lies in the dark square and (10, 10) in the background; the mask carries its
    // selection in the alpha channel.
    EXPECT_GT(qAlpha(mask.pixel(90, 70)), 200);
    EXPECT_EQ(qAlpha(mask.pixel(10, 10)), 0);
    EXPECT_FALSE(editor.visual().value(QLatin1String("cutoutApplied")).toBool(true));
    // The stroke and the mask found for it form one undo step.
    EXPECT_EQ(editor.undoDepth(), 1);
    // The identified cut-out of a still picture applies at once.
    EXPECT_TRUE(editor->applyCustomCutout());
    EXPECT_TRUE(editor.visual().value(QLatin1String("cutoutApplied")).toBool());
}

TEST_F(MatteJobs, TheHundredTwentyNinthSmartStrokeIsRefused)
{
    QTemporaryDir media;
    test::ScopedEnvironment vision("TESK_VISION_ROOT", media.path().toUtf8());
    QJsonArray full;
    for (int i = 0; i < 128; ++i)
        full.append(QJsonObject{{QStringLiteral("points"), QJsonArray{QJsonArray{0.1, 0.1}}},
            {QStringLiteral("size"), 5}, {QStringLiteral("erase"), false}, {QStringLiteral("smart"), false}});
    SquareEditor editor(stillProject(media.filePath(QStringLiteral("still.png")), full));
    editor->selectClip(0);
    // The call itself succeeds, since the refusal shows up when the job has run; the full list of
    // 128 then stays as it was.
    ASSERT_TRUE(editor->appendMatteStroke(QStringLiteral("cutout"), QStringLiteral("smartBrush"), squareStroke(), 8));
    ASSERT_TRUE(editor.settled());
    EXPECT_EQ(editor.failure(), QStringLiteral("选区目标已改变"));
    EXPECT_EQ(editor.visual().value(QLatin1String("cutoutStrokes")).toArray(), full);
}

TEST_F(MatteJobs, ApplyingAVideoCutoutIdentifiesItsSmartStrokesThenFollowsThem)
{
    QTemporaryDir media;
    test::ScopedEnvironment vision("TESK_VISION_ROOT", media.path().toUtf8());
    Project project = squareProject(video);
    // Marked smart but without a mask, so it has to be identified before it can be followed.
    project.clips[0].transform.visual.insert(QStringLiteral("cutoutStrokes"),
        QJsonArray{QJsonObject{{QStringLiteral("referenceTime"), 0},
            {QStringLiteral("points"), QJsonArray{QJsonArray{0.21, 0.48}, QJsonArray{0.23, 0.52}}},
            {QStringLiteral("size"), 6}, {QStringLiteral("erase"), false}, {QStringLiteral("smart"), true}}});
    SquareEditor editor(project);
    editor->selectClip(0);
    editor->seekTimeline(0);
    ASSERT_TRUE(editor->applyCustomCutout());
    // Waits for the tracking, which the second stage adds, or for an error that ends the wait
    // early.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !editor.visual().value(QLatin1String("cutoutTracking")).toObject().isEmpty()
                || !editor.failure().isEmpty();
        },
        60000));
    ASSERT_EQ(editor.failure(), QString());
    const QJsonObject stroke = editor.visual().value(QLatin1String("cutoutStrokes")).toArray().at(0).toObject();
    EXPECT_TRUE(stroke.contains(QLatin1String("mask")));
    EXPECT_TRUE(editor.visual().value(QLatin1String("cutoutApplied")).toBool());
}

} // namespace
} // namespace tesk
