/*
 * Owns a shared memory block and its named lock, and copies frames with their header into the
 * block. Both public ways of writing end in write, which takes the lock; writeFrame first turns
 * away stale captures and whatever arrives while an ordered picture is untaken, whereas
 * writeInOrder marks the block untaken itself. The two request counters are atomics, read and
 * changed without the named lock.
 */
#include "codehost/SharedFrameWriter.h"

#include "platform/SharedFrameLayout.h"

#include <QtEndian>
#include <cstring>

namespace tesk::codehost {

namespace {

constexpr int captureWaitMs = 1000;

template <typename T> void put(uchar* block, int offset, T value)
{
    qToLittleEndian(value, block + offset);
}

} // namespace

SharedFrameWriter::~SharedFrameWriter()
{
    close();
}

bool SharedFrameWriter::open(
    const QString& name, int width, int height, QString* error, const platform::SharedMemoryReserve& reserve)
{
    close();
    auto block = platform::createSharedMemory(name, platform::sharedFrameSize(width, height), error, reserve);
    if (!block)
        return false;
    // The members are set only once both block and lock exist, so a failure here leaves the writer
    // closed and the memory's name removed.
    auto lock = platform::createNamedLock(platform::sharedFrameLockName(name), error);
    if (!lock) {
        block.reset();
        platform::removeSharedMemoryName(name);
        return false;
    }
    m_name = name;
    m_width = width;
    m_height = height;
    m_block = std::move(block);
    m_lock = std::move(lock);
    return true;
}

void SharedFrameWriter::close()
{
    if (!m_block)
        return;
    m_lock.reset();
    m_block.reset();
    // The names are built from m_name, which is therefore cleared last.
    platform::removeNamedLockName(platform::sharedFrameLockName(m_name));
    platform::removeSharedMemoryName(m_name);
    m_name.clear();
}

void SharedFrameWriter::raiseHighestRequest(qint64 request)
{
    qint64 seen = m_highestRequest.load();
    // A failed exchange reloads `seen`, so the loop ends once the stored number is at least
    // `request`; a lower one never replaces it.
    while (request > seen && !m_highestRequest.compare_exchange_weak(seen, request)) { }
}

bool SharedFrameWriter::writeFrame(
    const uchar* pixels, int width, int height, bool capture, qint64 request, qint64 time, bool* lockBusy)
{
    if (lockBusy)
        *lockBusy = false;
    if (!m_block || !pixels || width != m_width || height != m_height || request == 0)
        return false;
    if (capture && request < m_highestRequest.load())
        return false;
    if (m_untaken.load() != 0) {
        if (lockBusy)
            *lockBusy = true;
        return false;
    }
    return write(pixels, width, height, capture, request, time, lockBusy);
}

bool SharedFrameWriter::writeInOrder(const uchar* pixels, int width, int height, qint64 request, qint64 time)
{
    // Held before it goes in, so that no other frame slips in behind it.
    m_untaken = request;
    if (write(pixels, width, height, true, request, time, nullptr))
        return true;
    // Nothing went in, so no take would answer for it; a mark left standing would make writeFrame
    // refuse its frames.
    m_untaken = 0;
    return false;
}

void SharedFrameWriter::taken(qint64 request)
{
    qint64 untaken = m_untaken.load();
    // With 5 untaken, a take of 7 frees the block and a late take of 4 does not. If the mark
    // changes in between, the exchange fails and the new value is compared afresh.
    while (untaken != 0 && request >= untaken && !m_untaken.compare_exchange_weak(untaken, 0)) { }
}

bool SharedFrameWriter::write(
    const uchar* pixels, int width, int height, bool capture, qint64 request, qint64 time, bool* lockBusy)
{
    // Request 0 cannot be written, as zero in m_untaken means that no picture waits.
    if (!m_block || !pixels || width != m_width || height != m_height || request == 0)
        return false;
    if (!(capture ? m_lock->lockFor(captureWaitMs) : m_lock->tryLock())) {
        if (lockBusy)
            *lockBusy = true;
        return false;
    }
    uchar* block = m_block->data();
    std::memcpy(block + platform::sharedframe::headerSize, pixels, size_t(width) * size_t(height) * 4);
    // Read back from the block and raised under the lock, so each written frame gets the next
    // number, wrapping at 32 bits.
    const quint32 sequence = qFromLittleEndian<quint32>(block + platform::sharedframe::sequenceOffset) + 1;
    put<quint32>(block, platform::sharedframe::sequenceOffset, sequence);
    put<qint64>(block, platform::sharedframe::timeOffset, time);
    put<quint32>(block, platform::sharedframe::magicOffset, platform::sharedframe::magic);
    put<qint32>(block, platform::sharedframe::widthOffset, width);
    put<qint32>(block, platform::sharedframe::heightOffset, height);
    put<qint64>(block, platform::sharedframe::requestOffset, request);
    put<quint32>(block, platform::sharedframe::captureOffset, capture ? 1u : 0u);
    m_lock->unlock();
    return true;
}

} // namespace tesk::codehost
