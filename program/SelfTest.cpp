#include "program/SelfTest.h"

#include "agent/EditorAgent.h"
#include "editor/EditorController.h"
#include "media/strip/TimelineClipVisual.h"
#include "program/StartupOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace tesk {

namespace {

// Exit codes of the self-test.
enum SelfTestExit {
    kPassed = 0,
    kScreenshotFailed = 2,
    kQmlWarnings = 3,
    kWindowState = 4,
    kNoTimelineFrames = 5,
    kNoPlaybackOutput = 6,
    kAgentNotConnected = 7,
    kNoMonitorFrame = 9,
};

// How long --wait-monitor waits for the monitor's first frame at most.
constexpr qint64 kMonitorWaitMs = 40000;
// How long --wait-timeline waits for the clips' first pictures at most, and how long the counts
// must hold still once they came before the report.
constexpr qint64 kTimelineWaitMs = 30000;
constexpr qint64 kTimelineSettledMs = 1000;
constexpr qint64 kTimelineLeastMs = 2500;
// How long --show-agent waits for the agent's connection at most: a CLI's start, its sign-in
// check and its model list take seconds.
constexpr qint64 kAgentWaitMs = 15000;

bool agentConnected(const EditorController& editor)
{
    const auto* agent = qobject_cast<const EditorAgent*>(editor.agentObject());
    return agent != nullptr && agent->isConnected();
}

QObject* mainRoot(QQmlApplicationEngine* engine)
{
    const QList<QObject*> roots = engine->rootObjects();
    return roots.isEmpty() ? nullptr : roots.first();
}

QQuickWindow* window(QQmlApplicationEngine* engine, const char* name)
{
    QObject* root = mainRoot(engine);
    return root ? qobject_cast<QQuickWindow*>(root->property(name).value<QObject*>()) : nullptr;
}

QObject* findNamed(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    if (QObject* found = item->findChild<QObject*>(name))
        return found;
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

void countTimelineSamples(QQuickItem* item, int& visuals, int& frames, int& waveforms)
{
    if (!item)
        return;
    if (const auto* clip = qobject_cast<const TimelineClipVisual*>(item)) {
        ++visuals;
        frames += clip->readyFrames();
        waveforms += clip->readyWaveforms();
    }
    for (QQuickItem* child : item->childItems())
        countTimelineSamples(child, visuals, frames, waveforms);
}

// Whether the monitor shows a picture: a quarter of its canvas is lit in the drawn window.
bool monitorLit(QQuickWindow* window)
{
    auto* canvas = window ? qobject_cast<QQuickItem*>(findNamed(window->contentItem(), QStringLiteral("previewCanvas")))
                          : nullptr;
    if (!canvas || !canvas->isVisible() || canvas->width() < 2 || canvas->height() < 2)
        return false;
    const QImage shot = window->grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    const QRectF area = canvas->mapRectToScene(QRectF(0, 0, canvas->width(), canvas->height()));
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & shot.rect();
    int seen = 0;
    int lit = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); y += 4) {
        for (int x = pixels.left(); x <= pixels.right(); x += 4) {
            const QColor colour = shot.pixelColor(x, y);
            ++seen;
            if (std::max({colour.red(), colour.green(), colour.blue()}) > 40)
                ++lit;
        }
    }
    return seen > 0 && lit * 4 >= seen;
}

// The timeline player holds the frame at the playhead and the window draws it.
bool monitorFrameShown(EditorController& editor, QQuickWindow* editorWindow)
{
    return editor.isEditing() && !editor.isBusy() && editor.isPreviewReady() && monitorLit(editorWindow);
}

void report(const SelfTestContext& c)
{
    auto fail = [](int code) { QCoreApplication::exit(code); };
    const QStringList& args = c.arguments;
    EditorController& editor = *c.editor;
    QQuickWindow* projectWindow = window(c.engine, "projectWindow");
    QQuickWindow* editorWindow = window(c.engine, "editorWindow");
    const bool editing = editor.isEditing();

    if (!projectWindow || !editorWindow || projectWindow->isVisible() == editing || editorWindow->isVisible() != editing
        || (hasOption(args, QStringLiteral("--close-editor")) && editing)
        || hasOption(args, QStringLiteral("--close-browser")))
        return fail(kWindowState);

    if (hasOption(args, QStringLiteral("--show-agent"))) {
        const bool connected = agentConnected(editor);
        std::fprintf(stderr, "Codex auto connection: %s\n", connected ? "ready" : "not ready");
        if (!connected)
            return fail(kAgentNotConnected);
    }

    if (hasOption(args, QStringLiteral("--wait-timeline"))) {
        int visuals = 0;
        int frames = 0;
        int waveforms = 0;
        countTimelineSamples(editorWindow->contentItem(), visuals, frames, waveforms);
        std::fprintf(stderr, "Timeline samples: %d frames, %d waveforms\n", frames, waveforms);
        std::fprintf(stderr, "Timeline clip visuals: %d for %d clips\n", visuals,
            int(editor.clips().size() + editor.musicClips().size()));
        if (!editor.clips().isEmpty() && frames == 0)
            return fail(kNoTimelineFrames);
    }

    if (hasOption(args, QStringLiteral("--play-timeline"))) {
        const long long bytes = editor.audioBytesWritten();
        std::fprintf(stderr, "Playback output: %lld bytes, %d starts, position %lld\n", bytes,
            editor.audioOutputStarts(), static_cast<long long>(editor.playhead()));
        if (editor.waitingForAudioOutput() || bytes == 0)
            return fail(kNoPlaybackOutput);
    }

    if (hasOption(args, QStringLiteral("--wait-monitor"))) {
        const bool shown = monitorFrameShown(editor, editorWindow);
        std::fprintf(stderr, "Monitor frame: %s\n", shown ? "shown" : "none");
        if (!shown)
            return fail(kNoMonitorFrame);
    }

    const double scale = editorWindow->property("pixelsPerSecond").toDouble();
    std::fprintf(stderr, "Subtitle viewport: %lld source captions, %d displayed items, scale %.3f\n",
        static_cast<long long>(editor.textClips().size()), editor.timelineTextModelObject()->rowCount(), scale);
    std::fflush(stderr);

    if (const auto path = optionValue(args, QStringLiteral("--screenshot"))) {
        QQuickWindow* shown = editing ? editorWindow : projectWindow;
        if (!shown || !shown->grabWindow().save(*path))
            return fail(kScreenshotFailed);
    }
    // The whole screen, to see where the window is and what the platform draws on top of it.
    if (const auto path = optionValue(args, QStringLiteral("--desktop-screenshot"))) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || !screen->grabWindow(0).save(*path))
            return fail(kScreenshotFailed);
    }

    fail(*c.warnings != 0 ? kQmlWarnings : kPassed);
}

} // namespace

void armSelfTest(const SelfTestContext& c)
{
    const QStringList& args = c.arguments;
    EditorController* editor = c.editor;
    QObject* app = c.app;
    QQmlApplicationEngine* engine = c.engine;

    if (hasOption(args, QStringLiteral("--show-agent"))) {
        QTimer::singleShot(100, app, [editor, engine] {
            if (!editor->isEditing())
                editor->newProject();
            QQuickWindow* editorWindow = window(engine, "editorWindow");
            if (!editorWindow)
                return;
            QObject* panel = editorWindow->findChild<QObject*>(QStringLiteral("agentPanel"));
            if (!panel)
                panel = findNamed(editorWindow->contentItem(), QStringLiteral("agentPanel"));
            if (panel)
                panel->setProperty("expanded", true);
        });
    }

    if (hasOption(args, QStringLiteral("--play-timeline"))) {
        auto play = [editor] {
            if (editor->isEditing() && !editor->isBusy())
                editor->togglePlayback();
        };
        QObject::connect(editor, &EditorController::projectEntered, app, play);
        if (editor->isEditing() && !editor->isBusy())
            QTimer::singleShot(0, app, play);
    }

    // Renders the editor window's scene now and then, as a shown window would.
    auto* grabTimer = new QTimer(app);
    grabTimer->setInterval(200);
    QObject::connect(grabTimer, &QTimer::timeout, grabTimer, [engine] {
        QQuickWindow* editorWindow = window(engine, "editorWindow");
        if (editorWindow && editorWindow->isVisible())
            (void)editorWindow->grabWindow();
    });
    grabTimer->start();

    if (hasOption(args, QStringLiteral("--close-editor"))) {
        QTimer::singleShot(1800, app, [editor, engine] {
            QQuickWindow* editorWindow = window(engine, "editorWindow");
            if (!editor->isEditing() || editor->isBusy() || !editorWindow || !editorWindow->close())
                QCoreApplication::exit(kWindowState);
        });
    }

    if (hasOption(args, QStringLiteral("--close-browser"))) {
        QTimer::singleShot(1000, app, [editor, engine] {
            QQuickWindow* projectWindow = window(engine, "projectWindow");
            if (editor->isEditing() || !projectWindow || !projectWindow->close())
                QCoreApplication::exit(kWindowState);
        });
    }

    if (hasOption(args, QStringLiteral("--select-clip"))) {
        const bool all = hasOption(args, QStringLiteral("--select-all-clips"));
        const bool demo = hasOption(args, QStringLiteral("--demo-transform"));
        QTimer::singleShot(1800, editor, [editor, all, demo] {
            const int count = int(editor->clips().size());
            if (editor->isBusy() || count == 0)
                return;
            if (all) {
                QVariantList indices;
                for (int i = 0; i < count; ++i)
                    indices.append(i);
                editor->selectIndices(indices, {}, {});
            } else {
                editor->selectClip(0, false);
            }
            if (demo) {
                editor->setClipTransform(QVariantMap{
                    {QStringLiteral("scaleX"), 0.65},
                    {QStringLiteral("x"), 80},
                    {QStringLiteral("y"), 30},
                    {QStringLiteral("rotation"), 15},
                    {QStringLiteral("radius"), 60},
                });
            }
        });
    }

    // Shows the player full screen, for a picture of that mode; the window's own toggle keeps
    // the pane, the overlay and the window state together.
    if (hasOption(args, QStringLiteral("--player-fullscreen"))) {
        QTimer::singleShot(1500, app, [editor, engine] {
            QQuickWindow* editorWindow = window(engine, "editorWindow");
            if (editor->isEditing() && editorWindow)
                QMetaObject::invokeMethod(editorWindow, "togglePlayerFullscreen");
        });
    }

    // Opens the export dialog, for a picture of it, through the window's own export button path.
    if (hasOption(args, QStringLiteral("--export-dialog"))) {
        QTimer::singleShot(1500, app, [editor, engine] {
            QQuickWindow* editorWindow = window(engine, "editorWindow");
            auto* dialog = editorWindow ? editorWindow->property("exportDialog").value<QObject*>() : nullptr;
            if (editor->isEditing() && dialog)
                QMetaObject::invokeMethod(dialog, "open");
        });
    }

    // Opens the export dialog and then, through its location button, Qt's own folder dialog,
    // for a picture of that.
    if (hasOption(args, QStringLiteral("--folder-dialog"))) {
        QTimer::singleShot(1500, app, [editor, engine] {
            QQuickWindow* editorWindow = window(engine, "editorWindow");
            auto* dialog = editorWindow ? editorWindow->property("exportDialog").value<QObject*>() : nullptr;
            if (!editor->isEditing() || !dialog)
                return;
            QMetaObject::invokeMethod(dialog, "open");
            QTimer::singleShot(200, editorWindow, [editorWindow] {
                if (QObject* location = findNamed(editorWindow->contentItem(), QStringLiteral("exportFolderButton")))
                    QMetaObject::invokeMethod(location, "clicked");
            });
        });
    }

    // Opens Qt's own dialog for opening a project over the project window, for a picture of it.
    if (hasOption(args, QStringLiteral("--open-dialog"))) {
        QTimer::singleShot(1500, app, [engine] {
            QQuickWindow* projectWindow = window(engine, "projectWindow");
            if (QObject* dialog
                = projectWindow ? projectWindow->findChild<QObject*>(QStringLiteral("openProjectDialog")) : nullptr)
                QMetaObject::invokeMethod(dialog, "open");
        });
    }

    // Rests the pointer on the minimise button, for a picture of its highlight and tooltip.
    if (hasOption(args, QStringLiteral("--caption-hover"))) {
        QTimer::singleShot(1200, app, [engine] {
            QQuickWindow* editorWindow = window(engine, "editorWindow");
            auto* button = editorWindow ? qobject_cast<QQuickItem*>(
                               findNamed(editorWindow->contentItem(), QStringLiteral("minimizeWindowButton")))
                                        : nullptr;
            if (!button)
                return;
            const QPointF local = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QMouseEvent move(
                QEvent::MouseMove, local, editorWindow->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QGuiApplication::sendEvent(editorWindow, &move);
        });
    }

    if (hasOption(args, QStringLiteral("--select-music"))) {
        QTimer::singleShot(1600, editor, [editor] {
            if (!editor->isBusy() && !editor->musicClips().isEmpty())
                editor->selectMusic(0, false);
        });
    }

    int delay = 2500;
    if (hasOption(args, QStringLiteral("--wait-timeline")))
        delay = 10000;
    else if (hasOption(args, QStringLiteral("--play-timeline")))
        delay = 8000;
    const SelfTestContext context = c;
    if (hasOption(args, QStringLiteral("--wait-monitor"))) {
        // Reports once the monitor shows the first frame, or when the wait is over.
        auto* poll = new QTimer(app);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, poll, [context, poll, waited] {
            if (!monitorFrameShown(*context.editor, window(context.engine, "editorWindow"))
                && waited->elapsed() < kMonitorWaitMs)
                return;
            poll->stop();
            report(context);
        });
        poll->start(250);
        return;
    }
    if (hasOption(args, QStringLiteral("--show-agent"))) {
        // Reports once the agent is connected and the other waits are over, or when the wait for
        // the agent is over.
        const bool longerWait
            = hasOption(args, QStringLiteral("--wait-timeline")) || hasOption(args, QStringLiteral("--play-timeline"));
        const qint64 least = longerWait ? delay : 0;
        auto* poll = new QTimer(app);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, poll, [context, poll, waited, least] {
            const qint64 elapsed = waited->elapsed();
            if (elapsed < std::max(least, kAgentWaitMs) && (elapsed < least || !agentConnected(*context.editor)))
                return;
            poll->stop();
            report(context);
        });
        poll->start(100);
        return;
    }
    if (hasOption(args, QStringLiteral("--wait-timeline"))) {
        // Reports once the strips show pictures and their counts have held still a moment, or
        // when the wait is over: a loaded machine takes longer, an idle one need not wait.
        auto* poll = new QTimer(app);
        auto waited = std::make_shared<QElapsedTimer>();
        auto settled = std::make_shared<QElapsedTimer>();
        auto last = std::make_shared<std::pair<int, int>>(-1, -1);
        waited->start();
        settled->start();
        QObject::connect(poll, &QTimer::timeout, poll, [context, poll, waited, settled, last] {
            QQuickWindow* editorWindow = window(context.engine, "editorWindow");
            int visuals = 0;
            int frames = 0;
            int waveforms = 0;
            countTimelineSamples(editorWindow ? editorWindow->contentItem() : nullptr, visuals, frames, waveforms);
            if (std::make_pair(frames, waveforms) != *last) {
                *last = {frames, waveforms};
                settled->restart();
            }
            const bool sounds = waveforms > 0 || context.editor->musicClips().isEmpty();
            const bool ready = frames > 0 && sounds && settled->elapsed() >= kTimelineSettledMs
                && waited->elapsed() >= kTimelineLeastMs;
            if (!ready && waited->elapsed() < kTimelineWaitMs)
                return;
            poll->stop();
            report(context);
        });
        poll->start(250);
        return;
    }
    QTimer::singleShot(delay, app, [context] { report(context); });
}

} // namespace tesk
