/*
 * Turns a project into a playable mix and steers its playback from the GUI thread. Preparing
 * reuses the current or a kept mix, or renders a new one on a single-thread pool; the results come
 * back as queued calls that set the path, offset and size. Playback steps are queued to the output
 * worker on its own thread, which reports through signals and shared atomic counters. Generation
 * and epoch numbers are raised whenever work becomes outdated, and each late result is checked
 * against them before it touches any state. During playback, edits are rendered separately and
 * swapped in without stopping.
 */
#include "media/audio/AudioPreview.h"

#include "media/audio/AudioGraphSource.h"
#include "media/audio/AudioMixRender.h"
#include "media/audio/AudioMixState.h"
#include "media/audio/AudioOutputRoute.h"
#include "media/audio/MixCoverage.h"
#include "media/audio/PcmFormat.h"
#include "platform/FfmpegLocator.h"
#include "platform/TempFolders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tesk {

namespace {

// Both limits apply at once. 256 MiB holds about 23 minutes of 48 kHz 16-bit stereo.
constexpr int maxKeptMixes = 4;
constexpr qint64 maxKeptBytes = 268435456;

QAudioFormat initialFormat()
{
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(2);
    format.setSampleRate(48000);
    return format;
}

bool nothingToHear(const Project& project)
{
    // Any music clip or virtual asset counts as possibly audible, even a disabled one, and leaves
    // the decision to the render.
    if (!project.music.isEmpty() || project.hasVirtualAssets())
        return false;
    for (const Clip& clip : project.clips) {
        const Asset* asset = project.asset(clip.assetId);
        if (asset && asset->hasAudio)
            return false;
    }
    return true;
}

void removeFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

} // namespace

QString mixFolderTemplate()
{
    // The trailing X letters are the placeholder that Qt's temporary folder class replaces with a
    // unique name.
    return platform::ownedTempFolderStem(kMixFolderPrefix) + QStringLiteral("XXXXXX");
}

AudioPreview::AudioPreview(QObject* parent)
    : AudioPreview(systemAudioRoute(), parent)
{
}

AudioPreview::AudioPreview(std::shared_ptr<AudioOutputRoute> route, QObject* parent)
    : QObject(parent)
    , m_format(initialFormat())
    , m_route(std::move(route))
{
    // One thread means renders never overlap; a new one waits until the cancelled one before it
    // has ended.
    m_renderPool.setMaxThreadCount(1);
    m_renderPool.setThreadPriority(QThread::LowPriority);
    // Created without a parent, because Qt does not move an object that has one to another thread.
    // It is deleted when the output thread finishes.
    m_worker = new AudioOutputWorker(&m_counters, m_route);
    m_worker->moveToThread(&m_outputThread);
    connect(&m_outputThread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &AudioOutputWorker::started, this, &AudioPreview::onWorkerStarted);
    connect(m_worker, &AudioOutputWorker::failure, this, &AudioPreview::onWorkerFailure);
    connect(m_worker, &AudioOutputWorker::bufferPublished, this, &AudioPreview::onWorkerBuffer);
    m_outputThread.setObjectName(QStringLiteral("timelineAudioOutput"));
    m_outputThread.start(QThread::HighPriority);
}

AudioPreview::~AudioPreview()
{
    // The order matters: jobs are told to stop and waited for because they use this object, then
    // the worker lets go of the device and file, and only then does its thread end.
    if (m_renderCancel)
        m_renderCancel->store(true);
    if (m_liveCancel)
        m_liveCancel->store(true);
    m_renderPool.waitForDone();
    AudioOutputWorker* worker = m_worker;
    // Blocks until the release has run, so this must not be called from the output thread, which
    // would wait for itself.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->release(); }, Qt::BlockingQueuedConnection);
    m_outputThread.quit();
    m_outputThread.wait();
}

template <typename Step> void AudioPreview::toWorker(Step step)
{
    // Steps run on the output thread in the order they were queued, and callers rely on this to
    // close a file before deleting it. Steps should capture values, not members of this object.
    QMetaObject::invokeMethod(m_worker, std::move(step), Qt::QueuedConnection);
}

void AudioPreview::setGraphSource(std::shared_ptr<const AudioGraphSource> source)
{
    m_graphs = std::move(source);
}

bool AudioPreview::matches(const Project& project) const
{
    // Also true while the matching mix is still rendering, so it does not mean that playback can
    // begin.
    return (m_ready || m_rendering) && sameAudioState(m_mixProject, project);
}

void AudioPreview::prepare(const Project& project, qint64 fromMs)
{
    QAudioFormat wanted = m_format;
    const QAudioFormat preferred = m_route->preferredFormat();
    if (preferred.isValid())
        wanted = preferred;
    AudioOutputWorker* worker = m_worker;

    // Already prepared or under way. A ready mix is announced again, while a running render
    // announces itself once it is playable.
    if (samePcmFormat(wanted, m_format) && (m_ready || m_rendering) && sameAudioState(m_mixProject, project)) {
        m_mixProject = project;
        if (m_ready) {
            if (!m_mixPath.isEmpty())
                toWorker([worker, format = m_format] { worker->warm(format); });
            emit prepared();
        }
        return;
    }

    // Has to come before the new format and project are stored, since it files the old mix under
    // the values still in these members.
    invalidate();
    m_format = wanted;
    m_mixProject = project;

    // Searched from newest to oldest. The file is checked too, as an entry is useless once its
    // file is gone.
    for (qsizetype i = m_recentMixes.size() - 1; i >= 0; --i) {
        const CachedMix& kept = m_recentMixes.at(i);
        if (samePcmFormat(kept.format, m_format) && QFileInfo::exists(kept.path)
            && sameAudioState(kept.project, project)) {
            m_mixPath = kept.path;
            m_dataOffset = kept.dataOffset;
            m_dataSize = kept.dataSize;
            m_ready = true;
            toWorker([worker, format = m_format] { worker->warm(format); });
            emit prepared();
            return;
        }
    }

    if (nothingToHear(project)) {
        // Ready with an empty path means silence: nothing is rendered, and playback later starts
        // without the worker.
        m_ready = true;
        emit prepared();
        return;
    }

    const QString ffmpeg = platform::ffmpegExecutable();
    if (!m_tempDir.isValid() || ffmpeg.isEmpty() || !m_graphs) {
        emit failed(QStringLiteral("无法准备混音缓存，请检查 FFmpeg。"));
        return;
    }
    // Opens the device while the render runs, so that the first start need not wait for it.
    toWorker([worker, format = m_format] { worker->warm(format); });
    const QString id = newId();
    MixRenderJob job;
    job.project = project;
    job.format = m_format;
    job.wavPath = m_tempDir.filePath(id + QStringLiteral(".wav"));
    job.scriptPath = m_tempDir.filePath(id + QStringLiteral(".filters"));
    job.ffmpeg = ffmpeg;
    job.graphs = m_graphs;
    // Each render gets its own flag; resetting a shared one could revive a job that was just
    // cancelled.
    m_renderCancel = std::make_shared<std::atomic_bool>(false);
    job.cancel = m_renderCancel;
    m_rendering = true;
    const quint64 generation = m_renderGeneration;
    std::shared_ptr<MixCoverage> coverage;
    // Zero frames means the mix cannot be rendered in stretches, so there is no coverage and it
    // becomes playable as a whole.
    if (const qint64 frames = streamedMixFrames(job); frames > 0) {
        coverage = std::make_shared<MixCoverage>(frames, pcmBytesPerFrame(m_format));
        // Asks for the stretch at the requested time first: 1500 ms at 48 kHz is frame 72000.
        coverage->want(fromMs * m_format.sampleRate() / 1000);
    }
    m_coverage = coverage;
    m_renderPool.start([this, job = std::move(job), generation, coverage] {
        const MixRenderResult result
            = renderMixStreamed(job, coverage, [&](qint64 dataOffset, qint64 dataSize, bool whole) {
                  // Called on the render thread, so the news is queued to this object's thread,
                  // where the members may be changed.
                  QMetaObject::invokeMethod(
                      this,
                      [this, path = job.wavPath, generation, dataOffset, dataSize, whole] {
                          // A whole mix is played without asking what of it is there.
                          if (whole && generation == m_renderGeneration)
                              m_coverage.reset();
                          mixPlayable(path, generation, dataOffset, dataSize);
                      },
                      Qt::QueuedConnection);
              });
        if (result.cancelled)
            return;
        QMetaObject::invokeMethod(
            this, [this, path = job.wavPath, generation, result] { fullRenderDone(path, generation, result); },
            Qt::QueuedConnection);
    });
}

void AudioPreview::mixPlayable(const QString& path, quint64 generation, qint64 dataOffset, qint64 dataSize)
{
    // Ignores news from an outdated render, and a second announcement once the mix is ready.
    if (generation != m_renderGeneration || m_ready)
        return;
    m_mixPath = path;
    m_dataOffset = dataOffset;
    m_dataSize = dataSize;
    m_ready = true;
    emit prepared();
}

void AudioPreview::fullRenderDone(const QString& path, quint64 generation, const MixRenderResult& result)
{
    if (generation != m_renderGeneration) {
        // Its mix may have been announced and kept before this late word of its end came.
        if (!holdsMix(path))
            QFile::remove(path);
        return;
    }
    m_rendering = false;
    m_coverage.reset();
    if (result.success) {
        // A streamed mix was already announced after its first stretch, so finishing it must not
        // announce it again.
        const bool announced = m_ready;
        // A successful render without a file is silence, expressed by the empty path.
        m_mixPath = result.hasFile ? path : QString();
        m_dataOffset = result.dataOffset;
        m_dataSize = result.dataSize;
        m_ready = true;
        if (!announced)
            emit prepared();
        return;
    }
    QFile::remove(path);
    if (m_ready) {
        // A mix that was playing while its render failed is gone with it.
        pause();
        AudioOutputWorker* worker = m_worker;
        toWorker([worker] { worker->release(); });
        m_ready = false;
        m_mixPath.clear();
    }
    emit failed(QStringLiteral("混音缓存生成失败：%1").arg(result.detail));
}

void AudioPreview::invalidate()
{
    // The flags stop running jobs; the raised numbers below make results that are already queued
    // count as outdated.
    if (m_renderCancel)
        m_renderCancel->store(true);
    if (m_liveCancel)
        m_liveCancel->store(true);
    ++m_renderGeneration;
    m_rendering = false;
    ++m_liveEpoch;
    m_liveRendering = false;
    ++m_liveGeneration;

    // Before the path is cleared, because pausing reads the position, which depends on the path
    // and the playing state.
    pause();
    // Before m_ready and m_coverage are reset, as both decide whether the current mix is worth
    // keeping.
    QStringList unused = retainCurrentMix();
    const bool kept = std::any_of(
        m_recentMixes.cbegin(), m_recentMixes.cend(), [this](const CachedMix& mix) { return mix.path == m_mixPath; });
    // A partly rendered mix was not kept, so its file goes as well. An empty path is skipped on
    // removal.
    if (!kept)
        unused.append(m_mixPath);
    AudioOutputWorker* worker = m_worker;
    // Deleting happens on the output thread after the release, because the worker may still have
    // one of these files open.
    toWorker([worker, unused] {
        worker->release();
        removeFiles(unused);
    });
    m_ready = false;
    m_mixPath.clear();
    m_dataOffset = 0;
    m_dataSize = 0;
    m_coverage.reset();
}

bool AudioPreview::holdsMix(const QString& path) const
{
    return path == m_mixPath
        || std::any_of(
            m_recentMixes.cbegin(), m_recentMixes.cend(), [&path](const CachedMix& mix) { return mix.path == path; });
}

// Files the current mix as the newest kept one and returns the files pushed out by the limits. The
// caller must delete them, after the worker has let go of them.
QStringList AudioPreview::retainCurrentMix()
{
    // A mix with coverage is still being rendered and is not kept.
    if (m_ready && !m_coverage && !m_mixPath.isEmpty()) {
        // Removing and appending again moves a reused mix to the newest end, so the first entry is
        // the one unused for longest.
        m_recentMixes.removeIf([this](const CachedMix& mix) { return mix.path == m_mixPath; });
        m_recentMixes.append({m_mixProject, m_format, m_mixPath, m_dataOffset, m_dataSize});
    }
    qint64 total = 0;
    for (const CachedMix& mix : std::as_const(m_recentMixes))
        total += mix.dataSize;
    QStringList unused;
    // With five mixes the oldest goes. A single mix above the byte limit is dropped too, even when
    // it is the current one.
    while (!m_recentMixes.isEmpty() && (m_recentMixes.size() > maxKeptMixes || total > maxKeptBytes)) {
        const CachedMix oldest = m_recentMixes.takeFirst();
        unused.append(oldest.path);
        total -= oldest.dataSize;
    }
    return unused;
}

void AudioPreview::cancelLive()
{
    if (m_liveCancel)
        m_liveCancel->store(true);
    // The raised epoch makes a result already on its way discard its own file.
    ++m_liveEpoch;
    m_liveRendering = false;
}

// Swaps mixes only during playback of a real file; otherwise an edit goes through a normal
// prepare. The checks run from cheapest to dearest: a matching render under way, the mix now
// playing, a kept mix, and last a new render.
void AudioPreview::updateLive(const Project& project)
{
    if (!m_ready || !m_playing || m_mixPath.isEmpty()) {
        prepare(project);
        return;
    }
    if (m_liveRendering && sameAudioState(m_liveProject, project))
        return;
    m_liveProject = project;
    // Marks a running live render as behind the latest edit without stopping it. When it ends, its
    // result is discarded and the newest project is rendered, so a burst of edits does not pile up
    // jobs.
    ++m_liveGeneration;
    // The edit was undone before its render arrived; the mix now playing is right again.
    if (sameAudioState(m_mixProject, project)) {
        if (m_liveRendering)
            cancelLive();
        return;
    }
    for (qsizetype i = m_recentMixes.size() - 1; i >= 0; --i) {
        // A copy, since the entry is removed from the list before its values are used.
        const CachedMix kept = m_recentMixes.at(i);
        if (kept.path != m_mixPath && samePcmFormat(kept.format, m_format) && sameAudioState(kept.project, project)) {
            if (m_liveRendering)
                cancelLive();
            // Taken out of the list first, or filing the current mix could push this one out and
            // have its file deleted.
            m_recentMixes.removeAt(i);
            switchLiveMix(project, kept.path, kept.dataOffset, kept.dataSize);
            return;
        }
    }
    if (!m_liveRendering)
        renderLive();
}

void AudioPreview::renderLive()
{
    const QString ffmpeg = platform::ffmpegExecutable();
    const QString id = newId();
    MixRenderJob job;
    job.project = m_liveProject;
    job.format = m_format;
    job.wavPath = m_tempDir.filePath(id + QStringLiteral(".wav"));
    job.scriptPath = m_tempDir.filePath(id + QStringLiteral(".filters"));
    job.ffmpeg = ffmpeg;
    job.live = true;
    job.graphs = m_graphs;
    m_liveCancel = std::make_shared<std::atomic_bool>(false);
    job.cancel = m_liveCancel;
    m_liveRendering = true;
    // The epoch tells whether this job still counts at all, the generation whether its project is
    // still the latest.
    const quint64 epoch = m_liveEpoch;
    const quint64 generation = m_liveGeneration;
    m_renderPool.start([this, job = std::move(job), epoch, generation] {
        const MixRenderResult result = renderMix(job);
        if (result.cancelled)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, path = job.wavPath, epoch, generation, result] { liveRenderDone(path, epoch, generation, result); },
            Qt::QueuedConnection);
    });
}

void AudioPreview::liveRenderDone(const QString& path, quint64 epoch, quint64 generation, const MixRenderResult& result)
{
    // Leaves m_liveRendering alone, because a newer live render may have set it.
    if (epoch != m_liveEpoch) {
        QFile::remove(path);
        return;
    }
    m_liveRendering = false;
    if (generation != m_liveGeneration) {
        QFile::remove(path);
        renderLive();
        return;
    }
    if (result.success && result.hasFile) {
        switchLiveMix(m_liveProject, path, result.dataOffset, result.dataSize);
        return;
    }
    QFile::remove(path);
    emit failed(QStringLiteral("实时混音更新失败：%1").arg(result.detail));
}

void AudioPreview::switchLiveMix(const Project& project, const QString& path, qint64 dataOffset, qint64 dataSize)
{
    // Must run before the members change, while they still describe the mix being replaced.
    const QStringList unused = retainCurrentMix();
    m_mixPath = path;
    m_dataOffset = dataOffset;
    m_dataSize = dataSize;
    m_mixProject = project;
    AudioOutputWorker* worker = m_worker;
    toWorker([worker, path, dataOffset, dataSize, unused] {
        // The worker moves to the new file first, so a file pushed out of the list is no longer
        // open when it is removed.
        worker->replace(path, dataOffset, dataSize);
        removeFiles(unused);
    });
    emit prepared();
}

void AudioPreview::playAt(qint64 timeMs)
{
    startOutput(timeMs, false);
}

void AudioPreview::auditionAt(qint64 timeMs)
{
    startOutput(timeMs, true);
}

void AudioPreview::startOutput(qint64 timeMs, bool audition)
{
    m_playing = true;
    m_audition = audition;
    // Negative times start at zero. The counter is set here as well, so the position is right
    // before the worker has handled the start.
    m_clockMs = std::max<qint64>(0, timeMs);
    m_counters.outputEnded.store(false);
    m_counters.playedPositionMs.store(m_clockMs);
    ++m_outputGeneration;
    // Without a ready mix only the wish is recorded; becoming ready announces the mix but does not
    // start the output.
    if (!m_ready)
        return;
    if (m_mixPath.isEmpty()) {
        if (!audition)
            emit outputStarted(m_clockMs);
        return;
    }
    // Moves a render still in progress to the stretch about to be played.
    if (m_coverage)
        m_coverage->want(m_clockMs * m_format.sampleRate() / 1000);
    AudioOutputStart start{
        m_mixPath, m_format, m_dataOffset, m_dataSize, m_clockMs, audition, m_outputGeneration, m_coverage};
    AudioOutputWorker* worker = m_worker;
    toWorker([worker, start] { worker->start(start); });
}

void AudioPreview::pause()
{
    // Read before m_playing is cleared, since afterwards the position comes from m_clockMs and
    // would fall back to where playback began.
    const qint64 now = position();
    ++m_outputGeneration;
    m_clockMs = now;
    m_playing = false;
    AudioOutputWorker* worker = m_worker;
    toWorker([worker] { worker->pause(); });
}

qint64 AudioPreview::position() const
{
    // The device clock counts only for normal playback of a file. Auditions, silence and pauses
    // report the stored time.
    if (m_playing && !m_audition && !m_mixPath.isEmpty())
        return m_counters.playedPositionMs.load();
    return m_clockMs;
}

void AudioPreview::onWorkerStarted(quint64 generation)
{
    if (generation != m_outputGeneration || !m_playing)
        return;
    emit outputStarted(m_audition || m_mixPath.isEmpty() ? m_clockMs : m_counters.playedPositionMs.load());
}

void AudioPreview::onWorkerFailure(const QString& message, quint64 generation)
{
    // Failures of an earlier start, or ones that arrive after a pause, are dropped.
    if (generation == m_outputGeneration && m_playing)
        emit outputFailed(message);
}

void AudioPreview::onWorkerBuffer(const QAudioBuffer& buffer, quint64 generation)
{
    // Cleared even for an outdated buffer; otherwise the worker would see one still under way and
    // send no more.
    m_counters.bufferPosted.store(false);
    if (generation == m_outputGeneration && m_playing)
        emit audioBufferReceived(buffer);
}

} // namespace tesk
