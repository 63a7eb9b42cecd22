/*
 * Covers picking a colour from a frozen screenshot: mapping a window position to a picture pixel,
 * one overlay's answers to input, a session that gets no screenshot, and the whole pick through
 * EditorController. Made-up pictures serve the first tests; the later ones use the platform's
 * screens and skip where these cannot be grabbed. A pick gives one answer, a colour name or an
 * empty string for a cancel, and then its overlays go away. Top-level windows belong to the whole
 * application, so a test waits for overlays() to be empty before it starts another pick.
 */
#include "editor/Canvas/ScreenColorPicker.h"
#include "EditorTestSupport.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace tesk {
namespace {

// A press of `button` at `position` of `window`, delivered as the window system would.
void press(QWindow* window, Qt::MouseButton button, const QPointF& position)
{
    // sendEvent handles the event before it returns, so a caller can check the overlay's answer on
    // the next line.
    QMouseEvent event(QEvent::MouseButtonPress, position, window->mapToGlobal(position), button, button, {});
    QCoreApplication::sendEvent(window, &event);
}

// A picture whose pixel (x, y) has red x and green y, so a colour names its pixel.
QImage ramp(int width, int height)
{
    // Width and height must not exceed 256, because red and green carry the coordinates and hold
    // only 0 to 255.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, QColor(x, y, 128));
    }
    return picture;
}

// Looks windows up by object name and does not ask whether they are visible, so an empty result
// means the overlays are destroyed, not merely hidden.
QList<QWindow*> overlays()
{
    QList<QWindow*> found;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("screenColorOverlay"))
            found.append(window);
    }
    return found;
}

// The position is scaled by picture size over window size, cut to a whole pixel and held inside
// the picture. With a factor of 2, (100.5, 40.2) becomes (201, 80.4) and so pixel (201, 80); (400,
// 300) would be (800, 600) and is held at (799, 599).
TEST(ScreenColorPick, PressesMapToTheScreenshotsPixelsHeldInsideIt)
{
    const struct {
        const char* name;
        QPointF at;
        QSize window;
        QSize picture;
        QPoint pixel;
    } cases[] = {
        {"a screen of pixel ratio 2", {100.5, 40.2}, {400, 300}, {800, 600}, {201, 80}},
        {"the same size", {10.9, 3.1}, {400, 300}, {400, 300}, {10, 3}},
        {"the last column and row", {400, 300}, {400, 300}, {800, 600}, {799, 599}},
        {"beyond the window", {900, -5}, {400, 300}, {800, 600}, {799, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenshotPixel(c.at, c.window, c.picture), c.pixel) << c.name;
}

TEST(ScreenColorPick, AnOverlayAnswersItsPixelOrACancel)
{
    QStringList answers;
    // The picture is twice the size of the window set below, so a press at (20.7, 10.2) reads
    // pixel (41, 20) and one at the far corner reads (199, 99).
    ScreenColorWindow overlay(ramp(200, 100), [&answers](const QString& color) { answers.append(color); });
    EXPECT_EQ(overlay.objectName(), "screenColorOverlay");
    overlay.resize(100, 50);
    press(&overlay, Qt::LeftButton, {20.7, 10.2});
    press(&overlay, Qt::LeftButton, {100, 50});
    // The middle button and the A key must answer nothing: six inputs give four answers, two
    // colours and two cancels.
    press(&overlay, Qt::MiddleButton, {1, 1});
    press(&overlay, Qt::RightButton, {1, 1});
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&overlay, &other);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&overlay, &escape);
    EXPECT_EQ(answers, (QStringList{QColor(41, 20, 128).name(), QColor(199, 99, 128).name(), "", ""}));
}

// Where no screen can be grabbed (a Wayland session refuses every grab) the pick ends at once
// with an empty colour and shows nothing.
TEST(ScreenColorPick, WithoutAGrabbedScreenThePickAnswersEmpty)
{
    QObject owner;
    QStringList answers;
    // The grabber returns a null image for any screen, which stands for a platform that refuses
    // the grab.
    auto* session = new ScreenColorSession(
        &owner, [&answers](const QString& color) { answers.append(color); }, [](QScreen*) { return QImage(); });
    // The session deletes itself after answering, so only a QPointer can tell when it is gone; the
    // raw pointer must not be used after the wait below.
    QPointer<ScreenColorSession> alive(session);
    session->start();
    EXPECT_EQ(answers, QStringList{""});
    EXPECT_TRUE(session->windows().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&alive] { return alive.isNull(); }, 60000)) << "the session goes";
    EXPECT_EQ(answers.size(), 1);
}

// A window of one colour over the whole screen, as the desktop under the pick.
class Backdrop : public QRasterWindow {
public:
    explicit Backdrop(QColor color)
        : m_color(color)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_color); }

private:
    QColor m_color;
};

// The whole pick on the platform the tests run on: an overlay per screen, and a right click on
// one of them cancels and closes them all.
TEST(ScreenColorPick, APickShowsAnOverlayPerScreenUntilTheUserAnswers)
{
    EditorFixture editor;
    QSignalSpy picked(editor.editor.get(), &EditorController::screenColorPicked);
    editor->pickScreenColor();
    QList<QWindow*> shown;
    // Either outcome ends the wait: overlays on screen, or an immediate answer where no screen
    // could be grabbed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = overlays();
            return !shown.isEmpty() || !picked.isEmpty();
        },
        60000));
    if (shown.isEmpty())
        GTEST_SKIP() << "this platform grabs no screen: the pick answered at once";
    EXPECT_EQ(shown.size(), QGuiApplication::screens().size());
    EXPECT_TRUE(shown.first()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(shown.first()->flags().testFlag(Qt::FramelessWindowHint));
    press(shown.first(), Qt::RightButton, {5, 5});
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.first().first().toString(), "");
    EXPECT_TRUE(QTest::qWaitFor([] { return overlays().isEmpty(); }, 60000));
    // Counted again after the overlays have gone, so that closing them cannot add a second answer
    // unnoticed.
    EXPECT_EQ(picked.count(), 1);
}

// Runs on a virtual X server, where screens are really grabbed.
class ScreenColorPickX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        QScreen* screen = QGuiApplication::primaryScreen();
        backdrop.setFlags(Qt::FramelessWindowHint);
        backdrop.setGeometry(screen->geometry());
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
        // The server draws the backdrop before the grab sees it.
        QTest::qWait(200);
    }
    // Runs after a skipped SetUp as well, when the backdrop was never shown.
    void TearDown() override { backdrop.close(); }

    // Starts a pick; the shown overlays, once there.
    QList<QWindow*> startPick(EditorController& editor)
    {
        editor.pickScreenColor();
        QList<QWindow*> shown;
        // Only the first overlay has to be exposed. On a timeout the list comes back empty, so the
        // callers' checks on it fail instead of pressing a window that is not ready.
        const bool exposed = QTest::qWaitFor(
            [&shown] {
                shown = overlays();
                return !shown.isEmpty() && shown.first()->isExposed();
            },
            60000);
        return exposed ? shown : QList<QWindow*>();
    }

    // Its name is "#336699", the answer expected from a left click wherever the backdrop covers
    // the screen.
    Backdrop backdrop{QColor(0x33, 0x66, 0x99)};
};

TEST_F(ScreenColorPickX11, AClickOnTheFrozenScreenPicksItsColour)
{
    EditorFixture editor;
    QSignalSpy picked(editor.editor.get(), &EditorController::screenColorPicked);
    QList<QWindow*> shown = startPick(*editor);
    ASSERT_EQ(shown.size(), QGuiApplication::screens().size());
    press(shown.first(), Qt::LeftButton, {30, 20});
    // wait() notices only signals that arrive while it runs, so an answer already delivered during
    // the press has to be counted first.
    ASSERT_TRUE(picked.count() == 1 || picked.wait(5000));
    EXPECT_EQ(picked.first().first().toString(), "#336699");
    EXPECT_TRUE(QTest::qWaitFor([] { return overlays().isEmpty(); }, 60000)) << "the overlays are gone";

    shown = startPick(*editor);
    ASSERT_FALSE(shown.isEmpty());
    QWindow* overlay = shown.first();
    // This position lies one past the last pixel in both directions, so it must be held inside the
    // screenshot to find a colour.
    press(overlay, Qt::LeftButton, QPointF(overlay->width(), overlay->height()));
    ASSERT_TRUE(picked.count() == 2 || picked.wait(5000));
    EXPECT_EQ(picked.at(1).first().toString(), "#336699") << "the last pixel, clamped";
}

TEST_F(ScreenColorPickX11, EscapeAndARightClickCancelAndCloseEveryOverlay)
{
    EditorFixture editor;
    QSignalSpy picked(editor.editor.get(), &EditorController::screenColorPicked);
    QList<QWindow*> shown = startPick(*editor);
    ASSERT_FALSE(shown.isEmpty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the last overlay and the right click further down to the first; with several
    // screens this shows that the cancel does not depend on which overlay gets it.
    QCoreApplication::sendEvent(shown.last(), &escape);
    ASSERT_TRUE(picked.count() == 1 || picked.wait(5000));
    EXPECT_EQ(picked.first().first().toString(), "");
    EXPECT_TRUE(QTest::qWaitFor([] { return overlays().isEmpty(); }, 60000));

    shown = startPick(*editor);
    ASSERT_FALSE(shown.isEmpty());
    press(shown.first(), Qt::RightButton, {5, 5});
    ASSERT_TRUE(picked.count() == 2 || picked.wait(5000));
    EXPECT_EQ(picked.at(1).first().toString(), "");
    EXPECT_TRUE(QTest::qWaitFor([] { return overlays().isEmpty(); }, 60000));
    EXPECT_EQ(picked.count(), 2) << "one answer per pick";
}

} // namespace
} // namespace tesk
