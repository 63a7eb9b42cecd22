/*
 * Drives a headless browser over its DevTools pipe and turns what it reports into
 * HostBrowserEvents calls. start() makes a first exchange on the caller's thread, then leaves the
 * pipe to run(), whose loop runs posted tasks, handles the messages call() set aside and then
 * waits for the pipe or a wake. call() blocks for its answer; other commands go out with send()
 * and may leave a handler in m_replies, which handle() runs once. open() must succeed before
 * frames or scripts are asked for, since it makes the session they are sent to.
 */
#include "codehost/ChromiumBrowser.h"

#include "codehost/HostRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tesk::codehost {

const char* const browserProgram = "chromium-headless-shell";

namespace {

// How long the browser may take to answer while it starts and while the view is made.
constexpr int answerWaitMs = 30000;

// A missing key or a value of another type gives an empty string here and an empty object in
// member(), so nested lookups need no checks; callers test the outcome for emptiness.
QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

QJsonObject member(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toObject();
}

// A value of the page as the console shows it.
QByteArray remoteText(const QJsonObject& remote)
{
    const QString type = text(remote, "type");
    // Tested first because numbers JSON cannot hold, such as NaN or -0, arrive in this field and
    // have no "value".
    if (remote.contains(QLatin1String("unserializableValue")))
        return text(remote, "unserializableValue").toUtf8();
    if (type == QLatin1String("undefined"))
        return QByteArrayLiteral("undefined");
    const QJsonValue value = remote.value(QLatin1String("value"));
    if (value.isString())
        return value.toString().toUtf8();
    if (value.isBool())
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
    if (value.isNull() && remote.contains(QLatin1String("value")))
        return QByteArrayLiteral("null");
    return text(remote, "description").toUtf8();
}

} // namespace

QStringList browserArguments(QSize view, const QString& cacheFolder, bool asRoot)
{
    QStringList arguments{
        QStringLiteral("--remote-debugging-pipe"),
        QStringLiteral("--user-data-dir=") + cacheFolder,
        QStringLiteral("--window-size=%1,%2").arg(view.width()).arg(view.height()),
        QStringLiteral("--force-device-scale-factor=1"),
        QStringLiteral("--enable-begin-frame-control"),
        QStringLiteral("--deterministic-mode"),
        QStringLiteral("--mute-audio"),
        QStringLiteral("--hide-scrollbars"),
        // An offscreen view that is never shown must not have its timers or rendering slowed.
        QStringLiteral("--disable-background-timer-throttling"),
        QStringLiteral("--disable-renderer-backgrounding"),
        QStringLiteral("--disable-backgrounding-occluded-windows"),
        QStringLiteral("--disable-gpu-vsync"),
        // Requests that bypass the page's own serving (WebSockets, WebRTC) find no name and
        // no way out: the proxy cannot be reached, loopback included.
        QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
        QStringLiteral("--proxy-server=http://proxy.invalid:9"),
        QStringLiteral("--proxy-bypass-list=<-loopback>"),
        QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--no-first-run"),
    };
    if (asRoot)
        arguments << QStringLiteral("--no-sandbox");
    // Gives the browser a first, empty view, which open() closes once it has made its own.
    arguments << QStringLiteral("about:blank");
    return arguments;
}

ConsoleLine consoleLine(const QJsonObject& consoleCall)
{
    ConsoleLine line;
    for (const QJsonValue& argument : consoleCall.value(QLatin1String("args")).toArray()) {
        if (!line.text.isEmpty())
            line.text += ' ';
        line.text += remoteText(argument.toObject());
    }
    const QString type = text(consoleCall, "type");
    if (type == QLatin1String("assert"))
        line.text = line.text.isEmpty() ? QByteArrayLiteral("Assertion failed") : "Assertion failed: " + line.text;
    line.error = type == QLatin1String("error") || type == QLatin1String("assert");
    return line;
}

QByteArray exceptionText(const QJsonObject& exceptionDetails)
{
    const QByteArray lead = text(exceptionDetails, "text").toUtf8();
    const QJsonObject exception = member(exceptionDetails, "exception");
    // An Error's description goes on with its stack, so only the first line is kept. A thrown
    // string "x" has no description and goes through remoteText(), giving "Uncaught x".
    QByteArray what = exception.contains(QLatin1String("description"))
        ? text(exception, "description").section(QLatin1Char('\n'), 0, 0).toUtf8()
        : exception.isEmpty() ? QByteArray()
                              : remoteText(exception);
    if (lead.isEmpty())
        return what;
    return what.isEmpty() ? lead : lead + ' ' + what;
}

ChromiumBrowser::~ChromiumBrowser()
{
    // Destroying a std::thread that is still joinable ends the program, so it is joined here even
    // if the host never called shutdown().
    shutdown();
}

int ChromiumBrowser::helperProcessExit(int argc, char** argv)
{
    return runBrowserGuard(argc, argv);
}

bool ChromiumBrowser::start(QSize view, const QString& cacheFolder)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(browserProgram));
    if (program.isEmpty())
        return false;
    m_view = view;
    if (!m_process.start(program, browserArguments(view, cacheFolder, ::geteuid() == 0), QDir::tempPath(), cacheFolder))
        return false;
    m_pipe.open(m_process.takeToBrowser(), m_process.takeFromBrowser());
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Runs while the browser's thread does not exist yet, so the pipe has a single reader. The
    // answer also proves that the browser itself is up; m_process.start() tells only whether its
    // guard started.
    const std::optional<QJsonObject> version = call("Browser.getVersion", {}, {});
    if (m_wake < 0 || !version || version->contains(QLatin1String("error"))) {
        shutdown();
        return false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void ChromiumBrowser::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_tasksMutex);
        m_tasks.push_back(std::move(task));
    }
    wake();
}

void ChromiumBrowser::wake()
{
    // Writes add up in the eventfd: three posts leave a count of 3, which one read in run() takes
    // back to 0. A wake sent while the thread is busy is kept for its next poll.
    const quint64 one = 1;
    if (m_wake >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

void ChromiumBrowser::run()
{
    while (!m_stop) {
        quint64 count;
        // Drained before the queue is taken: a task posted after the swap raises the count again
        // and ends the next wait at once. In the other order its wake could be swallowed and the
        // task left lying. With a count of 0 the read fails instead of blocking.
        [[maybe_unused]] const ssize_t drained = ::read(m_wake, &count, sizeof count);
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(m_tasksMutex);
            // Swapped out so that tasks run without the lock and may post further tasks, which run
            // on the next pass.
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks)
            task();
        // These must go before the wait below, which looks only at the pipe and the wake and would
        // leave them lying until something new came.
        while (!m_waiting.empty()) {
            const QJsonObject message = std::move(m_waiting.front());
            m_waiting.pop_front();
            handle(message);
        }
        if (m_stop)
            break;
        QJsonObject message;
        switch (m_pipe.next(&message, -1, m_wake)) {
        case DevToolsPipe::Read::Message:
            handle(message);
            break;
        case DevToolsPipe::Read::Closed: {
            // The host is told before waitForClose() can return, and only once, as m_ended is set
            // on later passes. Only this thread writes m_ended, so reading it here needs no lock.
            if (!m_ended && m_events)
                m_events->ended();
            {
                std::lock_guard lock(m_closedMutex);
                m_ended = true;
            }
            m_closed.notify_all();
            // next() returns at once on a closed pipe, so the loop would spin without this wait. A
            // posted task or shutdown() still ends it.
            pollfd wake{m_wake, POLLIN, 0};
            ::poll(&wake, 1, -1);
            break;
        }
        case DevToolsPipe::Read::Woken:
        case DevToolsPipe::Read::Timeout:
            break;
        }
    }
}

std::optional<QJsonObject> ChromiumBrowser::call(const char* method, const QJsonObject& params, const QString& session)
{
    const int id = m_pipe.send(method, params, session);
    if (id == 0)
        return std::nullopt;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole exchange: when an event arrives after 10000 ms, 20000 ms are
    // left for the answer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(answerWaitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        QJsonObject message;
        // next() takes a negative time as a wait without end, so a spent deadline has to be caught
        // first.
        if (left <= 0 || m_pipe.next(&message, int(left)) != DevToolsPipe::Read::Message)
            return std::nullopt;
        // Events have no id and read as 0, which is never the id of a sent command. They and the
        // answers to other commands are kept in the order they came.
        if (message.value(QLatin1String("id")).toInt() == id)
            return message;
        m_waiting.push_back(std::move(message));
    }
}

bool ChromiumBrowser::open(const QByteArray& page, HostBrowserEvents* events)
{
    m_events = events;
    m_page = page;
    // Listed before our view exists, so that the closing loop below cannot hit it.
    const std::optional<QJsonObject> before = call("Target.getTargets", {}, {});
    const std::optional<QJsonObject> created = call("Target.createTarget",
        {{QStringLiteral("url"), QStringLiteral("about:blank")}, {QStringLiteral("width"), m_view.width()},
            {QStringLiteral("height"), m_view.height()}, {QStringLiteral("enableBeginFrameControl"), true}},
        {});
    if (!created)
        return false;
    // Also stands for the main frame: servePausedRequest() compares it with a request's frameId.
    m_target = text(member(*created, "result"), "targetId");
    if (m_target.isEmpty())
        return false;
    const std::optional<QJsonObject> attached = call(
        "Target.attachToTarget", {{QStringLiteral("targetId"), m_target}, {QStringLiteral("flatten"), true}}, {});
    if (!attached)
        return false;
    m_session = text(member(*attached, "result"), "sessionId");
    if (m_session.isEmpty())
        return false;

    const QJsonObject everyRequest{{QStringLiteral("urlPattern"), QStringLiteral("*")}};
    // What the page leaves transparent reaches the frame with alpha 0.
    const QJsonObject transparent{
        {QStringLiteral("r"), 0}, {QStringLiteral("g"), 0}, {QStringLiteral("b"), 0}, {QStringLiteral("a"), 0}};
    const std::pair<const char*, QJsonObject> setup[] = {
        {"Page.enable", {}},
        {"Runtime.enable", {}},
        {"Fetch.enable", {{QStringLiteral("patterns"), QJsonArray{everyRequest}}}},
        {"Emulation.setDefaultBackgroundColorOverride", {{QStringLiteral("color"), transparent}}},
    };
    // Each step is confirmed before the page is asked for. Without Fetch enabled by then, the
    // page's request would not pause and servePausedRequest() could not supply its content.
    for (const auto& [method, params] : setup) {
        const std::optional<QJsonObject> reply = call(method, params, m_session);
        if (!reply || reply->contains(QLatin1String("error")))
            return false;
    }
    // The browser's first, empty view is not ours.
    if (before) {
        for (const QJsonValue& target : member(*before, "result").value(QLatin1String("targetInfos")).toArray())
            m_pipe.send("Target.closeTarget", {{QStringLiteral("targetId"), text(target.toObject(), "targetId")}});
    }
    const int navigation
        = m_pipe.send("Page.navigate", {{QStringLiteral("url"), QString::fromLatin1(pageUrl)}}, m_session);
    // Answers are read on this same thread, so none can come before its handler is in place. A
    // navigation fails in two ways: with a protocol error, or with a result that holds errorText.
    m_replies[navigation] = [this](const QJsonObject& reply) {
        const QString failure = reply.contains(QLatin1String("error")) ? text(member(reply, "error"), "message")
                                                                       : text(member(reply, "result"), "errorText");
        if (!failure.isEmpty())
            m_events->loadError(failure);
    };
    return navigation != 0;
}

void ChromiumBrowser::handle(const QJsonObject& message)
{
    if (message.contains(QLatin1String("id"))) {
        const auto reply = m_replies.find(message.value(QLatin1String("id")).toInt());
        if (reply != m_replies.end()) {
            // Taken out of the map before it runs, because a handler may add entries itself, as a
            // frame's does when it sends the next one. Answers without an entry, such as those to
            // Target.closeTarget, are dropped.
            const Reply handler = std::move(reply->second);
            m_replies.erase(reply);
            handler(message);
        }
        return;
    }
    // An event of the browser itself has no sessionId and would match a session not yet set, hence
    // the second test. A set session also means that open() has stored m_events, which is used
    // unchecked below.
    if (text(message, "sessionId") != m_session || m_session.isEmpty())
        return;
    const QString method = text(message, "method");
    const QJsonObject params = member(message, "params");
    if (method == QLatin1String("Fetch.requestPaused")) {
        servePausedRequest(params);
    } else if (method == QLatin1String("Runtime.consoleAPICalled")) {
        const ConsoleLine line = consoleLine(params);
        m_events->consoleMessage(line.text, line.error);
    } else if (method == QLatin1String("Runtime.exceptionThrown")) {
        m_events->consoleMessage(exceptionText(member(params, "exceptionDetails")), true);
    } else if (method == QLatin1String("Page.frameNavigated")) {
        mainFrameNavigated(member(params, "frame"));
    } else if (method == QLatin1String("Page.loadEventFired")) {
        if (m_pageCommitted)
            m_events->loadEnd();
    }
}

void ChromiumBrowser::servePausedRequest(const QJsonObject& params)
{
    const QString requestId = text(params, "requestId");
    const bool mainFrame = text(params, "frameId") == m_target;
    if (mainFrame && text(member(params, "request"), "url") == QLatin1String(pageUrl)) {
        // Written by hand: the page may be larger than a JSON document the writer takes.
        QByteArray answer
            = QJsonDocument(QJsonObject{{QStringLiteral("requestId"), requestId}, {QStringLiteral("responseCode"), 200},
                                {QStringLiteral("responseHeaders"),
                                    QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Content-Type")},
                                        {QStringLiteral("value"), QStringLiteral("text/html")}}}}})
                  .toJson(QJsonDocument::Compact);
        // Drops the closing brace so that the body can be added as a last member: {"a":1} with the
        // page "hi" becomes {"a":1,"body":"aGk="}. Base64 has no character that JSON must escape.
        answer.chop(1);
        answer += ",\"body\":\"" + m_page.toBase64() + "\"}";
        m_pipe.send("Fetch.fulfillRequest", answer, m_session);
        return;
    }
    m_pipe.send("Fetch.failRequest",
        QJsonObject{{QStringLiteral("requestId"), requestId},
            {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}},
        m_session);
    // When the page itself leads the main frame elsewhere, no Page.navigate of ours is answered
    // with the failure, so it is reported from here.
    if (mainFrame && text(params, "resourceType") == QLatin1String("Document"))
        m_events->loadError(QStringLiteral("net::ERR_BLOCKED_BY_CLIENT"));
}

void ChromiumBrowser::mainFrameNavigated(const QJsonObject& frame)
{
    // Only frames inside the page have a parent. Their navigations must not clear m_pageCommitted,
    // or the page's load event would go unreported.
    if (frame.contains(QLatin1String("parentId")))
        return;
    // Only our page counts as loaded; an error page in its place does not.
    m_pageCommitted = text(frame, "url") == QLatin1String(pageUrl) && !frame.contains(QLatin1String("unreachableUrl"));
}

bool ChromiumBrowser::beginFrame(bool picture)
{
    if (m_session.isEmpty())
        return false;
    // While a frame is out, a first beginFrame(true) is noted and answers true; a second one
    // answers false, as beginFrame(false) does. The noted frame is sent by the handler of the one
    // in flight.
    if (!m_frameInFlight)
        return sendBeginFrame(picture);
    // The browser is still at the last frame: a picture follows as soon as it is done, rather
    // than a whole pacing period later. A frame without one is not needed: the frame in flight
    // keeps the page going.
    if (picture && !m_pictureNext) {
        m_pictureNext = true;
        return true;
    }
    return false;
}

bool ChromiumBrowser::sendBeginFrame(bool picture)
{
    QJsonObject params{{QStringLiteral("interval"), 8.0}};
    if (picture)
        params.insert(QStringLiteral("screenshot"),
            QJsonObject{{QStringLiteral("format"), QStringLiteral("png")}, {QStringLiteral("optimizeForSpeed"), true}});
    const int id = m_pipe.send("HeadlessExperimental.beginFrame", params, m_session);
    if (id == 0)
        return false;
    m_frameInFlight = true;
    m_replies[id] = [this, picture](const QJsonObject& reply) {
        // Cleared first, since sendBeginFrame() below sets it again for the next frame.
        m_frameInFlight = false;
        if (picture)
            deliverScreenshot(reply);
        // beginFrame() has already answered true for the noted picture, so when its frame cannot
        // be sent an empty one is delivered, keeping one screenshot() call per accepted request.
        if (std::exchange(m_pictureNext, false) && !sendBeginFrame(true))
            m_events->screenshot({});
    };
    return true;
}

void ChromiumBrowser::deliverScreenshot(const QJsonObject& reply)
{
    // An error answer ends up as an empty text and is passed on all the same, so that the host is
    // not left waiting for this frame.
    m_events->screenshot(text(member(reply, "result"), "screenshotData").toLatin1());
}

void ChromiumBrowser::runScript(const QByteArray& script)
{
    // The line break keeps a script that ends in a line comment from swallowing the sourceURL
    // line.
    const QString expression = QString::fromUtf8(script) + QStringLiteral("\n//# sourceURL=tesk://host");
    const int id = m_pipe.send("Runtime.evaluate", {{QStringLiteral("expression"), expression}}, m_session);
    if (id == 0)
        return;
    m_replies[id] = [this](const QJsonObject& reply) {
        const QJsonObject result = member(reply, "result");
        if (result.contains(QLatin1String("exceptionDetails")))
            m_events->consoleMessage(exceptionText(member(result, "exceptionDetails")), true);
    };
}

void ChromiumBrowser::close()
{
    m_pipe.send("Browser.close");
}

void ChromiumBrowser::waitForClose(int ms)
{
    std::unique_lock lock(m_closedMutex);
    // The condition also covers an end that came before this call, whose notification nobody
    // waited for.
    m_closed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ended; });
}

void ChromiumBrowser::shutdown()
{
    // The flag is set before the wake so that the woken loop sees it, and the pipe and m_wake are
    // closed only after the thread that polls them is gone. A second run, from the destructor,
    // finds no thread to join and m_wake at -1. The browser's thread must not call this, as it
    // cannot join itself.
    m_stop = true;
    if (m_thread.joinable()) {
        wake();
        m_thread.join();
    }
    m_pipe.close();
    m_process.stop();
    if (m_wake >= 0)
        ::close(std::exchange(m_wake, -1));
}

} // namespace tesk::codehost
