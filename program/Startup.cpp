#include "program/Startup.h"

#include "app/ProgramObjects.h"
#include "app/UiLanguage.h"
#include "app/VisionRoot.h"
#include "editor/EditorController.h"
#include "editor/Lifecycle/LeftoverFiles.h"
#include "platform/HeapRelease.h"
#include "program/ImageProviders.h"
#include "program/ProjectCoverProvider.h"
#include "program/SelfTest.h"
#include "program/StartupOptions.h"
#include "services/StartupUpdater.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

namespace tesk {

namespace {

const QString kModuleImportPath = QStringLiteral("qrc:/qt/qml");
const QString kMainUrl = QStringLiteral("qrc:/qt/qml/Tesk/Main.qml");
const QString kStartupUrl = QStringLiteral("qrc:/qt/qml/Tesk/Windows/StartupWindow.qml");

QQuickWindow* windowProperty(QObject* root, const char* name)
{
    return root ? qobject_cast<QQuickWindow*>(root->property(name).value<QObject*>()) : nullptr;
}

void releaseWhileHidden(QQuickWindow* window)
{
    window->setPersistentSceneGraph(false);
    window->setPersistentGraphics(false);
}

// Prints each warning of the engine once (the engine's own printing is off, so nothing is
// written twice) and counts them when given a counter.
void printWarnings(QQmlApplicationEngine& engine, QObject* context, int* counter)
{
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, context, [counter](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings) {
            if (counter)
                ++*counter;
            const QByteArray text = warning.toString().toLocal8Bit();
            std::fprintf(stderr, "%s\n", text.constData());
        }
        std::fflush(stderr);
    });
}

void saveStartupScreenshot(QQmlApplicationEngine& engine, const QString& path)
{
    const QList<QObject*> roots = engine.rootObjects();
    auto* window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (!window)
        return;
    // A failure to save is not reported.
    (void)window->grabWindow().save(path);
}

// Hands what start-up and every later job free back to the system now and then; the allocator
// keeps it otherwise.
void startHeapRelease(QTimer* timer, QObject* context)
{
    if (!platform::heapReleasable())
        return;
    QObject::connect(timer, &QTimer::timeout, context, [] { platform::releaseFreeHeap(); });
    timer->start(platform::kHeapReleaseIntervalMs);
}

// What both engines read: the interface's language and the editor.
void attachProgram(QQmlApplicationEngine& engine, UiLanguage* language, EditorController* editor)
{
    if (language)
        language->attach(&engine);
    setProgramProperty(engine, "editor", editor);
}

void prepareMainEngine(QQmlApplicationEngine& engine, UiLanguage* language, EditorController* editor)
{
    // Qt 6.4 does not look for compiled-in modules under this prefix by itself; the files in
    // the module's subfolders reach the rest of it through "import Tesk".
    engine.addImportPath(kModuleImportPath);
    registerImageProviders(engine);
    attachProgram(engine, language, editor);
    setProgramFolders(engine);
}

// The splash's engine, which also reads the updater and the program's version.
void prepareSplashEngine(QQmlApplicationEngine& engine, QObject* context, UiLanguage* language,
    EditorController* editor, StartupUpdater* updater)
{
    engine.addImportPath(kModuleImportPath);
    printWarnings(engine, context, nullptr);
    attachProgram(engine, language, editor);
    setProgramProperty(engine, "startup", updater);
    setProgramProperty(engine, "appVersion", QCoreApplication::applicationVersion());
}

// Loads the main window; a load that fails, or a hand-off child that cannot acknowledge, ends the
// program with its exit code and gives false.
bool loadMainWindow(QQmlApplicationEngine& engine, const QStringList& options, int warnings)
{
    engine.load(QUrl(kMainUrl));
    if (engine.rootObjects().isEmpty()) {
        QCoreApplication::exit(1);
        return false;
    }
    // A child with QML warnings never acknowledges, so the older version stays in charge.
    if (hasOption(options, QStringLiteral("--update-child"))
        && (warnings != 0 || !StartupUpdater::acknowledgeBoot(options))) {
        QCoreApplication::exit(8);
        return false;
    }
    return true;
}

// Closes the splash's windows for good, each letting go of what it holds while hidden.
void closeSplash(QQmlApplicationEngine& engine)
{
    for (QObject* root : engine.rootObjects()) {
        if (auto* window = qobject_cast<QQuickWindow*>(root)) {
            releaseWhileHidden(window);
            window->close();
        }
    }
}

// Gives both windows the first size of --window-size, when it is valid.
void applyWindowSize(QObject* root, const QStringList& options)
{
    const auto value = optionValue(options, QStringLiteral("--window-size"));
    if (!value)
        return;
    const QSize size = parseWindowSize(*value);
    if (!size.isValid())
        return;
    for (const char* name : {"projectWindow", "editorWindow"}) {
        if (QQuickWindow* window = windowProperty(root, name))
            window->resize(size);
    }
}

// Imports the media of --media and opens the project of --project.
void openRequested(EditorController& editor, const QStringList& options)
{
    if (const auto media = optionValue(options, QStringLiteral("--media")))
        editor.importVideo(QUrl::fromLocalFile(*media));
    if (const auto project = optionValue(options, QStringLiteral("--project"))) {
        const QUrl url = QUrl::fromLocalFile(*project);
        QTimer::singleShot(0, &editor, [&editor, url] { editor.openProject(url); });
    }
}

} // namespace

void registerImageProviders(QQmlApplicationEngine& engine)
{
    engine.addImageProvider(QStringLiteral("effectsamples"), new EffectSampleProvider);
    engine.addImageProvider(QStringLiteral("transitions"), new TransitionProvider);
    engine.addImageProvider(QStringLiteral("captions"), new CaptionImageProvider);
    engine.addImageProvider(QStringLiteral("projectcovers"), new ProjectCoverProvider);
}

bool prepareApplication()
{
    const bool gpu = QSettings().value(QStringLiteral("preferences/gpuUi"), true).toBool();
    if (!gpu)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/brand/tesk.png")));
    // The project and editor windows take turns; the interface quits explicitly.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    exportVisionRoot(QDir::currentPath(), QCoreApplication::applicationDirPath());
    return gpu;
}

int runStartup(QGuiApplication& app, bool gpuUi)
{
    const QStringList arguments = QCoreApplication::arguments();
    const bool selfTest = hasOption(arguments, QStringLiteral("--smoke-test"));
    if (!selfTest && StartupUpdater::forwardInstalled(arguments))
        return 0;

    EditorController editor(nullptr, QString());
    editor.preferencesObject()->setGpuUiActive(gpuUi);
    QTimer heapRelease;
    startHeapRelease(&heapRelease, &app);
    removeLeftoverFilesInBackground();
    UiLanguage* language = UiLanguage::instance();

    QQmlApplicationEngine mainEngine;
    prepareMainEngine(mainEngine, language, &editor);

    const QStringList options = QCoreApplication::arguments();
    int warnings = 0;
    printWarnings(mainEngine, &app, &warnings);

    StartupUpdater updater(nullptr, true);
    // The splash's engine holds a JavaScript heap, a loader thread, compiled types and the
    // splash's pictures of its own; once the splash has closed for good nothing reads it again.
    auto startupEngine = std::make_unique<QQmlApplicationEngine>();
    prepareSplashEngine(*startupEngine, &app, language, &editor, &updater);
    bool splashClosed = false;
    bool splashScreenshotPending = false;
    // Deferred: the splash may be closing from within one of its own handlers.
    auto releaseSplash = [&]() {
        if (!splashClosed || splashScreenshotPending || !startupEngine)
            return;
        QTimer::singleShot(0, &app, [&startupEngine] {
            startupEngine.reset();
            platform::releaseFreeHeap();
        });
    };

    bool mainLoaded = false;
    auto mainWindowStep = [&]() {
        if (mainLoaded)
            return;
        mainLoaded = true;
        if (!loadMainWindow(mainEngine, options, warnings))
            return;
        // The splash closes for good and the project window hides while a project is edited: each
        // lets go of its scene, graphics context and render thread while hidden instead of
        // holding them as long as the program runs.
        closeSplash(*startupEngine);
        splashClosed = true;
        releaseSplash();
        QObject* root = mainEngine.rootObjects().first();
        if (QQuickWindow* window = windowProperty(root, "projectWindow"))
            releaseWhileHidden(window);
        applyWindowSize(root, options);
        openRequested(editor, options);
        if (selfTest)
            armSelfTest(
                {.app = &app, .engine = &mainEngine, .editor = &editor, .arguments = options, .warnings = &warnings});
    };

    if (!selfTest || hasOption(options, QStringLiteral("--check-updates"))) {
        QObject::connect(&updater, &StartupUpdater::completed, &app, mainWindowStep);
        startupEngine->load(QUrl(kStartupUrl));
        if (startupEngine->rootObjects().isEmpty())
            return 1;
        if (const auto path = optionValue(options, QStringLiteral("--startup-screenshot"))) {
            const QString target = *path;
            splashScreenshotPending = true;
            QTimer::singleShot(100, startupEngine.get(), [&, target] {
                saveStartupScreenshot(*startupEngine, target);
                splashScreenshotPending = false;
                releaseSplash();
            });
        }
        QTimer::singleShot(0, &updater, [&updater] { updater.begin(); });
        return app.exec();
    }

    QTimer::singleShot(0, &app, mainWindowStep);
    return app.exec();
}
} // namespace tesk
