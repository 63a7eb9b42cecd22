#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>
#include <memory>

class QVideoFrame;
class QVideoSink;

namespace tesk {

// The GUI-thread face of one in-process frame decoder with its frame cache. A
// caller asks for the frame of a video file or still image at a time; a cached
// frame answers at once, anything else goes to the decoder thread
// "timelineScrubDecoder" (ScrubWorker), whose frames come back through the
// mailbox. Keeps the frame on show and announces every change with
// `frameChanged`. Every operation runs on the thread that created it and
// returns without waiting for decoding.
class ScrubPreview : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ScrubPreview(QObject* parent = nullptr);
    ~ScrubPreview() override;

    void request(const QString& path, qint64 timeMs, double frameRate, bool stillImage, double rate);
    void cancel();
    // Decode quality 0..3: full size, or at most 720, 480 or 240 pixels high.
    void setQuality(int quality);
    int quality() const;
    // Playback matches frames tolerantly and runs ahead; scrubbing wants exact frames.
    void setPlaybackActive(bool active);
    // At least 1024 KiB.
    void setCacheBudgetKiB(int budgetKiB);
    // A frame decoded elsewhere (a live player), converted and shown like a decoded one.
    void presentFrame(const QString& path, const QVideoFrame& frame);
    // Shuts down without blocking and deletes the preview once its thread has ended.
    void retire();
    // Drops every cached frame and every result in flight; decoders of the old epoch close.
    void clearCache();
    // Closes the worker's media players and drops the cached frames, keeping the frame on show;
    // the next request opens a player again. Does nothing while a request waits for its frame.
    // Runs by itself once no request came for `restAfterMs`: long enough that a pause to read
    // the inspector does not make the next scrub open a player again.
    void rest();
    static constexpr int kRestAfterMs = 30000;
    // At least 1 ms.
    void setRestAfterMs(int delayMs);

    QString frameSource() const;
    qint64 framePosition() const;
    QSize frameSize() const;
    QImage frameImage() const;
    // The preview's own sink; the first call turns mirroring of the frame on show on.
    QVideoSink* videoSink();
    QVariantMap diagnostics() const;
    int decodedFrames() const;
    int cacheHits() const;
    int seekRequests() const;
    int decoderLoads() const;
    // Media players open in the worker; none after a rest.
    int openDecoders() const;
    int cacheKiB() const;

    // Reached only through queued calls from the worker.
    void drainFrames();
    void reportFailure(const QString& path, const QString& message, quint64 generation);
    void dropRestedFrames();

signals:
    void frameChanged();
    void failed(const QString& path, const QString& message);

private:
    struct State;

    void receive(const QString& path, qint64 startMs, qint64 endMs, const QImage& image, quint64 generation,
        int quality, bool wanted);
    void show(const QString& path, qint64 startMs, const QImage& image);
    void clearShown();
    void recordLatency();
    void postWake();
    void keepAwake();
    void reapRetired();

    std::unique_ptr<State> m_state;
};

} // namespace tesk
