#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"

#include <QQmlError>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// The window's single items: each name belongs to exactly one item or object of the editor
// window, which code, tests and the native frame layer look up by that name.
const char* const kSingleItems[] = {
    "editorWindow",
    "editorWorkspace",
    "workspaceSplit",
    "previewSplit",
    "editorTitleBar",
    "titleDragArea",
    "maximizeWindowButton",
    "minimizeWindowButton",
    "closeWindowButton",
    "projectNameField",
    "editorMenus",
    "editorLoginButton",
    "exportVideoButton",
    "editorStatusBar",
    "editorStatusText",
    "autoSaveTimeLabel",
    "taskProgressBar",
    "assetsPanel",
    "assetsDrawer",
    "settingsDrawer",
    "settingsPanel",
    "customWorkspace",
    "customAssetsSlot",
    "customPlayerSlot",
    "customInspectorSlot",
    "customTimelineSlot",
    "agentResizeHandle",
    "agentPanel",
    "topToastStack",
    "clipDragPreview",
    "keyframeContextMenu",
    "clipContextMenu",
    "closeEditorDialog",
    "selectionAudioExportDialog",
    "previewPane",
    "playerHeader",
    "playerViewport",
    "playerPictureViewport",
    "previewCanvas",
    "playerControlBar",
    "playerPlayPauseButton",
    "playerTimelineTime",
    "playerZoomPopup",
    "playerQualityMenu",
    "playerRatioMenu",
    "playerLayerPickArea",
    "fullscreenControls",
    "fullscreenControlsTimer",
    "audioLevelMonitor",
    "timelinePanel",
    "timelineHeader",
    "timelineCanvas",
    "timelineView",
    "timelineRuler",
    "timelineRulerSeekArea",
    "timelinePlayhead",
    "timelinePlayheadMarker",
    "playheadDragArea",
    "timelinePreviewAxis",
    "timelineDropArea",
    "timelineWheelArea",
    "timelineBlankSeekArea",
    "timelineSelectionRectangle",
    "timelineSnapGuide",
    "trackHeaders",
    "trackOptionsPopup",
    "timelineToolSelector",
    "toolChoiceMenu",
    "timelineUndo",
    "timelineRedo",
    "timelineDefaultColorsMenu",
    "rulerContextMenu",
    "timelineBlankContextMenu",
    "markerContextMenu",
    "previewAxisMenu",
    "importDialog",
    "openDialog",
    "clipLinkDialog",
    "clipLutDialog",
    "selectionExportDialog",
    "visualMixer",
};

// Every object below `object` with `name`, as QObjects, and every item of the window's item tree
// (popups included) with that name that is not also a QObject child.
int countNamed(QQuickWindow* window, const QString& name)
{
    QSet<QObject*> found;
    if (window->objectName() == name)
        found.insert(window);
    for (QObject* object : window->findChildren<QObject*>(name))
        found.insert(object);
    QList<QQuickItem*> items;
    tesk::test::collectItems(
        window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
        [&name](QQuickItem* item) { return item->objectName() == name; }, &items);
    for (QQuickItem* item : items)
        found.insert(item);
    return int(found.size());
}

} // namespace

// The real editor window with a project of one clip: it loads without a single QML message, its
// single items exist once each, and the names the program looks up are there.
TEST(WindowIntegration, TheEditorWindowLoadsWholeAndQuiet)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("one/one.tesk"));
    ASSERT_TRUE(tesk::test::saveOneClipProject(path, video));

    EditorWindowRun run;
    QStringList messages;
    run.engine.setOutputWarningsToStandardError(true);
    QObject::connect(&run.engine, &QQmlEngine::warnings, &run.engine, [&messages](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            messages << error.toString();
    });
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    QList<QQuickItem*> visuals;
    const auto clipVisuals = [&] {
        visuals.clear();
        tesk::test::collectItems(
            window->contentItem(),
            [](QQuickItem* item) { return item->objectName().startsWith(QStringLiteral("videoClipVisual-")); },
            &visuals);
        return !visuals.isEmpty();
    };
    ASSERT_TRUE(waitFor(clipVisuals, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    QStringList wrong;
    for (const char* name : kSingleItems) {
        const int count = countNamed(window, QString::fromLatin1(name));
        if (count != 1)
            wrong << QStringLiteral("%1: %2").arg(QString::fromLatin1(name)).arg(count);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();

    // What compiled code reads of the windows by name.
    ASSERT_NE(run.projectWindow(), nullptr);
    EXPECT_EQ(run.editorWindow(), window);
    EXPECT_TRUE(window->property("pixelsPerSecond").isValid());
    EXPECT_TRUE(window->property("playerFullscreen").isValid());
    auto* exportDialog = window->property("exportDialog").value<QObject*>();
    ASSERT_NE(exportDialog, nullptr);
    EXPECT_EQ(countNamed(window, QStringLiteral("accountLoginDialog")), 1);
    EXPECT_EQ(countNamed(window, QStringLiteral("accountCenterDialog")), 1);
    // Hidden dialogs and popups hold no body until they first show.
    for (const char* body :
        {"accountEmailInput", "accountCenterScroll", "filePickerPath", "trackWidthSlider", "agentSendButton"})
        EXPECT_EQ(countNamed(window, QString::fromLatin1(body)), 0) << body;
    clipVisuals();
    ASSERT_EQ(visuals.size(), 1);
    EXPECT_TRUE(visuals.first()->inherits("tesk::TimelineClipVisual")) << visuals.first()->metaObject()->className();

    // The arrow keys step the real playhead by one frame of the canvas.
    ASSERT_EQ(run.editor.playhead(), 0);
    const double fps = run.editor.frameRate();
    ASSERT_GT(fps, 0);
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return run.editor.playhead() == qRound64(1000 / fps); }, 60000)) << run.editor.playhead();
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return run.editor.playhead() == qRound64(2000 / fps); }, 60000)) << run.editor.playhead();
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return run.editor.playhead() == qRound64(1000 / fps); }, 60000)) << run.editor.playhead();

    // The export dialog's body is made while it shows, and only then.
    EXPECT_EQ(countNamed(window, QStringLiteral("exportFolderButton")), 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(exportDialog, "open"));
    ASSERT_TRUE(waitFor([&] { return exportDialog->property("opened").toBool(); }, 60000));
    EXPECT_EQ(countNamed(window, QStringLiteral("exportFolderButton")), 1);
    ASSERT_TRUE(waitFor([&] { return !exportDialog->property("previewSource").toUrl().isEmpty(); }, 60000))
        << "the dialog shows the timeline's picture";
    ASSERT_TRUE(QMetaObject::invokeMethod(exportDialog, "close"));
    ASSERT_TRUE(waitFor([&] { return !exportDialog->property("visible").toBool(); }, 60000));
    // Deletions deferred outside an event loop wait for one: this test runs none.
    EXPECT_TRUE(waitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return countNamed(window, QStringLiteral("exportFolderButton")) == 0;
        },
        60000));
    // Opened again after the script engine collected what it no longer holds, the body made anew
    // shows the last picture at once, with no message.
    run.engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QMetaObject::invokeMethod(exportDialog, "open"));
    ASSERT_TRUE(waitFor([&] { return exportDialog->property("opened").toBool(); }, 60000));
    QQuickItem* preview = tesk::test::findItem(
        exportDialog->property("contentItem").value<QQuickItem*>(), QStringLiteral("exportTimelinePreview"));
    ASSERT_NE(preview, nullptr);
    constexpr int loading = 2;
    constexpr int ready = 1;
    ASSERT_TRUE(waitFor([&] { return preview->property("status").toInt() != loading; }, 60000));
    EXPECT_EQ(preview->property("status").toInt(), ready);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QMetaObject::invokeMethod(exportDialog, "close"));
    ASSERT_TRUE(waitFor([&] { return !exportDialog->property("visible").toBool(); }, 60000));

    // The agent's dock is made at its first expansion and kept.
    QQuickItem* agent = tesk::test::findItem(window->contentItem(), QStringLiteral("agentPanel"));
    ASSERT_NE(agent, nullptr);
    agent->setProperty("initialConnectionRequested", true); // no agent to connect to here
    agent->setProperty("expanded", true);
    EXPECT_EQ(countNamed(window, QStringLiteral("agentSendButton")), 1);
    agent->setProperty("expanded", false);
    EXPECT_EQ(countNamed(window, QStringLiteral("agentSendButton")), 1);
}
