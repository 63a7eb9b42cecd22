#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace tesk {

// What a cancel asks of the provider and the CLI.
enum class RequestStop {
    // The provider's session is told to cancel; the stop watchdog ends the connection when the
    // turn does not end in time.
    CancelSession,
    // The running turn is asked to stop.
    StopTurn,
    // Nothing runs at the provider yet: the CLI ends, and the request with it.
    EndProgram,
    // Nothing runs.
    None,
};

// What the end of the CLI means for the request.
struct ProgramEnd {
    // It ended on its own while a request ran or a connection was being made.
    bool unexpected = false;
    // It was ended to connect afresh.
    bool reconnect = false;
};

// A request taken but not yet sent, as it is kept across a reload of the sessions.
struct WaitingRequest {
    QString text;
    bool running = false;
};

// The state of the agent's one request and of the connection it waits for: the request that waits
// for an open conversation, the running turn and a stop asked of it, the failure shown last, the
// CLI's expected exit, and the connect, stop and usage timers. The agent keeps the process and
// the conversation and does what each step answers.
class AgentRequest {
public:
    struct Events {
        // The connection was not made within the connect time.
        std::function<void()> connectTimedOut;
        // A cancelled session's turn did not end within the stop time; the CLI's exit is expected.
        std::function<void()> stopUnanswered;
        // The next reading of the usage limits is due.
        std::function<void()> rateLimitsDue;
    };

    explicit AgentRequest(Events events);
    void setTimings(int connectMs, int stopWatchdogMs, int rateLimitMs);

    bool running() const { return m_running; }
    bool connecting() const { return m_connecting; }
    // A request runs or a connection is being made: settings and sessions stay as they are.
    bool busy() const { return m_running || m_connecting; }
    bool stopRequested() const { return m_stopRequested; }
    // The running request may act on the editor: no stop was asked of it.
    bool acting() const { return m_running && !m_stopRequested; }
    // The last connection or request failed, and nothing since cleared it.
    bool failed() const { return m_failed; }
    bool waiting() const { return !m_pending.isEmpty(); }
    // The provider's id of the running turn; empty until the provider named it.
    const QString& turn() const { return m_turn; }
    // True when the request was stopped before the turn had its id: the stop is owed now.
    bool turnStarted(const QString& turn);
    void clearTurn() { m_turn.clear(); }

    // True when `text` may be sent: no request runs and it holds more than spaces.
    bool accepts(const QString& text) const;
    // Takes a request, trimmed and bounded, to wait for its turn; the text as taken.
    QString take(const QString& text);
    // The waiting request's text, which waits no more; empty when none waits.
    QString takeTurnText();
    WaitingRequest waitingRequest() const { return {m_pending, m_running}; }
    void resume(const WaitingRequest& request);

    // The CLI started to connect, under the connect timer.
    void connectStarted();
    // The connection is made (or it answered with nothing to use).
    void connected();
    // The connection or the request failed: the request ends and nothing waits.
    void fail();
    // The turn ended; true when it completed as asked: it ran and no stop came.
    bool finish();
    // Drops what waits and asks for a stop. `sessionCancels` is for a provider whose sessions are
    // cancelled rather than their turns, `conversationOpen` while its conversation is open.
    RequestStop cancel(bool sessionCancels, bool conversationOpen);
    // The CLI is ended on purpose.
    void expectExit() { m_exitExpected = true; }
    // The CLI is ended on purpose to connect afresh once it is gone.
    void reconnectAfterExit();
    bool reconnecting() const { return m_reconnect; }
    ProgramEnd programEnded();
    // No request, no connection; a CLI still running ends as expected.
    void reset();

    // The usage limits are read again after the interval, or no more.
    void rateLimitsRead() { m_rateLimitTimer.start(); }
    void stopRateLimits() { m_rateLimitTimer.stop(); }

private:
    void stopTimedOut(const QString& turn);

    Events m_events;
    QTimer m_connectTimer;
    QTimer m_rateLimitTimer;
    // The context of the stop watchdogs: each cancel of a session has its own.
    QObject m_watchdogs;
    int m_stopWatchdogMs = 0;
    QString m_pending;
    QString m_turn;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_connecting = false;
    bool m_failed = false;
    bool m_exitExpected = false;
    bool m_reconnect = false;
};

} // namespace tesk
