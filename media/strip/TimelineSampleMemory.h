#pragma once

#include "media/strip/TimelineSampleRequest.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>

namespace tesk {

// The finished timeline samples in memory, least recently used first out, with the indexes
// that let a strip show a nearby thumbnail or waveforms of another zoom level meanwhile.
// Every member function takes the one mutex, so any thread may call them.
class TimelineSampleMemory {
public:
    struct WaveImage {
        QImage image;
        // The strip's source window.
        qint64 start = 0;
        qint64 length = 0;
    };

    // Cost units are KiB of pixels: 64 MiB in all.
    static constexpr qsizetype budget = 65536;
    static constexpr qsizetype framesPerSource = 2048;
    static constexpr qsizetype wavesPerSource = 1024;
    static constexpr qsizetype indexedSources = 256;

    TimelineSampleMemory();

    static qsizetype cost(const QImage& image);

    // Files the image under the request's key, null images too (they mark failed samples).
    void store(const TimelineSampleRequest& request, const QImage& image);
    // The presence test of the scheduler: leaves the recency alone.
    bool contains(const QString& key) const;
    QImage image(const QString& key);
    // The cached thumbnail of the source nearest to the time, at most tolerance away.
    QImage nearestFrame(const QString& sourceId, qint64 time, qint64 tolerance);
    // Up to 8 strips covering [start, end) from start on without a gap, finest first.
    QList<WaveImage> cachedWaves(const QString& sourceId, qint64 start, qint64 end);

private:
    // Looks up under the held mutex, making the entry the most recent.
    const QImage* touch(const QString& key);

    mutable QMutex m_mutex;
    QCache<QString, QImage> m_images;
    QHash<QString, QMap<qint64, QString>> m_frameIndex;
    QHash<QString, QList<TimelineSampleRequest>> m_waveIndex;
};

} // namespace tesk
