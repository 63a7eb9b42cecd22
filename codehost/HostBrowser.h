#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>
#include <thread>

namespace tesk::codehost {

// What the browser tells the host; called on the browser's own thread.
class HostBrowserEvents {
public:
    virtual ~HostBrowserEvents() = default;

    // The page's main frame finished loading (again, after a reload).
    virtual void loadEnd() = 0;
    // The main frame failed to load, with the browser's text.
    virtual void loadError(const QString& text) = 0;
    // A console message of the page; `error` for the error level and above.
    virtual void consoleMessage(const QByteArray& text, bool error) = 0;
    // The picture of the frame that `beginFrame(true)` asked for, as the browser sent it: the
    // Base64 text of a PNG, empty when that frame brought none. Exactly one call per such
    // frame, in the order the frames were asked for.
    virtual void screenshot(QByteArray base64Png) = 0;
    // The browser went away on its own (it crashed or was killed): the host has nothing left
    // to drive.
    virtual void ended() = 0;
};

// The offscreen browser behind the host. Work for the browser's thread is posted as tasks
// that run one at a time in the order posted; `open`, `beginFrame`, `runScript` and `close`
// are called only from such tasks.
class HostBrowser {
public:
    virtual ~HostBrowser() = default;

    // When this process is one of the browser's own helper processes, the code it ends with;
    // otherwise -1, before anything else is looked at.
    virtual int helperProcessExit(int argc, char** argv) = 0;
    // Starts the browser for a view of that size with its cache in `cacheFolder`; false when
    // it cannot start.
    virtual bool start(QSize view, const QString& cacheFolder) = 0;
    virtual void post(std::function<void()> task) = 0;

    // Creates the one view and loads the page into it; false when no view could be made.
    virtual bool open(const QByteArray& page, HostBrowserEvents* events) = 0;
    // Asks for one frame, with its picture when `picture` is set. False when the browser is
    // still busy with the last frame, so nothing was asked.
    virtual bool beginFrame(bool picture) = 0;
    virtual void runScript(const QByteArray& script) = 0;
    virtual void close() = 0;
    // Waits at most `ms` after `close` for the browser to be gone; from the host's main thread.
    virtual void waitForClose(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Ends the browser after `close`; called from the host's main thread.
    virtual void shutdown() = 0;
};

} // namespace tesk::codehost
