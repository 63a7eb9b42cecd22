#pragma once

#include <QString>
#include <QVariantList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tesk::agentsessions {

// A session as it goes to disk, told by what changed: the first `kept` messages of the one last
// handed over for the same session stay, `messages` follow them. A session handed over whole
// (`kept` 0) shares its list with the conversation only until the writer took it.
struct SessionSnapshot {
    QString root;
    QString id;
    QVariantList messages;
    QVariantList references;
    qsizetype kept = 0;
};

// Writes session files (session.json with the title its messages give, then active.json) on a
// thread of its own, so a conversation growing line by line never holds the window for a rewrite
// of its whole file. The writer keeps the messages of the session it last wrote, so a line added
// hands over that line alone. A snapshot handed over while an earlier one of the same session
// still waits is folded into it, and the writer waits a moment before each write to gather the
// lines of a burst: a burst costs a few writes, however long it is.
class SessionWriter {
public:
    SessionWriter() = default;
    // Writes what still waits, then ends its thread.
    ~SessionWriter();
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;

    // Hands a snapshot over and returns at once. One that keeps messages must follow one of the
    // same session.
    void save(SessionSnapshot snapshot);
    // Waits until everything handed over is on disk; false when the last session file written
    // failed (the file then holds what it held before that write).
    bool flush();

private:
    void run();
    // The session's messages after `snapshot`, on the writer's thread; false when the snapshot
    // keeps messages of a session the writer does not hold.
    bool apply(SessionSnapshot& snapshot);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<SessionSnapshot> m_waiting;
    // Lists replaced before they were written, let go on the writer's thread: the last hold on a
    // long conversation's old list is not given up on the GUI thread.
    std::vector<QVariantList> m_replaced;
    bool m_writing = false;
    bool m_failed = false;
    bool m_ending = false;
    // Callers waiting in `flush`, for whom the writer does not wait to gather lines.
    int m_flushes = 0;
    // The session the writer last wrote, with its messages; the writer's thread alone reads them.
    QString m_heldRoot;
    QString m_heldId;
    QVariantList m_held;
    std::thread m_thread;
};

} // namespace tesk::agentsessions
