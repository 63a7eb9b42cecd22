/*
 * Writes session snapshots on one background thread, so that save() does not wait for the disk. A
 * snapshot carries the messages after the first `kept` ones; save() merges it into the last
 * waiting snapshot of the same session, and run() applies it to m_held, the full list, and writes
 * that. The mutex guards the queue and the flags, while m_held belongs to the worker alone and is
 * used without the lock.
 */
#include "agent/SessionWriter.h"

#include "agent/AgentSessions.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tesk::agentsessions {
namespace {

constexpr std::chrono::milliseconds gatherTime(50);

} // namespace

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
        SessionSnapshot* waiting = m_waiting.empty() ? nullptr : &m_waiting.back();
        if (waiting && waiting->root == snapshot.root && waiting->id == snapshot.id) {
            // The waiting one's messages, then the new snapshot's change to them.
            waiting->references = std::move(snapshot.references);
            if (snapshot.kept <= waiting->kept) {
                waiting->kept = snapshot.kept;
                // Replaced lists are parked here so that run() can let them go on its own thread,
                // with the lock released.
                m_replaced.push_back(std::exchange(waiting->messages, std::move(snapshot.messages)));
            } else {
                // If the waiting change keeps 5 and carries messages 5 to 7, and the new one keeps
                // 6 and carries two, `stay` is 1: message 5 remains, the two follow it, and `kept`
                // is still 5.
                const qsizetype stay = std::min(snapshot.kept - waiting->kept, waiting->messages.size());
                waiting->messages.remove(stay, waiting->messages.size() - stay);
                waiting->messages.append(snapshot.messages);
                m_replaced.push_back(std::move(snapshot.messages));
            }
        } else {
            m_waiting.push_back(std::move(snapshot));
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

bool SessionWriter::flush()
{
    std::unique_lock lock(m_mutex);
    ++m_flushes;
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
    --m_flushes;
    return !m_failed;
}

bool SessionWriter::apply(SessionSnapshot& snapshot)
{
    if (snapshot.root != m_heldRoot || snapshot.id != m_heldId) {
        m_held.clear();
        m_heldRoot = snapshot.root;
        m_heldId = snapshot.id;
        // Nothing is held for a session just switched to, so only a whole snapshot, with `kept` 0,
        // can be applied.
        if (snapshot.kept > 0)
            return false;
    }
    if (snapshot.kept > m_held.size())
        return false;
    m_held.remove(snapshot.kept, m_held.size() - snapshot.kept);
    // Copied element by element, so the conversation's own list is no longer shared once the
    // snapshot goes.
    for (const QVariant& message : std::as_const(snapshot.messages))
        m_held.append(message);
    snapshot.messages = {};
    return true;
}

void SessionWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_ending || !m_waiting.empty(); });
        // Tests the queue and not m_ending, so snapshots still waiting when the destructor runs
        // are written before the thread ends.
        if (m_waiting.empty())
            return;
        // The lines of a burst come one by one: a moment's wait gathers them into one write,
        // unless someone waits for the disk.
        m_wake.wait_for(lock, gatherTime, [this] { return m_ending || m_flushes > 0; });
        SessionSnapshot snapshot = std::move(m_waiting.front());
        m_waiting.pop_front();
        std::vector<QVariantList> replaced = std::exchange(m_replaced, {});
        // Set before the lock is released, or flush() would take the emptied queue for a finished
        // write.
        m_writing = true;
        lock.unlock();
        replaced.clear();
        // When the change does not fit, the held id is cleared, so the next snapshot starts from
        // an empty list and must be whole.
        bool written = apply(snapshot);
        if (written)
            written = writeSession(snapshot.root, snapshot.id, sessionTitle(m_held), m_held, snapshot.references);
        else
            m_heldId.clear();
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
