/*
 * Works off a queue of Base64 pictures on a worker thread, one at a time: each is decoded, held
 * back until the frame writer no longer awaits a take, then written and announced. One mutex and
 * one condition variable serve both waits, for a job and for a free block, so a new job, a take
 * and a stop each wake the worker. Once stopped, it takes no further pictures.
 */
#include "codehost/OrderedPictures.h"

namespace tesk::codehost {

OrderedPictures::OrderedPictures(SharedFrameWriter& frames, EventWriter& events)
    : m_frames(frames)
    , m_events(events)
{
}

OrderedPictures::~OrderedPictures()
{
    stop();
}

void OrderedPictures::deliver(QByteArray base64Png, const PaintDelivery& delivery, int maxSide)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_jobs.push_back(Job{std::move(base64Png), delivery, maxSide});
        // The thread starts with the first picture: a host that is never asked for a queue has none.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

void OrderedPictures::taken(qint64 request)
{
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the mutex so that the change cannot fall between the worker's test of
        // awaitingTake and its sleep, which would lose the wake-up.
        m_frames.taken(request);
    }
    m_changed.notify_all();
}

void OrderedPictures::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
    // A thread cannot join itself, and a second call finds nothing left to join.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void OrderedPictures::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopped || !m_jobs.empty(); });
            if (m_stopped)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Outside the lock, so that deliver and taken need not wait for the decoding.
        write(job);
    }
}

void OrderedPictures::write(const Job& job)
{
    const QByteArray::FromBase64Result png
        = QByteArray::fromBase64Encoding(job.base64Png, QByteArray::AbortOnBase64DecodingErrors);
    if (job.base64Png.isEmpty() || !png || !decodePngInto(*png, job.maxSide, m_picture)) {
        m_events.emitCaptureFailed();
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        // The picture is already decoded here and can go in as soon as the block is free.
        m_changed.wait(lock, [this] { return m_stopped || !m_frames.awaitingTake(); });
        if (m_stopped)
            return;
    }
    const PaintDelivery& delivery = job.delivery;
    if (!m_frames.writeInOrder(reinterpret_cast<const uchar*>(m_picture.pixels.constData()), m_picture.width,
            m_picture.height, delivery.request, delivery.time)) {
        m_events.emitCaptureFailed();
        return;
    }
    m_events.emitEvent("{\"event\":\"frame\",\"request\":" + QByteArray::number(delivery.request) + '}');
}

} // namespace tesk::codehost
