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

// Opens the agent panel in the editor window, with a new project when none is open.
void armAgentPanel(const SelfTestContext& c)
{
    EditorController* editor = c.editor;
    QQmlApplicationEngine* engine = c.engine;
    QTimer::singleShot(100, c.app, [editor, engine] {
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

// Starts playback as soon as a project is open and ready.
void armPlayback(const SelfTestContext& c)
{
    EditorController* editor = c.editor;
    auto play = [editor] {
        if (editor->isEditing() && !editor->isBusy())
            editor->togglePlayback();
    };
    QObject::connect(editor, &EditorController::projectEntered, c.app, play);
    if (editor->isEditing() && !editor->isBusy())
        QTimer::singleShot(0, c.app, play);
}

// Renders the editor window's scene now and then, as a shown window would.
void armSceneGrabs(const SelfTestContext& c)
{
    QQmlApplicationEngine* engine = c.engine;
    auto* grabTimer = new QTimer(c.app);
    grabTimer->setInterval(200);
    QObject::connect(grabTimer, &QTimer::timeout, grabTimer, [engine] {
        QQuickWindow* editorWindow = window(engine, "editorWindow");
        if (editorWindow && editorWindow->isVisible())
            (void)editorWindow->grabWindow();
    });
    grabTimer->start();
}

// Closes the editor window or the project window as asked; a window that should not be open,
// or will not close, fails the run.
void armWindowCloses(const SelfTestContext& c)
{
    EditorController* editor = c.editor;
    QQmlApplicationEngine* engine = c.engine;
    if (hasOption(c.arguments, QStringLiteral("--close-editor"))) {
        QTimer::singleShot(1800, c.app, [editor, engine] {
            QQuickWindow* editorWindow = window(engine, "editorWindow");
            if (!editor->isEditing() || editor->isBusy() || !editorWindow || !editorWindow->close())
                QCoreApplication::exit(kWindowState);
        });
    }
    if (hasOption(c.arguments, QStringLiteral("--close-browser"))) {
        QTimer::singleShot(1000, c.app, [editor, engine] {
            QQuickWindow* projectWindow = window(engine, "projectWindow");
            if (editor->isEditing() || !projectWindow || !projectWindow->close())
                QCoreApplication::exit(kWindowState);
        });
    }
}

// Selects the first clip, or with --select-all-clips every clip, and with --demo-transform
// moves, turns and rounds it.
void armClipSelection(const SelfTestContext& c)
{
    EditorController* editor = c.editor;
    const bool all = hasOption(c.arguments, QStringLiteral("--select-all-clips"));
    const bool demo = hasOption(c.arguments, QStringLiteral("--demo-transform"));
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
void armPlayerFullscreen(EditorController* editor, QQmlApplicationEngine* engine, QObject* app)
{
    QTimer::singleShot(1500, app, [editor, engine] {
        QQuickWindow* editorWindow = window(engine, "editorWindow");
        if (editor->isEditing() && editorWindow)
            QMetaObject::invokeMethod(editorWindow, "togglePlayerFullscreen");
    });
}

// Opens the export dialog, for a picture of it, through the window's own export button path;
// with `folder` then, through its location button, Qt's own folder dialog.
void armExportDialog(EditorController* editor, QQmlApplicationEngine* engine, QObject* app, bool folder)
{
    QTimer::singleShot(1500, app, [editor, engine, folder] {
        QQuickWindow* editorWindow = window(engine, "editorWindow");
        auto* dialog = editorWindow ? editorWindow->property("exportDialog").value<QObject*>() : nullptr;
        if (!editor->isEditing() || !dialog)
            return;
        QMetaObject::invokeMethod(dialog, "open");
        if (!folder)
            return;
        QTimer::singleShot(200, editorWindow, [editorWindow] {
            if (QObject* location = findNamed(editorWindow->contentItem(), QStringLiteral("exportFolderButton")))
                QMetaObject::invokeMethod(location, "clicked");
        });
    });
}

// Opens Qt's own dialog for opening a project over the project window, for a picture of it.
void armOpenDialog(QQmlApplicationEngine* engine, QObject* app)
{
    QTimer::singleShot(1500, app, [engine] {
        QQuickWindow* projectWindow = window(engine, "projectWindow");
        if (QObject* dialog
            = projectWindow ? projectWindow->findChild<QObject*>(QStringLiteral("openProjectDialog")) : nullptr)
            QMetaObject::invokeMethod(dialog, "open");
    });
}

// Rests the pointer on the minimise button, for a picture of its highlight and tooltip.
void armCaptionHover(QQmlApplicationEngine* engine, QObject* app)
{
    QTimer::singleShot(1200, app, [engine] {
        QQuickWindow* editorWindow = window(engine, "editorWindow");
        auto* button = editorWindow
            ? qobject_cast<QQuickItem*>(findNamed(editorWindow->contentItem(), QStringLiteral("minimizeWindowButton")))
            : nullptr;
        if (!button)
            return;
        const QPointF local = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QMouseEvent move(
            QEvent::MouseMove, local, editorWindow->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QGuiApplication::sendEvent(editorWindow, &move);
    });
}

// The window states that a run shows for a picture of them.
void armPictures(const SelfTestContext& c)
{
    const QStringList& args = c.arguments;
    if (hasOption(args, QStringLiteral("--player-fullscreen")))
        armPlayerFullscreen(c.editor, c.engine, c.app);
    if (hasOption(args, QStringLiteral("--export-dialog")))
        armExportDialog(c.editor, c.engine, c.app, false);
    if (hasOption(args, QStringLiteral("--folder-dialog")))
        armExportDialog(c.editor, c.engine, c.app, true);
    if (hasOption(args, QStringLiteral("--open-dialog")))
        armOpenDialog(c.engine, c.app);
    if (hasOption(args, QStringLiteral("--caption-hover")))
        armCaptionHover(c.engine, c.app);
}

void armMusicSelection(const SelfTestContext& c)
{
    EditorController* editor = c.editor;
    QTimer::singleShot(1600, editor, [editor] {
        if (!editor->isBusy() && !editor->musicClips().isEmpty())
            editor->selectMusic(0, false);
    });
}

// Polls `ready` every `intervalMs` and reports once it holds.
template <class Ready> void reportWhen(const SelfTestContext& context, int intervalMs, Ready ready)
{
    auto* poll = new QTimer(context.app);
    QObject::connect(poll, &QTimer::timeout, poll, [context, poll, ready] {
        if (!ready())
            return;
        poll->stop();
        report(context);
    });
    poll->start(intervalMs);
}

// Reports once the monitor shows the first frame, or when the wait is over.
void reportOnMonitorFrame(const SelfTestContext& context)
{
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    reportWhen(context, 250, [context, waited] {
        return monitorFrameShown(*context.editor, window(context.engine, "editorWindow"))
            || waited->elapsed() >= kMonitorWaitMs;
    });
}

// Reports once the agent is connected and at least `least` has passed, or when the wait for the
// agent is over.
void reportOnAgent(const SelfTestContext& context, qint64 least)
{
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    reportWhen(context, 100, [context, waited, least] {
        const qint64 elapsed = waited->elapsed();
        return elapsed >= std::max(least, kAgentWaitMs) || (elapsed >= least && agentConnected(*context.editor));
    });
}

// Reports once the strips show pictures and their counts have held still a moment, or when the
// wait is over: a loaded machine takes longer, an idle one need not wait.
void reportOnTimelineSamples(const SelfTestContext& context)
{
    auto waited = std::make_shared<QElapsedTimer>();
    auto settled = std::make_shared<QElapsedTimer>();
    auto last = std::make_shared<std::pair<int, int>>(-1, -1);
    waited->start();
    settled->start();
    reportWhen(context, 250, [context, waited, settled, last] {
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
        const bool ready
            = frames > 0 && sounds && settled->elapsed() >= kTimelineSettledMs && waited->elapsed() >= kTimelineLeastMs;
        return ready || waited->elapsed() >= kTimelineWaitMs;
    });
}

// Arms the report: after what the run waits for, or after a fixed delay.
void armReport(const SelfTestContext& c)
{
    const QStringList& args = c.arguments;
    const bool waitTimeline = hasOption(args, QStringLiteral("--wait-timeline"));
    const bool playTimeline = hasOption(args, QStringLiteral("--play-timeline"));
    const int delay = waitTimeline ? 10000 : playTimeline ? 8000 : 2500;
    const SelfTestContext context = c;
    if (hasOption(args, QStringLiteral("--wait-monitor")))
        reportOnMonitorFrame(context);
    else if (hasOption(args, QStringLiteral("--show-agent")))
        reportOnAgent(context, waitTimeline || playTimeline ? delay : 0);
    else if (waitTimeline)
        reportOnTimelineSamples(context);
    else
        QTimer::singleShot(delay, c.app, [context] { report(context); });
}

} // namespace

void armSelfTest(const SelfTestContext& c)
{
    const QStringList& args = c.arguments;
    if (hasOption(args, QStringLiteral("--show-agent")))
        armAgentPanel(c);
    if (hasOption(args, QStringLiteral("--play-timeline")))
        armPlayback(c);
    armSceneGrabs(c);
    armWindowCloses(c);
    if (hasOption(args, QStringLiteral("--select-clip")))
        armClipSelection(c);
    armPictures(c);
    if (hasOption(args, QStringLiteral("--select-music")))
        armMusicSelection(c);
    armReport(c);
}

} // namespace tesk
