#include "agent/SessionWriter.h"

#include "agent/AgentSessions.h"

#include <utility>

namespace tesk::agentsessions {

SessionWriter::~SessionWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SessionWriter::save(SessionSnapshot snapshot)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_waiting.empty() && m_waiting.back().root == snapshot.root && m_waiting.back().id == snapshot.id) {
            m_replaced.push_back(std::exchange(m_waiting.back(), std::move(snapshot)));
        } else
            m_waiting.push_back(std::move(snapshot));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

bool SessionWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
    return !m_failed;
}

void SessionWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_ending || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        const SessionSnapshot snapshot = std::move(m_waiting.front());
        m_waiting.pop_front();
        std::vector<SessionSnapshot> replaced = std::exchange(m_replaced, {});
        m_writing = true;
        lock.unlock();
        replaced.clear();
        const bool written = writeSession(
            snapshot.root, snapshot.id, sessionTitle(snapshot.messages), snapshot.messages, snapshot.references);
        if (written)
            writeActiveSession(snapshot.root, snapshot.id);
        lock.lock();
        m_writing = false;
        m_failed = !written;
        if (m_waiting.empty())
            m_idle.notify_all();
    }
}

} // namespace tesk::agentsessions
