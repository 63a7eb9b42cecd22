#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "TestProject.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

tesk::TextClip textClip(const QString& id, int lane, qint64 start, qint64 duration)
{
    tesk::TextClip clip;
    clip.id = id;
    clip.text = QStringLiteral("文字 ") + id;
    clip.lane = lane;
    clip.startMs = start;
    clip.durationMs = duration;
    clip.enabled = true;
    clip.fontSize = 56;
    return clip;
}

QList<QQuickItem*> textItems(QQuickWindow* window)
{
    QList<QQuickItem*> found;
    tesk::test::collectItems(
        window->contentItem(),
        [](QQuickItem* item) { return item->objectName().startsWith(QStringLiteral("textClip-")); }, &found);
    return found;
}

} // namespace

// A project with text clips on two text lanes: the timeline makes one item per row the text
// model loads, each on its lane's row, and trimming one reaches the controller.
TEST(EditorWindowTexts, OneItemPerLoadedRow)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir work;
    tesk::Project project;
    project.name = QStringLiteral("texts");
    project.positioned = true;
    project.assets
        = {tesk::test::TestAsset(QStringLiteral("v"), video).lasting(800).picture(320, 240).rate(25).sound()};
    project.clips = {tesk::test::mainClip(QStringLiteral("v"), 0, 800, 0)};
    project.texts = {textClip(QStringLiteral("t1"), 0, 0, 3000), textClip(QStringLiteral("t2"), 0, 4000, 2000),
        textClip(QStringLiteral("t3"), 1, 1000, 5000)};
    project.textTracks = {tesk::TrackState{}, tesk::TrackState{}};
    ASSERT_TRUE(project.valid());
    const QString path = work.path() + QStringLiteral("/texts/texts.tesk");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(tesk::saveProject(path, project));

    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    QAbstractItemModel* model = run.editor.timelineTextModelObject();
    // The model fills its rows as the project loads: wait for all three and their items.
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 3 && textItems(window).size() == 3; }, 60000))
        << model->rowCount() << " rows, " << textItems(window).size() << " items";

    QQuickItem* first = run.item(QStringLiteral("textClip-t1"));
    QQuickItem* third = run.item(QStringLiteral("textClip-t3"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_GT(third->y(), first->y()) << "lane 1 lies below lane 0";
    EXPECT_GT(first->width(), 2);

    // The right edge of t1 dragged 40 px to the right lengthens it by 40 px of time.
    QQuickItem* edge = tesk::test::findItem(first, QStringLiteral("textRightTrim"));
    ASSERT_NE(edge, nullptr);
    const double pixelsPerSecond = first->width() / 3.0;
    const QPoint press = edge->mapToScene(QPointF(3, 10)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QTest::mouseMove(window, press + QPoint(40, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, press + QPoint(40, 0));
    const qint64 expected = 3000 + qRound64(40 / pixelsPerSecond * 1000);
    ASSERT_TRUE(waitFor(
        [&] { return run.editor.textClips().value(0).toMap().value("length").toLongLong() == expected; }, 60000))
        << run.editor.textClips().value(0).toMap().value("length").toLongLong() << " vs " << expected;
}
