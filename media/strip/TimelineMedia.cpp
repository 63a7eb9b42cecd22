/*
 * Merges the sample wishes of many owners into one queue and feeds it, batch by batch, to a single
 * worker thread. setRequests counts how many owners want each key and queues what is neither in
 * memory, pending nor running; a deferred reconcileRequests drops unwanted work, and startNext
 * hands a batch to loadTimelineSamples. Results return as queued calls, deliverSample for an image
 * and completeBatch at the end, so m_unwritten is the one member the worker touches. completeBatch
 * requeues what is still wanted and asks for the next start through the event loop.
 */
#include "media/strip/TimelineMedia.h"

#include "media/strip/TimelineSampleDiskCache.h"
#include "model/Project.h"
#include "platform/FfmpegLocator.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QImageReader>
#include <QStandardPaths>
#include <algorithm>

namespace tesk {

namespace {

constexpr int playbackSpacingMs = 60;
constexpr int pruneEveryFiles = 64;

} // namespace

TimelineMedia::TimelineMedia(QObject* parent)
    : QObject(parent)
    , m_cacheRoot(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/timeline-v3"))
    , m_cancelFlag(std::make_shared<std::atomic_bool>(false))
{
    m_spacingTimer.setSingleShot(true);
    connect(&m_spacingTimer, &QTimer::timeout, this, &TimelineMedia::startNext);
    // One thread runs the tasks in the order they were started, which lets them share m_unwritten
    // without a lock.
    m_worker.setMaxThreadCount(1);
    m_worker.setThreadPriority(QThread::LowPriority);
    QDir().mkpath(m_cacheRoot);
    pruneDiskCache();
}

TimelineMedia::~TimelineMedia()
{
    // The running batch sees the flag and stops early, yet still writes what an earlier batch
    // left. The wait comes last because the tasks use this object.
    m_cancelFlag->store(true);
    writeLeftSamples();
    m_worker.waitForDone();
}

void TimelineMedia::writeLeftSamples()
{
    if (!m_samplesLeft)
        return;
    // Cleared at once, so a second call queues no second task. startNext clears it too, because a
    // new batch writes these samples itself.
    m_samplesLeft = false;
    m_worker.start([this, cacheDir = m_cacheRoot] {
        // Stays false, so raising a batch's cancel flag does not cut this write short.
        const std::atomic_bool keepWriting{false};
        writePendingSamples(m_unwritten, cacheDir, keepWriting);
        m_unwritten.clear();
    });
}

TimelineMedia::Request TimelineMedia::request(const QString& path, qint64 time, qint64 length, bool wave)
{
    if (!wave) {
        // Only a checked local file reaches the image reader.
        const QString file = platform::regularLocalFile(path);
        if (!file.isEmpty()) {
            QImageReader reader(file);
            // A still looks the same at every time, so its thumbnails of one length share a single
            // key.
            if (reader.canRead())
                time = 0;
        }
    }
    Request source;
    source.path = path;
    source.sourceId = timelineSourceId(path);
    return sample(source, time, length, wave);
}

TimelineMedia::Request TimelineMedia::sample(const Request& source, qint64 time, qint64 length, bool wave)
{
    Request result = source;
    result.time = time;
    result.length = length;
    result.wave = wave;
    result.key = timelineSampleKey(result.sourceId, time, length, wave);
    return result;
}

bool TimelineMedia::busy() const
{
    return m_batchRunning || (m_queue.hasPending() && !m_playbackActive);
}

bool TimelineMedia::runningBatchHolds(const QString& key) const
{
    // A cancelled batch may not deliver its samples, so its keys count as absent and setRequests
    // queues them again.
    if (!m_batchRunning || m_batchCancelled)
        return false;
    if (m_current.key == key)
        return true;
    return std::any_of(m_batch.cbegin(), m_batch.cend(), [&](const Request& r) { return r.key == key; });
}

void TimelineMedia::setRequests(QObject* owner, const QList<Request>& requests)
{
    if (!owner)
        return;
    QSet<QString> wanted;
    wanted.reserve(requests.size());
    for (const Request& request : requests)
        wanted.insert(request.key);
    auto found = m_owners.find(owner);
    if (found != m_owners.end() && found->keys == wanted)
        return;
    if (found == m_owners.end()) {
        found = m_owners.insert(owner, {});
        found->destroyed = connect(owner, &QObject::destroyed, this, [this, owner] { release(owner); });
    }
    // Old wishes are given back before the new ones are counted, so a key in both lists can drop
    // to 0 and return to 1. Nothing acts on that gap, since reconcileRequests runs later, from the
    // event loop.
    for (const QString& key : std::as_const(found->keys)) {
        const auto count = m_wantCounts.find(key);
        // Erased at 0 because other methods read mere presence in m_wantCounts as wanted.
        if (count != m_wantCounts.end() && --*count <= 0)
            m_wantCounts.erase(count);
    }
    QSet<QString> seen;
    seen.reserve(requests.size());
    for (const Request& request : requests) {
        // An owner counts a key once however often it is listed, which matches the single
        // decrement when its wishes are replaced.
        if (seen.contains(request.key))
            continue;
        seen.insert(request.key);
        ++m_wantCounts[request.key];
        if (m_memory.contains(request.key) || m_queue.isPending(request.key) || runningBatchHolds(request.key))
            continue;
        m_queue.add(request);
    }
    found->keys = std::move(seen);
    // Several setRequests calls before control returns to the event loop share one pass, and
    // startNext holds back until it has run.
    if (!m_reconcileScheduled) {
        m_reconcileScheduled = true;
        QMetaObject::invokeMethod(this, &TimelineMedia::reconcileRequests, Qt::QueuedConnection);
    }
}

void TimelineMedia::release(QObject* owner)
{
    const auto found = m_owners.find(owner);
    if (found == m_owners.end())
        return;
    // An empty list gives back the owner's counts. During the owner's destruction the pointer
    // serves only as a hash key.
    setRequests(owner, {});
    disconnect(m_owners.value(owner).destroyed);
    m_owners.remove(owner);
}

void TimelineMedia::raiseCancel()
{
    m_cancelFlag->exchange(true);
}

void TimelineMedia::queueStartNext()
{
    QMetaObject::invokeMethod(this, &TimelineMedia::startNext, Qt::QueuedConnection);
}

void TimelineMedia::reconcileRequests()
{
    m_reconcileScheduled = false;
    emit workChanged();
    m_queue.keepOnly([this](const QString& key) { return m_wantCounts.contains(key); });
    if (m_batchRunning && !m_batchCancelled) {
        const bool anyUseful = std::any_of(m_batch.cbegin(), m_batch.cend(),
            [this](const Request& r) { return m_wantCounts.contains(r.key) && !m_memory.contains(r.key); });
        bool cancel = !anyUseful;
        // Outside playback a waveform batch gives way to waiting thumbnails; completeBatch
        // requeues its undelivered strips.
        if (!m_playbackActive && !m_batch.isEmpty() && m_batch.first().wave) {
            cancel = cancel || m_queue.hasPendingThumbnail();
        }
        if (cancel) {
            m_batchCancelled = true;
            raiseCancel();
        }
    }
    queueStartNext();
}

void TimelineMedia::startNext()
{
    // With nothing left to run, no coming batch would write the last one's new samples, so they
    // are written now.
    if (!m_batchRunning && m_queue.isEmpty())
        writeLeftSamples();
    if (m_reconcileScheduled || m_batchRunning || m_interacting || m_suspended || m_queue.isEmpty())
        return;
    if (m_playbackActive) {
        // A start wanted 25 ms after the last one waits another 35 ms on the timer, which calls
        // startNext again.
        if (m_lastStart.isValid() && m_lastStart.elapsed() < playbackSpacingMs) {
            if (!m_spacingTimer.isActive())
                m_spacingTimer.start(int(playbackSpacingMs - m_lastStart.elapsed()));
            return;
        }
        if (!m_queue.frontForPlayback(m_preferWave))
            return;
        m_lastStart.start();
        m_preferWave = !m_preferWave;
    }
    const QList<Request> batch = m_queue.takeBatch(m_playbackActive);
    if (batch.isEmpty()) {
        queueStartNext();
        return;
    }
    m_current = batch.first();
    m_batch = batch;
    m_batchRunning = true;
    m_batchCancelled = false;

    const QList<Request> requests = m_batch;
    const QString cacheDir = m_cacheRoot;
    const QString ffmpeg = platform::ffmpegExecutable();
    // Each batch has its own flag. Raising it cannot stop a later batch, and late deliveries of
    // the old batch still see theirs raised.
    m_cancelFlag = std::make_shared<std::atomic_bool>(false);
    const TimelineCancelFlag flag = m_cancelFlag;
    const bool playback = m_playbackActive;
    emit workChanged();
    m_samplesLeft = false;
    const std::shared_ptr<const CodeAnimationFrameSource> animations = m_animationFrames;
    // The task works on copies because the members may change on this thread meanwhile. Its queued
    // calls arrive in order, so a batch's images come before its completeBatch.
    m_worker.start([this, requests, cacheDir, ffmpeg, flag, playback, animations] {
        const TimelineSampleBatch result = loadTimelineSamples(
            requests, cacheDir, ffmpeg, flag,
            [this, flag](const Request& request, const QImage& image) {
                QMetaObject::invokeMethod(
                    this, [this, flag, request, image] { deliverSample(flag, request, image); }, Qt::QueuedConnection);
            },
            playback, &m_unwritten, animations.get());
        QMetaObject::invokeMethod(
            this, [this, requests, result] { completeBatch(requests, result); }, Qt::QueuedConnection);
    });
}

void TimelineMedia::deliverSample(const TimelineCancelFlag& flag, const Request& request, const QImage& image)
{
    if (flag->load() || m_batchCancelled)
        return;
    // storeActive files the image under m_current, so this has to be set first.
    m_current = request;
    storeActive(image);
}

void TimelineMedia::completeBatch(const QList<Request>& requests, const TimelineSampleBatch& result)
{
    m_batchRunning = false;
    m_samplesLeft = result.samplesLeft > 0;
    // A batch that needed no decoder does not delay the next playback start.
    if (result.decoderRuns == 0)
        m_lastStart.invalidate();
    // Whatever a cancel or a time-out left undelivered is retried while still wanted.
    for (const Request& request : requests) {
        // The key may already be pending, because setRequests queued it anew after the cancel.
        if (m_wantCounts.contains(request.key) && !m_queue.isPending(request.key) && !m_memory.contains(request.key))
            m_queue.add(request);
    }
    m_queue.thumbnailsFirst();
    const int before = m_filesWrittenTotal;
    m_filesWrittenTotal += result.filesWritten;
    // Prunes when the total crosses a multiple of 64: from 60 to 65 the quotient goes from 0 to 1,
    // from 65 to 75 it stays 1. Files written by writeLeftSamples are not counted.
    if (before / pruneEveryFiles != m_filesWrittenTotal / pruneEveryFiles)
        pruneDiskCache();
    m_batch.clear();
    emit workChanged();
    queueStartNext();
}

void TimelineMedia::setPlaybackActive(bool active)
{
    if (active == m_playbackActive)
        return;
    m_playbackActive = active;
    // What the cancelled batch did not deliver returns to the queue through completeBatch. The end
    // of playback cancels nothing.
    if (active)
        raiseCancel();
    m_lastStart.invalidate();
    emit workChanged();
    queueStartNext();
}

void TimelineMedia::setSuspended(bool suspended)
{
    // m_batchCancelled stays unset here, so the batch still counts as holding its keys until
    // completeBatch requeues the rest.
    m_suspended = suspended;
    if (suspended)
        raiseCancel();
    else
        queueStartNext();
}

void TimelineMedia::setInteracting(bool interacting)
{
    if (interacting == m_interacting)
        return;
    m_interacting = interacting;
    emit interactingChanged();
    if (!interacting)
        queueStartNext();
}

void TimelineMedia::setAnimations(const Project* project)
{
    QHash<QString, Request> animations;
    bool changed = false;
    if (project) {
        const QSize canvas(project->canvasWidth, project->canvasHeight);
        for (const Clip& clip : project->clips) {
            if (clip.codeAnimation.isEmpty())
                continue;
            Request entry = m_animations.value(clip.id);
            // An unchanged clip keeps its entry, so the id is computed only for new or altered
            // ones.
            if (entry.animation != clip.codeAnimation || entry.canvas != canvas || entry.duration != clip.outMs) {
                entry.animation = clip.codeAnimation;
                entry.canvas = canvas;
                entry.duration = clip.outMs;
                entry.sourceId = timelineAnimationId(entry.animation, canvas, entry.duration);
                changed = true;
            }
            animations.insert(clip.id, entry);
        }
    }
    // Added and altered clips set the flag; a removed clip shows only in the count.
    if (!changed && animations.size() == m_animations.size())
        return;
    m_animations = std::move(animations);
    emit animationsChanged();
}

void TimelineMedia::storeActive(const QImage& image)
{
    // Filed before the signal, so a slot can ask for the key right away.
    m_memory.store(m_current, image);
    emit available(m_current.key);
}

QImage TimelineMedia::image(const QString& key)
{
    return m_memory.image(key);
}

QImage TimelineMedia::nearestFrame(const QString& sourceId, qint64 time, qint64 tolerance)
{
    return m_memory.nearestFrame(sourceId, time, tolerance);
}

QList<TimelineMedia::WaveImage> TimelineMedia::cachedWaves(const QString& sourceId, qint64 start, qint64 end)
{
    return m_memory.cachedWaves(sourceId, start, end);
}

void TimelineMedia::pruneDiskCache()
{
    m_worker.start([root = m_cacheRoot] { pruneTimelineCache(root); });
}

} // namespace tesk
