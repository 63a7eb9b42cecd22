#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVideoFrame>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace tesk::scrub {

// Records shared by a frame decoder's preview, worker and sink callbacks.

// One request of a frame decoder: copied between the preview and its mailbox.
// Times are milliseconds on the source file's own time line.
struct Target {
    QString path;
    qint64 timeMs = 0;
    double fps = 30.0;
    // Grows with every new target and every cancel; tells which request a frame answers.
    quint64 generation = 0;
    // In the preview: a target is set. In the mailbox: the worker should still produce it.
    bool active = false;
    // Read with an image reader, not a media player.
    bool still = false;
    int quality = 0;
    // Continuous playback (tolerant matching, play-ahead) rather than exact scrubbing.
    bool playback = false;
    double rate = 1.0;
    // Cache epoch when made; results of another epoch are discarded.
    quint64 epoch = 0;
    // Monotonic nanoseconds when made; only for latency figures.
    qint64 requestedAt = 0;
};

// One decoded frame on its way from the worker to the preview; covers [startMs, endMs).
struct FrameResult {
    QString path;
    qint64 startMs = 0;
    qint64 endMs = 0;
    // Already scaled for the quality.
    QImage image;
    quint64 generation = 0;
    int quality = 0;
    quint64 epoch = 0;
};

struct CachedFrame {
    QImage image;
    qint64 startMs = 0;
    qint64 endMs = 0;
};

// Lets the worker's destructor wait until no sink callback of the media framework runs.
struct CallbackGate {
    QMutex mutex;
    QWaitCondition drained;
    bool closed = false;
    int inFlight = 0;
};

// Where the preview (GUI thread), its worker and the sink callbacks meet. The mutex
// guards every field that is not atomic and is held only to copy records.
struct Mailbox {
    QMutex mutex;
    Target target;
    // A frame handed in by presentFrame, waiting to be converted; null when none.
    QVideoFrame liveFrame;
    Target liveTarget;
    std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();
    // Decoded frames not yet taken by the GUI thread, at most six.
    QList<FrameResult> results;
    qint64 queuedKiB = 0;
    bool drainPosted = false;
    std::atomic<bool> wakePosted{false};
    std::atomic<int> decoderLoads{0};
    // Media players the worker holds open now.
    std::atomic<int> openDecoders{0};
    std::atomic<int> seeks{0};
    std::atomic<int> staleDrops{0};
    std::atomic<int> coalescedFrames{0};
    std::atomic<int> convertedFrames{0};
    std::atomic<int> supersededSeeks{0};
    std::atomic<int> budgetKiB{131072};
    std::atomic<int> inputCoalescedFrames{0};
    std::atomic<int> inputQueuedFrames{0};
    std::atomic<qint64> lastConversionUs{0};
    std::atomic<qint64> maxConversionUs{0};

    Target currentTarget()
    {
        const QMutexLocker lock(&mutex);
        return target;
    }
};

inline constexpr qint64 kStillEndMs = std::numeric_limits<qint64>::max();
inline constexpr int kFrameCacheStartKiB = 131072;
inline constexpr int kFrameCacheLeastKiB = 1024;

// How far behind the wanted time a frame may lie and still count as current in playback.
qint64 playbackTolerance(const Target& target);
// Frames of one file at different qualities never share a key.
QString sourceKey(const QString& path, int quality);
// Images in caches and queues are counted in KiB, at least one.
qint64 imageCostKiB(const QImage& image);
// Quality 0 keeps the full size; 1 to 3 limit the height to 720, 480 and 240 pixels.
int clampQuality(int quality);
int qualityMaxHeight(int quality);

} // namespace tesk::scrub
