/*
 * Watches one reply through its signals and two timers, and aborts it at the first broken limit.
 * The declared length is tested when headers arrive, the received bytes on each progress signal,
 * the rate once per window. The first reason is kept in m_stop.
 */
#include "services/TransferGuard.h"

#include "platform/LocalFiles.h"

#include <QNetworkReply>

namespace tesk {

TransferGuard::TransferGuard(QNetworkReply* reply, const TransferLimits& limits)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
{
    reply->setReadBufferSize(limits.readBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, &TransferGuard::checkDeclaredLength);
    // Also catches a body whose length was not declared or was declared too small.
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        m_received = received;
        if (m_limits.maxBytes > 0 && received > m_limits.maxBytes)
            abort(Stop::TooLarge);
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_window.stop();
        m_deadline.stop();
    });
    // At least 1 ms, since a zero interval would fire on every pass of the event loop.
    m_window.setInterval(std::max(1, limits.windowMs));
    connect(&m_window, &QTimer::timeout, this, &TransferGuard::checkRate);
    m_window.start();
    if (limits.deadlineMs > 0) {
        m_deadline.setSingleShot(true);
        m_deadline.setInterval(limits.deadlineMs);
        connect(&m_deadline, &QTimer::timeout, this, [this] { abort(Stop::TooSlow); });
        m_deadline.start();
    }
}

void TransferGuard::checkDeclaredLength()
{
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!known || length <= 0)
        return;
    if (m_limits.maxBytes > 0 && length > m_limits.maxBytes)
        abort(Stop::TooLarge);
    else if (!m_limits.folder.isEmpty() && !platform::roomFor(m_limits.folder, double(length)))
        abort(Stop::NoRoom);
}

void TransferGuard::checkRate()
{
    if (m_reply->isFinished())
        return;
    // With the defaults, 32768 bytes must arrive in each 30 s window, about 1.1 KB/s.
    if (m_received - m_windowStart < m_limits.minBytesPerWindow) {
        abort(Stop::TooSlow);
        return;
    }
    m_windowStart = m_received;
}

void TransferGuard::abort(Stop why)
{
    if (m_stop != Stop::None || m_reply->isFinished())
        return;
    // Stored before the abort, because abort emits finished at once and its handlers may ask for
    // stop().
    m_stop = why;
    m_window.stop();
    m_deadline.stop();
    m_reply->abort();
}

} // namespace tesk
