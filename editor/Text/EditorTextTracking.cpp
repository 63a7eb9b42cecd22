/*
 * Follows an object in the video with a text by analysing the footage on a worker thread.
 * startTextTracking copies the text, clip and asset for the worker and shares one result object
 * with it; a timer on the controller's thread publishes the progress. When the thread ends,
 * finishTextTracking stores the samples in the text, provided the text, video and timeline are
 * still what was analysed. textTrackingThread marks the current run: a finish whose thread no
 * longer matches it is ignored, which is how cancelTextTracking disowns one.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Text/TextTracking.h"
#include "editor/Text/TextTrackingOptions.h"

#include <QJsonObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tesk {

namespace {

constexpr int kProgressIntervalMs = 100;

const QString kDiscarded = QStringLiteral("文字已更改，跟踪结果未应用");

} // namespace

QVariantMap EditorController::textTracking() const
{
    QVariantMap view = textTrackingOptions(m_doc.project, selectedTextIdList(), m_doc.busy);
    view.insert(QStringLiteral("busy"), m_text.tracking.running());
    view.insert(QStringLiteral("progress"), m_text.tracking.textTrackingProgress);
    // The notice is stored in source form and translated on each read, so it follows the language
    // in use when it is shown.
    view.insert(QStringLiteral("notice"),
        m_text.tracking.textTrackingNotice.isEmpty() ? QString() : translated(m_text.tracking.textTrackingNotice));
    return view;
}

// Switching tracking off cancels a running analysis first and then goes on to store the change.
// Other changes are refused while one runs, since the result is saved with the options read at its
// start.
bool EditorController::setTextTracking(const QVariantMap& values)
{
    const QStringList selected = selectedTextIdList();
    if (!m_doc.editing || m_doc.busy || selected.size() != 1)
        return false;
    // A missing key differs from false: only an explicit false cancels the run.
    const auto enabled = values.constFind(QStringLiteral("enabled"));
    if (enabled != values.cend() && !enabled->toBool())
        cancelTextTracking();
    if (m_text.tracking.running())
        return false;
    Project candidate = m_doc.project;
    if (!setTextTrackingIn(candidate, selected.first(), values))
        return false;
    if (isPlaying())
        stopPlayback();
    m_text.tracking.textTrackingNotice.clear();
    const bool committed = commitTextProject(std::move(candidate));
    emit textTrackingChanged();
    return committed;
}

bool EditorController::startTextTracking()
{
    const QVariantMap options = textTracking();
    if (!options.value(QStringLiteral("available")).toBool() || m_text.tracking.running())
        return false;
    if (!options.value(QStringLiteral("enabled")).toBool() || options.value(QStringLiteral("mode")).toInt() != 1)
        return false;
    const QString id = selectedTextIdList().value(0);
    const auto found = std::find_if(m_doc.project.texts.cbegin(), m_doc.project.texts.cend(),
        [&id](const TextClip& clip) { return clip.id == id; });
    if (found == m_doc.project.texts.cend())
        return false;
    // The worker gets copies and never reads m_doc, which the user may go on editing meanwhile.
    const TextClip text = *found;
    const qint64 t = playhead();
    // The end is exclusive: a text from 1000 with a length of 2000 accepts the playhead from 1000
    // to 2999.
    if (t < text.startMs || t >= text.startMs + text.durationMs)
        return false;
    const QRectF rect = textTrackingRect(options);
    const int width = m_doc.project.canvasWidth;
    const int height = m_doc.project.canvasHeight;
    // The rectangle is in fractions of the canvas and the centre in pixels: x 0.25 and width 0.5
    // on a canvas 1920 wide give 960.
    const QPointF centre((rect.x() + rect.width() / 2) * width, (rect.y() + rect.height() / 2) * height);
    const int index = trackedVideoClip(m_doc.project, t, centre);
    if (index < 0) {
        m_text.tracking.textTrackingNotice
            = QStringLiteral("请将时间轴放在视频与文字重叠的位置，并选择视频内的跟踪区域");
        emit textTrackingChanged();
        return false;
    }
    if (isPlaying())
        stopPlayback();
    const Clip video = m_doc.project.clips.at(index);
    const qint64 videoStart = m_doc.project.startOf(index);
    const Asset asset = *m_doc.project.asset(video.assetId);
    const QString ffmpeg = ExportJob::executable();
    const int direction = options.value(QStringLiteral("direction")).toInt();
    // Owned jointly by the worker, the timer and the finish handler, so it lives until the last of
    // them lets go. While the thread runs, only progress is read here; the samples and the error
    // are read after it has finished.
    auto result = std::make_shared<tracking::Result>();
    QThread* thread
        = QThread::create([result, ffmpeg, asset, video, videoStart, text, t, rect, direction, width, height] {
              tracking::analyze(*result, ffmpeg, asset, video, videoStart, text, t, rect, direction, width, height);
          });
    thread->setParent(this);
    m_text.tracking.textTrackingThread = thread;
    m_text.tracking.trackedTextId = text.id;
    m_text.tracking.textTrackingNotice.clear();
    m_text.tracking.textTrackingProgress = 0.0;

    auto* timer = new QTimer(this);
    timer->setInterval(kProgressIntervalMs);
    // Becomes null when the thread object is deleted. Together with the comparison in the handler,
    // it keeps a leftover timer from writing its progress over that of a newer run.
    const QPointer<QThread> running = thread;
    connect(timer, &QTimer::timeout, this, [this, running, result] {
        if (running.isNull() || m_text.tracking.textTrackingThread.data() != running.data())
            return;
        m_text.tracking.textTrackingProgress = result->progress.load();
        emit textTrackingChanged();
    });
    // These connections end at the timer, not at the controller, so they survive the disconnect in
    // cancelTextTracking, and a cancelled run still gets rid of its timer.
    connect(thread, &QThread::finished, timer, &QTimer::stop);
    connect(thread, &QThread::finished, timer, &QObject::deleteLater);
    timer->start();

    const QString timelineId = m_doc.project.timelineId;
    connect(thread, &QThread::finished, this, [this, thread, result, options, text, video, videoStart, timelineId] {
        finishTextTracking(thread, result, options, text, video, videoStart, timelineId);
    });
    thread->start(QThread::InheritPriority);
    emit textTrackingChanged();
    // The tracked text is busy: the selection's summary says so.
    emit selectionChanged();
    return true;
}

// Applies a result only if nothing it was computed from has changed. The thread object is released
// in any case, but the job's state is touched only when the thread is still the current one.
void EditorController::finishTextTracking(QThread* thread, const std::shared_ptr<tracking::Result>& result,
    const QVariantMap& options, const TextClip& text, const Clip& video, qint64 videoStart, const QString& timelineId)
{
    thread->deleteLater();
    if (m_text.tracking.textTrackingThread.data() != thread)
        return;
    TextTrackingJob& job = m_text.tracking;
    job.textTrackingThread.clear();
    job.trackedTextId.clear();
    job.textTrackingNotice = result->error;
    bool videoFound = false;
    // The clip is matched by its full value and its start, not by id. Trimming it, or moving it
    // from 4000 to 4500, makes the samples wrong for the text, so either one discards them.
    for (int i = 0; i < m_doc.project.clips.size() && !videoFound; ++i)
        videoFound = m_doc.project.clips.at(i) == video && m_doc.project.startOf(i) == videoStart;
    if (!videoFound) {
        // An error from the analysis itself says more than the general notice, so it is kept.
        if (result->error.isEmpty())
            job.textTrackingNotice = kDiscarded;
    } else if (m_doc.project.timelineId == timelineId && !result->samples.isEmpty() && result->error.isEmpty()) {
        Project candidate = m_doc.project;
        // The text must equal the copy that was analysed in every compared field, and its lane
        // must not have been locked since.
        const auto found = std::find_if(candidate.texts.begin(), candidate.texts.end(),
            [&text, &candidate](const TextClip& clip) { return clip == text && !candidate.textLaneLocked(clip.lane); });
        bool committed = false;
        if (found != candidate.texts.end()) {
            found->transform.visual.insert(QStringLiteral("textTrackData"),
                QJsonObject{{QStringLiteral("samples"), result->samples},
                    {QStringLiteral("scale"), options.value(QStringLiteral("scale")).toBool()},
                    {QStringLiteral("distance"), options.value(QStringLiteral("distance")).toBool()},
                    {QStringLiteral("offsetX"), result->offsetX}, {QStringLiteral("offsetY"), result->offsetY}});
            committed = commitTextProject(std::move(candidate));
        }
        job.textTrackingNotice = committed ? QStringLiteral("跟踪完成") : kDiscarded;
        if (committed)
            emit taskCompleted(QStringLiteral("文字跟踪完成"));
    }
    job.textTrackingProgress = 1.0;
    emit textTrackingChanged();
    emit selectionChanged();
}

// Blocks until the worker returns, because a QThread must not be destroyed while it runs. The
// interruption request asks it to stop early. Without a running thread, this just resets the
// state.
void EditorController::cancelTextTracking()
{
    QThread* thread = m_text.tracking.textTrackingThread.data();
    // Cleared before the wait, so a finish that is already queued fails its comparison in
    // finishTextTracking and applies nothing.
    m_text.tracking.textTrackingThread.clear();
    if (thread) {
        disconnect(thread, nullptr, this, nullptr);
        thread->requestInterruption();
        thread->wait();
        thread->deleteLater();
    }
    m_text.tracking.trackedTextId.clear();
    m_text.tracking.textTrackingProgress = 0.0;
    emit textTrackingChanged();
    if (thread)
        emit selectionChanged();
}

} // namespace tesk
