#pragma once

#include "media/scrub/ScrubMailbox.h"

#include <QList>
#include <QMutex>
#include <QVideoFrame>

#include <memory>

namespace tesk::scrub {

// The bounded, coalescing queues between the threads of one frame decoder. Both keep
// at most six entries and, above one entry, at most min(budget, 32 MiB); an entry over
// the bound is the one least useful for the current target.
inline constexpr int kQueueEntries = 6;
inline constexpr qint64 kQueueLimitKiB = 32768;

// Adds a decoded frame to the mailbox's results and bounds them (decoder thread).
// True when the caller must post a drain to the preview: none is queued yet.
bool publishResult(Mailbox& mailbox, FrameResult result);

// Frames one player's sink delivered, waiting for the decoder thread.
struct InputFrames {
    InputFrames(std::shared_ptr<Mailbox> shared, quint64 cacheEpoch);
    ~InputFrames();
    InputFrames(const InputFrames&) = delete;
    InputFrames& operator=(const InputFrames&) = delete;

    QMutex mutex;
    QList<QVideoFrame> frames;
    // A drain of this queue is queued to the worker.
    bool drainPosted = false;
    qint64 queuedKiB = 0;
    std::shared_ptr<Mailbox> mailbox;
    quint64 epoch = 0;
    // The sink's newest frame. Qt 6.4's QVideoSink::videoFrame() is not guarded against the
    // back end's thread writing it, so the decoder thread reads this copy instead.
    QVideoFrame newest;
};

// The sink callback's work on its queue (media framework thread): queues the frame,
// bounds the queue. True when the caller must post a drain of this queue to the worker.
bool queueInputFrame(InputFrames& queue, const QVideoFrame& frame);
// Takes the first frame covering the reference time, else the one starting nearest
// to it (the earliest on a tie); a null frame when the queue is empty.
QVideoFrame takeInputFrame(InputFrames& queue, qint64 referenceMs);
// Empties the queue and clears its drain flag; answers how many frames it held.
int clearInputFrames(InputFrames& queue);
QVideoFrame newestInputFrame(InputFrames& queue);

// A sink callback passes the gate for as long as it runs; a closed gate turns it away.
class GateVisit {
public:
    explicit GateVisit(CallbackGate& gate);
    ~GateVisit();
    GateVisit(const GateVisit&) = delete;
    GateVisit& operator=(const GateVisit&) = delete;
    bool admitted() const { return m_entered; }

private:
    CallbackGate& m_gate;
    bool m_entered = false;
};

void closeGate(CallbackGate& gate);
// Waits without a time limit until no callback is inside the gate.
void waitGateDrained(CallbackGate& gate);

// Start of a sink frame in ms; a start below 1000 µs (or none) counts as 0.
qint64 inputFrameStartMs(const QVideoFrame& frame);
// max(1, width × height / 256) KiB.
qint64 inputFrameCostKiB(const QVideoFrame& frame);

} // namespace tesk::scrub
