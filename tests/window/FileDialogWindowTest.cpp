#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"

#include <QColor>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// The window's root item: its content and its overlay, where Qt Quick's dialogs and popups live.
QQuickItem* overlayOf(QQuickWindow* window)
{
    return window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
}

} // namespace

// The import dialog is ours: it picks several files, and its path bar is dark with light text.
TEST(FileDialogWindow, TheImportDialogPicksSeveralFilesUnderADarkPathBar)
{
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);

    QObject* import = window->property("importDialog").value<QObject*>();
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->inherits("QQuickDialog"));
    EXPECT_TRUE(import->metaObject()->indexOfProperty("selectedFiles") >= 0);
    QMetaObject::invokeMethod(import, "open");
    ASSERT_TRUE(waitFor([&] { return import->property("opened").toBool(); }, 20000));
    QQuickItem* path = tesk::test::findItem(overlayOf(window), QStringLiteral("filePickerPath"));
    ASSERT_NE(path, nullptr);
    QObject* pathBackground = path->property("background").value<QObject*>();
    ASSERT_NE(pathBackground, nullptr);
    EXPECT_LT(pathBackground->property("color").value<QColor>().lightnessF(), 0.3);
    EXPECT_GT(path->property("color").value<QColor>().lightnessF(), 0.7) << "light text on the dark bar";
    QMetaObject::invokeMethod(import, "close");
}

// The project window the user returns to comes back centred on its screen, wherever it was.
TEST(FileDialogWindow, TheProjectWindowComesBackCentredOnItsScreen)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("one/one.tesk"));
    ASSERT_TRUE(tesk::test::saveOneClipProject(path, video));
    EditorWindowRun run;
    ASSERT_NE(run.openedProjectWindow(path), nullptr);
    QQuickWindow* projects = run.projectWindow();
    ASSERT_NE(projects, nullptr);
    ASSERT_TRUE(waitFor([&] { return !projects->isVisible(); }, 20000));
    // Small enough to centre on the test screen, and put in its corner.
    const QRect available = projects->screen()->availableGeometry();
    projects->setMinimumSize(QSize(100, 100));
    projects->resize(available.width() / 2, available.height() / 2);
    projects->setPosition(available.topLeft());

    ASSERT_TRUE(run.editor.returnToProjects());
    ASSERT_TRUE(waitFor([&] { return projects->isVisible(); }, 20000));
    const QPoint centre = projects->geometry().center();
    EXPECT_NEAR(centre.x(), available.center().x(), 2);
    EXPECT_NEAR(centre.y(), available.center().y(), 2);
}
