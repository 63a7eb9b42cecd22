/*
 * Opens a project of two clips placed left and right of the centre, selects both and drags the
 * frame around them with simulated mouse input. The drag is measured in window pixels while the
 * clips store canvas units, so the preview's factor links the two. Positions are read from the
 * project in the history capture, before and after one undo.
 */
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "model/ProjectFile.h"

#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

// With two clips selected, the group frame over them drags both as one undoable step.
TEST(EditorWindowCanvasEditors, AGroupDragMovesBothClipsAsOneUndoStep)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("group/group.tesk"));
    ASSERT_TRUE(tesk::test::saveFixtureProject(path, tesk::test::twoHalfSizeClips(video)));
    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);

    // The first call replaces the selection and the second adds to it; the group frame needs both
    // clips.
    run.editor.selectClip(0, false);
    run.editor.selectClip(1, true);
    QQuickItem* group = nullptr;
    QQuickItem* move = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            group = run.item(QStringLiteral("selectionTransformGizmo"));
            move = run.item(QStringLiteral("selectionGroupMove"));
            return group && move && group->isVisible() && move->width() > 20;
        },
        60000));
    QQuickItem* canvas = run.item(QStringLiteral("previewCanvas"));
    ASSERT_NE(canvas, nullptr);
    // Window pixels per canvas unit. It must be above zero because the expected shifts are divided
    // by it.
    const double factor = canvas->property("factor").toDouble();
    ASSERT_GT(factor, 0);
    const bool couldUndo = run.editor.canUndo();

    const QPoint from = centreOf(move);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, from + QPoint(step * 6, step * 3));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 30));

    const auto project = [&] { return run.editor.captureHistory().project; };
    ASSERT_EQ(project().clips.size(), 2);
    // At a factor of 0.5 the 60-pixel drag is 120 canvas units, taking x from -300 to -180. The
    // tolerance is one and a half window pixels in the same units.
    EXPECT_NEAR(project().clips.at(0).transform.x, -300 + 60 / factor, 1.5 / factor);
    EXPECT_NEAR(project().clips.at(1).transform.x, 300 + 60 / factor, 1.5 / factor);
    EXPECT_NEAR(project().clips.at(0).transform.y, 30 / factor, 1.5 / factor);
    EXPECT_NEAR(project().clips.at(1).transform.y, 30 / factor, 1.5 / factor);
    EXPECT_TRUE(run.editor.canUndo());

    // A single undo must bring back both clips.
    run.editor.undo();
    EXPECT_DOUBLE_EQ(project().clips.at(0).transform.x, -300);
    EXPECT_DOUBLE_EQ(project().clips.at(1).transform.x, 300);
    EXPECT_DOUBLE_EQ(project().clips.at(0).transform.y, 0);
    EXPECT_EQ(run.editor.canUndo(), couldUndo);
}
