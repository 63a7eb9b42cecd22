#pragma once

#include "export/BakeSteps.h"
#include "export/StraightPixels.h"

#include <QImage>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace tesk::bake {

// A lossless layer writer fed with canvas-sized frames. ffmpeg is fed from a thread of the
// writer's own, so that it encodes while the next frames are drawn; at most two frames wait.
class LayerWriter {
public:
    ~LayerWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
        if (m_thread)
            m_thread->wait();
    }

    // Starts ffmpeg with `arguments` on the writer's thread and answers whether it runs.
    Outcome start(const QStringList& arguments, const std::atomic_bool& stop)
    {
        m_stop = &stop;
        m_thread.reset(QThread::create([this, arguments] { feed(arguments); }));
        m_thread->start();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_running || m_outcome; });
        return m_outcome ? *m_outcome : Outcome{};
    }

    // Hands one frame over; waits while two frames are still to be written.
    Outcome write(const QImage& canvas, const std::atomic_bool& stop)
    {
        std::unique_lock lock(m_mutex);
        while (m_frames.size() >= 2 && !m_outcome && !stop)
            m_changed.wait_for(lock, std::chrono::milliseconds(pollMs));
        if (stop)
            return stoppedRun();
        if (m_outcome)
            return *m_outcome;
        m_frames.push_back(canvas);
        lock.unlock();
        m_changed.notify_all();
        return {};
    }

    // Writes what is left, ends the stream and answers how ffmpeg ended.
    Outcome finish(const std::atomic_bool& stop)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        std::unique_lock lock(m_mutex);
        while (!m_outcome && !stop)
            m_changed.wait_for(lock, std::chrono::milliseconds(pollMs));
        if (stop || m_outcome->stopped)
            return stoppedRun();
        return *m_outcome;
    }

private:
    // The writer's thread: ffmpeg lives and ends here.
    void feed(const QStringList& arguments)
    {
        QProcess process;
        const bool running = started(process, arguments, true);
        {
            const std::lock_guard lock(m_mutex);
            if (running)
                m_running = true;
            else
                m_outcome = failedRun(process.errorString());
        }
        m_changed.notify_all();
        if (!running)
            return;
        const Outcome outcome = writeFrames(process);
        if (!outcome.ok())
            end(process, killWaitMs);
        {
            const std::lock_guard lock(m_mutex);
            m_outcome = outcome;
        }
        m_changed.notify_all();
    }

    Outcome writeFrames(QProcess& process)
    {
        // One frame's bytes, refilled for each: the process takes the array itself rather than a
        // copy, and lets it go once it is written.
        QByteArray straight;
        for (;;) {
            QImage canvas;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_frames.empty() || m_closed || m_abandoned; });
                if (m_abandoned)
                    return stoppedRun();
                if (m_frames.empty())
                    break;
                canvas = m_frames.front();
            }
            straightPixels(canvas, &straight);
            canvas = QImage();
            process.write(straight);
            while (process.bytesToWrite() > 0) {
                if (*m_stop || abandoned())
                    return stoppedRun();
                if (!process.waitForBytesWritten(pollMs) && process.state() == QProcess::NotRunning)
                    return failedRun(QString::fromUtf8(process.readAllStandardError()));
            }
            {
                const std::lock_guard lock(m_mutex);
                m_frames.pop_front();
            }
            m_changed.notify_all();
        }
        process.closeWriteChannel();
        while (process.state() != QProcess::NotRunning) {
            if (*m_stop || abandoned())
                return stoppedRun();
            process.waitForFinished(pollMs);
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return failedRun(QString::fromUtf8(process.readAllStandardError()));
        return {};
    }

    bool abandoned()
    {
        const std::lock_guard lock(m_mutex);
        return m_abandoned;
    }

    std::unique_ptr<QThread> m_thread;
    const std::atomic_bool* m_stop = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QImage> m_frames;
    bool m_running = false;
    bool m_closed = false;
    bool m_abandoned = false;
    std::optional<Outcome> m_outcome;
};

} // namespace tesk::bake
