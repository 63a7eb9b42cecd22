/*
 * Keeps the way back as two closures: m_unchanged tells whether the project still equals the last
 * accepted state, and m_withdraw checks or performs the restore. record() sets both, watch() moves
 * or ends them while a request runs, and finished() wraps the restore in a stricter check. An
 * empty m_withdraw means there is no way back.
 */
#include "agent/RequestHistory.h"

#include "model/Project.h"

#include <QScopeGuard>
#include <QVariantMap>
#include <memory>
#include <utility>

namespace tesk {

namespace {

bool isRequest(const QVariant& message)
{
    return message.toMap().value(QStringLiteral("role")).toString() == QLatin1String("user");
}

} // namespace

RequestHistory::RequestHistory(AgentHost& host, bool& applying)
    : m_host(host)
    , m_applying(applying)
{
}

void RequestHistory::record()
{
    const std::shared_ptr<const AgentUndoPoint> point = m_host.agentUndoPoint();
    m_unchanged = [this, copy = point->project()] { return m_host.agentProject() == copy; };
    // Asked with false, this closure answers false and touches nothing, so available() stays false
    // until finished() wraps it.
    m_withdraw = [this, point](bool perform) {
        if (perform && !(m_host.agentProject() == point->project())) {
            const bool before = m_applying;
            // watch() takes a change seen while this flag is clear for the user's. The guard puts
            // the earlier value back however the scope is left.
            m_applying = true;
            const auto restore = qScopeGuard([this, before] { m_applying = before; });
            m_host.agentRestore(*point);
        }
        // A request still running cannot be taken back.
        return perform;
    };
}

void RequestHistory::watch()
{
    if (!m_withdraw || !m_unchanged || m_unchanged())
        return;
    if (m_applying) {
        m_unchanged = [this, copy = m_host.agentProject()] { return m_host.agentProject() == copy; };
        return;
    }
    // The user edited during the request: a restore would take their edit too.
    m_withdraw = nullptr;
}

void RequestHistory::finished()
{
    if (!m_withdraw)
        return;
    // Captures the project as the request left it; a later edit closes the way back, and undoing
    // that edit opens it again.
    m_withdraw = [this, finished = m_host.agentProject(), previous = std::move(m_withdraw)](bool perform) {
        if (m_host.agentBusy() || !(m_host.agentProject() == finished))
            return false;
        return !perform || previous(true);
    };
}

void RequestHistory::forget()
{
    m_withdraw = nullptr;
    m_unchanged = nullptr;
}

bool RequestHistory::available() const
{
    return m_withdraw && m_withdraw(false);
}

bool RequestHistory::takeBack()
{
    if (!m_withdraw)
        return false;
    if (!m_withdraw(true))
        return false;
    m_withdraw = nullptr;
    return true;
}

namespace requesthistory {

qsizetype lastRequest(const QVariantList& messages)
{
    qsizetype last = messages.size() - 1;
    while (last >= 0 && !isRequest(messages.at(last)))
        --last;
    return last;
}

qsizetype exchangeEnd(const QVariantList& messages, qsizetype index)
{
    // For the roles user, assistant, user, index 0 gives 2 and index 2 gives 3, the list's size.
    qsizetype next = index + 1;
    while (next < messages.size() && !isRequest(messages.at(next)))
        ++next;
    return next;
}

} // namespace requesthistory

} // namespace tesk
