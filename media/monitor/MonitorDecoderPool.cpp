/*
 * Keeps a map of decoders by key and stamps each one when it is acquired, so that victim() can
 * find the one unused for longest. acquireDecoder() may move such a decoder to a new key, while
 * trimDecoders() retires surplus ones and quiets the idle rest. Trimming relies on the keys last
 * given to setDecodersInUse(), so these must be set before it runs.
 */
#include "media/monitor/MonitorDecoderPool.h"

#include "media/scrub/ScrubPreview.h"

#include <QTimer>
#include <algorithm>

namespace tesk {

MonitorDecoderPool::MonitorDecoderPool(QObject* parent)
    : QObject(parent)
{
}

MonitorDecoderPool::~MonitorDecoderPool()
{
    for (ScrubPreview* decoder : std::as_const(m_decoders)) {
        disconnect(decoder, nullptr, this, nullptr);
        delete decoder;
    }
}

// Returns an empty string when every key is protected. A key without a stamp counts as 0, older
// than any acquired one, since stamps start at 1.
QString MonitorDecoderPool::victim(const QSet<QString>& protectedKeys) const
{
    QString chosen;
    quint64 chosenStamp = 0;
    bool found = false;
    for (auto it = m_decoders.constBegin(); it != m_decoders.constEnd(); ++it) {
        if (protectedKeys.contains(it.key()))
            continue;
        const quint64 stamp = m_useStamps.value(it.key(), 0);
        if (!found || stamp < chosenStamp) {
            chosen = it.key();
            chosenStamp = stamp;
            found = true;
        }
    }
    return chosen;
}

// The lambda holds its own copy of the key, so a decoder that changes keys must be disconnected
// and connected again.
void MonitorDecoderPool::connectDecoder(const QString& key, ScrubPreview* decoder)
{
    connect(decoder, &ScrubPreview::frameChanged, this, [this, key] { emit frameChanged(key); });
}

ScrubPreview* MonitorDecoderPool::acquireDecoder(const QString& key, const QSet<QString>& protectedKeys)
{
    ScrubPreview* decoder = m_decoders.value(key);
    if (!decoder) {
        // If all existing decoders are protected, the pool grows instead: with three protected, a
        // new key gets a fourth.
        const QString old = m_decoders.size() > 2 ? victim(protectedKeys) : QString();
        if (!old.isEmpty()) {
            // The idle decoder keeps its thread and cache objects under the new key.
            decoder = m_decoders.take(old);
            disconnect(decoder, nullptr, this, nullptr);
            decoder->cancel();
            m_useStamps.remove(old);
            m_idleCancelled.remove(old);
        } else {
            decoder = new ScrubPreview;
        }
        m_decoders.insert(key, decoder);
        connectDecoder(key, decoder);
    }
    m_useStamps.insert(key, ++m_useCounter);
    // Being used again ends the idle period, so the next one cancels the decoder once more.
    m_idleCancelled.remove(key);
    return decoder;
}

void MonitorDecoderPool::trimDecoders()
{
    m_retiredDecoders.removeIf([](const QPointer<ScrubPreview>& retired) { return retired.isNull(); });
    const qsizetype keep = std::max<qsizetype>(m_decodersInUse.size(), kWarmDecoders);
    while (m_decoders.size() > keep) {
        if (retiredDecoderCount() > kMaxRetiring)
            break;
        const QString old = victim(m_decodersInUse);
        if (old.isEmpty())
            break;
        ScrubPreview* decoder = m_decoders.take(old);
        // Must come before the destroyed connection below, which it would otherwise remove as
        // well.
        disconnect(decoder, nullptr, this, nullptr);
        m_useStamps.remove(old);
        m_idleCancelled.remove(old);
        m_retiredDecoders.append(decoder);
        // Each finished shutdown lets the pool shrink further, on the next turn.
        connect(decoder, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &MonitorDecoderPool::trimDecoders); });
        decoder->retire();
    }
    const int count = int(m_decoders.size());
    // Integer shares in KiB: up to three decoders give 43690 each, four give 32768. The floor of
    // 1024 takes effect above 128 decoders.
    const int budget
        = count > kWarmDecoders ? std::max(1024, kSharedBudgetKiB / count) : kSharedBudgetKiB / kWarmDecoders;
    for (auto it = m_decoders.constBegin(); it != m_decoders.constEnd(); ++it) {
        if (m_decodersInUse.contains(it.key()))
            continue;
        it.value()->setPlaybackActive(false);
        it.value()->setCacheBudgetKiB(budget);
        // Cancels once per idle period, however often trimming runs.
        if (!m_idleCancelled.contains(it.key())) {
            m_idleCancelled.insert(it.key());
            it.value()->cancel();
        }
    }
}

qint64 MonitorDecoderPool::retiredDecoderCount() const
{
    return std::count_if(m_retiredDecoders.cbegin(), m_retiredDecoders.cend(),
        [](const QPointer<ScrubPreview>& retired) { return !retired.isNull(); });
}

// A retired decoder takes its seeks out of the sum, so the result can fall between calls.
int MonitorDecoderPool::playbackDecoderSeeks() const
{
    int seeks = 0;
    for (const ScrubPreview* decoder : m_decoders)
        seeks += decoder->seekRequests();
    return seeks;
}

} // namespace tesk
