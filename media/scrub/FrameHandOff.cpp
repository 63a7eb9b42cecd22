/*
 * Passes video frames and finished results between threads through two bounded queues,
 * `InputFrames` and the mailbox's results. Both replace an entry that has the same start, then
 * evict the entries farthest from the target time until the bound holds. Adding returns true only
 * when the caller has to post a drain, which the `drainPosted` flags limit to one at a time. A
 * callback gate counts the visits in progress, so an owner can close it and then wait for them to
 * end.
 */
#include "media/scrub/FrameHandOff.h"

#include <algorithm>
#include <cstdlib>

namespace tesk::scrub {

namespace {

qint64 queueLimitKiB(const Mailbox& mailbox)
{
    return std::min<qint64>(mailbox.budgetKiB.load(), kQueueLimitKiB);
}

bool overBound(qsizetype entries, qint64 queuedKiB, qint64 limitKiB)
{
    // The last entry is never evicted, so one frame larger than the whole limit still gets
    // through.
    return entries >= 2 && (entries > kQueueEntries || queuedKiB > limitKiB);
}

qint64 distanceTo(qint64 startMs, qint64 endMs, qint64 timeMs)
{
    // The end is exclusive, and a time past it is measured from the start: for 100 to 140, time
    // 120 gives 0, 140 gives 40 and 90 gives 10.
    if (startMs <= timeMs && timeMs < endMs)
        return 0;
    return std::abs(startMs - timeMs);
}

// The farthest from the time; the earliest of equals.
template <typename Distance> qsizetype farthest(qsizetype count, Distance distance)
{
    qsizetype victim = 0;
    // Below any distance, so an entry at distance 0 can be chosen too.
    qint64 worst = -1;
    for (qsizetype index = 0; index < count; ++index) {
        const qint64 away = distance(index);
        if (away > worst) {
            worst = away;
            victim = index;
        }
    }
    return victim;
}

qsizetype resultVictim(const QList<FrameResult>& results, const Target& target)
{
    // A result for another path or quality goes first, however near its time is.
    for (qsizetype index = 0; index < results.size(); ++index) {
        if (results[index].path != target.path || results[index].quality != target.quality)
            return index;
    }
    return farthest(results.size(),
        [&](qsizetype index) { return distanceTo(results[index].startMs, results[index].endMs, target.timeMs); });
}

qint64 inputFrameEndMs(const QVideoFrame& frame)
{
    const qint64 start = inputFrameStartMs(frame);
    // A frame without a usable end time still covers one millisecond, so its span is never empty.
    return std::max(frame.endTime() / 1000, start + 1);
}

} // namespace

bool publishResult(Mailbox& mailbox, FrameResult result)
{
    int coalesced = 0;
    bool post = false;
    {
        const QMutexLocker lock(&mailbox.mutex);
        // Checked under the lock that also guards the append. A result from another epoch is
        // counted and dropped.
        if (result.epoch != mailbox.target.epoch) {
            ++mailbox.staleDrops;
            return false;
        }
        QList<FrameResult>& results = mailbox.results;
        for (qsizetype index = 0; index < results.size(); ++index) {
            const FrameResult& queued = results[index];
            if (queued.path == result.path && queued.startMs == result.startMs && queued.quality == result.quality) {
                // The cost is taken off first, because `queued` refers into the list and dangles
                // after the removal.
                mailbox.queuedKiB -= imageCostKiB(queued.image);
                results.removeAt(index);
                ++coalesced;
                break;
            }
        }
        // Read before the move below, which may leave `result` without its image.
        mailbox.queuedKiB += imageCostKiB(result.image);
        results.append(std::move(result));
        const qint64 limit = queueLimitKiB(mailbox);
        // The result just added competes as well and may itself be the one evicted.
        while (overBound(results.size(), mailbox.queuedKiB, limit)) {
            const qsizetype victim = resultVictim(results, mailbox.target);
            mailbox.queuedKiB -= imageCostKiB(results[victim].image);
            results.removeAt(victim);
            ++coalesced;
        }
        if (!mailbox.drainPosted) {
            mailbox.drainPosted = true;
            post = true;
        }
    }
    mailbox.coalescedFrames += coalesced;
    return post;
}

InputFrames::InputFrames(std::shared_ptr<Mailbox> shared, quint64 cacheEpoch)
    : mailbox(std::move(shared))
    , epoch(cacheEpoch)
{
}

InputFrames::~InputFrames()
{
    // Frames still waiting leave the mailbox's shared count along with their queue.
    mailbox->inputQueuedFrames -= static_cast<int>(frames.size());
}

bool queueInputFrame(InputFrames& queue, const QVideoFrame& frame)
{
    Mailbox& mailbox = *queue.mailbox;
    // One copy of the target serves the epoch test and every eviction below, so all distances
    // refer to the same time.
    const Target target = mailbox.currentTarget();
    if (target.epoch != queue.epoch) {
        ++mailbox.inputCoalescedFrames;
        return false;
    }
    const QMutexLocker lock(&queue.mutex);
    // Kept apart from the list, so `newestInputFrame` still has this frame after it is evicted,
    // taken or cleared.
    queue.newest = frame;
    const qint64 start = inputFrameStartMs(frame);
    for (qsizetype index = 0; index < queue.frames.size(); ++index) {
        if (inputFrameStartMs(queue.frames[index]) == start) {
            queue.queuedKiB -= inputFrameCostKiB(queue.frames[index]);
            queue.frames.removeAt(index);
            --mailbox.inputQueuedFrames;
            ++mailbox.inputCoalescedFrames;
            break;
        }
    }
    queue.frames.append(frame);
    queue.queuedKiB += inputFrameCostKiB(frame);
    ++mailbox.inputQueuedFrames;
    const qint64 limit = queueLimitKiB(mailbox);
    while (overBound(queue.frames.size(), queue.queuedKiB, limit)) {
        const qsizetype victim = farthest(queue.frames.size(), [&](qsizetype index) {
            const QVideoFrame& queued = queue.frames[index];
            return distanceTo(inputFrameStartMs(queued), inputFrameEndMs(queued), target.timeMs);
        });
        queue.queuedKiB -= inputFrameCostKiB(queue.frames[victim]);
        queue.frames.removeAt(victim);
        --mailbox.inputQueuedFrames;
        ++mailbox.inputCoalescedFrames;
    }
    if (queue.drainPosted)
        return false;
    // `takeInputFrame` leaves this set, while `clearInputFrames` resets it so that the next frame
    // asks for a drain again.
    queue.drainPosted = true;
    return true;
}

QVideoFrame takeInputFrame(InputFrames& queue, qint64 referenceMs)
{
    const QMutexLocker lock(&queue.mutex);
    if (queue.frames.isEmpty())
        return {};
    qsizetype chosen = -1;
    for (qsizetype index = 0; index < queue.frames.size(); ++index) {
        const QVideoFrame& queued = queue.frames[index];
        if (inputFrameStartMs(queued) <= referenceMs && referenceMs < inputFrameEndMs(queued)) {
            chosen = index;
            break;
        }
    }
    // No frame covers the time, so the nearest start wins. With spans 0 to 30 and 40 to 70, time
    // 36 is 36 and 4 away, and the second is taken.
    if (chosen < 0) {
        qint64 nearest = -1;
        for (qsizetype index = 0; index < queue.frames.size(); ++index) {
            const qint64 away = std::abs(inputFrameStartMs(queue.frames[index]) - referenceMs);
            if (nearest < 0 || away < nearest) {
                nearest = away;
                chosen = index;
            }
        }
    }
    QVideoFrame frame = queue.frames.takeAt(chosen);
    queue.queuedKiB -= inputFrameCostKiB(frame);
    --queue.mailbox->inputQueuedFrames;
    return frame;
}

int clearInputFrames(InputFrames& queue)
{
    const QMutexLocker lock(&queue.mutex);
    const int count = static_cast<int>(queue.frames.size());
    queue.frames.clear();
    queue.queuedKiB = 0;
    queue.drainPosted = false;
    queue.mailbox->inputQueuedFrames -= count;
    return count;
}

QVideoFrame newestInputFrame(InputFrames& queue)
{
    const QMutexLocker lock(&queue.mutex);
    return queue.newest;
}

GateVisit::GateVisit(CallbackGate& callbackGate)
    : m_gate(callbackGate)
{
    const QMutexLocker lock(&m_gate.mutex);
    // A visit refused here leaves `m_entered` as it was, so its destructor does not lower the
    // count.
    if (m_gate.closed)
        return;
    ++m_gate.inFlight;
    m_entered = true;
}

GateVisit::~GateVisit()
{
    if (!m_entered)
        return;
    const QMutexLocker lock(&m_gate.mutex);
    // Woken under the mutex, so a waiter cannot miss it between testing the count and going to
    // sleep.
    if (--m_gate.inFlight == 0)
        m_gate.drained.wakeAll();
}

void closeGate(CallbackGate& gate)
{
    const QMutexLocker lock(&gate.mutex);
    gate.closed = true;
}

void waitGateDrained(CallbackGate& gate)
{
    QMutexLocker lock(&gate.mutex);
    // Call `closeGate` first, or new visits can keep the count up. The wait releases the mutex so
    // visits can finish, and the loop tests again after each wakeup. A thread that waits inside
    // its own visit never returns.
    while (gate.inFlight > 0)
        gate.drained.wait(&gate.mutex);
}

qint64 inputFrameStartMs(const QVideoFrame& frame)
{
    const qint64 start = frame.startTime();
    // Microseconds to whole milliseconds: 41708 becomes 41. An unset start of -1 becomes 0.
    return start < 1000 ? 0 : start / 1000;
}

qint64 inputFrameCostKiB(const QVideoFrame& frame)
{
    const QSize size = frame.size();
    // Widened before multiplying so large sizes do not overflow int. 1920x1080 costs 8100, and an
    // empty frame still costs 1.
    return std::max<qint64>(1, static_cast<qint64>(size.width()) * size.height() / 256);
}

} // namespace tesk::scrub
