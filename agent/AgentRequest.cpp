/*
 * Tracks one request from take() through takeTurnText() and turnStarted() to finish(), along with
 * the connection it may wait for. It starts and ends no process itself: return values and the
 * Events callbacks tell the owner what to do next. Flags outlive single calls, so a stop or an
 * expected exit noted in one step decides how a later one is answered. setTimings() has to come
 * before the timers are used, as their intervals start at zero.
 */
#include "agent/AgentRequest.h"

#include <utility>

namespace tesk {

namespace {

constexpr qsizetype requestLimit = 16000;

} // namespace

AgentRequest::AgentRequest(Events events)
    : m_events(std::move(events))
{
    m_connectTimer.setSingleShot(true);
    QObject::connect(&m_connectTimer, &QTimer::timeout, &m_watchdogs, [this] { m_events.connectTimedOut(); });
    // Not single-shot: it fires again after each interval until stopRateLimits(), and
    // rateLimitsRead() starts the interval over.
    QObject::connect(&m_rateLimitTimer, &QTimer::timeout, &m_watchdogs, [this] { m_events.rateLimitsDue(); });
}

void AgentRequest::setTimings(int connectMs, int stopWatchdogMs, int rateLimitMs)
{
    m_connectTimer.setInterval(connectMs);
    m_stopWatchdogMs = stopWatchdogMs;
    m_rateLimitTimer.setInterval(rateLimitMs);
}

bool AgentRequest::turnStarted(const QString& turn)
{
    m_turn = turn;
    return m_stopRequested && !m_turn.isEmpty();
}

bool AgentRequest::accepts(const QString& text) const
{
    return !m_running && !text.trimmed().isEmpty();
}

QString AgentRequest::take(const QString& text)
{
    // Trimmed before it is cut, so leading spaces do not use up the 16000 characters.
    m_pending = text.trimmed().left(requestLimit);
    m_running = true;
    m_stopRequested = false;
    return m_pending;
}

QString AgentRequest::takeTurnText()
{
    if (m_pending.isEmpty())
        return {};
    m_failed = false;
    // The text is handed out once, while the request goes on counting as running until it ends.
    return std::exchange(m_pending, QString());
}

void AgentRequest::resume(const WaitingRequest& request)
{
    m_pending = request.text;
    m_running = request.running;
}

void AgentRequest::connectStarted()
{
    m_connecting = true;
    m_stopRequested = false;
    m_exitExpected = false;
    m_failed = false;
    m_connectTimer.start();
}

void AgentRequest::connected()
{
    m_connecting = false;
    m_connectTimer.stop();
}

void AgentRequest::fail()
{
    m_connectTimer.stop();
    m_pending.clear();
    m_running = false;
    m_connecting = false;
    m_failed = true;
}

bool AgentRequest::finish()
{
    // Read before the flags are cleared, since acting() depends on both of them.
    const bool completed = acting();
    m_turn.clear();
    m_running = false;
    m_stopRequested = false;
    return completed;
}

RequestStop AgentRequest::cancel(bool sessionCancels, bool conversationOpen)
{
    m_pending.clear();
    m_stopRequested = true;
    m_failed = false;
    if (sessionCancels && conversationOpen && m_running) {
        // The turn id is captured by value, so a watchdog left over from an earlier cancel does
        // not end a later turn that has another id. The request stays running meanwhile, until
        // finish() or the end of the connection.
        QTimer::singleShot(
            m_stopWatchdogMs, Qt::CoarseTimer, &m_watchdogs, [this, turn = m_turn] { stopTimedOut(turn); });
        return RequestStop::CancelSession;
    }
    if (!m_turn.isEmpty())
        return RequestStop::StopTurn;
    if (!busy())
        return RequestStop::None;
    // Set so that programEnded() does not report the coming exit as unexpected.
    m_exitExpected = true;
    m_connecting = false;
    m_running = false;
    m_connectTimer.stop();
    return RequestStop::EndProgram;
}

void AgentRequest::stopTimedOut(const QString& turn)
{
    // A stop answered in time, or a later request, leaves the connection alone.
    if (!m_stopRequested || !m_running || m_turn != turn)
        return;
    m_exitExpected = true;
    m_events.stopUnanswered();
}

void AgentRequest::reconnectAfterExit()
{
    m_reconnect = true;
    m_exitExpected = true;
}

ProgramEnd AgentRequest::programEnded()
{
    // Worked out before the flags are reset. The waiting text is left alone, so a request taken
    // before a reconnect can still be sent afterwards.
    const ProgramEnd end{!m_exitExpected && busy(), m_reconnect};
    m_exitExpected = false;
    m_connecting = false;
    m_reconnect = false;
    m_connectTimer.stop();
    m_turn.clear();
    return end;
}

void AgentRequest::reset()
{
    m_pending.clear();
    m_turn.clear();
    m_running = false;
    m_failed = false;
    // Left set so that a turn id arriving late makes turnStarted() answer that a stop is owed;
    // take() and connectStarted() clear it.
    m_stopRequested = true;
    m_connecting = false;
    m_reconnect = false;
    m_exitExpected = true;
    m_connectTimer.stop();
}

} // namespace tesk
