#pragma once

#include "codehost/HostEvents.h"
#include "codehost/PaintRequests.h"
#include "codehost/PngPicture.h"
#include "codehost/SharedFrameWriter.h"

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tesk::codehost {

// The pictures of a queue of exact captures, decoded and written to the frame block on a thread
// of their own, so that the browser draws the next request meanwhile. Each goes into the block
// only once the reader has taken the one before, and each written one is announced with the
// event {"event":"frame","request":N}; one that cannot be decoded or written is reported as a
// failed capture.
class OrderedPictures {
public:
    OrderedPictures(SharedFrameWriter& frames, EventWriter& events);
    ~OrderedPictures();
    OrderedPictures(const OrderedPictures&) = delete;
    OrderedPictures& operator=(const OrderedPictures&) = delete;

    // The browser's screenshot for `delivery`, Base64 text of a PNG at most `maxSide` on a side.
    void deliver(QByteArray base64Png, const PaintDelivery& delivery, int maxSide);
    // The reader took the frame of `request`: the next picture may go into the block.
    void taken(qint64 request);
    // Ends the thread; pictures not written by then are dropped.
    void stop();

private:
    struct Job {
        QByteArray base64Png;
        PaintDelivery delivery;
        int maxSide = 0;
    };

    void run();
    void write(const Job& job);

    SharedFrameWriter& m_frames;
    EventWriter& m_events;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_stopped = false;
    std::thread m_thread;
    // Touched only on the thread.
    BgraPicture m_picture;
};

} // namespace tesk::codehost
