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
    for (ScrubPreview* decoder : std::as_const(decoders)) {
        disconnect(decoder, nullptr, this, nullptr);
        delete decoder;
    }
}

QString MonitorDecoderPool::victim(const QSet<QString>& protectedKeys) const
{
    QString chosen;
    quint64 chosenStamp = 0;
    bool found = false;
    for (auto it = decoders.constBegin(); it != decoders.constEnd(); ++it) {
        if (protectedKeys.contains(it.key()))
            continue;
        const quint64 stamp = useStamps.value(it.key(), 0);
        if (!found || stamp < chosenStamp) {
            chosen = it.key();
            chosenStamp = stamp;
            found = true;
        }
    }
    return chosen;
}

void MonitorDecoderPool::connectDecoder(const QString& key, ScrubPreview* decoder)
{
    connect(decoder, &ScrubPreview::frameChanged, this, [this, key] { emit frameChanged(key); });
}

ScrubPreview* MonitorDecoderPool::acquireDecoder(const QString& key, const QSet<QString>& protectedKeys)
{
    ScrubPreview* decoder = decoders.value(key);
    if (!decoder) {
        const QString old = decoders.size() > 2 ? victim(protectedKeys) : QString();
        if (!old.isEmpty()) {
            // The idle decoder keeps its thread and cache objects under the new key.
            decoder = decoders.take(old);
            disconnect(decoder, nullptr, this, nullptr);
            decoder->cancel();
            useStamps.remove(old);
            idleCancelled.remove(old);
        } else {
            decoder = new ScrubPreview;
        }
        decoders.insert(key, decoder);
        connectDecoder(key, decoder);
    }
    useStamps.insert(key, ++useCounter);
    idleCancelled.remove(key);
    return decoder;
}

void MonitorDecoderPool::trimDecoders()
{
    retiredDecoders.removeIf([](const QPointer<ScrubPreview>& retired) { return retired.isNull(); });
    const qsizetype keep = std::max<qsizetype>(decodersInUse.size(), kWarmDecoders);
    while (decoders.size() > keep) {
        if (retiredDecoderCount() > kMaxRetiring)
            break;
        const QString old = victim(decodersInUse);
        if (old.isEmpty())
            break;
        ScrubPreview* decoder = decoders.take(old);
        disconnect(decoder, nullptr, this, nullptr);
        useStamps.remove(old);
        idleCancelled.remove(old);
        retiredDecoders.append(decoder);
        // Each finished shutdown lets the pool shrink further, on the next turn.
        connect(decoder, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &MonitorDecoderPool::trimDecoders); });
        decoder->retire();
    }
    const int count = int(decoders.size());
    const int budget
        = count > kWarmDecoders ? std::max(1024, kSharedBudgetKiB / count) : kSharedBudgetKiB / kWarmDecoders;
    for (auto it = decoders.constBegin(); it != decoders.constEnd(); ++it) {
        if (decodersInUse.contains(it.key()))
            continue;
        it.value()->setPlaybackActive(false);
        it.value()->setCacheBudgetKiB(budget);
        if (!idleCancelled.contains(it.key())) {
            idleCancelled.insert(it.key());
            it.value()->cancel();
        }
    }
}

qint64 MonitorDecoderPool::retiredDecoderCount() const
{
    return std::count_if(retiredDecoders.cbegin(), retiredDecoders.cend(),
        [](const QPointer<ScrubPreview>& retired) { return !retired.isNull(); });
}

int MonitorDecoderPool::playbackDecoderSeeks() const
{
    int seeks = 0;
    for (const ScrubPreview* decoder : decoders)
        seeks += decoder->seekRequests();
    return seeks;
}

} // namespace tesk
