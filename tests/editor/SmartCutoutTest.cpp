/*
 * Checks the smart cut-out by driving its steps in the order an edit takes them. smartStart turns
 * a playhead time and a request into a start, or nothing when the clip shows no picture there.
 * identify fills a SelectionResult with strokes that carry their masks, from the picture alone or
 * from a saved people matte. applySelection then writes those strokes into the project and returns
 * an error text, empty on success. These tests hand identify pictures drawn in memory, so only the
 * last test, for grabFrame, runs ffmpeg.
 */
#include "editor/People/SmartCutout.h"
#include "../media/MediaFixtures.h"
#include "../render/BeautyFixtures.h"
#include "EditorTestSupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using namespace smartcutout;

// Passed wherever a call can be cancelled, so a run here ends only by its own result.
const Cancelled never = [] { return false; };

// Points are fractions of the picture's width and height. With "smart" set and no "mask" yet, the
// stroke counts as one still waiting to be identified.
QJsonObject smartStroke(QJsonArray points, double size = 8)
{
    return QJsonObject{{QStringLiteral("referenceTime"), 0}, {QStringLiteral("points"), points},
        {QStringLiteral("size"), size}, {QStringLiteral("erase"), false}, {QStringLiteral("smart"), true}};
}

// Masks are stored as base64 PNG text. A missing key or unreadable data gives a null picture, so
// compare the size before reading pixels.
QImage decodedMask(const QJsonObject& stroke, const char* key = "mask")
{
    QImage picture;
    picture.loadFromData(QByteArray::fromBase64(stroke.value(QLatin1String(key)).toString().toLatin1()), "PNG");
    return picture;
}

// A light 200 × 150 picture with a dark square over [60, 120) × [40, 100).
QImage squarePicture()
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(230, 220, 200));
    QPainter painter(&picture);
    painter.fillRect(QRect(60, 40, 60, 60), QColor(30, 40, 120));
    return picture;
}

TEST(SmartCutout, TheRequestNeedsThePlayheadInsideTheClip)
{
    Project project = projectWithClips(1);
    project.clips[0].inMs = 1000;
    project.clips[0].outMs = 3000;
    // The time returned is source time: inMs 1000 plus 700 gives 1700. The clip lasts 2000 ms, so
    // 1999 is the last offset that has a picture and 2000 is already outside.
    EXPECT_EQ(smartStart(project, 0, 700, {})->time, 1700);
    EXPECT_EQ(smartStart(project, 0, 1999, {})->time, 2999);
    EXPECT_FALSE(smartStart(project, 0, 2000, {}));
    EXPECT_FALSE(smartStart(project, 0, -1, {}));
    project.clips[0].reversed = true;
    // outMs is exclusive, so a reversed clip shows source time 2999 at offset 0, and offset 700
    // gives 2299.
    EXPECT_EQ(smartStart(project, 0, 700, {})->time, 3000 - 700 - 1);
    project.assets[0].audioOnly = true;
    EXPECT_FALSE(smartStart(project, 0, 700, {}));
}

TEST(SmartCutout, AStrokeOverAnObjectGetsItsMask)
{
    Project project = projectWithClips(1);
    project.assets[0].stillImage = true;
    // On the 200 × 150 picture these points are (80, 60) and (100, 67.5), both on the dark square.
    const QJsonObject stroke = smartStroke(QJsonArray{QJsonArray{0.4, 0.4}, QJsonArray{0.5, 0.45}});
    const SmartStart start = *smartStart(project, 0, 100, stroke);
    SelectionResult result;
    identify(result, squarePicture(), start, {}, never);
    ASSERT_EQ(result.error, QString());
    ASSERT_EQ(result.strokes.size(), 1);
    const QJsonObject identified = result.strokes.at(0).toObject();
    // Everything else of the stroke is carried through.
    for (const char* key : {"points", "size", "erase", "smart", "referenceTime"})
        EXPECT_EQ(identified.value(QLatin1String(key)), stroke.value(QLatin1String(key))) << key;
    const QImage mask = decodedMask(identified);
    ASSERT_EQ(mask.size(), QSize(200, 150));
    EXPECT_GT(qAlpha(mask.pixel(90, 70)), 200);
    EXPECT_EQ(qAlpha(mask.pixel(10, 10)), 0);
    // Coverage is written to the colour as well as to the alpha, so reading either gives the same
    // value at this pixel.
    EXPECT_EQ(qRed(mask.pixel(90, 70)), qAlpha(mask.pixel(90, 70)));
    EXPECT_EQ(decodedMask(identified, "previewMask").size(), QSize(200, 150));

    // A stroke without points stops the run: nothing comes back, and nothing is said.
    SelectionResult empty;
    identify(empty, squarePicture(), *smartStart(project, 0, 100, smartStroke({})), {}, never);
    EXPECT_TRUE(empty.strokes.isEmpty());
    EXPECT_EQ(empty.error, QString());
}

TEST(SmartCutout, AnUpgradeIdentifiesOnlyTheStrokesThatWait)
{
    Project project = projectWithClips(1);
    project.assets[0].stillImage = true;
    QJsonObject done = smartStroke(QJsonArray{QJsonArray{0.1, 0.1}});
    done.insert(QStringLiteral("mask"), QStringLiteral("AAAA"));
    QJsonObject plain = smartStroke(QJsonArray{QJsonArray{0.2, 0.2}});
    plain.insert(QStringLiteral("smart"), false);
    const QJsonObject waiting = smartStroke(QJsonArray{QJsonArray{0.45, 0.45}});
    project.clips[0].transform.visual.insert(QStringLiteral("cutoutStrokes"), QJsonArray{done, plain, waiting});
    SelectionResult result;
    // An upgrade request has no points of its own; the strokes come from the clip. The result
    // keeps the finished and plain strokes unchanged and in place, because applySelection later
    // swaps the whole list for it.
    identify(result, squarePicture(), *smartStart(project, 0, 100, {{QStringLiteral("upgrade"), true}}), {}, never);
    ASSERT_EQ(result.strokes.size(), 3);
    EXPECT_EQ(result.strokes.at(0).toObject(), done);
    EXPECT_EQ(result.strokes.at(1).toObject(), plain);
    EXPECT_TRUE(result.strokes.at(2).toObject().contains(QLatin1String("mask")));
}

TEST(SmartCutout, APersonIsTakenFromThePeopleAnalysis)
{
    // A person whose matte is soft (200) over the left half of a 100 × 80 frame, inside a body box.
    QImage alpha(100, 80, QImage::Format_Grayscale8);
    alpha.fill(0);
    QPainter painter(&alpha);
    painter.fillRect(QRect(10, 10, 40, 60), QColor(200, 200, 200));
    // A second, fully opaque matte, separated from the person by the empty columns 50 to 69.
    painter.fillRect(QRect(70, 10, 20, 60), QColor(255, 255, 255));
    painter.end();
    const QJsonObject record{{QStringLiteral("faces"), QJsonArray()},
        {QStringLiteral("bodies"),
            QJsonArray{
                QJsonObject{{QStringLiteral("id"), "b"}, {QStringLiteral("bbox"), QJsonArray{0.1, 0.15, 0.4, 0.7}}}}}};
    const beautytest::Vision vision(record);
    ASSERT_TRUE(alpha.save(vision.path() + QStringLiteral("/0000000.alpha.png")));

    Project project = projectWithClips(1);
    project.assets[0].stillImage = true;
    project.clips[0].transform.visual.insert(QStringLiteral("visionData"), vision.path());
    QImage frame(100, 80, QImage::Format_RGB32);
    // A uniform frame offers no object to find, so a mask value of 200 has to come from the saved
    // matte, softness included.
    frame.fill(Qt::gray);
    SelectionResult result;
    identify(result, frame, *smartStart(project, 0, 0, smartStroke(QJsonArray{QJsonArray{0.3, 0.5}})), {}, never);
    ASSERT_EQ(result.strokes.size(), 1);
    const QImage mask = decodedMask(result.strokes.at(0).toObject());
    EXPECT_EQ(qAlpha(mask.pixel(30, 40)), 200);
    // The other matte is not connected to the stroke.
    EXPECT_EQ(qAlpha(mask.pixel(80, 40)), 0);

    // Beside the person the object selection takes over.
    const QImage region = portraitRegion(alpha, visionFrame(record), frame.size(), QJsonArray{0.6, 0.5}, never);
    EXPECT_TRUE(region.isNull());
    EXPECT_FALSE(portraitRegion(alpha, visionFrame(record), frame.size(), QJsonArray{0.3, 0.5}, never).isNull());
    // The matte alone is not enough: without a body in the vision frame there is no region, even
    // for a point on the person.
    EXPECT_TRUE(portraitRegion(alpha, VisionFrame(), frame.size(), QJsonArray{0.3, 0.5}, never).isNull());
    QImage everything(100, 80, QImage::Format_Grayscale8);
    everything.fill(250);
    EXPECT_TRUE(almostAllForeground(everything));
    // The two mattes cover 2400 + 1200 of 8000 pixels, 45 percent, far from a full frame.
    EXPECT_FALSE(almostAllForeground(alpha));
}

TEST(SmartCutout, TheResultGoesWhereTheRequestAsked)
{
    Project project = projectWithClips(1);
    const QString id = project.clips[0].id;
    QJsonObject identified = smartStroke(QJsonArray{QJsonArray{0.5, 0.5}});
    identified.insert(QStringLiteral("mask"), QStringLiteral("AAAA"));

    Project appended = project;
    // The target name and the flag after it choose the destination: "cutout" with false is the
    // clip's own cut-out, a shape's id with true is a shape of the grade's mask.
    ASSERT_EQ(applySelection(appended, id, QStringLiteral("cutout"), false, identified, {identified}), QString());
    EXPECT_EQ(
        appended.clips[0].transform.visual.value(QLatin1String("cutoutStrokes")).toArray(), QJsonArray{identified});
    // The default of true makes a missing key fail, so the append must really write false.
    EXPECT_FALSE(appended.clips[0].transform.visual.value(QLatin1String("cutoutApplied")).toBool(true));

    Project upgraded = appended;
    const QJsonArray all{identified, identified};
    ASSERT_EQ(applySelection(upgraded, id, QStringLiteral("cutout"), false, {{"upgrade", true}}, all), QString());
    // The list held one stroke before. Appending would leave three, so finding exactly these two
    // shows that an upgrade replaces the list. It also marks the cut-out as applied.
    EXPECT_EQ(upgraded.clips[0].transform.visual.value(QLatin1String("cutoutStrokes")).toArray(), all);
    EXPECT_TRUE(upgraded.clips[0].transform.visual.value(QLatin1String("cutoutApplied")).toBool());

    // A full cut-out takes no 129th stroke.
    QJsonArray full;
    for (int i = 0; i < kMaxSmartStrokes; ++i)
        full.append(identified);
    Project crowded = project;
    crowded.clips[0].transform.visual.insert(QStringLiteral("cutoutStrokes"), full);
    EXPECT_EQ(applySelection(crowded, id, QStringLiteral("cutout"), false, identified, {identified}),
        QStringLiteral("选区目标已改变"));

    // A shape of the grade's mask, and a shape that is gone.
    Project shaped = project;
    shaped.clips[0].transform.visual.insert(QStringLiteral("gradeMaskShapes"),
        QJsonArray{QJsonObject{{QStringLiteral("id"), "g"}, {QStringLiteral("type"), "cutout"}}});
    ASSERT_EQ(applySelection(shaped, id, QStringLiteral("g"), true, identified, {identified}), QString());
    EXPECT_EQ(shaped.clips[0]
                  .transform.visual.value(QLatin1String("gradeMaskShapes"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QLatin1String("strokes"))
                  .toArray(),
        QJsonArray{identified});
    // The same id without the flag is not looked up among the grade's shapes, so the target counts
    // as gone.
    EXPECT_EQ(applySelection(shaped, id, QStringLiteral("g"), false, identified, {identified}),
        QStringLiteral("选区目标已改变"));
    EXPECT_EQ(
        applySelection(project, QStringLiteral("gone"), QStringLiteral("cutout"), false, identified, {identified}),
        QStringLiteral("选区目标已改变"));
}

TEST(SmartCutout, AVideoFrameIsGrabbedByFfmpeg)
{
    const QString video = testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    SmartStart start;
    start.clip = makeClip(QStringLiteral("a"), 0, 1000);
    start.assetPath = video;
    start.time = 500;
    QString error;
    EXPECT_EQ(grabFrame(ExportJob::executable(), start, never, error).size(), QSize(320, 240));
    EXPECT_EQ(error, QString());
    // A program that cannot be started and a source that cannot be read give different messages.
    // The error still holds the first message when the last call begins, so that call must
    // overwrite it.
    EXPECT_TRUE(grabFrame(QStringLiteral("/nonexistent/ffmpeg"), start, never, error).isNull());
    EXPECT_EQ(error, QStringLiteral("无法读取当前画面"));
    start.assetPath = QStringLiteral("/nonexistent/clip.mp4");
    EXPECT_TRUE(grabFrame(ExportJob::executable(), start, never, error).isNull());
    EXPECT_EQ(error, QStringLiteral("当前画面读取失败"));
}

} // namespace
} // namespace tesk
