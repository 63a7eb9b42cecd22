#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"

#include <QDropEvent>
#include <QMimeData>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

// Qt Multimedia's ffmpeg back end keeps frames to the end of the process; their allocations
// name that library only in full stacks, which the leak suppressions need.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

using tesk::test::waitFor;

// Files from outside dropped on the editor window's timeline become clips at the time and
// lane under the pointer, through the controller's own checks.
TEST(TimelineFileDrop, DroppedFilesLandAtTheTimeAndLaneUnderThePointer)
{
    const QString sound = tesk::testing::MediaFixtures::wav();
    ASSERT_FALSE(sound.isEmpty());
    tesk::test::EditorWindowRun run;
    tesk::EditorController& editor = run.editor;
    // A project first, so the project window (and its cover) never shows.
    editor.newProject();
    ASSERT_TRUE(run.load());
    QQuickWindow* window = run.editorWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 60000));
    QQuickItem* canvas = run.item(QStringLiteral("timelineCanvas"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(waitFor([&] { return canvas->width() > 400; }, 60000));

    // The empty timeline has no headers: 200 px into it at 80 px/s is 2.5 s.
    const QPoint point = canvas->mapToScene(QPointF(200, canvas->height() / 2)).toPoint();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(sound)});
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_TRUE(drop.isAccepted());

    ASSERT_TRUE(waitFor([&] { return !editor.musicClips().isEmpty() && !editor.isBusy(); }, 60000));
    const QVariantMap placed = editor.musicClips().first().toMap();
    EXPECT_EQ(placed.value(QStringLiteral("start")).toLongLong(), 2500);
    EXPECT_EQ(placed.value(QStringLiteral("lane")).toInt(), 0);
    EXPECT_TRUE(editor.clips().isEmpty());
}
