/*
 * Saves a small two-row project, opens it in an editor window and clicks controls found by object
 * name, then checks the controller's state and, for some presses, the items too. One window serves
 * the whole test, so the steps build on each other: undo has to take back the mute, the latest
 * change, and the tab step needs the first timeline's id, read before a second timeline is added.
 * Results may arrive after the click returns, so they are polled with waitFor.
 */
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "TestProject.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// A positioned project of one video clip and one audio clip, saved in `folder`.
QString twoRowProject(const QString& folder, const QString& video, const QString& sound)
{
    tesk::Project project;
    project.name = QStringLiteral("rows");
    project.positioned = true;
    project.assets = {tesk::test::TestAsset(QStringLiteral("v"), video).lasting(800).picture(320, 240).rate(25).sound(),
        tesk::test::TestAsset(QStringLiteral("s"), sound).lasting(1000).rate(30).sound().audioOnly()};
    // The clips refer to their assets by the ids given above, "v" and "s", and each spans its
    // asset's full length, 800 and 1000 ms.
    project.clips = {tesk::test::mainClip(QStringLiteral("v"), 0, 800, 0)};
    project.music = {tesk::test::musicClip(QStringLiteral("s"), 0, 1000, 0)};
    const QString path = folder + QStringLiteral("/rows/rows.tesk");
    // The folder has to exist before the save; if making it fails, the save is skipped. An empty
    // path tells the caller that either step failed.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !tesk::saveProject(path, project))
        return {};
    return path;
}

// Looks up a lane by row kind and number, such as "v:0" or "a:0". An unknown lane or flag also
// reads as false.
bool laneFlag(const tesk::EditorController& editor, const QString& key, const QString& flag)
{
    return editor.playbackStates().value(key).toMap().value(flag).toBool();
}

} // namespace

// The track headers, the tool row and the tabs with the real controller behind them: a press
// changes the project, and the interface shows the controller's answer.
TEST(EditorWindowTracks, HeadersToolRowAndTabsDriveTheProject)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    const QString sound = tesk::testing::MediaFixtures::wav();
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(sound.isEmpty());
    // Declared before the run, so destroyed after it: the project's folder outlives the window.
    QTemporaryDir work;
    const QString path = twoRowProject(work.path(), video, sound);
    ASSERT_FALSE(path.isEmpty());

    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);

    QQuickItem* lock = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            // Looked up again on each poll, as the item may not exist yet; without a size it has
            // no usable centre to click.
            lock = run.item(QStringLiteral("videoTrack-locked"));
            return lock && lock->isVisible() && lock->width() > 0;
        },
        60000));
    QQuickItem* overlay = run.item(QStringLiteral("trackOverlay-video-0"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(lock));
    ASSERT_TRUE(waitFor([&] { return laneFlag(run.editor, QStringLiteral("v:0"), QStringLiteral("locked")); }, 60000));
    EXPECT_TRUE(waitFor([&] { return overlay->isVisible(); }, 60000));

    // The audio row has no visibility button; its mute button mutes the audio lane.
    ASSERT_NE(run.item(QStringLiteral("audioTrackSpacer-visible")), nullptr);
    QQuickItem* mute = run.item(QStringLiteral("audioTrack-muted"));
    ASSERT_NE(mute, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(mute));
    ASSERT_TRUE(waitFor([&] { return laneFlag(run.editor, QStringLiteral("a:0"), QStringLiteral("muted")); }, 60000));
    EXPECT_FALSE(laneFlag(run.editor, QStringLiteral("a:0"), QStringLiteral("audible")));

    // The tool row undoes the mute.
    QQuickItem* undo = run.item(QStringLiteral("timelineUndo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(waitFor([&] { return undo->isEnabled(); }, 60000));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(undo));
    // The earlier wait saw this flag true, so false here means undone, not absent.
    ASSERT_TRUE(waitFor([&] { return !laneFlag(run.editor, QStringLiteral("a:0"), QStringLiteral("muted")); }, 60000));

    // A new timeline gets its tab and becomes the current one; the first tab switches back.
    const QString first = run.editor.activeTimelineId();
    ASSERT_NE(run.item(QStringLiteral("timelineTab-") + first), nullptr);
    QQuickItem* add = run.item(QStringLiteral("addTimelineButton"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(add));
    ASSERT_TRUE(waitFor([&] { return run.editor.timelines().size() == 2; }, 60000));
    EXPECT_NE(run.editor.activeTimelineId(), first);
    QQuickItem* tab = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            tab = run.item(QStringLiteral("timelineTab-") + first);
            return tab && tab->isVisible() && tab->width() > 0;
        },
        60000));
    // Pressed 20 px in from the tab's left edge, at half its height, mapped to the scene
    // coordinates the click takes.
    QTest::mouseClick(window, Qt::LeftButton, {}, tab->mapToScene(QPointF(20, tab->height() / 2)).toPoint());
    EXPECT_TRUE(waitFor([&] { return run.editor.activeTimelineId() == first; }, 60000));
}
