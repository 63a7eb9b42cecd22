#include "editor/EditorController.h"
#include "editor/Operations/OperationWorkers.h"
#include "editor/People/CutoutFollowing.h"
#include "editor/People/MaskTracking.h"
#include "render/CutoutTracker.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

namespace tesk {

namespace {

constexpr int kProgressIntervalMs = 100;

const QString kTimelineGone = QStringLiteral("原时间线已不存在");

} // namespace

void EditorController::startMatteJob(const std::shared_ptr<ClipOperation>& op, QThread* thread, const QString& stage,
    const std::function<double()>& progress, const std::function<void()>& apply)
{
    thread->setParent(this);
    op->thread = thread;
    m_matteJobs.add(thread);
    QPointer<QTimer> timer;
    if (progress) {
        timer = new QTimer(thread);
        timer->setInterval(kProgressIntervalMs);
        connect(timer, &QTimer::timeout, this, [this, op, stage, progress] {
            if (m_operations.registered(op))
                updateClipOperation(op, stage, progress());
        });
    }
    connect(thread, &QThread::finished, this, [this, op, thread, timer, apply] {
        if (timer)
            timer->stop();
        thread->deleteLater();
        if (!m_operations.registered(op))
            return;
        op->thread.clear();
        apply();
    });
    // The start lives in the operation, so it holds the operation only weakly.
    const std::weak_ptr<ClipOperation> weak = op;
    const QPointer<QThread> guarded = thread;
    op->start = [this, weak, guarded, timer, stage, indeterminate = !progress] {
        const std::shared_ptr<ClipOperation> started = weak.lock();
        if (!started)
            return;
        updateClipOperation(started, stage, indeterminate ? -1.0 : 0.0);
        if (!guarded || !m_operations.registered(started))
            return;
        guarded->start(QThread::LowPriority);
        if (timer)
            timer->start();
    };
    QTimer::singleShot(0, this, &EditorController::pumpSeparationQueue);
}

bool EditorController::applyMatteJob(const std::shared_ptr<ClipOperation>& op,
    const std::function<QString(Project&)>& edit, const QString& refused, bool visual)
{
    std::optional<Project> target = clipJobTimeline(m_project, op->timelineId);
    if (!target) {
        finishClipOperation(op, kTimelineGone, false);
        return false;
    }
    const QString failure = edit(*target);
    if (!failure.isEmpty()) {
        finishClipOperation(op, failure, false);
        return false;
    }
    const bool onCurrent = op->timelineId == m_project.timelineId;
    Project result = onCurrent ? std::move(*target) : foldClipJobTimeline(m_project, *target);
    if (!result.valid() || !preservesBusyClips(result, op->key)) {
        finishClipOperation(op, refused, false);
        return false;
    }
    completeClipOperation(op, false);
    if (result == m_project)
        return true;
    // Playback goes on: the result lands where the user may be watching something else.
    if (!commit(std::move(result), {},
            EditCommit()
                .keepPlaying()
                .refreshing(EditCommit::Refresh::Nothing)
                .announcing(EditCommit::Announce::Caller)))
        return false;
    if (visual)
        emit visualPropertiesChanged();
    emit changed();
    return true;
}

bool EditorController::startMaskTracking(const QString& id, int direction)
{
    if (!m_editing || m_busy || !singleClipSelected() || selectedItemsLocked())
        return false;
    const std::optional<masktracking::TrackStart> start = masktracking::trackingStart(
        m_project, m_selected.focus.selectedClip, id, direction, m_canvas.gradingMask, playhead());
    if (!start)
        return false;
    const std::shared_ptr<ClipOperation> op
        = beginClipOperation(start->clip.id, false, QStringLiteral("maskTracking"), QStringLiteral("蒙版跟踪"));
    if (!op)
        return false;
    auto result = std::make_shared<masktracking::TrackResult>();
    const QString ffmpeg = ExportJob::executable();
    const masktracking::TrackStart run = *start;
    QThread* thread = QThread::create([result, ffmpeg, run] {
        masktracking::analyze(*result, ffmpeg, run.asset, run.clip, run.time, run.direction, run.point, run.value);
    });
    startMatteJob(
        op, thread, QStringLiteral("跟踪画面"), [result] { return result->progress.load(); },
        [this, op, result, run] {
            if (!result->error.isEmpty()) {
                finishClipOperation(op, result->error, false);
                return;
            }
            if (result->xSamples.isEmpty()) {
                finishClipOperation(op, QStringLiteral("未生成跟踪结果"), false);
                return;
            }
            applyMatteJob(
                op,
                [op, result, run](Project& target) {
                    return masktracking::applyTracking(target, op->clipId, run, result->xSamples, result->ySamples);
                },
                QStringLiteral("工程发生变更，跟踪结果未应用"), true);
        });
    return true;
}

bool EditorController::followCutoutSelection()
{
    if (!m_editing || m_busy || !singleClipSelected() || selectedItemsLocked())
        return false;
    const std::optional<cutoutfollow::FollowStart> start
        = cutoutfollow::followStart(m_project, m_selected.focus.selectedClip, playhead());
    if (!start)
        return false;
    if (start->tracked)
        return setClipTransform({{QStringLiteral("cutoutApplied"), true}});
    const std::shared_ptr<ClipOperation> op
        = beginClipOperation(start->clip.id, false, QStringLiteral("cutoutTracking"), QStringLiteral("抠像跟随"));
    if (!op)
        return false;
    auto result = std::make_shared<cutoutfollow::FollowResult>();
    result->strokes = start->strokes;
    const QString ffmpeg = ExportJob::executable();
    const cutoutfollow::FollowStart run = *start;
    QThread* thread = QThread::create([result, ffmpeg, run] {
        result->tracking = trackCutout(
            ffmpeg, run.asset, run.clip, run.referenceTime, result->strokes, operationThreadInterrupted,
            [result](double progress) { result->progress.store(progress); }, result->error);
    });
    startMatteJob(
        op, thread, QStringLiteral("跟随对象运动"), [result] { return result->progress.load(); },
        [this, op, result, run] {
            if (!result->error.isEmpty()) {
                finishClipOperation(op, result->error, false);
                return;
            }
            if (result->tracking.isEmpty()) {
                finishClipOperation(op, QStringLiteral("没有可跟随的选区"), false);
                return;
            }
            applyMatteJob(
                op,
                [op, result, run](Project& target) {
                    return cutoutfollow::applyFollowing(target, op->clipId, run, result->strokes, result->tracking);
                },
                QStringLiteral("抠像跟随目标已变更"), false);
        });
    return true;
}

} // namespace tesk
