/*
 * Drives one keyframe through the editor window with synthetic mouse events and checks the outcome
 * in the controller's data, not only on screen. A project holding a single keyed clip is written
 * to a temporary folder and opened. The diamond is found by an object name that carries its time,
 * dragged, then found again under its new time so that its context menu can remove it. Each stage
 * relies on the one before.
 */
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// A positioned project of one 800 ms clip with an x keyframe at 200 ms, saved in `folder`.
QString keyedProject(const QString& folder, const QString& video)
{
    tesk::Project project;
    project.name = QStringLiteral("keys");
    project.positioned = true;
    const tesk::Asset asset = tesk::test::fixtureVideoAsset(video);
    project.assets = {asset};
    tesk::Clip clip = tesk::makeClip(asset.id, 0, 800);
    clip.startMs = 0;
    clip.transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("x"),
            QJsonArray{QJsonObject{{QStringLiteral("time"), 200}, {QStringLiteral("value"), 0}}}}});
    project.clips = {clip};
    const QString path = folder + QStringLiteral("/keys/keys.tesk");
    // A failed save gives an empty path, which the test asserts on before it opens any window.
    if (!tesk::test::saveFixtureProject(path, project))
        return {};
    return path;
}

// Source times of the keyframes of clip 0, in the order the controller lists them; empty when none
// are left.
QList<qint64> keyTimes(const tesk::EditorController& editor)
{
    QList<qint64> times;
    for (const QVariant& key : editor.clipKeyframes(0))
        times.append(key.toMap().value(QStringLiteral("sourceTime")).toLongLong());
    return times;
}

} // namespace

// The diamond of a keyframe is dragged along its clip with the real controller behind it, and
// its menu's delete entry takes the keyframe away.
TEST(EditorWindowKeyframes, ADiamondMovesByDragAndGoesByItsMenu)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    // Declared before the run, so the folder is deleted only after the editor using it is gone.
    QTemporaryDir work;
    const QString path = keyedProject(work.path(), video);
    ASSERT_FALSE(path.isEmpty());

    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    window->setProperty("pixelsPerSecond", 400);
    QCoreApplication::processEvents();
    QQuickItem* diamond = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            diamond = run.item(QStringLiteral("clipKeyframe-0-200"));
            return diamond && diamond->isVisible();
        },
        60000));

    // 40 px later on the timeline's scale.
    const double pixelsPerSecond = window->property("pixelsPerSecond").toDouble();
    // Keeps the divisor below away from zero and the target inside the clip: even at 100 px per
    // second, 40 px is 400 ms, giving 600 of 800 ms.
    ASSERT_GT(pixelsPerSecond, 100);
    // At 400 px per second, 40 px is 100 ms, so the key goes from 200 to 300 ms.
    const qint64 target = 200 + qRound64(40 / pixelsPerSecond * 1000);
    const QPoint start = centreOf(diamond);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, start + QPoint(20, 0));
    QTest::mouseMove(window, start + QPoint(40, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(40, 0));
    // Read without waiting: the release itself must have committed the move, leaving one key and
    // no copy at 200 ms.
    ASSERT_EQ(keyTimes(run.editor), QList<qint64>{target});

    QQuickItem* moved = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            moved = run.item(QStringLiteral("clipKeyframe-0-%1").arg(target));
            return moved && moved->isVisible();
        },
        60000));
    QTest::mouseClick(window, Qt::RightButton, {}, centreOf(moved));
    QObject* menu = window->findChild<QObject*>(QStringLiteral("keyframeContextMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }, 60000));
    QQuickItem* remove = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            remove = menu->findChild<QQuickItem*>(QStringLiteral("keyframeDelete"));
            // A visible entry may still have no height before the menu is laid out, and its centre
            // would then be no place to click.
            return remove && remove->isVisible() && remove->height() > 0;
        },
        60000));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(remove));
    EXPECT_TRUE(waitFor([&] { return keyTimes(run.editor).isEmpty(); }, 60000));
    EXPECT_TRUE(run.editor.canUndo());
}
