#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <limits>

class QNetworkReply;

namespace tesk {

// The bounds of one download from an outside service.
struct TransferLimits {
    // The longest body taken; a declared length above it is refused before the body comes.
    qint64 maxBytes = 0;
    // Where the body is written: a declared length beyond this disk's free space is refused
    // before the body comes. Empty: not asked.
    QString folder;
    // A sender that delivers fewer bytes than this in any window is given up, so one that
    // trickles a byte now and then cannot hold a transfer (and its slot) for hours.
    qint64 minBytesPerWindow = 32 * 1024;
    int windowMs = 30000;
    // The whole transfer may take at most this long; 0 for no limit beyond the rate.
    int deadlineMs = 0;
    // A deadline scaled by the size of a transfer: this base plus the bytes to come at this rate,
    // so a sender just above the minimum rate cannot hold a transfer (and its slot) for hours,
    // while a large file on a slow line still has its time. A rate of 0: not scaled.
    int deadlineBaseMs = 0;
    qint64 deadlineBytesPerSecond = 0;
    // What the network thread holds for the client at most before it waits for it to read.
    qint64 readBufferBytes = 1024 * 1024;

    // The default limits with a cap of `bytes` (0 for none).
    static TransferLimits upTo(qint64 bytes)
    {
        TransferLimits limits;
        limits.maxBytes = bytes;
        return limits;
    }
    // These limits with the given minimum rate, and a deadline when `deadline` is positive.
    TransferLimits atLeast(qint64 bytes, int perMs, int deadline = 0) const
    {
        TransferLimits limits = *this;
        limits.minBytesPerWindow = bytes;
        limits.windowMs = perMs;
        limits.deadlineMs = deadline;
        return limits;
    }
    // These limits with a deadline that grows with the transfer (see forBytes).
    TransferLimits scaledDeadline(int baseMs, qint64 bytesPerSecond) const
    {
        TransferLimits limits = *this;
        limits.deadlineBaseMs = baseMs;
        limits.deadlineBytesPerSecond = bytesPerSecond;
        return limits;
    }
    // These limits for `bytes` to come: with a scaled deadline, the deadline is its base plus the
    // time the bytes take at its rate (held to the longest timer); else as they are.
    TransferLimits forBytes(qint64 bytes) const
    {
        TransferLimits limits = *this;
        if (deadlineBytesPerSecond > 0) {
            const qint64 transfer = std::max<qint64>(0, bytes) / deadlineBytesPerSecond * 1000
                + std::max<qint64>(0, bytes) % deadlineBytesPerSecond * 1000 / deadlineBytesPerSecond;
            limits.deadlineMs = int(std::min<qint64>(deadlineBaseMs + transfer, std::numeric_limits<int>::max()));
        }
        return limits;
    }
    // These limits for a reply read whole once it has finished: the read buffer holds the whole
    // body allowed (and one byte more, which tells a body past the cap).
    TransferLimits readWhole() const
    {
        TransferLimits limits = *this;
        limits.readBufferBytes = maxBytes + 1;
        return limits;
    }
    // These limits with the body written into `target`, whose free space counts.
    TransferLimits into(const QString& target) const
    {
        TransferLimits limits = *this;
        limits.folder = target;
        return limits;
    }
};

// Holds a download to its limits. It bounds the reply's read buffer, so a fast or endless peer
// waits for the client instead of filling memory, and aborts the reply (which then finishes as
// failed) on a declared length above the cap or the free space, on a sender slower than the
// minimum rate, and at the deadline. A child of the reply: made right after the request is
// sent, it lives as long as the reply.
class TransferGuard : public QObject {
    Q_OBJECT
public:
    enum class Stop { None, TooLarge, NoRoom, TooSlow };

    TransferGuard(QNetworkReply* reply, const TransferLimits& limits);

    // Why the guard aborted the reply; None when it did not.
    Stop stop() const { return m_stop; }

private:
    void checkDeclaredLength();
    void checkRate();
    void abort(Stop why);

    QNetworkReply* m_reply;
    TransferLimits m_limits;
    QTimer m_window;
    QTimer m_deadline;
    qint64 m_received = 0;
    qint64 m_windowStart = 0;
    Stop m_stop = Stop::None;
};

} // namespace tesk
