/*
 * Holds waiting requests in a hash by key, and their turns in a list of keys. The head of the list
 * decides what the next batch is built around, and the methods that set priorities only move keys
 * within the list. Taking a batch removes its requests from the hash and its keys from the list.
 */
#include "media/strip/TimelineSampleQueue.h"

#include <QSet>
#include <algorithm>

namespace tesk {

bool TimelineSampleQueue::hasPendingThumbnail() const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [](const TimelineSampleRequest& r) { return !r.wave; });
}

// A key added twice keeps its latest request but stands in the list twice; the entry left over
// once it is taken is stale.
void TimelineSampleQueue::add(const TimelineSampleRequest& request)
{
    m_pending.insert(request.key, request);
    m_order.append(request.key);
}

void TimelineSampleQueue::keepOnly(const std::function<bool(const QString&)>& wanted)
{
    m_pending.removeIf([&](const QHash<QString, TimelineSampleRequest>::iterator& it) { return !wanted(it.key()); });
    // This must follow the removal above, because it tests against what is still pending.
    m_order.removeIf([this](const QString& key) { return !m_pending.contains(key); });
    thumbnailsFirst();
}

void TimelineSampleQueue::thumbnailsFirst()
{
    // Stale keys are grouped with the thumbnails, as their kind is no longer known.
    std::stable_partition(m_order.begin(), m_order.end(), [this](const QString& key) {
        const auto request = m_pending.constFind(key);
        return request == m_pending.cend() || !request->wave;
    });
}

bool TimelineSampleQueue::frontForPlayback(bool waveFirst)
{
    const auto firstWhere = [this](auto&& test) {
        return std::find_if(m_order.begin(), m_order.end(), [&](const QString& key) {
            const auto request = m_pending.constFind(key);
            return request != m_pending.cend() && test(*request);
        });
    };
    const auto media = firstWhere([](const TimelineSampleRequest& r) { return r.animation.isEmpty(); });
    if (media == m_order.end())
        return false;
    std::rotate(m_order.begin(), media, media + 1);
    if (waveFirst) {
        // Searched afresh, as the rotation above shifted the keys. An animation, a thumbnail and a
        // waveform queued in that order end up as waveform, thumbnail, animation.
        const auto wave = firstWhere([](const TimelineSampleRequest& r) { return r.wave; });
        if (wave != m_order.end())
            std::rotate(m_order.begin(), wave, wave + 1);
    }
    return true;
}

QList<TimelineSampleRequest> TimelineSampleQueue::takeBatch(bool playbackActive)
{
    if (m_order.isEmpty())
        return {};
    const auto found = m_pending.constFind(m_order.takeFirst());
    // The stale key has already left the list, so the next call goes on with the one after it.
    if (found == m_pending.cend())
        return {};
    // Copied because the erase below destroys the stored request.
    const TimelineSampleRequest first = *found;
    m_pending.erase(found);
    QList<TimelineSampleRequest> batch{first};
    QSet<QString> taken;

    if (!first.animation.isEmpty()) {
        // Code animations of one canvas share a renderer, whatever their source.
        for (const QString& key : std::as_const(m_order)) {
            // The full batch size applies to animations even during playback.
            if (batch.size() >= batchSize)
                break;
            const auto request = m_pending.constFind(key);
            if (request == m_pending.cend() || request->animation.isEmpty() || request->canvas != first.canvas
                || taken.contains(key))
                continue;
            batch.append(*request);
            taken.insert(key);
        }
        // The first sample stays in front; others of its source follow, then the remaining
        // sources, each in time order.
        std::stable_sort(
            batch.begin() + 1, batch.end(), [&](const TimelineSampleRequest& a, const TimelineSampleRequest& b) {
                const bool aSame = a.sourceId == first.sourceId;
                const bool bSame = b.sourceId == first.sourceId;
                if (aSame != bSame)
                    return aSame;
                if (a.sourceId != b.sourceId)
                    return a.sourceId < b.sourceId;
                return a.time < b.time;
            });
    } else {
        QList<TimelineSampleRequest> candidates;
        for (const TimelineSampleRequest& request : std::as_const(m_pending)) {
            // The first request was erased above, so it cannot be picked again.
            if (request.sourceId != first.sourceId || request.wave != first.wave || !request.animation.isEmpty())
                continue;
            // A waveform is measured by its end, a thumbnail by its time. After a thumbnail at
            // 3000, those up to 9000 fit, or up to 5000 during playback; a waveform from 10000 may
            // be joined by one ending at 40000, or 18000 during playback.
            const bool fits = first.wave ? request.time >= first.time
                    && request.time + request.length - first.time <= (playbackActive ? playbackWaveReach : waveReach)
                                         : request.time > first.time
                    && request.time - first.time <= (playbackActive ? playbackThumbnailReach : thumbnailReach);
            if (fits)
                candidates.append(request);
        }
        // The hash gives no order, so candidates are sorted before the limit keeps the earliest.
        std::sort(candidates.begin(), candidates.end(),
            [](const TimelineSampleRequest& a, const TimelineSampleRequest& b) { return a.time < b.time; });
        const qsizetype most = playbackActive ? playbackBatchSize : batchSize;
        for (const TimelineSampleRequest& candidate : std::as_const(candidates)) {
            if (batch.size() >= most)
                break;
            batch.append(candidate);
            taken.insert(candidate.key);
        }
    }
    // Removed only after the scans, which iterate over these containers.
    for (const QString& key : std::as_const(taken))
        m_pending.remove(key);
    m_order.removeIf([&](const QString& key) { return taken.contains(key); });
    return batch;
}

} // namespace tesk
