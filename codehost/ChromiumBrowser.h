#pragma once

#include "codehost/BrowserProcess.h"
#include "codehost/DevToolsPipe.h"
#include "codehost/HostBrowser.h"

#include <QJsonObject>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace tesk::codehost {

// The program of the offscreen browser, looked up on the search path: the headless shell
// built for begin-frame control.
extern const char* const browserProgram;

// The browser's command line for a view of that size with its cache in `cacheFolder`. The
// DevTools pipe is the only way in; no name resolves and every connection goes to a proxy
// that cannot be reached, so nothing of the page reaches a network. The sandbox stays on
// unless the host runs as root, where the browser refuses to start with it.
QStringList browserArguments(QSize view, const QString& cacheFolder, bool asRoot);

// What a console call of the page reads as: its arguments joined by spaces, and whether it is
// of the error level (console.error, a failed console.assert).
struct ConsoleLine {
    QByteArray text;
    bool error = false;
};
ConsoleLine consoleLine(const QJsonObject& consoleCall);
// The text of an uncaught exception, "Uncaught Error: boom" for an Error thrown with "boom".
QByteArray exceptionText(const QJsonObject& exceptionDetails);

// The host's browser: the headless shell, driven over its DevTools pipe. Posted tasks and
// everything the browser reports run on one thread of this object, the browser's thread.
class ChromiumBrowser final : public HostBrowser {
public:
    ChromiumBrowser() = default;
    ~ChromiumBrowser() override;

    int helperProcessExit(int argc, char** argv) override;
    bool start(QSize view, const QString& cacheFolder) override;
    void post(std::function<void()> task) override;
    bool open(const QByteArray& page, HostBrowserEvents* events) override;
    bool beginFrame(bool picture) override;
    void runScript(const QByteArray& script) override;
    void close() override;
    // Ends as soon as the browser has closed its end of the pipe.
    void waitForClose(int ms) override;
    void shutdown() override;

private:
    using Reply = std::function<void(const QJsonObject& message)>;

    void run();
    void wake();
    // A command answered before this returns; on the browser's thread, other messages that
    // come meanwhile wait for their turn.
    std::optional<QJsonObject> call(const char* method, const QJsonObject& params, const QString& session);
    void handle(const QJsonObject& message);
    void servePausedRequest(const QJsonObject& params);
    bool sendBeginFrame(bool picture);
    void deliverScreenshot(const QJsonObject& reply);
    void mainFrameNavigated(const QJsonObject& frame);

    QSize m_view;
    BrowserProcess m_process;
    DevToolsPipe m_pipe;
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_tasksMutex;
    std::deque<std::function<void()>> m_tasks;

    // Touched only on the browser's thread.
    HostBrowserEvents* m_events = nullptr;
    QByteArray m_page;
    QString m_target;
    QString m_session;
    std::map<int, Reply> m_replies;
    std::deque<QJsonObject> m_waiting;
    bool m_frameInFlight = false;
    // A frame with a picture was asked for while another was in flight.
    bool m_pictureNext = false;
    bool m_pageCommitted = false;
    // The browser closed its end of the pipe; guarded for the main thread's wait.
    bool m_ended = false;
    std::mutex m_closedMutex;
    std::condition_variable m_closed;
};

} // namespace tesk::codehost
