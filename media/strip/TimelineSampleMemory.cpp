/*
 * Keeps sample images in a cost-limited cache, beside per-source indexes that lead from times and
 * windows to keys. The cache evicts without telling the indexes, so an index entry may name an
 * image that is gone; both searches therefore look each key up and pass over absent or null
 * images.
 */
#include "media/strip/TimelineSampleMemory.h"

#include <QMutexLocker>

namespace tesk {

namespace {

constexpr qsizetype mostWaveImages = 8;

} // namespace

TimelineSampleMemory::TimelineSampleMemory()
    : m_images(budget)
{
}

qsizetype TimelineSampleMemory::cost(const QImage& image)
{
    // At least 1, so that null images use up budget too. A 192×24 strip at 4 bytes a pixel is
    // 18432 bytes and costs 18.
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

void TimelineSampleMemory::store(const TimelineSampleRequest& request, const QImage& image)
{
    const QMutexLocker lock(&m_mutex);
    // QCache drops an entry too large for the budget, and the key's older image with it.
    m_images.insert(request.key, new QImage(image), cost(image));
    // A null image stays findable by its key but is not indexed, as the searches could not use it.
    if (image.isNull())
        return;
    if (request.wave) {
        QList<TimelineSampleRequest>& waves = m_waveIndex[request.sourceId];
        // Storing a key again moves it to the end, so the front is the window stored longest ago.
        waves.removeIf([&](const TimelineSampleRequest& known) { return known.key == request.key; });
        waves.append(request);
        if (waves.size() > wavesPerSource)
            waves.removeFirst();
    } else {
        QMap<qint64, QString>& frames = m_frameIndex[request.sourceId];
        frames.insert(request.time, request.key);
        // The earliest time goes, not the frame stored longest ago.
        if (frames.size() > framesPerSource)
            frames.erase(frames.begin());
    }
    // A hash has no meaningful order, so the source that loses its index is arbitrary; its images
    // stay in the cache.
    if (m_frameIndex.size() > indexedSources)
        m_frameIndex.erase(m_frameIndex.begin());
    if (m_waveIndex.size() > indexedSources)
        m_waveIndex.erase(m_waveIndex.begin());
}

bool TimelineSampleMemory::contains(const QString& key) const
{
    const QMutexLocker lock(&m_mutex);
    return m_images.contains(key);
}

// The pointer belongs to the cache and holds only until the entry is removed or replaced, so
// callers copy the image before releasing the lock.
const QImage* TimelineSampleMemory::touch(const QString& key)
{
    return m_images.object(key);
}

QImage TimelineSampleMemory::image(const QString& key)
{
    const QMutexLocker lock(&m_mutex);
    const QImage* found = touch(key);
    return found ? *found : QImage();
}

QImage TimelineSampleMemory::nearestFrame(const QString& sourceId, qint64 time, qint64 tolerance)
{
    if (tolerance < 0)
        return {};
    const QMutexLocker lock(&m_mutex);
    const auto source = m_frameIndex.constFind(sourceId);
    if (source == m_frameIndex.cend())
        return {};
    const QMap<qint64, QString>& frames = *source;
    // Walks outwards, hi upwards and lo downwards. With frames at 1000, 2000 and 3000 and a time
    // of 2400, 2000 is tried first, then 3000 if that image is gone, then 1000. On a tie the
    // earlier frame wins.
    auto hi = frames.lowerBound(time);
    auto lo = hi;
    bool hasLo = hi != frames.cbegin();
    if (hasLo)
        --lo;
    while (true) {
        const bool hasHi = hi != frames.cend();
        const bool takeHi = hasHi && (!hasLo || hi.key() - time < time - lo.key());
        if (!takeHi && !hasLo)
            return {};
        const auto chosen = takeHi ? hi : lo;
        // The nearest remaining frame is chosen each round, so once one is too far, the rest are
        // too.
        if (std::abs(chosen.key() - time) > tolerance)
            return {};
        if (const QImage* found = touch(chosen.value()); found && !found->isNull())
            return *found;
        if (takeHi) {
            ++hi;
        } else if (lo == frames.cbegin()) {
            hasLo = false;
        } else {
            --lo;
        }
    }
}

QList<TimelineSampleMemory::WaveImage> TimelineSampleMemory::cachedWaves(
    const QString& sourceId, qint64 start, qint64 end)
{
    QList<WaveImage> result;
    const QMutexLocker lock(&m_mutex);
    const auto source = m_waveIndex.constFind(sourceId);
    if (source == m_waveIndex.cend() || start >= end)
        return result;
    // Each round takes the shortest window holding the cursor, then jumps to its end. For 0 to
    // 10000 with windows 0+4000, 0+8000 and 6000+8000, all three are returned in that order, so
    // neighbours may overlap.
    qint64 cursor = start;
    do {
        const TimelineSampleRequest* best = nullptr;
        const QImage* bestImage = nullptr;
        for (const TimelineSampleRequest& wave : *source) {
            // A zero-length window never covers the cursor, so each round moves it forward.
            const bool covers = wave.time <= cursor && wave.time + wave.length > cursor;
            if (!covers || (best && wave.length >= best->length))
                continue;
            if (const QImage* found = touch(wave.key); found && !found->isNull()) {
                best = &wave;
                bestImage = found;
            }
        }
        if (!best)
            break;
        result.append({*bestImage, best->time, best->length});
        cursor = best->time + best->length;
    } while (cursor < end && result.size() < mostWaveImages);
    return result;
}

} // namespace tesk
