#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "model/ProjectFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// A dragged card of the effects library, as the timeline sees one: an item with an effect type
// and a label, dragged inside the window.
const char kEffectCard[] = R"(
import QtQuick
Item {
    property int effectType: 3
    property string label: "effect"
    width: 8
    height: 8
    Drag.hotSpot.x: 4
    Drag.hotSpot.y: 4
    function begin() { Drag.active = true }
    function finish() { return Drag.drop() }
}
)";

// The editor window over a project of one 800 ms clip "c1" of the fixture video at the start;
// `window` is null when the project could not be made or opened.
struct OneClipWindow {
    QTemporaryDir work;
    EditorWindowRun run;
    QQuickWindow* window = nullptr;

    OneClipWindow()
    {
        const QString video = tesk::testing::MediaFixtures::videoWithSound();
        if (video.isEmpty())
            return;
        tesk::Project project;
        project.name = QStringLiteral("effects");
        project.positioned = true;
        project.assets = {tesk::test::fixtureVideoAsset(video)};
        tesk::Clip clip = tesk::makeClip(QStringLiteral("a"), 0, 800);
        clip.id = QStringLiteral("c1");
        clip.startMs = 0;
        project.clips = {clip};
        const QString path = work.filePath(QStringLiteral("effects/effects.tesk"));
        if (tesk::test::saveFixtureProject(path, project))
            window = run.openedProjectWindow(path);
    }
};

} // namespace

// An effect card dropped on a clip of the editor window's timeline becomes an effect of that
// clip, through the controller's placement.
TEST(EditorWindowClipEffects, AnEffectDroppedOnAClipLandsOnIt)
{
    OneClipWindow shown;
    ASSERT_NE(shown.window, nullptr);
    EditorWindowRun& run = shown.run;
    QQuickWindow* window = shown.window;
    QQuickItem* left = nullptr;
    QQuickItem* right = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            left = run.item(QStringLiteral("videoTrimLeft-0"));
            right = run.item(QStringLiteral("videoTrimRight-0"));
            return left && right && centreOf(right).x() - centreOf(left).x() > 20;
        },
        60000));
    const QPoint target = (centreOf(left) + centreOf(right)) / 2;

    QQmlComponent component(&run.engine);
    component.setData(kEffectCard, QUrl(QStringLiteral("qrc:/tests/EffectCard.qml")));
    std::unique_ptr<QObject> created(component.create());
    auto* card = qobject_cast<QQuickItem*>(created.get());
    ASSERT_NE(card, nullptr) << qPrintable(component.errorString());
    card->setParentItem(window->contentItem());
    card->setPosition(QPointF(4, 4));
    QMetaObject::invokeMethod(card, "begin");
    card->setPosition(QPointF(target) - QPointF(4, 4));
    QCoreApplication::processEvents();
    card->setPosition(QPointF(target) - QPointF(3, 4));
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(card, "finish");

    const auto effects = [&] {
        const tesk::Project project = run.editor.captureHistory().project;
        return project.clips.isEmpty()
            ? QJsonArray()
            : project.clips.first().transform.visual.value(QStringLiteral("clipEffects")).toArray();
    };
    ASSERT_TRUE(waitFor([&] { return !effects().isEmpty(); }, 60000));
    const QJsonArray added = effects();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0).toObject().value(QStringLiteral("type")).toInt(), 3);
    EXPECT_EQ(run.editor.selectedEffectId(), added.at(0).toObject().value(QStringLiteral("id")).toString());
}

// A label colour given to a clip shows on its timeline item at once, and goes with an undo.
TEST(EditorWindowClipLabels, ALabelledClipShowsItsColourOnTheTimeline)
{
    OneClipWindow shown;
    ASSERT_NE(shown.window, nullptr);
    EditorWindowRun& run = shown.run;
    QQuickItem* clip = nullptr;
    ASSERT_TRUE(waitFor([&] { return (clip = run.item(QStringLiteral("videoClip-0"))) != nullptr; }, 60000));
    const QColor plain = clip->property("color").value<QColor>();
    ASSERT_TRUE(run.editor.setClipLabelColor(QStringLiteral("c1"), QStringLiteral("#A26BB0")));
    EXPECT_TRUE(waitFor([&] { return clip->property("labelColor").toString() == QLatin1String("#a26bb0"); }, 60000));
    EXPECT_NE(clip->property("color").value<QColor>(), plain);
    run.editor.undo();
    EXPECT_TRUE(waitFor([&] { return clip->property("labelColor").toString().isEmpty(); }, 60000));
    EXPECT_EQ(clip->property("color").value<QColor>(), plain);
}
