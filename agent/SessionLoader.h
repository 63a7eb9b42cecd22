#pragma once

#include "agent/AgentSessions.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

namespace tesk::agentsessions {

// One read of session files at a time, on a thread the loader alone owns from its start to
// its end: a new start, `take` and the loader's end wait for the read under way, and nothing
// else ever deletes the thread, so no wait can reach a thread that is gone.
class SessionLoader {
public:
    SessionLoader() = default;
    // Waits for a read under way and drops what it brought.
    ~SessionLoader();
    SessionLoader(const SessionLoader&) = delete;
    SessionLoader& operator=(const SessionLoader&) = delete;

    // Runs `read` on a thread of its own, after waiting for and dropping a read under way.
    // `done` runs on `context`'s thread once the read ended, unless its result was taken or
    // dropped before.
    void start(std::function<LoadedSessions()> read, QObject* context, std::function<void()> done);
    bool pending() const { return m_thread != nullptr; }
    // Waits for the read under way and hands over what it brought; nothing when none was started
    // since the last take.
    std::optional<LoadedSessions> take();

private:
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<LoadedSessions> m_result;
    // Which start a finished thread's notice belongs to; a notice of an earlier one is ignored.
    quint64 m_generation = 0;
};

} // namespace tesk::agentsessions
