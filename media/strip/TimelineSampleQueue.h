#pragma once

#include "media/strip/TimelineSampleRequest.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace tesk {

// The samples still to be made and the order they are considered in, cut into batches of
// neighbouring samples of one source and one kind. The order list may name samples that are no
// longer pending until the next `keepOnly`.
class TimelineSampleQueue {
public:
    // During playback short batches keep the decoder out of the way.
    static constexpr qsizetype batchSize = 16;
    static constexpr qsizetype playbackBatchSize = 8;
    // How far after the batch's first sample its thumbnails and waveform ends may reach (ms).
    static constexpr qint64 thumbnailReach = 6000;
    static constexpr qint64 playbackThumbnailReach = 2000;
    static constexpr qint64 waveReach = 30000;
    static constexpr qint64 playbackWaveReach = 8000;

    bool isEmpty() const { return m_order.isEmpty(); }
    bool hasPending() const { return !m_pending.isEmpty(); }
    bool isPending(const QString& key) const { return m_pending.contains(key); }
    bool hasPendingThumbnail() const;
    const QList<QString>& order() const { return m_order; }

    void add(const TimelineSampleRequest& request);
    // Drops what is no longer wanted, then puts thumbnails before waveforms.
    void keepOnly(const std::function<bool(const QString&)>& wanted);
    // Thumbnails before waveforms, otherwise in the order they came.
    void thumbnailsFirst();
    // During playback: brings the first media sample to the front (code animations wait), then,
    // when asked, the first waveform. False when only code animations are queued.
    bool frontForPlayback(bool waveFirst);
    // Takes the next batch off the queue; empty when the front key was no longer pending.
    QList<TimelineSampleRequest> takeBatch(bool playbackActive);

private:
    QHash<QString, TimelineSampleRequest> m_pending;
    QList<QString> m_order;
};

} // namespace tesk
