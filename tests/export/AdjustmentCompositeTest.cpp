/*
 * Builds a small red project with an adjustment layer and checks it at three levels: the bake
 * plan, the baked files, and the exported video read back frame by frame. SetUp makes the two-clip
 * project, which the tests then alter before planning, baking or exporting it. Colours are
 * compared within tolerances because the pictures pass through blending and video encoding. The
 * last test drops the layer and compares a clip's own grade with what paintVisualLayer draws.
 */
#include "ExportJobSpy.h"
#include "VideoTestSupport.h"
#include "export/BakedLayers.h"
#include "export/ExportJob.h"
#include "render/RenderCaches.h"
#include "render/VisualEffects.h"

#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// A red clip for the first second on lane 0, and an adjustment layer on lane 1 from 500 ms
// that turns the picture beneath it into a half-size, half-opacity transition over black (its
// effect entry is switched off, so only its kind counts).
class AdjustmentCompositeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        red = colourVideo(QStringLiteral("red"), 2);
        ASSERT_TRUE(QFileInfo(red).size() > 0);
        project = redCanvas(red);
        // Start times and lanes place the clips here, so the layer can overlap the red clip
        // instead of following it.
        project.positioned = true;
        project.videoLaneCount = 2;
        project.clips[0].startMs = 0;
        // Source range 0 to 500 ms placed at 500 ms: the layer ends at 1000 ms, together with the
        // red clip.
        Clip adjustment = mainClip(QStringLiteral("red"), 0, 500, 500);
        adjustment.lane = 1;
        adjustment.transform.scaleX = 0.5;
        adjustment.transform.scaleY = 0.5;
        adjustment.transform.visual
            = QJsonObject{{QStringLiteral("gradeAdjustmentLayer"), true}, {QStringLiteral("opacity"), 50},
                {QStringLiteral("clipEffects"),
                    QJsonArray{QJsonObject{{QStringLiteral("id"), "fx"}, {QStringLiteral("type"), 0},
                        {QStringLiteral("start"), 0}, {QStringLiteral("end"), 500}, {QStringLiteral("enabled"), false},
                        {QStringLiteral("resourceKind"), "transition"}}}}};
        project.clips << adjustment;
        // Checked here so that a rejected project shows up as a setup failure and not as a
        // puzzling bake result.
        ASSERT_TRUE(project.valid());
    }

    // Frames 5 (before the adjustment) and 20 (under it) of a 320×240 video.
    void expectComposite(const QString& path)
    {
        // At 30 frames a second, frame 5 lies at about 167 ms and frame 20 at about 667 ms, on
        // either side of the layer's start at 500 ms (frame 15).
        const QImage before = videoFrame(path, 5, 320, 240);
        const QImage under = videoFrame(path, 20, 320, 240);
        ASSERT_FALSE(before.isNull());
        ASSERT_FALSE(under.isNull());
        EXPECT_GT(before.pixelColor(10, 10).red(), 200) << "the whole canvas is red before the layer";
        EXPECT_GT(before.pixelColor(160, 120).red(), 200);
        // The transition applies its own opacity once, over black: half red inside, black around.
        const QColor centre = under.pixelColor(160, 120);
        // Half of 255 is about 128. Opacity applied twice would give about 64, well below the
        // accepted 104 to 152.
        EXPECT_NEAR(centre.red(), 128, 24);
        EXPECT_LT(centre.green(), 30);
        // The half-size picture covers x 80 to 240 and y 60 to 180 of the 320×240 canvas, so the
        // centre is inside it and 10,10 is outside.
        EXPECT_LT(under.pixelColor(10, 10).red(), 30);
    }

    // Exports the project to `target` and waits for the job to complete.
    void exportTo(const QString& target)
    {
        ExportJob job;
        // The spy is attached before start, so a failure reported during start itself is also
        // recorded.
        ExportJobSpy spy(job);
        ASSERT_TRUE(job.start(project, target, {})) << spy.failures.join(QStringLiteral("|")).toStdString();
        ASSERT_TRUE(spy.waitForEnd(120000));
        ASSERT_EQ(spy.completedPaths, QStringList{target}) << spy.failures.value(0).toStdString();
    }

    QString red;
    Project project;
    QTemporaryDir out;
};

TEST_F(AdjustmentCompositeTest, AnyAdjustmentLayerBakesEveryPictureClipAndTheComposite)
{
    project.clips[1].enabled = false;
    Clip hidden = project.clips[0];
    // Baked files are keyed by clip id, so the copy gets an id of its own.
    hidden.id = QStringLiteral("off");
    hidden.enabled = false;
    project.clips << hidden;
    const BakePlan plan = bakePlan(project);
    EXPECT_TRUE(plan.composite) << "even a disabled adjustment layer composes";
    // The entries are indexes into project.clips: 0 is the red clip, 1 the adjustment layer and 2
    // the disabled copy.
    EXPECT_EQ(plan.clips, QList<int>{0}) << "adjustment layers and disabled clips are not baked";
    // One second of the red clip at 30 frames, plus one second of composite.
    EXPECT_DOUBLE_EQ(plan.frameTotal, 30 + 30);

    // With the layer gone, the enabled red clip needs no baking either, so the plan becomes empty.
    project.clips.removeAt(1);
    EXPECT_FALSE(bakePlan(project).composite);
    EXPECT_TRUE(bakePlan(project).clips.isEmpty());
}

TEST_F(AdjustmentCompositeTest, TheCompositeStacksLanesAndAppliesTheLayerWhereItRuns)
{
    std::atomic_bool stop{false};
    // Stays empty unless the finished callback runs, which tells a completed bake from a failed
    // one. The failure text is then printed by the assertion.
    std::optional<BakedFiles> baked;
    QString failure;
    double lastProgress = 0;
    const BakeReports reports{[&](double p) { lastProgress = p; }, [&](const BakedFiles& files) { baked = files; },
        [&](const QString& message) { failure = message; }};
    runBake(project, out.path(), stop, reports);
    ASSERT_TRUE(baked) << failure.toStdString();
    const QString composite = baked->composite;
    EXPECT_EQ(composite, out.path() + QStringLiteral("/composite.mkv"));
    EXPECT_EQ(baked->clips.keys(), QStringList{project.clips[0].id});
    EXPECT_GT(lastProgress, 0.9);
    const QJsonObject stream = probe(composite).value(QLatin1String("streams")).toArray().at(0).toObject();
    EXPECT_EQ(stream.value(QLatin1String("codec_name")).toString(), QStringLiteral("ffv1"));
    EXPECT_EQ(stream.value(QLatin1String("width")).toInt(), 320);
    expectComposite(composite);
}

TEST_F(AdjustmentCompositeTest, AStopDuringTheCompositeEndsTheRunWithoutASignal)
{
    // Atomic because the bake reads the flag while the progress callback sets it.
    std::atomic_bool stop{false};
    bool signalled = false;
    // The clip layer is the first half of the frame total: past it the composite runs.
    const BakeReports reports{[&](double p) {
                                  if (p > 0.6)
                                      stop = true;
                              },
        [&](const BakedFiles&) { signalled = true; }, [&](const QString&) { signalled = true; }};
    runBake(project, out.path(), stop, reports);
    // Proves that progress did pass 0.6, so the bake was cut short in the composite half, after
    // the clip's 30 of 60 frames. Without this check, a run that never got there could not be told
    // apart.
    EXPECT_TRUE(stop);
    EXPECT_FALSE(signalled);
}

TEST_F(AdjustmentCompositeTest, AnExportWithAnAdjustmentLayerShowsTheComposite)
{
    const QString target = QDir(out.path()).filePath(QStringLiteral("adjusted.mp4"));
    exportTo(target);
    // A failed ASSERT inside exportTo returns from that helper alone, so the caller has to check
    // before it reads the file.
    if (!HasFatalFailure())
        expectComposite(target);
}

TEST_F(AdjustmentCompositeTest, AnOrdinaryAdjustmentLayerGradesTheExportedComposite)
{
    // The same layer without its transition and with an inverting look: cyan where it runs.
    Clip& adjustment = project.clips[1];
    // Back to full size, so the grade covers the whole canvas. Replacing the visual object below
    // also drops the opacity and the transition entry.
    adjustment.transform.scaleX = 1;
    adjustment.transform.scaleY = 1;
    adjustment.transform.visual = QJsonObject{{QStringLiteral("gradeAdjustmentLayer"), true},
        {QStringLiteral("gradeAdjustEnabled"), true}, {QStringLiteral("gradeLookMode"), 5}};
    ASSERT_TRUE(project.valid());
    const QString target = QDir(out.path()).filePath(QStringLiteral("graded.mp4"));
    exportTo(target);
    ASSERT_FALSE(HasFatalFailure());
    const QImage before = videoFrame(target, 5, 320, 240);
    const QImage under = videoFrame(target, 20, 320, 240);
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(under.isNull());
    EXPECT_GT(before.pixelColor(160, 120).red(), 200);
    EXPECT_LT(before.pixelColor(160, 120).green(), 40);
    const QColor centre = under.pixelColor(160, 120);
    // Inverting red (255, 0, 0) gives cyan (0, 255, 255); the bounds leave room for encoding loss.
    EXPECT_LT(centre.red(), 40);
    EXPECT_GT(centre.green(), 200);
    EXPECT_GT(centre.blue(), 200);
}

TEST_F(AdjustmentCompositeTest, AClipsOwnGradeExportsAsTheMonitorPaintsIt)
{
    RenderCaches caches;
    // Removes the adjustment layer, so the clip's own grade is the one thing that changes the
    // colour.
    project.clips.removeAt(1);
    Clip& clip = project.clips[0];
    clip.transform.visual
        = QJsonObject{{QStringLiteral("gradeAdjustEnabled"), true}, {QStringLiteral("gradeTemperature"), -60},
            {QStringLiteral("gradeSaturation"), -40}, {QStringLiteral("gradeBrightness"), 15}};
    ASSERT_TRUE(project.valid());
    const QString target = QDir(out.path()).filePath(QStringLiteral("own.mp4"));
    exportTo(target);
    ASSERT_FALSE(HasFatalFailure());
    const QImage frame = videoFrame(target, 5, 320, 240);
    ASSERT_FALSE(frame.isNull());

    // The monitor's layer painter on the same red picture.
    QImage red(320, 240, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QImage monitor(320, 240, QImage::Format_ARGB32_Premultiplied);
    // An opaque black base, so the pixel read back is a final colour with no transparency in it.
    monitor.fill(Qt::black);
    {
        QPainter painter(&monitor);
        paintVisualLayer(&painter, red, clip.transform, QSize(320, 240), QSize(), nullptr, caches, false);
    }
    const QColor expected = monitor.pixelColor(160, 120);
    // Ungraded red is 255. Without this check the test would also pass if the grade had no effect
    // in either the painter or the export.
    ASSERT_LT(expected.red(), 200) << "the grade shows in the monitor";
    const QColor exported = frame.pixelColor(160, 120);
    // The 16 levels of tolerance absorb the lossy encoding and the colour conversion of the
    // exported frame.
    EXPECT_NEAR(exported.red(), expected.red(), 16);
    EXPECT_NEAR(exported.green(), expected.green(), 16);
    EXPECT_NEAR(exported.blue(), expected.blue(), 16);
}

} // namespace
