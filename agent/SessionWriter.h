#pragma once

#include <QString>
#include <QVariantList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tesk::agentsessions {

// A session as it goes to disk, copied when its save is asked for: the lists share their data
// with the conversation until that next changes, so taking one costs nothing per message.
struct SessionSnapshot {
    QString root;
    QString id;
    QVariantList messages;
    QVariantList references;
};

// Writes session files (session.json with the title its messages give, then active.json) on a
// thread of its own, so a
// conversation growing line by line never holds the window for a rewrite of its whole file.
// A snapshot handed over while an earlier one of the same session still waits takes its place:
// a burst of lines costs one write per turn of the writer, however long the burst.
class SessionWriter {
public:
    SessionWriter() = default;
    // Writes what still waits, then ends its thread.
    ~SessionWriter();
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;

    // Hands a snapshot over and returns at once.
    void save(SessionSnapshot snapshot);
    // Waits until everything handed over is on disk; false when the last session file written
    // failed (the file then holds what it held before that write).
    bool flush();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<SessionSnapshot> m_waiting;
    // Snapshots replaced before they were written, let go on the writer's thread: the last hold
    // on a long conversation's old list is not given up on the GUI thread.
    std::vector<SessionSnapshot> m_replaced;
    bool m_writing = false;
    bool m_failed = false;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace tesk::agentsessions
