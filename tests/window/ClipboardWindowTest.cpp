/*
 * Copies a clip through the controller, then pastes it with mouse clicks: a right click on empty
 * timeline and a left click on the menu's paste entry. The outcome is read back from the
 * controller's clip list, selection and undo state. Click points are computed from item geometry,
 * so the waits for sizes and for the open menu have to come before the points are taken.
 */
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"

#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

// Copied clips go back onto the timeline through the blank area's menu, at the playhead and on
// the first lane free there.
TEST(ClipboardWindow, TheBlankAreaMenuPastesTheCopiedClip)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("paste/paste.tesk"));
    ASSERT_TRUE(tesk::test::saveOneClipProject(path, video));

    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    run.editor.selectClip(0);
    ASSERT_TRUE(run.editor.selectionAction(QStringLiteral("copy")));

    QQuickItem* blank = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            blank = run.item(QStringLiteral("timelineBlankSeekArea"));
            return blank && blank->isVisible() && blank->width() > 400;
        },
        60000));
    // Past the clip, inside the part of the timeline the window shows.
    QQuickItem* canvas = run.item(QStringLiteral("timelineCanvas"));
    ASSERT_NE(canvas, nullptr);
    // x comes from the canvas, 40 px in from its right end, and y from the blank area, 10 px below
    // its top; both are scene coordinates, as the click needs.
    const QPoint point(qRound(canvas->mapToScene(QPointF(canvas->width() - 40, 0)).x()),
        qRound(blank->mapToScene(QPointF(0, 10)).y()));
    // A canvas reaching beyond the window would put the point outside it, and the click would
    // miss.
    ASSERT_LT(point.x(), window->width());
    QTest::mouseClick(window, Qt::RightButton, {}, point);
    QObject* menu = window->findChild<QObject*>(QStringLiteral("timelineBlankContextMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }, 60000));
    QQuickItem* paste = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            paste = menu->findChild<QQuickItem*>(QStringLiteral("pasteTimelineClips"));
            return paste && paste->isVisible() && paste->isEnabled() && paste->height() > 0;
        },
        60000));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(paste));
    ASSERT_TRUE(waitFor([&] { return run.editor.clips().size() == 2; }, 60000));
    const QVariantMap pasted = run.editor.clips().at(1).toMap();
    // The test never sets the playhead, so the paste is expected at 0.
    EXPECT_EQ(pasted.value(QStringLiteral("start")).toLongLong(), 0);
    EXPECT_EQ(pasted.value(QStringLiteral("lane")).toInt(), 1) << "lane 0 holds the original there";
    // The selection has to pass from the original, index 0, to the pasted clip.
    EXPECT_EQ(run.editor.selectedClipIndexList(), QList<int>{1});
    EXPECT_TRUE(run.editor.canUndo());
}
