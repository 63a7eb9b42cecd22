#pragma once

#include "platform/SharedMemory.h"

#include <QString>
#include <atomic>
#include <memory>

namespace tesk::codehost {

// The host's side of the frame block: creates the block and its lock under the name the
// editor gave, and writes each rendered frame with its header while holding the lock.
// Frames that cannot be written are dropped; the next paint brings a newer one.
class SharedFrameWriter {
public:
    SharedFrameWriter() = default;
    ~SharedFrameWriter();
    SharedFrameWriter(const SharedFrameWriter&) = delete;
    SharedFrameWriter& operator=(const SharedFrameWriter&) = delete;

    // Creates the block of width × height pixels and its lock; false (the host's exit 3) when
    // either cannot be made. `reserve` replaces the reservation of the block's pages.
    bool open(const QString& name, int width, int height, QString* error = nullptr,
        const platform::SharedMemoryReserve& reserve = {});
    // Unmaps the block and removes both names, so none outlives the host.
    void close();

    bool isOpen() const { return m_block != nullptr; }

    // The largest request handed to the page so far; captures below it are stale.
    void raiseHighestRequest(qint64 request);
    qint64 highestRequest() const { return m_highestRequest.load(); }

    // Writes one frame of premultiplied BGRA pixels (rows of exactly width × 4 bytes). A live
    // paint waits for the lock not at all, a capture at most a second. Answers whether the
    // frame was written; `lockBusy` tells whether only the reader's hold on the lock kept it out.
    // While a capture of a queue of exact pictures waits to be taken, no other frame goes in: it
    // is refused with `lockBusy` set, as if the reader held the lock.
    bool writeFrame(const uchar* pixels, int width, int height, bool capture, qint64 request, qint64 time,
        bool* lockBusy = nullptr);
    // Writes the capture of a queue of exact pictures: never stale, as its reader asked for the
    // requests after it too, and kept in the block until the reader says it took it. The caller
    // waits for `awaitingTake` to clear before writing the next one.
    bool writeInOrder(const uchar* pixels, int width, int height, qint64 request, qint64 time);
    // The reader took the frame of `request` (or of a later one): the block is free again.
    void taken(qint64 request);
    bool awaitingTake() const { return m_untaken.load() != 0; }

private:
    bool write(const uchar* pixels, int width, int height, bool capture, qint64 request, qint64 time, bool* lockBusy);

    QString m_name;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<platform::SharedMemory> m_block;
    std::unique_ptr<platform::NamedLock> m_lock;
    std::atomic<qint64> m_highestRequest{0};
    // The request of the queued capture in the block that its reader has not taken yet.
    std::atomic<qint64> m_untaken{0};
};

} // namespace tesk::codehost
