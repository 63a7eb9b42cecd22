#include "../media/MediaFixtures.h"
#include "app/UiLanguage.h"
#include "editor/EditorController.h"

#include <QDeadlineTimer>
#include <QDropEvent>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

// Qt Multimedia's ffmpeg back end keeps frames to the end of the process; their allocations
// name that library only in full stacks, which the leak suppressions need.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

// Files from outside dropped on the editor window's timeline become clips at the time and
// lane under the pointer, through the controller's own checks.
TEST(TimelineFileDrop, DroppedFilesLandAtTheTimeAndLaneUnderThePointer)
{
    const QString sound = tesk::testing::MediaFixtures::wav();
    ASSERT_FALSE(sound.isEmpty());
    QTemporaryDir projects;
    tesk::EditorController editor(nullptr, projects.path());
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (tesk::UiLanguage* language = tesk::UiLanguage::instance())
        language->attach(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("editor"), &editor);
    // A project first, so the project window (and its cover) never shows.
    editor.newProject();
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tesk/Main.qml")));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window
        = qobject_cast<QQuickWindow*>(engine.rootObjects().first()->property("editorWindow").value<QObject*>());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 10000));
    QQuickItem* canvas = findItem(window->contentItem(), QStringLiteral("timelineCanvas"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(waitFor([&] { return canvas->width() > 400; }, 10000));

    // The empty timeline has no headers: 200 px into it at 80 px/s is 2.5 s.
    const QPoint point = canvas->mapToScene(QPointF(200, canvas->height() / 2)).toPoint();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(sound)});
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_TRUE(drop.isAccepted());

    ASSERT_TRUE(waitFor([&] { return !editor.musicClips().isEmpty() && !editor.isBusy(); }, 30000));
    const QVariantMap placed = editor.musicClips().first().toMap();
    EXPECT_EQ(placed.value(QStringLiteral("start")).toLongLong(), 2500);
    EXPECT_EQ(placed.value(QStringLiteral("lane")).toInt(), 0);
    EXPECT_TRUE(editor.clips().isEmpty());
    // The windows go before the engine, and their scene graphs with them.
    window->close();
    delete engine.rootObjects().first();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
