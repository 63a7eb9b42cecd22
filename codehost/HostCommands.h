#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace tesk::codehost {

// The longest command line the host takes; a longer one is read and discarded.
constexpr qint64 maxCommandLine = 16 * 1024 * 1024;

// A canvas side from the command line: read like C's atol (leading blanks, a sign, digits;
// no number gives 0), then held to 2..4096.
int viewDimension(const char* text);

// A "request" number: a JSON integer within the signed 32-bit range, anything else 0.
qint64 requestNumber(const QJsonValue& value);
// A page time: an integer as it stands, another number truncated toward zero, else 0.
qint64 pageTime(const QJsonValue& value);

// What one batch of command lines hands to the page.
struct CommandBatch {
    // Empty when the batch left nothing to send.
    QByteArray script;
    qint64 request = 0;
    bool quit = false;
    // How many of the lines the batch took; the rest wait for a later batch.
    qsizetype lines = 0;
    // The batch ends in a capture of a queue of exact pictures (its line says "inOrder" true):
    // the lines behind it wait until its picture has been taken from the page.
    bool inOrder = false;
};

// Folds the lines queued since the last pass into one update of the page: the latest value of
// every key, the actions since the last document in order, a quit ending the batch. A capture
// line of a queue of exact pictures ends the batch too, leaving the lines after it.
CommandBatch coalesceCommands(const QList<QByteArray>& lines);

// A reader's word that it took the frame of a request from the block, a line whose only key
// "taken" is that request: handled as it arrives, never handed to the page. Nothing for any
// other line.
std::optional<qint64> takenRequest(const QByteArray& line);

// The script that hands the merged object to the page.
QByteArray updateScript(const QJsonObject& merged);

// The raw command lines read so far and not yet taken; guarded by its own mutex, held only to
// append one line, to swap the whole queue out or to wait for lines.
class CommandQueue {
public:
    void append(QByteArray line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.append(std::move(line));
    }
    QList<QByteArray> takeAll()
    {
        QList<QByteArray> taken;
        std::lock_guard lock(m_mutex);
        taken.swap(m_lines);
        return taken;
    }
    // Lines were appended: a wait for lines ends. The reader calls it once per read, after all
    // the lines of that read, so lines written together stay in one batch.
    void announce()
    {
        {
            std::lock_guard lock(m_mutex);
            m_announced = true;
        }
        m_arrived.notify_all();
    }
    // Waits until `deadline`; with `forLines`, only until lines are announced (at once when
    // they were since the last wait).
    void waitUntil(std::chrono::steady_clock::time_point deadline, bool forLines)
    {
        std::unique_lock lock(m_mutex);
        if (forLines)
            m_arrived.wait_until(lock, deadline, [this] { return m_announced; });
        else
            m_arrived.wait_until(lock, deadline, [] { return false; });
        m_announced = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QList<QByteArray> m_lines;
    bool m_announced = false;
};

} // namespace tesk::codehost
