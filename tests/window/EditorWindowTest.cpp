/*
 * Runs the program's real windows and checks what a user meets there: keyboard focus after clicks,
 * the playhead of a newly opened project, the language of the open dialog, and Escape on a popup.
 * Each test builds its own EditorWindowRun, loads it through newProjectWindow or load, then finds
 * items by object name and drives them with mouse events, key events or invoked methods. Window
 * and project changes arrive through the event loop, so the tests poll with waitFor before they
 * check a result. The ASSERT checks guard pointers and states that later steps depend on.
 */
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// A positioned project of one clip of `video`, saved as <folder>/<name>/<name>.tesk.
QString savedProject(const QString& folder, const QString& name, const QString& video, qint64 length)
{
    tesk::Project project;
    project.name = name;
    project.positioned = true;
    tesk::Asset asset;
    asset.id = QStringLiteral("a");
    asset.path = video;
    asset.durationMs = length;
    asset.hasAudio = true;
    asset.width = 320;
    asset.height = 240;
    asset.frameRate = 25;
    project.assets = {asset};
    // The clip refers to its asset by id, and its source range 0 to length spans the whole asset.
    tesk::Clip clip = tesk::makeClip(asset.id, 0, length);
    clip.startMs = 0;
    project.clips = {clip};
    // With folder "/tmp/x" and name "first" this gives /tmp/x/first/first.tesk; the two-argument
    // arg() fills both places in one pass, so a percent sign in the folder is not expanded again.
    const QString path = QStringLiteral("%1/%2/%2.tesk").arg(folder, name);
    QString message;
    // The project's own folder has to exist before the save. A failure of either step gives an
    // empty string, which the caller asserts against.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !tesk::saveProject(path, project, &message))
        return {};
    return path;
}

// The search starts at the content item's parent when there is one, because popups and dialogs
// live in an overlay beside the content item, not below it. Hidden buttons are left out, and a
// visible button without a label adds an empty string.
QStringList buttonTexts(QQuickWindow* window)
{
    QList<QQuickItem*> buttons;
    tesk::test::collectItems(
        window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
        [](QQuickItem* item) { return item->inherits("QQuickAbstractButton") && item->isVisible(); }, &buttons);
    QStringList texts;
    for (QQuickItem* button : buttons)
        texts << button->property("text").toString();
    return texts;
}

} // namespace

// A click on a button of the window chrome, the player bar or the timeline header leaves the
// keyboard where it was, so Space never presses that button again.
TEST(EditorWindow, ChromeButtonsTakeNoKeyboardFocus)
{
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);

    QQuickItem* maximize = run.item(QStringLiteral("maximizeWindowButton"));
    ASSERT_NE(maximize, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(maximize));
    ASSERT_TRUE(waitFor([&] { return window->windowStates().testFlag(Qt::WindowMaximized); }, 60000));
    // The key goes to the window, which hands it to whichever item has the focus; had the click
    // moved the focus to the button, this would toggle the window back.
    QTest::keyClick(window, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowMaximized)) << "Space pressed the maximise button again";
    // Back to the normal size, so the loop below starts from a settled layout.
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(maximize));
    ASSERT_TRUE(waitFor([&] { return !window->windowStates().testFlag(Qt::WindowMaximized); }, 60000));

    for (const char* name : {"maximizeWindowButton", "minimizeWindowButton", "editorMenuButton-0",
             "playerPlayPauseButton", "playerFullscreenButton", "globalTimelineFit", "trackOptionsButton"}) {
        QQuickItem* button = run.item(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        // Pressed and let go away from the button: the press alone would take the focus.
        QTest::mousePress(window, Qt::LeftButton, {}, centreOf(button));
        // The release lands 2 pixels in from the bottom left corner, off the button, so no click
        // completes: the minimise and fullscreen buttons can be tried without changing the window.
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(2, window->height() - 2));
        EXPECT_NE(window->activeFocusItem(), button) << name;
    }
}

// Opening a project shows its playhead at 0, not where the previous project left it.
TEST(EditorWindow, AnOpenedProjectStartsAtZero)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir work;
    const QString first = savedProject(work.path(), QStringLiteral("first"), video, 800);
    const QString second = savedProject(work.path(), QStringLiteral("second"), video, 800);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    EditorWindowRun run;
    ASSERT_TRUE(run.load());
    // Counting the signal tells the second opening from the first: the editor is already editing
    // by then, so that state alone would let the wait end too early.
    int entered = 0;
    QObject::connect(&run.editor, &tesk::EditorController::projectEntered, &run.editor, [&entered] { ++entered; });
    run.editor.openProject(QUrl::fromLocalFile(first));
    ASSERT_TRUE(waitFor([&] { return entered == 1 && !run.editor.isBusy(); }, 60000));
    // Inside the 800 ms clip and away from 0, so a playhead carried over to the second project
    // would show.
    run.editor.seekTimeline(600);
    ASSERT_EQ(run.editor.playhead(), 600);

    run.editor.openProject(QUrl::fromLocalFile(second));
    ASSERT_TRUE(waitFor([&] { return entered == 2 && !run.editor.isBusy(); }, 60000));
    EXPECT_EQ(run.editor.playhead(), 0);
    QQuickWindow* window = run.editorWindow();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 60000));
    QQuickItem* time = run.item(QStringLiteral("playerTimelineTime"));
    ASSERT_NE(time, nullptr);
    // Only the position before the slash is checked, not the total length after it.
    EXPECT_TRUE(time->property("text").toString().startsWith(QStringLiteral("00:00.000 / ")))
        << time->property("text").toString().toStdString();
}

// Qt's own file dialog speaks the interface language (Chinese by default).
TEST(EditorWindow, TheOpenDialogSpeaksTheInterfaceLanguage)
{
    EditorWindowRun run;
    ASSERT_TRUE(run.load());
    QQuickWindow* window = run.projectWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 60000));
    // A dialog is a QObject but not an item, so it is looked up among the window's object
    // children, not with findItem.
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("openProjectDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "open"));
    ASSERT_TRUE(waitFor([&] { return buttonTexts(window).contains(QStringLiteral("打开")); }, 60000))
        << buttonTexts(window).join(QLatin1Char('|')).toStdString();
    // One snapshot, taken once the Chinese label has shown, serves both checks below.
    const QStringList texts = buttonTexts(window);
    EXPECT_TRUE(texts.contains(QStringLiteral("取消")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Open")));
    QMetaObject::invokeMethod(dialog, "close");
}

// The library's type popup closes on Escape in the real window, as its sort menu does.
TEST(EditorWindow, TheLibraryTypePopupClosesOnEscape)
{
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);
    QQuickItem* types = run.item(QStringLiteral("assetTypesButton"));
    ASSERT_NE(types, nullptr);
    // Until the layout gives the button a width, its computed centre would not be where it finally
    // stands.
    ASSERT_TRUE(waitFor([&] { return types->isVisible() && types->width() > 0; }, 60000));
    QObject* popup = window->findChild<QObject*>(QStringLiteral("assetToolbarFilterPopup"));
    ASSERT_NE(popup, nullptr);
    QQuickItem* search = run.item(QStringLiteral("assetSearch"));
    ASSERT_NE(search, nullptr);
    // As a user goes: a look in the search field, the popup, a kind ticked off and on, Escape.
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(search));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(types));
    // The popup reports "opened" only after its opening transition ends, so the clicks below meet
    // it in place.
    ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }, 60000));
    QQuickItem* video = tesk::test::findItem(
        popup->property("contentItem").value<QQuickItem*>(), QStringLiteral("assetTypeFilter-video"));
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(waitFor([&] { return video->isVisible() && video->width() > 0; }, 60000));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(video));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(video));
    QTest::keyClick(window, Qt::Key_Escape);
    // "visible" turns false only once any closing transition has finished, hence a wait instead of
    // an immediate check.
    EXPECT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }, 5000));
}
