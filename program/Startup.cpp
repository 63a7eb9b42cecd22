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
    // What start-up and every later job free stays with the allocator until it is handed back.
    QTimer heapRelease;
    if (platform::heapReleasable()) {
        QObject::connect(&heapRelease, &QTimer::timeout, &app, [] { platform::releaseFreeHeap(); });
        heapRelease.start(platform::kHeapReleaseIntervalMs);
    }
    removeLeftoverFilesInBackground();
    UiLanguage* language = UiLanguage::instance();

    QQmlApplicationEngine mainEngine;
    // Qt 6.4 does not look for compiled-in modules under this prefix by itself; the files in
    // the module's subfolders reach the rest of it through "import Tesk".
    mainEngine.addImportPath(kModuleImportPath);
    registerImageProviders(mainEngine);
    if (language)
        language->attach(&mainEngine);
    setProgramProperty(mainEngine, "editor", &editor);
    setProgramFolders(mainEngine);

    const QStringList options = QCoreApplication::arguments();
    int warnings = 0;
    printWarnings(mainEngine, &app, &warnings);

    StartupUpdater updater(nullptr, true);
    // The splash's engine holds a JavaScript heap, a loader thread, compiled types and the
    // splash's pictures of its own; once the splash has closed for good nothing reads it again.
    auto startupEngine = std::make_unique<QQmlApplicationEngine>();
    startupEngine->addImportPath(kModuleImportPath);
    printWarnings(*startupEngine, &app, nullptr);
    if (language)
        language->attach(startupEngine.get());
    setProgramProperty(*startupEngine, "editor", &editor);
    setProgramProperty(*startupEngine, "startup", &updater);
    setProgramProperty(*startupEngine, "appVersion", QCoreApplication::applicationVersion());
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
        mainEngine.load(QUrl(kMainUrl));
        if (mainEngine.rootObjects().isEmpty()) {
            QCoreApplication::exit(1);
            return;
        }
        // A child with QML warnings never acknowledges, so the older version stays in charge.
        if (hasOption(options, QStringLiteral("--update-child"))
            && (warnings != 0 || !StartupUpdater::acknowledgeBoot(options))) {
            QCoreApplication::exit(8);
            return;
        }
        // The splash closes for good and the project window hides while a project is edited: each
        // lets go of its scene, graphics context and render thread while hidden instead of
        // holding them as long as the program runs.
        for (QObject* root : startupEngine->rootObjects()) {
            if (auto* window = qobject_cast<QQuickWindow*>(root)) {
                releaseWhileHidden(window);
                window->close();
            }
        }
        splashClosed = true;
        releaseSplash();
        if (QQuickWindow* window = windowProperty(mainEngine.rootObjects().first(), "projectWindow"))
            releaseWhileHidden(window);
        if (const auto value = optionValue(options, QStringLiteral("--window-size"))) {
            const QSize size = parseWindowSize(*value);
            if (size.isValid()) {
                QObject* root = mainEngine.rootObjects().first();
                for (const char* name : {"projectWindow", "editorWindow"}) {
                    if (QQuickWindow* window = windowProperty(root, name))
                        window->resize(size);
                }
            }
        }
        if (const auto media = optionValue(options, QStringLiteral("--media")))
            editor.importVideo(QUrl::fromLocalFile(*media));
        if (const auto project = optionValue(options, QStringLiteral("--project"))) {
            const QUrl url = QUrl::fromLocalFile(*project);
            QTimer::singleShot(0, &editor, [&editor, url] { editor.openProject(url); });
        }
        if (selfTest) {
            SelfTestContext context;
            context.app = &app;
            context.engine = &mainEngine;
            context.editor = &editor;
            context.arguments = options;
            context.warnings = &warnings;
            armSelfTest(context);
        }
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
