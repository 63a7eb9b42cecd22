/*
 * Drives a running program through scripted steps chosen by command-line options, then judges its
 * state and ends it with an exit code. armSelfTest runs first: it sets one-shot timers that act on
 * the editor and its windows, a repeating timer that keeps the editor window rendering, and a last
 * timer that calls report. The steps are due at 1800 ms or earlier and the report at 2500 ms at
 * the earliest, so it sees their results. Everything depends on the event loop, since nothing here
 * blocks or waits.
 */
#include "app/program/SelfTest.h"

#include "app/program/SelfTestNotReady.h"
#include "app/program/StartupOptions.h"
#include "editor/EditorController.h"
#include "media/strip/TimelineClipVisual.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QVariant>
#include <cstdio>

namespace tesk {

namespace {

namespace not_ready = selftest_not_ready;

// Exit codes of the self-test.
enum SelfTestExit {
    kPassed = 0,
    kScreenshotFailed = 2,
    kQmlWarnings = 3,
    // Also used outside the report: the two closing steps exit with it at once when their window
    // can't be closed.
    kWindowState = 4,
    kNoTimelineFrames = 5,
    kNoPlaybackOutput = 6,
    kAgentNotConnected = 7,
};

// Null while the engine has loaded no root object, so callers must check the result.
QObject* mainRoot(QQmlApplicationEngine* engine)
{
    const QList<QObject*> roots = engine->rootObjects();
    return roots.isEmpty() ? nullptr : roots.first();
}

// Reads the window from a property of the first root object. The result is null when there is no
// root, no such property, or an object of another type. Callers look it up again at each use
// instead of keeping the pointer.
QQuickWindow* window(QQmlApplicationEngine* engine, const char* name)
{
    QObject* root = mainRoot(engine);
    return root ? qobject_cast<QQuickWindow*>(root->property(name).value<QObject*>()) : nullptr;
}

// Searches depth first and returns the first match, or null when the item is null or nothing
// carries the name.
QObject* findNamed(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    // findChild follows QObject parentage alone, while an item can be shown inside another without
    // being its QObject child. The loop below therefore walks the visual tree as well.
    if (QObject* found = item->findChild<QObject*>(name))
        return found;
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Adds to the three counters without resetting them, so the caller starts them at 0. The walk goes
// on below a clip item too.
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

// Runs the checks in a fixed order, and the first that fails decides the exit code. Figures are
// printed before the check that uses them, so a failed run still shows them.
void report(const SelfTestContext& c)
{
    // exit() asks the event loop to end and then returns, so each failing check must also return.
    // The last line uses the same lambda to report success.
    auto fail = [](int code) { QCoreApplication::exit(code); };
    const QStringList& args = c.arguments;
    EditorController& editor = *c.editor;
    QQuickWindow* projectWindow = window(c.engine, "projectWindow");
    QQuickWindow* editorWindow = window(c.engine, "editorWindow");
    const bool editing = editor.isEditing();

    // Exactly one window may be visible: the editor window while editing, the project window
    // otherwise. After --close-editor the editor must have left editing. With --close-browser,
    // still being alive to make this report counts as the failure.
    if (!projectWindow || !editorWindow || projectWindow->isVisible() == editing || editorWindow->isVisible() != editing
        || (hasOption(args, QStringLiteral("--close-editor")) && editing)
        || hasOption(args, QStringLiteral("--close-browser")))
        return fail(kWindowState);

    if (hasOption(args, QStringLiteral("--show-agent"))) {
        const bool connected = not_ready::agentConnected(editor);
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
            not_ready::clipCount(editor) + not_ready::musicCount(editor));
        // A project without clips passes with 0 frames. Waveforms are printed but not judged.
        if (not_ready::clipCount(editor) > 0 && frames == 0)
            return fail(kNoTimelineFrames);
    }

    if (hasOption(args, QStringLiteral("--play-timeline"))) {
        const long long bytes = editor.audioBytesWritten();
        std::fprintf(stderr, "Playback output: %lld bytes, %d starts, position %lld\n", bytes,
            editor.audioOutputStarts(), static_cast<long long>(editor.playhead()));
        // Output must have been written and no longer be awaited; either condition alone is not
        // enough.
        if (editor.waitingForAudioOutput() || bytes == 0)
            return fail(kNoPlaybackOutput);
    }

    const double scale = editorWindow->property("pixelsPerSecond").toDouble();
    std::fprintf(stderr, "Subtitle viewport: %lld source captions, %d displayed items, scale %.3f\n",
        static_cast<long long>(not_ready::textCount(editor)), editor.timelineTextModelObject()->rowCount(), scale);
    std::fflush(stderr);

    // Taken after the state checks, so a run that failed one of them leaves no picture. An image
    // that can't be saved ends the run with its own code.
    if (const auto path = optionValue(args, QStringLiteral("--screenshot"))) {
        QQuickWindow* shown = editing ? editorWindow : projectWindow;
        if (!shown || !shown->grabWindow().save(*path))
            return fail(kScreenshotFailed);
    }

    // QML warnings come last so that a more specific failure wins: a run with warnings and no
    // timeline frames exits with 5, not 3. The counter is read through its pointer now, so
    // warnings raised since arming are included.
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
            // Tries QObject parentage first, then the visual tree through findNamed, in case the
            // panel is reachable only there.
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
        // Covers a project entered later; the check below covers one that is already open, for
        // which the signal may have passed.
        QObject::connect(editor, &EditorController::projectEntered, app, play);
        if (editor->isEditing() && !editor->isBusy())
            QTimer::singleShot(0, app, play);
    }

    // Renders the editor window's scene now and then, as a shown window would.
    auto* grabTimer = new QTimer(app);
    grabTimer->setInterval(200);
    // The window is looked up on each tick because it may not exist yet or may be hidden. The
    // image itself is dropped; taking it is what makes the scene render.
    QObject::connect(grabTimer, &QTimer::timeout, grabTimer, [engine] {
        QQuickWindow* editorWindow = window(engine, "editorWindow");
        if (editorWindow && editorWindow->isVisible())
            (void)editorWindow->grabWindow();
    });
    grabTimer->start();

    if (hasOption(args, QStringLiteral("--close-editor"))) {
        QTimer::singleShot(1800, app, [editor, engine] {
            QQuickWindow* editorWindow = window(engine, "editorWindow");
            // close() returns false when the window refuses to close, which fails the run here
            // without waiting for the report.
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
        // These two options have an effect only together with --select-clip.
        const bool all = hasOption(args, QStringLiteral("--select-all-clips"));
        const bool demo = hasOption(args, QStringLiteral("--demo-transform"));
        QTimer::singleShot(1800, editor, [editor, all, demo] {
            const int count = not_ready::clipCount(*editor);
            if (editor->isBusy() || count == 0)
                return;
            // With 3 clips the list is 0, 1, 2; without --select-all-clips just clip 0 is
            // selected.
            if (all) {
                QVariantList indices;
                for (int i = 0; i < count; ++i)
                    indices.append(i);
                editor->selectIndices(indices, {}, {});
            } else {
                editor->selectClip(0, false);
            }
            if (demo) {
                // The map names no clip, so the selection above has to come first.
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
            // Called by name because the function belongs to the window's QML, which has no C++
            // type here.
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

    if (hasOption(args, QStringLiteral("--select-music"))) {
        QTimer::singleShot(1600, editor, [editor] {
            if (!editor->isBusy() && not_ready::musicCount(*editor) > 0)
                editor->selectMusic(0, false);
        });
    }

    // The longest wait wins: with both --wait-timeline and --play-timeline the report comes after
    // 10 s, not 8.
    int delay = 2500;
    if (hasOption(args, QStringLiteral("--wait-timeline")))
        delay = 10000;
    else if (hasOption(args, QStringLiteral("--play-timeline")))
        delay = 8000;
    // Copied because the timer fires long after this function has returned, when the caller's
    // context may be gone. The objects it points to must live until then.
    const SelfTestContext context = c;
    QTimer::singleShot(delay, app, [context] { report(context); });
}

} // namespace tesk
