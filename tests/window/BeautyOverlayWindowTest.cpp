/*
 * Opens a one-clip project with a prepared detection record in a real editor window and drives its
 * beauty page with simulated mouse input. Expected places are written in pixels of a 320×240 frame
 * and turned into window points by the helpers, so the overlay may have any size on screen.
 * Results are read from the editor controller and its history capture instead of the overlay. The
 * steps depend on their order: the drag works on the face that the last click leaves selected.
 */
#include "../media/MediaFixtures.h"
#include "../render/BeautyFixtures.h"
#include "EditorWindowRun.h"

#include <QQmlError>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// The record's boxes and the clicks share this pixel space; centreOfBox divides by it to get
// fractions.
const QSizeF kFrame(320, 240);

// Faces "f1" (left) and "f2" (right) above body "b", in a still result for the whole clip.
QJsonObject peopleRecord()
{
    // The boxes leave gaps between them: x runs 30–110 for f1, 120–200 for the body and 210–290
    // for f2. A click at the centre of one therefore lies outside the other two.
    return {{"faces",
                QJsonArray{tesk::beautytest::faceIn(QRectF(30, 40, 80, 100), kFrame, QStringLiteral("f1")),
                    tesk::beautytest::faceIn(QRectF(210, 40, 80, 100), kFrame, QStringLiteral("f2"))}},
        {"bodies", QJsonArray{tesk::beautytest::bodyIn(QRectF(120, 60, 80, 170), kFrame, {})}}};
}

// The point of the overlay at fractions (fx, fy) of the picture, in window coordinates.
QPoint at(QQuickItem* overlay, double fx, double fy)
{
    return overlay->mapToScene(QPointF(fx * overlay->width(), fy * overlay->height())).toPoint();
}

QPoint centreOfBox(QQuickItem* overlay, const QRectF& box)
{
    // For the box (30, 40, 80, 100) the centre is (70, 90), so the fractions are 70/320 = 0.21875
    // and 90/240 = 0.375; on an overlay 640 wide that is x = 140.
    return at(overlay, box.center().x() / kFrame.width(), box.center().y() / kFrame.height());
}

} // namespace

// On the beauty page the monitor's overlay drives the real controller: clicks select faces
// (Ctrl adds or removes), a click beside every target clears the selection, and a warping drag
// on a selected face stores one stroke as one undo step.
TEST(BeautyOverlayWindow, ClicksSelectTargetsAndADragIsOneStroke)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    const tesk::beautytest::Vision vision(peopleRecord());
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("beauty/beauty.tesk"));
    tesk::Project project;
    project.positioned = true;
    project.assets = {tesk::test::fixtureVideoAsset(video)};
    tesk::Clip clip = tesk::makeClip(QStringLiteral("a"), 0, 800);
    clip.id = QStringLiteral("c");
    clip.startMs = 0;
    // The clip refers to the record by its path, so `vision` is declared before the window run and
    // outlives it.
    clip.transform.visual = QJsonObject{{"beautyEnabled", true}, {"bodyEnabled", true}, {"visionData", vision.path()}};
    project.clips = {clip};
    ASSERT_TRUE(tesk::test::saveFixtureProject(path, project));

    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    // Connected only after the window has opened, so this gathers the QML warnings raised by the
    // steps below.
    QStringList messages;
    QObject::connect(&run.engine, &QQmlEngine::warnings, &run.engine, [&messages](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            messages.append(error.toString());
    });
    // 200 ms lies inside the clip's 0–800 ms, so the playhead stands on the clip whose faces are
    // clicked.
    run.editor.seekTimeline(200);
    run.editor.selectClip(0, false);
    QQuickItem* beautyTab = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            // The tab is looked up anew on each poll because it may not exist yet. A place right
            // of 0 shows the row has been laid out; before that, a click could land on another
            // tab.
            beautyTab = run.item(QStringLiteral("pictureInspectorTabs-3"));
            return beautyTab && beautyTab->isVisible() && beautyTab->x() > 0;
        },
        60000));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(beautyTab));
    QQuickItem* overlay = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            // The marker of f2 must exist too, so clicking starts only once the record's targets
            // are on the overlay.
            overlay = run.item(QStringLiteral("previewBeautyOverlay"));
            return overlay && overlay->isVisible() && overlay->width() > 50
                && run.item(QStringLiteral("beautyTarget-faces-f2")) != nullptr;
        },
        60000));
    // Two faces and one body.
    ASSERT_EQ(run.editor.beautyTargets().size(), 3);

    const QRectF left(30, 40, 80, 100);
    const QRectF right(210, 40, 80, 100);
    const auto faces = [&] { return run.editor.selectedBeautyIds(QStringLiteral("faces")); };
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOfBox(overlay, left));
    ASSERT_TRUE(waitFor([&] { return faces() == QStringList{"f1"}; }, 60000)) << faces().join(',').toStdString();
    // Ctrl toggles one face and keeps the rest: f1 becomes f1 and f2, then the next Ctrl click on
    // f1 leaves f2.
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, centreOfBox(overlay, right));
    ASSERT_TRUE(waitFor([&] { return faces() == (QStringList{"f1", "f2"}); }, 60000));
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, centreOfBox(overlay, left));
    ASSERT_TRUE(waitFor([&] { return faces() == QStringList{"f2"}; }, 60000));
    // In frame pixels this is about (310, 228), right of f2's edge at 290 and so outside each box.
    QTest::mouseClick(window, Qt::LeftButton, {}, at(overlay, 0.97, 0.95));
    ASSERT_TRUE(waitFor([&] { return faces().isEmpty(); }, 60000));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOfBox(overlay, left));
    ASSERT_TRUE(waitFor([&] { return faces() == QStringList{"f1"}; }, 60000));

    QQuickItem* inspector = run.item(QStringLiteral("inspectorPanel"));
    ASSERT_NE(inspector, nullptr);
    inspector->setProperty("beautyTool", QStringLiteral("slim"));
    QQuickItem* brush = run.item(QStringLiteral("beautyBrushArea"));
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(waitFor([&] { return brush->isEnabled(); }, 60000));
    // Kept to compare with the state after the undo, since opening and selecting may leave steps
    // of their own.
    const bool couldUndo = run.editor.canUndo();
    const QPoint from = centreOfBox(overlay, left);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    // Ten moves of one pixel each, which must end up as a single stroke and not ten.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, from + QPoint(step, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(10, 0));

    // Missing keys give empty objects, so this is an empty array as long as f1 has no strokes.
    const auto strokes = [&] {
        return run.editor.captureHistory()
            .project.clips.at(0)
            .transform.visual.value("beautyObjects")
            .toObject()
            .value("f1")
            .toObject()
            .value("strokes")
            .toArray();
    };
    ASSERT_TRUE(waitFor([&] { return !strokes().isEmpty(); }, 60000));
    ASSERT_EQ(strokes().size(), 1) << "a warping drag keeps one stroke";
    const QJsonObject stroke = strokes().at(0).toObject();
    EXPECT_EQ(stroke.value("tool").toString(), QStringLiteral("slim"));
    EXPECT_NEAR(stroke.value("x").toDouble(), 0.5, 0.05);
    // The shift is stored as a fraction of the face's width: on an overlay 640 wide the face
    // covers 160 pixels, and a 10-pixel drag gives 0.0625.
    EXPECT_NEAR(stroke.value("dx").toDouble(), 10.0 / (overlay->width() * left.width() / kFrame.width()), 0.02);
    EXPECT_DOUBLE_EQ(stroke.value("dy").toDouble(), 0);
    // The unselected face gets no entry.
    EXPECT_TRUE(run.editor.captureHistory()
                    .project.clips.at(0)
                    .transform.visual.value("beautyObjects")
                    .toObject()
                    .value("f2")
                    .isUndefined());
    EXPECT_TRUE(run.editor.canUndo());
    run.editor.undo();
    EXPECT_TRUE(strokes().isEmpty()) << "the whole drag is one undo step";
    EXPECT_EQ(run.editor.canUndo(), couldUndo);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}
