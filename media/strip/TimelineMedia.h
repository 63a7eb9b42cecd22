#pragma once

#include "media/strip/TimelineMediaJob.h"
#include "media/strip/TimelineSampleMemory.h"
#include "media/strip/TimelineSampleQueue.h"
#include "media/strip/TimelineSampleRequest.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tesk {

struct Project;

// Makes the timeline's thumbnails and waveform strips. Clip strips hand it the samples they
// want; it merges the wishes, runs one batch of one source at a time on a single low-priority
// worker, keeps the results in memory and announces each with `available`. It yields to
// playback, to timeline zooming and scrolling, and to window moves.
class TimelineMedia : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY workChanged)
    Q_PROPERTY(bool interacting READ interacting WRITE setInteracting NOTIFY interactingChanged)

public:
    using Request = TimelineSampleRequest;
    using WaveImage = TimelineSampleMemory::WaveImage;

    explicit TimelineMedia(QObject* parent = nullptr);
    ~TimelineMedia() override;

    // The source request of a file (a still picture's thumbnail always at time 0) turned into a
    // sample request. Touches the file system: keep the source request and use `sample`.
    static Request request(const QString& path, qint64 time, qint64 length, bool wave);
    // A sample of a source request; pure.
    static Request sample(const Request& source, qint64 time, qint64 length, bool wave);

    // Replaces the owner's wishes; the owner's destruction releases them.
    void setRequests(QObject* owner, const QList<Request>& requests);
    void release(QObject* owner);

    // True stops starting new work and cancels the running batch; false lets it go on.
    void setSuspended(bool suspended);
    // Work yields to playback while the flag is set.
    void setPlaybackActive(bool active);
    void setInteracting(bool interacting);
    // The project whose code-animation clips get thumbnails, or none.
    void setAnimations(const Project* project);
    // What draws those thumbnails; without it they stay empty.
    void setAnimationFrames(std::shared_ptr<const CodeAnimationFrameSource> frames)
    {
        m_animationFrames = std::move(frames);
    }

    bool busy() const;
    bool interacting() const { return m_interacting; }
    bool suspended() const { return m_suspended; }
    bool playbackActive() const { return m_playbackActive; }
    QString cacheRoot() const { return m_cacheRoot; }
    // Clip id to the source request of that code-animation clip.
    const QHash<QString, Request>& animations() const { return m_animations; }

    // Files the image under the sample being delivered and announces it.
    void storeActive(const QImage& image);
    QImage image(const QString& key);
    QImage nearestFrame(const QString& sourceId, qint64 time, qint64 tolerance);
    QList<WaveImage> cachedWaves(const QString& sourceId, qint64 start, qint64 end);

    // Queues a disk-cache pruning pass on the worker.
    void pruneDiskCache();

signals:
    void workChanged();
    void interactingChanged();
    void available(const QString& key);
    void animationsChanged();

private:
    struct Owner {
        QSet<QString> keys;
        QMetaObject::Connection destroyed;
    };

    void reconcileRequests();
    void startNext();
    void queueStartNext();
    void completeBatch(const QList<Request>& requests, const TimelineSampleBatch& result);
    void deliverSample(const TimelineCancelFlag& flag, const Request& request, const QImage& image);
    bool runningBatchHolds(const QString& key) const;
    void raiseCancel();
    // Writes what the last batch left unwritten, on the worker after whatever runs there.
    void writeLeftSamples();

    QString m_cacheRoot;
    QHash<QString, Request> m_animations;
    std::shared_ptr<const CodeAnimationFrameSource> m_animationFrames;
    QHash<QObject*, Owner> m_owners;
    QHash<QString, int> m_wantCounts;
    TimelineSampleQueue m_queue;
    QList<Request> m_batch;
    Request m_current;
    TimelineCancelFlag m_cancelFlag;
    bool m_reconcileScheduled = false;
    bool m_batchRunning = false;
    bool m_batchCancelled = false;
    bool m_suspended = false;
    bool m_interacting = false;
    bool m_playbackActive = false;
    bool m_preferWave = false;
    QElapsedTimer m_lastStart;
    QTimer m_spacingTimer;
    int m_filesWrittenTotal = 0;
    // The last batch left new samples for the next one to write.
    bool m_samplesLeft = false;
    // Touched only by tasks on the worker thread, one at a time.
    TimelinePendingSamples m_unwritten;
    TimelineSampleMemory m_memory;
    QThreadPool m_worker;
};

} // namespace tesk
