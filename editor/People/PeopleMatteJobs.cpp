/*
 * Runs mask tracking, cut-out following and smart selection as registered operations with a worker
 * thread each, and serves the matte overlay. trackMask, followCutout and identifyStroke begin an
 * operation, create a thread that fills a shared result, and pass both to startMatteJob with a
 * function that applies the result. When the thread has finished, that function checks the result
 * and calls applyMatteJob, which edits the timeline the operation began on and commits it. The
 * worker gets copies of its inputs, and the project is changed only after it has ended.
 */
#include "editor/Operations/ClipJobTimeline.h"
#include "editor/Operations/OperationWorkers.h"
#include "editor/People/PeopleWorkers.h"
#include "export/ExportJob.h"
#include "platform/VisionInterpreter.h"
#include "render/CutoutTracker.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

namespace tesk {

namespace {

constexpr int kProgressIntervalMs = 100;

const QString kTimelineGone = QStringLiteral("原时间线已不存在");

} // namespace

// Prepares the job but does not run the thread: that happens when the operation's `start` is
// called. `progress` is polled by a timer while the thread runs; an empty one means no timer and a
// stage without a percentage.
void PeopleWorkers::startMatteJob(const std::shared_ptr<ClipOperation>& op, QThread* thread, const QString& stage,
    const std::function<double()>& progress, const std::function<void()>& apply)
{
    thread->setParent(this);
    op->thread = thread;
    m_matteJobs.add(thread);
    QPointer<QTimer> timer;
    if (progress) {
        // The timer is a child of the thread object and is destroyed with it, which is why the
        // handlers hold it through a QPointer.
        timer = new QTimer(thread);
        timer->setInterval(kProgressIntervalMs);
        connect(timer, &QTimer::timeout, this, [this, op, stage, progress] {
            if (m_host.peopleOperationRegistered(op))
                m_host.peopleUpdateOperation(op, stage, progress());
        });
    }
    connect(thread, &QThread::finished, this, [this, op, thread, timer, apply] {
        if (timer)
            timer->stop();
        // The thread object is released before the registration test, so an operation dropped in
        // the meantime still gets its thread deleted while its result is ignored.
        thread->deleteLater();
        if (!m_host.peopleOperationRegistered(op))
            return;
        // The operation lets go of the ended thread before `apply` finishes or completes it.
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
        m_host.peopleUpdateOperation(started, stage, indeterminate ? -1.0 : 0.0);
        // Registration is tested again after the stage update, so an operation gone by then does
        // not start its thread.
        if (!guarded || !m_host.peopleOperationRegistered(started))
            return;
        guarded->start(QThread::LowPriority);
        if (timer)
            timer->start();
    };
    // The queue is pumped from the event loop, after the caller has returned with the operation
    // fully set up.
    QTimer::singleShot(0, this, [this] { m_host.peoplePumpOperations(); });
}

// Edits the timeline the operation belongs to and commits the outcome. It returns false once the
// operation was finished with a message or the commit was refused, and true when the edit is in
// the project, including an edit that changed nothing.
bool PeopleWorkers::applyMatteJob(const std::shared_ptr<ClipOperation>& op,
    const std::function<QString(Project&)>& edit, const QString& refused, bool visual)
{
    const Project& current = m_host.peopleProject();
    std::optional<Project> target = clipJobTimeline(current, op->timelineId);
    if (!target) {
        m_host.peopleFinishOperation(op, kTimelineGone, false);
        return false;
    }
    // The edit works on a separate Project value, so a failure halfway through leaves the open
    // project as it was.
    const QString failure = edit(*target);
    if (!failure.isEmpty()) {
        m_host.peopleFinishOperation(op, failure, false);
        return false;
    }
    const bool onCurrent = op->timelineId == current.timelineId;
    // A result for another timeline is folded back into the current project, so the user's open
    // timeline stays the current one.
    Project result = onCurrent ? std::move(*target) : foldClipJobTimeline(current, *target);
    // Checked before the operation completes, while a refusal can still be reported on it: the
    // result must be valid and must not disturb clips that other operations keep busy.
    if (!result.valid() || !m_host.peoplePreservesBusyClips(result, op->key)) {
        m_host.peopleFinishOperation(op, refused, false);
        return false;
    }
    m_host.peopleCompleteOperation(op, false);
    // Nothing is committed for an unchanged project, and matteApplied is not emitted either.
    if (result == m_host.peopleProject())
        return true;
    // Playback goes on: the result lands where the user may be watching something else.
    if (!m_host.peopleCommit(std::move(result),
            EditCommit()
                .keepPlaying()
                .refreshing(EditCommit::Refresh::Nothing)
                .announcing(EditCommit::Announce::Caller)))
        return false;
    emit matteApplied(visual);
    return true;
}

bool PeopleWorkers::trackMask(const masktracking::TrackStart& start)
{
    const std::shared_ptr<ClipOperation> op
        = m_host.peopleBeginOperation(start.clip.id, QStringLiteral("maskTracking"), QStringLiteral("蒙版跟踪"));
    if (!op)
        return false;
    // Worker and handlers share ownership, so the result lives as long as any of them needs it.
    // While the thread runs, the GUI side reads only the atomic `progress`.
    auto result = std::make_shared<masktracking::TrackResult>();
    const QString ffmpeg = ExportJob::executable();
    QThread* thread = QThread::create([result, ffmpeg, start] {
        masktracking::analyze(
            *result, ffmpeg, start.asset, start.clip, start.time, start.direction, start.point, start.value);
    });
    startMatteJob(
        op, thread, QStringLiteral("跟踪画面"), [result] { return result->progress.load(); },
        [this, op, result, start] {
            if (!result->error.isEmpty()) {
                m_host.peopleFinishOperation(op, result->error, false);
                return;
            }
            // An interrupted run leaves neither samples nor a message, so empty samples need a
            // test of their own.
            if (result->xSamples.isEmpty()) {
                m_host.peopleFinishOperation(op, QStringLiteral("未生成跟踪结果"), false);
                return;
            }
            applyMatteJob(
                op,
                [op, result, start](Project& target) {
                    return masktracking::applyTracking(target, op->clipId, start, result->xSamples, result->ySamples);
                },
                QStringLiteral("工程发生变更，跟踪结果未应用"), true);
        });
    return true;
}

bool PeopleWorkers::followCutout(const cutoutfollow::FollowStart& start)
{
    const std::shared_ptr<ClipOperation> op
        = m_host.peopleBeginOperation(start.clip.id, QStringLiteral("cutoutTracking"), QStringLiteral("抠像跟随"));
    if (!op)
        return false;
    auto result = std::make_shared<cutoutfollow::FollowResult>();
    // The worker gets the strokes held in the result, and applyFollowing receives both these and
    // the ones the run started with.
    result->strokes = start.strokes;
    const QString ffmpeg = ExportJob::executable();
    QThread* thread = QThread::create([result, ffmpeg, start] {
        result->tracking = trackCutout(
            ffmpeg, start.asset, start.clip, start.referenceTime, result->strokes, operationThreadInterrupted,
            [result](double progress) { result->progress.store(progress); }, result->error);
    });
    startMatteJob(
        op, thread, QStringLiteral("跟随对象运动"), [result] { return result->progress.load(); },
        [this, op, result, start] {
            if (!result->error.isEmpty()) {
                m_host.peopleFinishOperation(op, result->error, false);
                return;
            }
            if (result->tracking.isEmpty()) {
                m_host.peopleFinishOperation(op, QStringLiteral("没有可跟随的选区"), false);
                return;
            }
            applyMatteJob(
                op,
                [op, result, start](Project& target) {
                    return cutoutfollow::applyFollowing(target, op->clipId, start, result->strokes, result->tracking);
                },
                QStringLiteral("抠像跟随目标已变更"), false);
        });
    return true;
}

bool PeopleWorkers::identifyStroke(
    const smartcutout::SmartStart& start, const QString& target, const QJsonObject& request, bool grade)
{
    const std::shared_ptr<ClipOperation> op
        = m_host.peopleBeginOperation(start.clip.id, QStringLiteral("smartCutout"), QStringLiteral("智能抠像"));
    if (!op)
        return false;
    auto result = std::make_shared<smartcutout::SelectionResult>();
    const QString ffmpeg = ExportJob::executable();
    smartcutout::Analysis analysis;
    analysis.root = smartcutout::visionRoot();
    // The interpreter is looked up only when a vision root was found; otherwise the analysis is
    // passed on with both left empty.
    if (!analysis.root.isEmpty())
        analysis.interpreter = platform::visionInterpreter(analysis.root);
    QThread* thread = QThread::create([result, ffmpeg, start, analysis] {
        smartcutout::run(*result, ffmpeg, start, analysis, operationThreadInterrupted);
    });
    startMatteJob(op, thread, QStringLiteral("识别对象边缘"), {}, [this, op, result, target, request, grade] {
        // Success is judged by the strokes alone: an error text is reported only when there are
        // none.
        if (result->strokes.isEmpty()) {
            m_host.peopleFinishOperation(op, result->error, false);
            return;
        }
        const QString clipId = op->clipId;
        const bool applied = applyMatteJob(
            op,
            [clipId, result, target, request, grade](Project& project) {
                return smartcutout::applySelection(project, clipId, target, grade, request, result->strokes);
            },
            QStringLiteral("选区目标已改变"), false);
        // The signal follows only an applied selection whose request asked for an upgrade; a
        // missing flag counts as false.
        if (applied && request.value(QLatin1String("upgrade")).toBool(false))
            emit cutoutIdentified(clipId);
    });
    return true;
}

// One overlay serves every target, so switching between targets with different inputs recomputes
// the coverage each time, while repeated calls for the same one reuse it.
void PeopleWorkers::refreshOverlay(const QString& target) const
{
    const std::optional<MatteOverlayInputs> inputs = m_host.peopleMatteInputs(target);
    if (inputs)
        m_matteOverlay.refresh(*inputs);
    else
        m_matteOverlay.clear();
}

QVariantMap PeopleWorkers::cutoutBounds() const
{
    refreshOverlay(QStringLiteral("cutout"));
    return m_matteOverlay.bounds();
}

// The picture is encoded only here, so callers that ask just for the bounds do not pay for it.
QString PeopleWorkers::matteDraft(const QString& target) const
{
    refreshOverlay(target);
    return m_matteOverlay.preview();
}

QVariantList PeopleWorkers::beautyTargets(
    const Project& project, int index, qint64 playhead, const QStringList& selection) const
{
    return m_targets.entries(project, index, playhead, m_trackingRevision, selection);
}

} // namespace tesk
