/*
 * Answers frame requests from a cache or hands them to a worker thread, and keeps the one picture
 * on show. A request is written to the mailbox under its mutex, and then a single queued wake is
 * posted; decoded frames wait in the mailbox until drainFrames takes them, picks the best one for
 * the target and passes them all to receive, which caches them and decides what show displays.
 * Generation numbers tell requests apart, and epochs shut out frames from before a cache clear.
 * Everything in State belongs to the creating thread, except the mailbox, which the worker shares.
 */
#include "media/scrub/ScrubPreview.h"

#include "media/VideoFrameImage.h"
#include "media/scrub/ScrubMailbox.h"
#include "media/scrub/ScrubWorker.h"
#include "platform/HeapRelease.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

namespace tesk {

using scrub::CachedFrame;
using scrub::FrameResult;
using scrub::Mailbox;
using scrub::Target;

namespace {

constexpr int kIndexedFramesPerSource = 512;
constexpr int kIndexedSources = 128;
constexpr qint64 kJumpBackMs = 250;
constexpr int kReapRetryMs = 4;

// The clock starts on the first call, so values are only good for differences between two calls in
// this process.
qint64 nowNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

// Keeps the magnitude between 0.1 and 10 with the sign intact: 0 becomes 0.1, -0.05 becomes -0.1,
// and NaN or infinity becomes 1.
double clampRate(double rate)
{
    if (!std::isfinite(rate))
        return 1.0;
    if (rate < -10.0)
        return -10.0;
    if (rate > 10.0)
        return 10.0;
    if (std::abs(rate) < 0.1)
        return rate < 0.0 ? -0.1 : 0.1;
    return rate;
}

QString cacheKey(const QString& source, qint64 startMs)
{
    return source + QLatin1Char(':') + QString::number(startMs);
}

} // namespace

struct ScrubPreview::State {
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
    QThread thread;
    // Not deleted by State: the thread's finished signal triggers its deleteLater.
    ScrubWorker* worker = nullptr;
    std::unique_ptr<QVideoSink> sink;
    QTimer restTimer;
    QCache<QString, CachedFrame> cache{scrub::kFrameCacheStartKiB};
    // Per source key, start time to cache key. It is only a hint: the cache may have evicted or
    // refused a listed frame, so a lookup must handle a null object.
    QHash<QString, QMap<qint64, QString>> timeIndex;
    Target target;
    QString frameSource;
    // -1 when nothing is shown, or after a jump back in playback, so that the next frame may lie
    // earlier.
    qint64 framePosition = -1;
    QImage frameImage;
    // The current target has its exact frame. Tolerant playback matches in receive leave this
    // false.
    bool satisfied = false;
    bool playbackActive = false;
    bool sinkActive = false;
    bool retired = false;
    bool reapPending = false;
    bool reaped = false;
    int decodedFrames = 0;
    int cacheHits = 0;
    int quality = 0;
    int requests = 0;
    int guiDeliveries = 0;
    quint64 epoch = 0;
    qint64 lastExactLatencyUs = 0;
    qint64 maxExactLatencyUs = 0;
};

ScrubPreview::ScrubPreview(QObject* parent)
    : QObject(parent)
    , m_state(std::make_unique<State>())
{
    m_state->worker = new ScrubWorker(this, m_state->mailbox);
    m_state->worker->moveToThread(&m_state->thread);
    m_state->thread.setObjectName(QStringLiteral("timelineScrubDecoder"));
    // Qt still handles deferred deletions when a thread finishes, so the worker is destroyed
    // although its event loop has stopped.
    connect(&m_state->thread, &QThread::finished, m_state->worker, &QObject::deleteLater);
    m_state->thread.start(QThread::NormalPriority);
    m_state->restTimer.setSingleShot(true);
    m_state->restTimer.setInterval(kRestAfterMs);
    connect(&m_state->restTimer, &QTimer::timeout, this, &ScrubPreview::rest);
}

// Blocks until the thread has ended, because a QThread must not be destroyed while running. After
// retire the thread is already over and the wait returns at once.
ScrubPreview::~ScrubPreview()
{
    cancel();
    m_state->thread.quit();
    m_state->thread.wait();
}

void ScrubPreview::request(const QString& path, qint64 timeMs, double frameRate, bool stillImage, double rate)
{
    if (m_state->retired)
        return;
    keepAwake();
    ++m_state->requests;
    // A still has the same picture at every time, so its requests share time 0 and repeats drop
    // out as duplicates below.
    const qint64 wanted = stillImage ? 0 : timeMs;
    if (path.isEmpty()) {
        cancel();
        return;
    }
    const double clamped = clampRate(rate);
    Target& current = m_state->target;
    // Quality is not compared because setQuality cancels first, which leaves the target inactive.
    // The stored rate is clamped too, so both sides compare alike.
    if (current.active && current.path == path && current.timeMs == std::max<qint64>(0, wanted)
        && current.rate == clamped && current.playback == m_state->playbackActive)
        return;
    // Forward playback refuses frames older than the one on show. A jump back of more than 250 ms
    // lifts that: from 5000 to 4700 resets the position, to 4800 does not.
    if (m_state->playbackActive && current.path == path && wanted + kJumpBackMs < current.timeMs)
        m_state->framePosition = -1;
    const QString previousPath = current.path;
    Target next;
    next.path = path;
    next.timeMs = std::max<qint64>(0, wanted);
    next.fps = frameRate;
    next.generation = current.generation + 1;
    next.active = true;
    next.still = stillImage;
    next.quality = m_state->quality;
    next.playback = m_state->playbackActive;
    next.rate = clamped;
    next.epoch = m_state->epoch;
    next.requestedAt = nowNs();
    current = next;
    m_state->satisfied = false;

    bool hit = false;
    const auto source = m_state->timeIndex.constFind(scrub::sourceKey(path, m_state->quality));
    if (source != m_state->timeIndex.constEnd() && !source->isEmpty()) {
        // upperBound finds the first start after the wanted time, so the entry before it is the
        // last start at or before it. With starts 0, 40 and 80 and time 50 this yields 40, which
        // is a hit only if its end lies beyond 50.
        auto entry = source->upperBound(next.timeMs);
        if (entry != source->constBegin()) {
            --entry;
            if (const CachedFrame* cached = m_state->cache.object(entry.value())) {
                if (cached->startMs <= next.timeMs && next.timeMs < cached->endMs) {
                    hit = true;
                    ++m_state->cacheHits;
                    m_state->satisfied = true;
                    show(path, cached->startMs, cached->image);
                    recordLatency();
                }
            }
        }
    }
    // The old file's picture must not stay up under the new path while the new frame is being
    // decoded.
    if (previousPath != path && !hit && !m_state->frameImage.isNull()) {
        clearShown();
        emit frameChanged();
    }
    {
        // Written on a cache hit too, so that the mailbox drops the previous target; the inactive
        // copy then asks for no decoding.
        const QMutexLocker lock(&m_state->mailbox->mutex);
        m_state->mailbox->target = current;
        m_state->mailbox->target.active = !m_state->satisfied;
    }
    if (!m_state->satisfied)
        postWake();
}

// Call after the mailbox is written. One queued wake serves several requests, since the mailbox
// holds just the newest target.
void ScrubPreview::postWake()
{
    if (m_state->mailbox->wakePosted.exchange(true))
        return;
    ScrubWorker* worker = m_state->worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->wake(); }, Qt::QueuedConnection);
}

void ScrubPreview::keepAwake()
{
    // Starting a running timer restarts it, so the rest delay counts from the latest call.
    m_state->restTimer.start();
}

void ScrubPreview::rest()
{
    if (m_state->retired)
        return;
    // A request still waiting for its frame puts the rest off by another full interval.
    if (m_state->target.active && !m_state->satisfied) {
        m_state->restTimer.start();
        return;
    }
    {
        const QMutexLocker lock(&m_state->mailbox->mutex);
        m_state->mailbox->liveFrame = QVideoFrame();
    }
    ScrubWorker* worker = m_state->worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->rest(); }, Qt::QueuedConnection);
}

// The picture on show survives, because frameImage holds its own reference to the image data.
void ScrubPreview::dropRestedFrames()
{
    // Frames the closed players published before they closed are in the cache by now: the
    // worker posts this after them.
    m_state->cache.clear();
    m_state->timeIndex.clear();
    // The players' frame pools and the cached frames are the bulk of a resting editor's memory:
    // their pages go back now rather than at the next periodic release.
    platform::releaseFreeHeap();
}

void ScrubPreview::setRestAfterMs(int delayMs)
{
    m_state->restTimer.setInterval(std::max(1, delayMs));
}

// Clearing the path keeps late results from matching in drainFrames, and raising the generation
// silences late failures. Cached frames stay, and results still queued are cached when drained.
void ScrubPreview::cancel()
{
    m_state->target.active = false;
    m_state->target.path.clear();
    m_state->satisfied = false;
    ++m_state->target.generation;
    {
        const QMutexLocker lock(&m_state->mailbox->mutex);
        m_state->mailbox->target = m_state->target;
        m_state->mailbox->liveFrame = QVideoFrame();
    }
    const bool shown = !m_state->frameImage.isNull();
    clearShown();
    if (shown)
        emit frameChanged();
}

// Does not emit frameChanged; the callers do so once their state is ready.
void ScrubPreview::clearShown()
{
    m_state->frameImage = QImage();
    m_state->frameSource.clear();
    m_state->framePosition = -1;
    if (m_state->sinkActive)
        m_state->sink->setVideoFrame(QVideoFrame());
}

void ScrubPreview::setQuality(int quality)
{
    const int clamped = scrub::clampQuality(quality);
    if (clamped == m_state->quality)
        return;
    // Copied first because cancel clears the path. Cancelling also keeps the repeated request from
    // being dropped as a duplicate.
    const Target kept = m_state->target;
    cancel();
    m_state->quality = clamped;
    if (kept.active)
        request(kept.path, kept.timeMs, kept.fps, kept.still, kept.rate);
}

int ScrubPreview::quality() const
{
    return m_state->quality;
}

void ScrubPreview::setPlaybackActive(bool active)
{
    if (m_state->playbackActive == active)
        return;
    m_state->playbackActive = active;
    // Both copies of the target change in place with the same generation, so a request under way
    // goes on in the new mode.
    m_state->target.playback = active;
    const QMutexLocker lock(&m_state->mailbox->mutex);
    m_state->mailbox->target.playback = active;
}

void ScrubPreview::setCacheBudgetKiB(int budgetKiB)
{
    const int budget = std::max(scrub::kFrameCacheLeastKiB, budgetKiB);
    // Lowering the limit evicts cached frames at once.
    m_state->cache.setMaxCost(budget);
    m_state->mailbox->budgetKiB = budget;
}

void ScrubPreview::presentFrame(const QString& path, const QVideoFrame& frame)
{
    if (m_state->retired || path.isEmpty() || !frame.isValid())
        return;
    keepAwake();
    const qint64 startUs = frame.startTime();
    const qint64 timeMs = startUs < 1000 ? 0 : startUs / 1000;
    Target& current = m_state->target;
    if (current.path == path && current.timeMs == timeMs && current.quality == m_state->quality)
        return;
    Target next;
    next.path = path;
    next.timeMs = timeMs;
    next.fps = 30.0;
    next.generation = current.generation + 1;
    next.active = true;
    next.quality = m_state->quality;
    next.epoch = m_state->epoch;
    next.requestedAt = nowNs();
    current = next;
    m_state->satisfied = false;
    {
        const QMutexLocker lock(&m_state->mailbox->mutex);
        m_state->mailbox->target = current;
        // Only the mailbox copy is inactive: the picture is already in liveFrame and needs no
        // decoding. The preview's own target stays active so that receive accepts the converted
        // result.
        m_state->mailbox->target.active = false;
        m_state->mailbox->liveFrame = frame;
        m_state->mailbox->liveTarget = current;
    }
    postWake();
}

void ScrubPreview::retire()
{
    if (m_state->retired)
        return;
    // Set before cancel, whose frameChanged may lead a slot to call request; that call must now do
    // nothing.
    m_state->retired = true;
    cancel();
    // Connected before quit so that the signal cannot be missed, and queued so that the reaping
    // runs on this object's thread. If the thread had already ended, the direct call below takes
    // over.
    connect(&m_state->thread, &QThread::finished, this, &ScrubPreview::reapRetired, Qt::QueuedConnection);
    m_state->thread.quit();
    if (!m_state->thread.isRunning())
        reapRetired();
}

void ScrubPreview::reapRetired()
{
    if (!m_state->retired || m_state->reaped)
        return;
    // The finished signal is emitted shortly before the thread has really ended, so a zero wait
    // can fail; it is then tried again every 4 ms. The two flags allow one pending retry and one
    // deleteLater.
    if (m_state->thread.wait(QDeadlineTimer(0))) {
        m_state->reaped = true;
        deleteLater();
        return;
    }
    if (m_state->reapPending)
        return;
    m_state->reapPending = true;
    QTimer::singleShot(kReapRetryMs, Qt::PreciseTimer, this, [this] {
        m_state->reapPending = false;
        reapRetired();
    });
}

void ScrubPreview::clearCache()
{
    cancel();
    // Frames decoded under the old epoch may still arrive after the list is emptied, and
    // drainFrames discards them by this number. drainPosted is left alone, since a drain already
    // queued will reset it and find no results.
    ++m_state->epoch;
    m_state->target.epoch = m_state->epoch;
    {
        const QMutexLocker lock(&m_state->mailbox->mutex);
        m_state->mailbox->target.epoch = m_state->epoch;
        m_state->mailbox->results.clear();
        m_state->mailbox->queuedKiB = 0;
    }
    m_state->cache.clear();
    m_state->timeIndex.clear();
}

void ScrubPreview::drainFrames()
{
    QList<FrameResult> results;
    {
        const QMutexLocker lock(&m_state->mailbox->mutex);
        results.swap(m_state->mailbox->results);
        m_state->mailbox->queuedKiB = 0;
        // Reset under the same lock as the swap, so a frame published afterwards posts a new drain
        // instead of being stranded.
        m_state->mailbox->drainPosted = false;
    }
    ++m_state->guiDeliveries;
    const Target& target = m_state->target;
    qsizetype wanted = -1;
    qint64 best = -1;
    for (qsizetype index = 0; index < results.size(); ++index) {
        const FrameResult& result = results[index];
        if (result.epoch != m_state->epoch || result.path != target.path || result.quality != m_state->quality)
            continue;
        // A covering frame scores 0 and any other its start distance plus 1. For target 1000,
        // frames [960, 1000) and [1040, 1080) both score 41, and the higher generation wins the
        // tie.
        const qint64 distance = result.startMs <= target.timeMs && target.timeMs < result.endMs
            ? 0
            : std::abs(result.startMs - target.timeMs) + 1;
        if (wanted < 0 || distance < best || (distance == best && result.generation > results[wanted].generation)) {
            wanted = index;
            best = distance;
        }
    }
    // The others go first and are only cached, even those of another file or quality. The chosen
    // frame comes last because showing it emits frameChanged, whose slots may change the target.
    for (qsizetype index = 0; index < results.size(); ++index) {
        const FrameResult& result = results[index];
        if (index == wanted || result.epoch != m_state->epoch)
            continue;
        receive(result.path, result.startMs, result.endMs, result.image, result.generation, result.quality, false);
    }
    if (wanted >= 0) {
        const FrameResult& result = results[wanted];
        receive(result.path, result.startMs, result.endMs, result.image, result.generation, result.quality, true);
    }
}

// Caches and indexes every frame it is given; only the one marked as wanted goes on to be judged
// against the target for display.
void ScrubPreview::receive(const QString& path, qint64 startMs, qint64 endMs, const QImage& image, quint64 generation,
    int quality, bool wanted)
{
    ++m_state->decodedFrames;
    const QString source = scrub::sourceKey(path, quality);
    const QString key = cacheKey(source, startMs);
    // QCache refuses (and drops an older entry under the key) a frame costing more than the budget.
    m_state->cache.insert(
        key, new CachedFrame{image, startMs, endMs}, static_cast<qsizetype>(scrub::imageCostKiB(image)));
    QMap<qint64, QString>& index = m_state->timeIndex[source];
    index.insert(startMs, key);
    // Drops entries whose frames have left the cache. Entries with cached frames stay, so the
    // index can remain above 512.
    if (index.size() > kIndexedFramesPerSource) {
        for (auto entry = index.begin(); entry != index.end();) {
            if (m_state->cache.contains(entry.value()))
                ++entry;
            else
                entry = index.erase(entry);
        }
    }
    // Past 128 sources only the current one keeps its index. Frames of the others stay cached but
    // cannot be found until they are decoded again. The index reference above may dangle after
    // this.
    if (m_state->timeIndex.size() > kIndexedSources) {
        const QString keep = scrub::sourceKey(m_state->target.path, m_state->quality);
        for (auto entry = m_state->timeIndex.begin(); entry != m_state->timeIndex.end();) {
            if (entry.key() == keep)
                ++entry;
            else
                entry = m_state->timeIndex.erase(entry);
        }
    }
    if (!wanted)
        return;
    const Target& target = m_state->target;
    // Playback takes a frame that starts at or before the target within the tolerance: at 30 fps
    // and rate 1, target 1000 accepts starts from 933 to 1000. Forward playback also refuses to
    // step back within the same file.
    if (m_state->playbackActive) {
        if (path == target.path && quality == m_state->quality && target.timeMs >= startMs
            && target.timeMs - startMs <= scrub::playbackTolerance(target)
            && (target.rate < 0.0 || m_state->framePosition <= startMs || m_state->frameSource != path))
            show(path, startMs, image);
        return;
    }
    // Copied because target refers to live state, which a slot called from show may replace.
    const quint64 currentGeneration = target.generation;
    if (quality != m_state->quality || !target.active || path != target.path || generation > currentGeneration)
        return;
    const bool covers = startMs <= target.timeMs && target.timeMs < endMs;
    // Once the exact frame is up, a merely nearby one must not replace it.
    if (m_state->satisfied && !covers)
        return;
    // A span of exactly 1 ms counts as an unknown duration. Such a frame can be shown, but it
    // leaves the request open.
    const bool ownDuration = endMs != startMs + 1;
    if (covers && ownDuration) {
        // Set before show, so that a new request made from a frameChanged slot can reset it and
        // have that reset last.
        m_state->satisfied = true;
        show(path, startMs, image);
        recordLatency();
        const QMutexLocker lock(&m_state->mailbox->mutex);
        // If such a slot made a new request, the mailbox already holds its target, which must stay
        // active.
        if (m_state->mailbox->target.generation == currentGeneration)
            m_state->mailbox->target.active = false;
        return;
    }
    if (covers || (startMs <= target.timeMs && !ownDuration)) {
        show(path, startMs, image);
        return;
    }
    // A frame that only lies near must be strictly closer than the one on show. For target 1000
    // with 960 shown, a start of 1030 replaces it and 1040 does not.
    if (m_state->frameSource == path
        && std::abs(m_state->framePosition - target.timeMs) <= std::abs(startMs - target.timeMs))
        return;
    show(path, startMs, image);
}

void ScrubPreview::show(const QString& path, qint64 startMs, const QImage& image)
{
    // Equal cache keys mean the same image data, so nothing is announced; a newly decoded copy has
    // another key and is.
    if (m_state->frameSource == path && m_state->framePosition == startMs
        && m_state->frameImage.cacheKey() == image.cacheKey())
        return;
    m_state->frameSource = path;
    m_state->framePosition = startMs;
    m_state->frameImage = image;
    if (m_state->sinkActive)
        m_state->sink->setVideoFrame(videoFrameFromImage(image, startMs * 1000));
    emit frameChanged();
}

void ScrubPreview::recordLatency()
{
    m_state->lastExactLatencyUs = (nowNs() - m_state->target.requestedAt) / 1000;
    m_state->maxExactLatencyUs = std::max(m_state->maxExactLatencyUs, m_state->lastExactLatencyUs);
}

// Failures of superseded or cancelled requests are dropped.
void ScrubPreview::reportFailure(const QString& path, const QString& message, quint64 generation)
{
    if (!m_state->target.active || generation != m_state->target.generation)
        return;
    emit failed(path, message);
}

QString ScrubPreview::frameSource() const
{
    return m_state->frameSource;
}

qint64 ScrubPreview::framePosition() const
{
    return m_state->framePosition;
}

QSize ScrubPreview::frameSize() const
{
    return m_state->frameImage.size();
}

QImage ScrubPreview::frameImage() const
{
    return m_state->frameImage;
}

// Frames are converted for the sink only after the first call, which also hands over the current
// picture. State owns the sink, so the pointer ends with the preview.
QVideoSink* ScrubPreview::videoSink()
{
    if (!m_state->sink)
        m_state->sink = std::make_unique<QVideoSink>();
    if (!m_state->sinkActive) {
        m_state->sinkActive = true;
        if (!m_state->frameImage.isNull())
            m_state->sink->setVideoFrame(videoFrameFromImage(m_state->frameImage, m_state->framePosition * 1000));
    }
    return m_state->sink.get();
}

QVariantMap ScrubPreview::diagnostics() const
{
    const Mailbox& mailbox = *m_state->mailbox;
    qint64 queuedFrames = 0;
    qint64 queuedKiB = 0;
    {
        const QMutexLocker lock(&m_state->mailbox->mutex);
        queuedFrames = mailbox.results.size();
        queuedKiB = mailbox.queuedKiB;
    }
    // Without a position in the target's file the frame error is reported as -1.
    const bool sameFile = !m_state->frameSource.isEmpty() && m_state->frameSource == m_state->target.path
        && m_state->framePosition >= 0;
    return {
        {QStringLiteral("requests"), m_state->requests},
        {QStringLiteral("guiDeliveries"), m_state->guiDeliveries},
        {QStringLiteral("convertedFrames"), mailbox.convertedFrames.load()},
        {QStringLiteral("coalescedFrames"), mailbox.coalescedFrames.load()},
        {QStringLiteral("staleDrops"), mailbox.staleDrops.load()},
        {QStringLiteral("supersededSeeks"), mailbox.supersededSeeks.load()},
        {QStringLiteral("queuedFrames"), queuedFrames},
        {QStringLiteral("queuedKiB"), queuedKiB},
        {QStringLiteral("inputQueuedFrames"), mailbox.inputQueuedFrames.load()},
        {QStringLiteral("inputCoalescedFrames"), mailbox.inputCoalescedFrames.load()},
        {QStringLiteral("lastConversionUs"), mailbox.lastConversionUs.load()},
        {QStringLiteral("maxConversionUs"), mailbox.maxConversionUs.load()},
        {QStringLiteral("lastExactLatencyUs"), m_state->lastExactLatencyUs},
        {QStringLiteral("maxExactLatencyUs"), m_state->maxExactLatencyUs},
        {QStringLiteral("frameErrorMs"),
            sameFile ? std::abs(m_state->framePosition - m_state->target.timeMs) : qint64(-1)},
        {QStringLiteral("cacheKiB"), static_cast<qint64>(m_state->cache.totalCost())},
        {QStringLiteral("decoderLoads"), mailbox.decoderLoads.load()},
        {QStringLiteral("seeks"), mailbox.seeks.load()},
    };
}

int ScrubPreview::decodedFrames() const
{
    return m_state->decodedFrames;
}

int ScrubPreview::cacheHits() const
{
    return m_state->cacheHits;
}

int ScrubPreview::seekRequests() const
{
    return m_state->mailbox->seeks.load();
}

int ScrubPreview::decoderLoads() const
{
    return m_state->mailbox->decoderLoads.load();
}

int ScrubPreview::openDecoders() const
{
    return m_state->mailbox->openDecoders.load();
}

int ScrubPreview::cacheKiB() const
{
    return static_cast<int>(m_state->cache.totalCost());
}

} // namespace tesk
