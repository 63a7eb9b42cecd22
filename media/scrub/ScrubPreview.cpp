#include "media/scrub/ScrubPreview.h"

#include "media/VideoFrameImage.h"
#include "media/scrub/ScrubMailbox.h"
#include "media/scrub/ScrubWorker.h"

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

qint64 nowNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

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
    ScrubWorker* worker = nullptr;
    std::unique_ptr<QVideoSink> sink;
    QCache<QString, CachedFrame> cache{scrub::kFrameCacheStartKiB};
    QHash<QString, QMap<qint64, QString>> timeIndex;
    Target target;
    QString frameSource;
    qint64 framePosition = -1;
    QImage frameImage;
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
    , state(std::make_unique<State>())
{
    state->worker = new ScrubWorker(this, state->mailbox);
    state->worker->moveToThread(&state->thread);
    state->thread.setObjectName(QStringLiteral("timelineScrubDecoder"));
    connect(&state->thread, &QThread::finished, state->worker, &QObject::deleteLater);
    state->thread.start(QThread::NormalPriority);
}

ScrubPreview::~ScrubPreview()
{
    cancel();
    state->thread.quit();
    state->thread.wait();
}

void ScrubPreview::request(const QString& path, qint64 timeMs, double frameRate, bool stillImage, double rate)
{
    if (state->retired)
        return;
    ++state->requests;
    const qint64 wanted = stillImage ? 0 : timeMs;
    if (path.isEmpty()) {
        cancel();
        return;
    }
    const double clamped = clampRate(rate);
    Target& current = state->target;
    if (current.active && current.path == path && current.timeMs == std::max<qint64>(0, wanted)
        && current.rate == clamped && current.playback == state->playbackActive)
        return;
    if (state->playbackActive && current.path == path && wanted + kJumpBackMs < current.timeMs)
        state->framePosition = -1;
    const QString previousPath = current.path;
    Target next;
    next.path = path;
    next.timeMs = std::max<qint64>(0, wanted);
    next.fps = frameRate;
    next.generation = current.generation + 1;
    next.active = true;
    next.still = stillImage;
    next.quality = state->quality;
    next.playback = state->playbackActive;
    next.rate = clamped;
    next.epoch = state->epoch;
    next.requestedAt = nowNs();
    current = next;
    state->satisfied = false;

    bool hit = false;
    const auto source = state->timeIndex.constFind(scrub::sourceKey(path, state->quality));
    if (source != state->timeIndex.constEnd() && !source->isEmpty()) {
        auto entry = source->upperBound(next.timeMs);
        if (entry != source->constBegin()) {
            --entry;
            if (const CachedFrame* cached = state->cache.object(entry.value())) {
                if (cached->startMs <= next.timeMs && next.timeMs < cached->endMs) {
                    hit = true;
                    ++state->cacheHits;
                    state->satisfied = true;
                    show(path, cached->startMs, cached->image);
                    recordLatency();
                }
            }
        }
    }
    if (previousPath != path && !hit && !state->frameImage.isNull()) {
        clearShown();
        emit frameChanged();
    }
    {
        const QMutexLocker lock(&state->mailbox->mutex);
        state->mailbox->target = current;
        state->mailbox->target.active = !state->satisfied;
    }
    if (!state->satisfied)
        postWake();
}

void ScrubPreview::postWake()
{
    if (state->mailbox->wakePosted.exchange(true))
        return;
    ScrubWorker* worker = state->worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->wake(); }, Qt::QueuedConnection);
}

void ScrubPreview::cancel()
{
    state->target.active = false;
    state->target.path.clear();
    state->satisfied = false;
    ++state->target.generation;
    {
        const QMutexLocker lock(&state->mailbox->mutex);
        state->mailbox->target = state->target;
        state->mailbox->liveFrame = QVideoFrame();
    }
    const bool shown = !state->frameImage.isNull();
    clearShown();
    if (shown)
        emit frameChanged();
}

void ScrubPreview::clearShown()
{
    state->frameImage = QImage();
    state->frameSource.clear();
    state->framePosition = -1;
    if (state->sinkActive)
        state->sink->setVideoFrame(QVideoFrame());
}

void ScrubPreview::setQuality(int quality)
{
    const int clamped = scrub::clampQuality(quality);
    if (clamped == state->quality)
        return;
    const Target kept = state->target;
    cancel();
    state->quality = clamped;
    if (kept.active)
        request(kept.path, kept.timeMs, kept.fps, kept.still, kept.rate);
}

int ScrubPreview::quality() const
{
    return state->quality;
}

void ScrubPreview::setPlaybackActive(bool active)
{
    if (state->playbackActive == active)
        return;
    state->playbackActive = active;
    state->target.playback = active;
    const QMutexLocker lock(&state->mailbox->mutex);
    state->mailbox->target.playback = active;
}

void ScrubPreview::setCacheBudgetKiB(int budgetKiB)
{
    const int budget = std::max(scrub::kFrameCacheLeastKiB, budgetKiB);
    state->cache.setMaxCost(budget);
    state->mailbox->budgetKiB = budget;
}

void ScrubPreview::presentFrame(const QString& path, const QVideoFrame& frame)
{
    if (state->retired || path.isEmpty() || !frame.isValid())
        return;
    const qint64 startUs = frame.startTime();
    const qint64 timeMs = startUs < 1000 ? 0 : startUs / 1000;
    Target& current = state->target;
    if (current.path == path && current.timeMs == timeMs && current.quality == state->quality)
        return;
    Target next;
    next.path = path;
    next.timeMs = timeMs;
    next.fps = 30.0;
    next.generation = current.generation + 1;
    next.active = true;
    next.quality = state->quality;
    next.epoch = state->epoch;
    next.requestedAt = nowNs();
    current = next;
    state->satisfied = false;
    {
        const QMutexLocker lock(&state->mailbox->mutex);
        state->mailbox->target = current;
        state->mailbox->target.active = false;
        state->mailbox->liveFrame = frame;
        state->mailbox->liveTarget = current;
    }
    postWake();
}

void ScrubPreview::retire()
{
    if (state->retired)
        return;
    state->retired = true;
    cancel();
    connect(&state->thread, &QThread::finished, this, &ScrubPreview::reapRetired, Qt::QueuedConnection);
    state->thread.quit();
    if (!state->thread.isRunning())
        reapRetired();
}

void ScrubPreview::reapRetired()
{
    if (!state->retired || state->reaped)
        return;
    if (state->thread.wait(QDeadlineTimer(0))) {
        state->reaped = true;
        deleteLater();
        return;
    }
    if (state->reapPending)
        return;
    state->reapPending = true;
    QTimer::singleShot(kReapRetryMs, Qt::PreciseTimer, this, [this] {
        state->reapPending = false;
        reapRetired();
    });
}

void ScrubPreview::clearCache()
{
    cancel();
    ++state->epoch;
    state->target.epoch = state->epoch;
    {
        const QMutexLocker lock(&state->mailbox->mutex);
        state->mailbox->target.epoch = state->epoch;
        state->mailbox->results.clear();
        state->mailbox->queuedKiB = 0;
    }
    state->cache.clear();
    state->timeIndex.clear();
}

void ScrubPreview::drainFrames()
{
    QList<FrameResult> results;
    {
        const QMutexLocker lock(&state->mailbox->mutex);
        results.swap(state->mailbox->results);
        state->mailbox->queuedKiB = 0;
        state->mailbox->drainPosted = false;
    }
    ++state->guiDeliveries;
    const Target& target = state->target;
    qsizetype wanted = -1;
    qint64 best = -1;
    for (qsizetype index = 0; index < results.size(); ++index) {
        const FrameResult& result = results[index];
        if (result.epoch != state->epoch || result.path != target.path || result.quality != state->quality)
            continue;
        const qint64 distance = result.startMs <= target.timeMs && target.timeMs < result.endMs
            ? 0
            : std::abs(result.startMs - target.timeMs) + 1;
        if (wanted < 0 || distance < best || (distance == best && result.generation > results[wanted].generation)) {
            wanted = index;
            best = distance;
        }
    }
    for (qsizetype index = 0; index < results.size(); ++index) {
        const FrameResult& result = results[index];
        if (index == wanted || result.epoch != state->epoch)
            continue;
        receive(result.path, result.startMs, result.endMs, result.image, result.generation, result.quality, false);
    }
    if (wanted >= 0) {
        const FrameResult& result = results[wanted];
        receive(result.path, result.startMs, result.endMs, result.image, result.generation, result.quality, true);
    }
}

void ScrubPreview::receive(const QString& path, qint64 startMs, qint64 endMs, const QImage& image, quint64 generation,
    int quality, bool wanted)
{
    ++state->decodedFrames;
    const QString source = scrub::sourceKey(path, quality);
    const QString key = cacheKey(source, startMs);
    // QCache refuses (and drops an older entry under the key) a frame costing more than the budget.
    state->cache.insert(
        key, new CachedFrame{image, startMs, endMs}, static_cast<qsizetype>(scrub::imageCostKiB(image)));
    QMap<qint64, QString>& index = state->timeIndex[source];
    index.insert(startMs, key);
    if (index.size() > kIndexedFramesPerSource) {
        for (auto entry = index.begin(); entry != index.end();) {
            if (state->cache.contains(entry.value()))
                ++entry;
            else
                entry = index.erase(entry);
        }
    }
    if (state->timeIndex.size() > kIndexedSources) {
        const QString keep = scrub::sourceKey(state->target.path, state->quality);
        for (auto entry = state->timeIndex.begin(); entry != state->timeIndex.end();) {
            if (entry.key() == keep)
                ++entry;
            else
                entry = state->timeIndex.erase(entry);
        }
    }
    if (!wanted)
        return;
    const Target& target = state->target;
    if (state->playbackActive) {
        if (path == target.path && quality == state->quality && target.timeMs >= startMs
            && target.timeMs - startMs <= scrub::playbackTolerance(target)
            && (target.rate < 0.0 || state->framePosition <= startMs || state->frameSource != path))
            show(path, startMs, image);
        return;
    }
    const quint64 currentGeneration = target.generation;
    if (quality != state->quality || !target.active || path != target.path || generation > currentGeneration)
        return;
    const bool covers = startMs <= target.timeMs && target.timeMs < endMs;
    if (state->satisfied && !covers)
        return;
    const bool ownDuration = endMs != startMs + 1;
    if (covers && ownDuration) {
        state->satisfied = true;
        show(path, startMs, image);
        recordLatency();
        const QMutexLocker lock(&state->mailbox->mutex);
        if (state->mailbox->target.generation == currentGeneration)
            state->mailbox->target.active = false;
        return;
    }
    if (covers || (startMs <= target.timeMs && !ownDuration)) {
        show(path, startMs, image);
        return;
    }
    if (state->frameSource == path
        && std::abs(state->framePosition - target.timeMs) <= std::abs(startMs - target.timeMs))
        return;
    show(path, startMs, image);
}

void ScrubPreview::show(const QString& path, qint64 startMs, const QImage& image)
{
    if (state->frameSource == path && state->framePosition == startMs
        && state->frameImage.cacheKey() == image.cacheKey())
        return;
    state->frameSource = path;
    state->framePosition = startMs;
    state->frameImage = image;
    if (state->sinkActive)
        state->sink->setVideoFrame(videoFrameFromImage(image, startMs * 1000));
    emit frameChanged();
}

void ScrubPreview::recordLatency()
{
    state->lastExactLatencyUs = (nowNs() - state->target.requestedAt) / 1000;
    state->maxExactLatencyUs = std::max(state->maxExactLatencyUs, state->lastExactLatencyUs);
}

void ScrubPreview::reportFailure(const QString& path, const QString& message, quint64 generation)
{
    if (!state->target.active || generation != state->target.generation)
        return;
    emit failed(path, message);
}

QString ScrubPreview::frameSource() const
{
    return state->frameSource;
}

qint64 ScrubPreview::framePosition() const
{
    return state->framePosition;
}

QSize ScrubPreview::frameSize() const
{
    return state->frameImage.size();
}

QImage ScrubPreview::frameImage() const
{
    return state->frameImage;
}

QVideoSink* ScrubPreview::videoSink()
{
    if (!state->sink)
        state->sink = std::make_unique<QVideoSink>();
    if (!state->sinkActive) {
        state->sinkActive = true;
        if (!state->frameImage.isNull())
            state->sink->setVideoFrame(videoFrameFromImage(state->frameImage, state->framePosition * 1000));
    }
    return state->sink.get();
}

QVariantMap ScrubPreview::diagnostics() const
{
    const Mailbox& mailbox = *state->mailbox;
    qint64 queuedFrames = 0;
    qint64 queuedKiB = 0;
    {
        const QMutexLocker lock(&state->mailbox->mutex);
        queuedFrames = mailbox.results.size();
        queuedKiB = mailbox.queuedKiB;
    }
    const bool sameFile
        = !state->frameSource.isEmpty() && state->frameSource == state->target.path && state->framePosition >= 0;
    return {
        {QStringLiteral("requests"), state->requests},
        {QStringLiteral("guiDeliveries"), state->guiDeliveries},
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
        {QStringLiteral("lastExactLatencyUs"), state->lastExactLatencyUs},
        {QStringLiteral("maxExactLatencyUs"), state->maxExactLatencyUs},
        {QStringLiteral("frameErrorMs"), sameFile ? std::abs(state->framePosition - state->target.timeMs) : qint64(-1)},
        {QStringLiteral("cacheKiB"), static_cast<qint64>(state->cache.totalCost())},
        {QStringLiteral("decoderLoads"), mailbox.decoderLoads.load()},
        {QStringLiteral("seeks"), mailbox.seeks.load()},
    };
}

int ScrubPreview::decodedFrames() const
{
    return state->decodedFrames;
}

int ScrubPreview::cacheHits() const
{
    return state->cacheHits;
}

int ScrubPreview::seekRequests() const
{
    return state->mailbox->seeks.load();
}

int ScrubPreview::decoderLoads() const
{
    return state->mailbox->decoderLoads.load();
}

int ScrubPreview::cacheKiB() const
{
    return static_cast<int>(state->cache.totalCost());
}

} // namespace tesk
