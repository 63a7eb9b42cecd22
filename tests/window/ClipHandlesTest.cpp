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

// A positioned project of one 800 ms clip with sound at the timeline's start, saved in `folder`.
QString soundProject(const QString& folder, const QString& video)
{
    tesk::Project project;
    project.name = QStringLiteral("handles");
    project.positioned = true;
    tesk::Asset asset;
    asset.id = QStringLiteral("a");
    asset.path = video;
    asset.durationMs = 800;
    asset.hasAudio = true;
    asset.width = 320;
    asset.height = 240;
    asset.frameRate = 25;
    project.assets = {asset};
    tesk::Clip clip = tesk::makeClip(asset.id, 0, 800);
    clip.id = QStringLiteral("c1");
    clip.startMs = 0;
    project.clips = {clip};
    const QString path = folder + QStringLiteral("/handles/handles.tesk");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !tesk::saveProject(path, project))
        return {};
    return path;
}

qint64 clipLength(const tesk::EditorController& editor)
{
    const QVariantList clips = editor.property("clips").toList();
    return clips.isEmpty() ? -1 : clips.first().toMap().value(QStringLiteral("length")).toLongLong();
}

} // namespace

// With the real controller behind the window: the fade-in grip drags the fade, the right edge
// trims the clip on release, and a right press opens the clip menu.
TEST(EditorWindowClipHandles, FadeTrimAndMenuReachTheController)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir work;
    const QString path = soundProject(work.path(), video);
    ASSERT_FALSE(path.isEmpty());

    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    QQuickItem* grip = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            grip = run.item(QStringLiteral("fadeInHandle-video-0"));
            return grip && grip->isVisible() && grip->width() > 0;
        },
        60000));
    // The first fit of the view is over once the grip shows; the zoom is set after it.
    window->setProperty("pixelsPerSecond", 400);
    QCoreApplication::processEvents();
    const double pixelsPerSecond = window->property("pixelsPerSecond").toDouble();
    ASSERT_GT(pixelsPerSecond, 300);

    // 60 px of fade-in from the grip's place 12 px inside the clip.
    const QPoint start = centreOf(grip);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, start + QPoint(30, 0));
    QTest::mouseMove(window, start + QPoint(60, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(60, 0));
    const qint64 fadeIn = qRound64(60 / pixelsPerSecond * 1000);
    EXPECT_TRUE(waitFor(
        [&] {
            const QVariantMap fades = run.editor.clipFades().value(QStringLiteral("v:c1")).toMap();
            return fades.value(QStringLiteral("fadeIn")).toLongLong() == fadeIn;
        },
        60000));

    QQuickItem* edge = run.item(QStringLiteral("videoTrimRight-0"));
    ASSERT_NE(edge, nullptr);
    const QPoint right = centreOf(edge);
    QTest::mousePress(window, Qt::LeftButton, {}, right);
    QTest::mouseMove(window, right - QPoint(50, 0));
    QTest::mouseMove(window, right - QPoint(100, 0));
    EXPECT_TRUE(window->property("clipTrimming").toBool());
    QTest::mouseRelease(window, Qt::LeftButton, {}, right - QPoint(100, 0));
    const qint64 trimmed = 800 - qRound64(100 / pixelsPerSecond * 1000);
    EXPECT_TRUE(waitFor([&] { return clipLength(run.editor) == trimmed; }, 60000));
    EXPECT_FALSE(window->property("clipTrimming").toBool());

    QQuickItem* body = run.item(QStringLiteral("videoClipDrag-0"));
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(window, Qt::RightButton, {}, centreOf(body));
    QObject* menu = window->findChild<QObject*>(QStringLiteral("clipContextMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }, 60000));
    EXPECT_EQ(menu->property("targetId").toString(), QStringLiteral("c1"));
}
