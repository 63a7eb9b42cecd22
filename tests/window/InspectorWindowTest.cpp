#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"

#include <QGuiApplication>
#include <QQmlError>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::pressHeaderTab;
using tesk::test::waitFor;

namespace {

bool shown(const EditorWindowRun& run, const char* name)
{
    QQuickItem* item = run.item(QString::fromLatin1(name));
    return item && item->isVisible();
}

// A project of one video clip opened in the real editor window; every engine message from then
// on is kept, so a test can say there was none.
struct OpenedClip {
    explicit OpenedClip(const QString& name)
    {
        const QString video = tesk::testing::MediaFixtures::videoWithSound();
        const QString path = work.filePath(name + QLatin1Char('/') + name + QStringLiteral(".tesk"));
        if (video.isEmpty() || !tesk::test::saveOneClipProject(path, video))
            return;
        window = run.openedProjectWindow(path);
        QObject::connect(&run.engine, &QQmlEngine::warnings, &run.engine, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                messages.append(error.toString());
        });
    }

    QTemporaryDir work;
    EditorWindowRun run;
    QQuickWindow* window = nullptr;
    QStringList messages;
};

} // namespace

// The inspector of the real window follows the real selection: the project header with
// nothing selected, the tabs of a video clip, its pages on demand, and not one QML message on
// the way.
TEST(InspectorWindow, TheFrameFollowsTheSelectionWithoutAQmlMessage)
{
    OpenedClip opened(QStringLiteral("inspected"));
    ASSERT_NE(opened.window, nullptr);
    EditorWindowRun& run = opened.run;
    QQuickWindow* window = opened.window;
    const QStringList& messages = opened.messages;
    QQuickItem* inspector = run.item(QStringLiteral("inspectorPanel"));
    ASSERT_NE(inspector, nullptr);
    run.editor.clearClipSelection();
    ASSERT_TRUE(waitFor([&] { return shown(run, "projectInspectorHeader"); }, 60000));
    EXPECT_TRUE(shown(run, "projectInspectorHeader"));
    EXPECT_TRUE(shown(run, "projectInspector"));
    EXPECT_FALSE(shown(run, "clipInspectorTabs"));
    // The project page shows the real project's name and canvas.
    QQuickItem* name = run.item(QStringLiteral("inspectorProjectName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), run.editor.projectInfo().value(QStringLiteral("name")).toString());
    EXPECT_FALSE(name->property("text").toString().isEmpty());
    QQuickItem* rate = run.item(QStringLiteral("timelineFrameRate"));
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->property("text").toString().contains(QString::number(run.editor.frameRate(), 'f', 2)));

    run.editor.selectClip(0, false);
    ASSERT_TRUE(waitFor([&] { return shown(run, "clipInspectorTabs"); }, 60000));
    EXPECT_EQ(run.item(QStringLiteral("clipInspectorTabs"))->property("labels").toStringList(),
        (QStringList{QStringLiteral("画面"), QStringLiteral("音频"), QStringLiteral("变速"), QStringLiteral("动画"),
            QStringLiteral("特效"), QStringLiteral("调整")}));
    EXPECT_TRUE(shown(run, "pictureInspectorTabs"));
    EXPECT_TRUE(shown(run, "basicClipInspector"));

    QQuickItem* speedTab = run.item(QStringLiteral("inspectorTab2"));
    ASSERT_NE(speedTab, nullptr);
    // The strip places its tabs when it is next polished.
    ASSERT_TRUE(waitFor([&] { return speedTab->x() > 0; }, 60000));
    ASSERT_TRUE(pressHeaderTab(window, speedTab));
    ASSERT_TRUE(waitFor([&] { return inspector->property("pageId").toString() == QLatin1String("speed"); }, 60000))
        << inspector->property("pageId").toString().toStdString() << " at " << centreOf(speedTab).x() << ","
        << centreOf(speedTab).y() << " in " << window->width() << "x" << window->height();
    EXPECT_TRUE(shown(run, "speedPageLoader"));
    EXPECT_FALSE(shown(run, "pictureInspectorTabs"));

    QQuickItem* pictureTab = run.item(QStringLiteral("inspectorTab0"));
    ASSERT_NE(pictureTab, nullptr);
    ASSERT_TRUE(pressHeaderTab(window, pictureTab));
    ASSERT_TRUE(waitFor([&] { return shown(run, "pictureInspectorTabs"); }, 60000));
    QQuickItem* cutoutTab = run.item(QStringLiteral("pictureInspectorTabs-1"));
    ASSERT_NE(cutoutTab, nullptr);
    // The picture page's tabs have just shown: pressed once a frame has them where they stand.
    ASSERT_TRUE(pressHeaderTab(window, cutoutTab));
    ASSERT_TRUE(waitFor([&] { return shown(run, "cutoutPageLoader"); }, 60000));
    EXPECT_FALSE(shown(run, "basicClipInspector"));

    run.editor.clearClipSelection();
    ASSERT_TRUE(waitFor([&] { return shown(run, "projectInspectorHeader"); }, 60000));
    EXPECT_FALSE(shown(run, "cutoutPageLoader"));
    // Late passes of the help hints and the layouts report here too.
    QTest::qWait(300);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The picture page's corner-pin toggle, pressed as a user would, switches the real
// controller's on-canvas editing on and off.
TEST(InspectorWindow, TheDeformationToggleWritesTheController)
{
    OpenedClip opened(QStringLiteral("deformed"));
    ASSERT_NE(opened.window, nullptr);
    EditorWindowRun& run = opened.run;
    QQuickWindow* window = opened.window;
    const QStringList& messages = opened.messages;
    QQuickItem* inspector = run.item(QStringLiteral("inspectorPanel"));
    ASSERT_NE(inspector, nullptr);
    run.editor.selectClip(0, false);
    ASSERT_TRUE(waitFor([&] { return shown(run, "basicClipInspector"); }, 60000));
    ASSERT_TRUE(run.editor.setClipTransform({{QStringLiteral("deformEnabled"), true}}));
    QMetaObject::invokeMethod(
        inspector, "setSectionOpen", Q_ARG(QVariant, QStringLiteral("deform")), Q_ARG(QVariant, true));
    ASSERT_TRUE(waitFor([&] { return shown(run, "deformationEditing"); }, 60000));
    QQuickItem* toggle = run.item(QStringLiteral("deformationEditing"));
    ASSERT_NE(toggle, nullptr);
    // Bring the button into the inspector's view before pressing it.
    auto* flick = qobject_cast<QQuickItem*>(inspector->property("inspectorFlickable").value<QObject*>());
    ASSERT_NE(flick, nullptr);
    QQuickItem* content = flick->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    flick->setProperty("contentY", toggle->mapToItem(content, QPointF(0, 0)).y() - 20);
    ASSERT_TRUE(waitFor([&] { return toggle->mapToItem(flick, QPointF(0, 0)).y() >= 0; }, 60000));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(toggle));
    ASSERT_TRUE(waitFor([&] { return run.editor.isDeformationEditing(); }, 60000));
    ASSERT_TRUE(waitFor([&] { return toggle->property("checked").toBool(); }, 60000));
    // The second press must not make a double click of the first, and the page may lay itself
    // out anew once editing is on: press where the button is once that has settled.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    ASSERT_TRUE(waitFor([&] { return toggle->mapToItem(flick, QPointF(0, 0)).y() >= 0; }, 60000));
    // The page does not scroll sideways: no bar lies over the controls at its bottom edge to
    // take their presses.
    QQuickItem* scroll = run.item(QStringLiteral("inspectorScroll"));
    ASSERT_NE(scroll, nullptr);
    int sideways = 0;
    for (QQuickItem* child : scroll->childItems()) {
        if (QByteArray(child->metaObject()->className()).startsWith("ScrollBar") && child->width() > child->height()) {
            ++sideways;
            EXPECT_FALSE(child->isVisible()) << "a sideways bar over the page's bottom edge";
        }
    }
    EXPECT_EQ(sideways, 1);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(toggle));
    ASSERT_TRUE(waitFor([&] { return !run.editor.isDeformationEditing(); }, 60000));
    QTest::qWait(300);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}
