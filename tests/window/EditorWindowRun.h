#pragma once

#include "app/ProgramObjects.h"
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"
#include "program/Startup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tesk::test {

inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Every item below `item` (popups included, when `item` is a window's root) that passes `test`.
inline void collectItems(QQuickItem* item, const std::function<bool(QQuickItem*)>& test, QList<QQuickItem*>* found)
{
    if (!item)
        return;
    if (test(item))
        found->append(item);
    for (QQuickItem* child : item->childItems())
        collectItems(child, test, found);
}

// Whether `text` holds a Chinese character (a CJK unified ideograph): a text left in the source
// language, or a name written in Chinese.
inline bool hasHan(const QString& text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

inline bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Asset "a": 800 ms of the fixture video `video` (320×240 at 25 fps, with sound).
inline Asset fixtureVideoAsset(const QString& video)
{
    Asset asset;
    asset.id = QStringLiteral("a");
    asset.path = video;
    asset.durationMs = 800;
    asset.hasAudio = true;
    asset.width = 320;
    asset.height = 240;
    asset.frameRate = 25;
    return asset;
}

// Two 800 ms clips of the fixture video `video` at the timeline's start, both at half size: "c1"
// on the main lane 300 canvas pixels left of the centre, "c2" on lane 1 as far right of it.
inline Project twoHalfSizeClips(const QString& video)
{
    Project project;
    project.name = QStringLiteral("group");
    project.positioned = true;
    project.videoLaneCount = 2;
    project.assets = {fixtureVideoAsset(video)};
    for (int i = 0; i < 2; ++i) {
        Clip clip = makeClip(QStringLiteral("a"), 0, 800);
        clip.id = QStringLiteral("c%1").arg(i + 1);
        clip.startMs = 0;
        clip.lane = i;
        clip.transform.scaleX = 0.5;
        clip.transform.scaleY = 0.5;
        clip.transform.x = i == 0 ? -300 : 300;
        project.clips.append(clip);
    }
    return project;
}

// A project named `name` whose clips of the fixture video `video` lie end to end on the main
// lane, each `length` ms long, from asset "a" (its own length `length` too).
inline Project clipsEndToEnd(const QString& name, const QString& video, int count, qint64 length = 800)
{
    Project project;
    project.name = name;
    project.positioned = true;
    Asset asset = fixtureVideoAsset(video);
    asset.durationMs = length;
    project.assets = {asset};
    for (int i = 0; i < count; ++i) {
        Clip clip = makeClip(asset.id, 0, length);
        clip.id = QStringLiteral("c%1").arg(i + 1);
        clip.startMs = length * i;
        project.clips.append(clip);
    }
    return project;
}

// Of `codes`, those the program has a table for, in their order (Chinese, the source language,
// has none).
inline std::vector<std::string> languagesWithTables(const QStringList& codes)
{
    std::vector<std::string> found;
    for (const QString& code : codes) {
        if (QFile::exists(QStringLiteral(":/i18n/%1.json").arg(code)))
            found.push_back(code.toStdString());
    }
    return found;
}

// Saves `project` at `path`, making its folder; false when either fails.
inline bool saveFixtureProject(const QString& path, const Project& project)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && saveProject(path, project);
}

// Saves at `path` a positioned project of one clip: 800 ms of the fixture video `video` from 0.
inline bool saveOneClipProject(const QString& path, const QString& video)
{
    Project project;
    project.positioned = true;
    const Asset asset = fixtureVideoAsset(video);
    project.assets = {asset};
    Clip clip = makeClip(asset.id, 0, 800);
    clip.startMs = 0;
    project.clips = {clip};
    return saveFixtureProject(path, project);
}

// The interface language for one test; Chinese again afterwards, for the tests that follow.
struct LanguageScope {
    explicit LanguageScope(const QString& code) { UiLanguage::instance()->setLanguage(code); }
    ~LanguageScope() { UiLanguage::instance()->setLanguage(QStringLiteral("zh")); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

inline QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The program's main engine with the real controller: the project window and the editor
// window of Main.qml, in a projects home of their own.
struct EditorWindowRun {
    QTemporaryDir projects;
    EditorController editor{nullptr, projects.path()};
    QQmlApplicationEngine engine;

    QObject* root() const { return engine.rootObjects().isEmpty() ? nullptr : engine.rootObjects().first(); }
    QQuickWindow* window(const char* name) const
    {
        return root() ? qobject_cast<QQuickWindow*>(root()->property(name).value<QObject*>()) : nullptr;
    }
    QQuickWindow* editorWindow() const { return window("editorWindow"); }
    QQuickWindow* projectWindow() const { return window("projectWindow"); }
    QQuickItem* item(const QString& name) const
    {
        QQuickWindow* shown = editorWindow();
        return shown ? findItem(shown->contentItem(), name) : nullptr;
    }
    // The item named `name` once it shows with a size, else null.
    QQuickItem* shownItem(const QString& name, int ms = 60000) const
    {
        QQuickItem* found = nullptr;
        waitFor(
            [&] {
                found = item(name);
                return found && found->isVisible() && found->width() > 0 && found->height() > 0;
            },
            ms);
        return found && found->isVisible() && found->width() > 0 ? found : nullptr;
    }

    bool load()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (UiLanguage* language = UiLanguage::instance())
            language->attach(&engine);
        setProgramProperty(engine, "editor", &editor);
        setProgramFolders(engine);
        registerImageProviders(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tesk/Main.qml")));
        return root() != nullptr;
    }

    // Starts a new project in freshly loaded windows: the editor window once it is shown and
    // active, else null.
    QQuickWindow* newProjectWindow()
    {
        editor.newProject();
        if (!load())
            return nullptr;
        QQuickWindow* shown = editorWindow();
        return shown && waitFor([shown] { return shown->isVisible() && shown->isActive(); }, 60000) ? shown : nullptr;
    }

    // Opens the project at `path` in freshly loaded windows: the editor window once the project
    // is open and the window shows, else null.
    QQuickWindow* openedProjectWindow(const QString& path)
    {
        if (!load())
            return nullptr;
        editor.openProject(QUrl::fromLocalFile(path));
        if (!waitFor([this] { return editor.isEditing() && !editor.isBusy(); }, 60000))
            return nullptr;
        QQuickWindow* shown = editorWindow();
        return shown && waitFor([shown] { return shown->isVisible() && shown->isExposed(); }, 60000) ? shown : nullptr;
    }

    // Saves `project` at `path` and opens it as openedProjectWindow does, each QML message the
    // engine gives from then on added to `messages`, the window given `size`; null when the
    // project cannot be saved or the window does not show.
    QQuickWindow* shownProjectWindow(const QString& path, const Project& project, QSize size, QStringList* messages)
    {
        if (!saveFixtureProject(path, project))
            return nullptr;
        QObject::connect(&engine, &QQmlEngine::warnings, &engine, [messages](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                messages->append(error.toString());
        });
        QQuickWindow* shown = openedProjectWindow(path);
        if (!shown)
            return nullptr;
        shown->resize(size);
        waitFor([shown, size] { return shown->size() == size; }, 60000);
        return shown;
    }

    // The windows go before the engine, and their scene graphs with them.
    ~EditorWindowRun()
    {
        for (QQuickWindow* shown : {editorWindow(), projectWindow()}) {
            if (shown)
                shown->close();
        }
        delete root();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Waits until the window has drawn its next frame, the layouts polished for it: an item that has
// just shown (a section unfolded, a page loaded) then stands where a user sees it, not where its
// layout put it before. False when no frame comes.
inline bool nextFrame(QQuickWindow* window, int ms = 10000)
{
    bool drawn = false;
    const QMetaObject::Connection connection
        = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
    window->update();
    waitFor([&drawn] { return drawn; }, ms);
    QObject::disconnect(connection);
    return drawn;
}

// A press on `item` as a user gives it. When it is a tab of a scrolling header that lies past the
// header's edge (long labels in some languages), the header's arrow on its side is pressed
// first, as often as it takes. False when it cannot be brought into view.
inline bool pressHeaderTab(QQuickWindow* window, QQuickItem* item)
{
    if (!item)
        return false;
    nextFrame(window);
    QQuickItem* strip = item->parentItem();
    while (strip && strip->objectName() != QLatin1String("headerStrip"))
        strip = strip->parentItem();
    QQuickItem* header = strip ? strip->parentItem() : nullptr;
    const auto sceneRect
        = [](QQuickItem* shown) { return shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())); };
    for (int presses = 0; presses < 10; ++presses) {
        const QRectF view = strip ? sceneRect(strip).adjusted(-0.5, -0.5, 0.5, 0.5) : QRectF();
        if (!strip || view.contains(sceneRect(item))) {
            QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
            QCoreApplication::processEvents();
            return true;
        }
        QQuickItem* arrow = findItem(header,
            sceneRect(item).center().x() < view.center().x() ? QStringLiteral("headerScrollLeft")
                                                             : QStringLiteral("headerScrollRight"));
        if (!arrow || !arrow->isVisible() || !arrow->isEnabled())
            return false;
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(arrow));
        QCoreApplication::processEvents();
    }
    return false;
}

// A press on the library category tab at `index` of the editor window, as a user presses it;
// false when it cannot be reached or does not become current.
inline bool pressLibraryCategory(const EditorWindowRun& run, QQuickWindow* window, int index)
{
    QQuickItem* tab = run.item(QStringLiteral("assetCategory%1").arg(index));
    return pressHeaderTab(window, tab) && waitFor([tab] { return tab->property("current").toBool(); }, 60000);
}

} // namespace tesk::test
