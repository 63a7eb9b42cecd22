/*
 * Runs a read on its own thread and passes the result through a shared slot, which take() empties
 * only after the thread has ended.
 */
#include "agent/SessionLoader.h"

#include <utility>

namespace tesk::agentsessions {

SessionLoader::~SessionLoader()
{
    take();
}

void SessionLoader::start(std::function<LoadedSessions()> read, QObject* context, std::function<void()> done)
{
    take();
    const quint64 generation = ++m_generation;
    auto result = std::make_shared<LoadedSessions>();
    m_result = result;
    m_thread.reset(QThread::create([read = std::move(read), result] { *result = read(); }));
    QObject::connect(m_thread.get(), &QThread::finished, context, [this, generation, done = std::move(done)] {
        if (generation == m_generation && m_thread)
            done();
    });
    m_thread->start(QThread::LowPriority);
}

std::optional<LoadedSessions> SessionLoader::take()
{
    if (!m_thread)
        return std::nullopt;
    m_thread->wait();
    m_thread.reset();
    // A finished notice may still be queued; the new number makes it fail the check in start(), so
    // `done` is not called for a result already taken.
    ++m_generation;
    return std::move(*std::exchange(m_result, nullptr));
}

} // namespace tesk::agentsessions
