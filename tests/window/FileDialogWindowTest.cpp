#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "ScopedEnvironment.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>

using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// The window's root item: its content and its overlay, where Qt Quick's dialogs and popups live.
QQuickItem* overlayOf(QQuickWindow* window)
{
    return window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
}

// The contrast of two colours as the web's accessibility guidelines measure it: 1 to 21, and 4.5
// or more for text that reads easily.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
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
    ASSERT_TRUE(waitFor([&] { return import->property("opened").toBool(); }, 60000));
    QQuickItem* path = tesk::test::findItem(overlayOf(window), QStringLiteral("filePickerPath"));
    ASSERT_NE(path, nullptr);
    QObject* pathBackground = path->property("background").value<QObject*>();
    ASSERT_NE(pathBackground, nullptr);
    EXPECT_LT(pathBackground->property("color").value<QColor>().lightnessF(), 0.3);
    EXPECT_GT(path->property("color").value<QColor>().lightnessF(), 0.7) << "light text on the dark bar";
    QMetaObject::invokeMethod(import, "close");
}

// Qt's own dialogs that remain (open a project, relink, LUT, export folders) show their path bar
// on the dark palette too, wherever in the window they were declared.
TEST(FileDialogWindow, QtsOwnDialogsShowADarkPathBar)
{
    // The program's own style, whose path bar is the white one; the tests' default draws none.
    const tesk::test::ScopedEnvironment style("QT_QUICK_CONTROLS_STYLE", "Basic");
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);
    // A folder with a folder and a file in it, for the dialogs to list.
    QTemporaryDir listed;
    ASSERT_TRUE(QDir(listed.path()).mkdir(QStringLiteral("folder")));
    QFile file(listed.filePath(QStringLiteral("picture.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    int dialogsWithRows = 0;
    for (const char* name : {"openDialog", "clipLinkDialog", "clipLutDialog"}) {
        SCOPED_TRACE(name);
        QObject* dialog = window->findChild<QObject*>(QString::fromLatin1(name));
        ASSERT_NE(dialog, nullptr);
        QMetaObject::invokeMethod(dialog, "open");
        // Set once it shows: a dialog opens where the user last took a file.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(listed.path()));
        QQuickItem* title = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                // A dialog closed before leaves its hidden items in the overlay.
                QList<QQuickItem*> shown;
                tesk::test::collectItems(
                    overlayOf(window),
                    [](QQuickItem* item) {
                        return item->objectName() == QLatin1String("dialogTitleBarLabel") && item->isVisible();
                    },
                    &shown);
                title = shown.value(0);
                return title != nullptr;
            },
            60000));
        QObject* bar = nullptr;
        for (QQuickItem* sibling : title->parentItem()->childItems()) {
            if (sibling != title && sibling->property("background").value<QObject*>())
                bar = sibling->property("background").value<QObject*>();
        }
        ASSERT_NE(bar, nullptr) << "the path bar beside the title";
        EXPECT_LT(bar->property("color").value<QColor>().lightnessF(), 0.3);
        // A chosen row of the list reads: its name against the row's fill.
        QList<QQuickItem*> rows;
        waitFor(
            [&] {
                rows.clear();
                tesk::test::collectItems(
                    overlayOf(window),
                    [](QQuickItem* item) {
                        return item->isVisible()
                            && (item->inherits("QQuickFileDialogDelegate")
                                || item->inherits("QQuickFolderDialogDelegate"));
                    },
                    &rows);
                return !rows.isEmpty();
            },
            10000);
        if (!rows.isEmpty()) {
            QQuickItem* row = rows.first();
            row->setProperty("highlighted", true);
            QCoreApplication::processEvents();
            QList<QQuickItem*> names;
            tesk::test::collectItems(
                row,
                [row](QQuickItem* item) {
                    return item->inherits("QQuickText")
                        && item->property("text").toString() == row->property("fileName").toString();
                },
                &names);
            auto* fill = row->property("background").value<QQuickItem*>();
            ASSERT_FALSE(names.isEmpty());
            ASSERT_NE(fill, nullptr);
            EXPECT_TRUE(fill->isVisible());
            const QColor ink = names.first()->property("color").value<QColor>();
            const QColor under = fill->property("color").value<QColor>();
            EXPECT_GE(contrast(ink, under), 4.5) << ink.name().toStdString() << " on " << under.name().toStdString();
            row->setProperty("highlighted", false);
        }
        ++dialogsWithRows;
        dialogsWithRows -= rows.isEmpty() ? 1 : 0;
        QMetaObject::invokeMethod(dialog, "close");
        ASSERT_TRUE(waitFor([&] { return !dialog->property("visible").toBool(); }, 60000));
    }
    EXPECT_GT(dialogsWithRows, 0) << "some dialog lists a file or folder";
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
    ASSERT_TRUE(waitFor([&] { return !projects->isVisible(); }, 60000));
    // Small enough to centre on the test screen, and put in its corner.
    const QRect available = projects->screen()->availableGeometry();
    projects->setMinimumSize(QSize(100, 100));
    projects->resize(available.width() / 2, available.height() / 2);
    projects->setPosition(available.topLeft());

    ASSERT_TRUE(run.editor.returnToProjects());
    ASSERT_TRUE(waitFor([&] { return projects->isVisible(); }, 60000));
    const QPoint centre = projects->geometry().center();
    EXPECT_NEAR(centre.x(), available.center().x(), 2);
    EXPECT_NEAR(centre.y(), available.center().y(), 2);
}

// A first import opens in the user's videos folder (the home folder when there is none), with a
// path and a way up; "~" in the path bar is the home folder; and once a file was taken, every
// file dialog of the window opens where it lay.
TEST(FileDialogWindow, TheDialogsOpenWhereTheUserWorks)
{
    const QString home = QDir::homePath();
    ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Videos/holiday")));
    QFile clip(home + QStringLiteral("/Videos/holiday/beach.png"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);
    QObject* import = window->property("importDialog").value<QObject*>();
    ASSERT_NE(import, nullptr);
    QMetaObject::invokeMethod(import, "open");
    ASSERT_TRUE(waitFor([&] { return import->property("opened").toBool(); }, 60000));
    QQuickItem* path = tesk::test::findItem(overlayOf(window), QStringLiteral("filePickerPath"));
    QQuickItem* up = tesk::test::findItem(overlayOf(window), QStringLiteral("filePickerUp"));
    ASSERT_NE(path, nullptr);
    ASSERT_NE(up, nullptr);
    const auto shown = [&] { return QDir::cleanPath(path->property("text").toString()); };
    EXPECT_EQ(shown(), home + QStringLiteral("/Videos"));
    EXPECT_TRUE(up->isEnabled());

    for (const auto& [typed, folder] : {std::pair{QStringLiteral("~"), home},
             std::pair{QStringLiteral("~/Videos/holiday"), home + QStringLiteral("/Videos/holiday")}}) {
        SCOPED_TRACE(typed.toStdString());
        path->setProperty("text", typed);
        QMetaObject::invokeMethod(path, "accepted");
        EXPECT_TRUE(waitFor([&] { return shown() == folder; }, 60000)) << shown().toStdString();
    }
    const QUrl taken = QUrl::fromLocalFile(clip.fileName());
    ASSERT_TRUE(waitFor(
        [&] {
            QVariant picked;
            QMetaObject::invokeMethod(
                import, "pickFile", Q_RETURN_ARG(QVariant, picked), Q_ARG(QVariant, taken), Q_ARG(QVariant, 0));
            return picked.toBool();
        },
        60000));
    QMetaObject::invokeMethod(import, "accept");
    ASSERT_TRUE(waitFor([&] { return !import->property("visible").toBool(); }, 60000));

    QObject* open = window->findChild<QObject*>(QStringLiteral("openDialog"));
    ASSERT_NE(open, nullptr);
    QMetaObject::invokeMethod(open, "open");
    ASSERT_TRUE(waitFor([&] { return open->property("visible").toBool(); }, 60000));
    EXPECT_EQ(QDir::cleanPath(open->property("currentFolder").toUrl().toLocalFile()),
        home + QStringLiteral("/Videos/holiday"));
    QMetaObject::invokeMethod(open, "close");
}
