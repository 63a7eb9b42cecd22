/*
 * Turns clip look settings into processed media files by running ffmpeg in the background. A
 * project change starts a timer, whose scan either restores a clip's source or registers an
 * operation for it. An operation runs an optional motion analysis and then the render, both
 * through runLookPass, and each pass starts the next step only on success. Since the user can go
 * on editing or end an operation meanwhile, every stage checks that the operation is still
 * registered, and the result is applied to the project only if it still fits.
 */
#include "editor/EditorController.h"

#include "editor/Canvas/VisualLooks.h"
#include "editor/Operations/OperationWorkers.h"
#include "editor/Timeline/ClipLutBake.h"
#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"

#include <QFile>
#include <QProcessEnvironment>

namespace tesk {

namespace {

// The scan runs this long after the last change, so a drag of a look setting makes one job.
constexpr int kScanDelayMs = 250;

} // namespace

// Starting a running timer begins its wait again: changes at 0, 100 and 200 ms give one scan at
// about 450 ms. Call this once, as a second call would double the connections.
void EditorController::setupVisualProcessing()
{
    m_effects.scanTimer.setParent(this);
    m_effects.scanTimer.setObjectName(QStringLiteral("visualEffectsTimer"));
    m_effects.scanTimer.setSingleShot(true);
    m_effects.scanTimer.setInterval(kScanDelayMs);
    connect(this, &EditorController::changed, &m_effects.scanTimer, qOverload<>(&QTimer::start));
    connect(&m_effects.scanTimer, &QTimer::timeout, this, &EditorController::processVisualEffects);
}

// True only when at least one job was queued; a scan that merely restored sources returns false.
bool EditorController::processVisualEffects()
{
    if (!m_doc.editing || m_doc.busy || m_recording.active || m_doc.project.clips.isEmpty())
        return false;
    // The mark serves for one scan. If the project still equals it, that scan is skipped; if not,
    // the mark is dropped all the same and the scan goes on.
    if (m_visualLooks.steppedTo) {
        const bool stepped = *m_visualLooks.steppedTo == m_doc.project;
        m_visualLooks.steppedTo.reset();
        if (stepped)
            return false;
    }
    bool queued = false;
    QString media;
    // A restore commits a new project: the walk goes on with the next index of that one.
    for (int index = 0; index < m_doc.project.clips.size(); ++index) {
        // A copy, because the commit below replaces the project this clip comes from.
        const Clip clip = m_doc.project.clips.at(index);
        if (clipBusy(clip.id))
            continue;
        const LookScan scan = scanClipLook(m_doc.project, clip);
        if (scan.action == LookAction::Restore) {
            Project candidate = m_doc.project;
            restoreLookSource(candidate, index, scan);
            commit(std::move(candidate), {}, EditCommit().selecting([this] { m_transport.invalidateFrame(); }));
            continue;
        }
        if (scan.action != LookAction::Queue)
            continue;
        // Copied as well: the job keeps its own asset while the project may change during the run.
        const Asset source = *m_doc.project.asset(scan.sourceId);
        // A path from the project reaches ffmpeg only as an existing regular file.
        const QString input = platform::regularLocalFile(source.path);
        if (input.isEmpty())
            continue;
        // Asked for only once a clip really needs a job, then shared by the rest of the walk.
        if (media.isEmpty())
            media = clipJobMediaFolder(m_doc.path);
        // Without its folder no job can write: the rest waits for the next scan.
        if (media.isEmpty())
            break;
        const std::shared_ptr<ClipOperation> op = beginClipOperation(
            clip.id, false, QStringLiteral("visualProcessing"), lookJobName(scan.stabilize, scan.motion));
        if (!op)
            continue;
        const LookJob job = lookJob(op, source, input, media, scan);
        op->outputs << job.output << media + QLatin1Char('/') + job.analysisName;
        // Only stores the first step; no process is started inside this loop.
        op->start = [this, job] { startLookAnalysis(job); };
        queued = true;
    }
    // Goes through the event loop, so the queue is pumped after this scan has returned.
    if (queued)
        QTimer::singleShot(0, this, &EditorController::pumpSeparationQueue);
    return queued;
}

// Runs one ffmpeg pass for the operation and reports its progress. Failure ends the operation
// here, while success hands over to `pass.next`.
void EditorController::runLookPass(const LookJob& job, const LookPass& pass)
{
    const std::shared_ptr<ClipOperation> op = job.op;
    auto* process = new QProcess(this);
    platform::endWithEditor(*process);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The analysis and script files are passed by bare name, so they resolve only from this
    // folder.
    process->setWorkingDirectory(job.media);
    // Setting an environment replaces the whole inherited one, hence the copy of the system's. The
    // variable limits OpenMP code in the child to two threads.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("2"));
    process->setProcessEnvironment(environment);
    op->process = process;
    // Emptied for each pass, so an unfinished piece of the analysis output cannot run into the
    // render's.
    op->pendingOutput.clear();
    updateClipOperation(op, pass.stage, pass.progress(0));

    // False once the operation has ended or another process has taken its place, so late signals
    // of an old process change nothing.
    const auto ours = [this, op, process] { return m_operations.registry.registered(op) && op->process == process; };
    // Qt sends no `finished` for a process that failed to start, so that case has to be ended
    // here.
    connect(process, &QProcess::errorOccurred, this, [this, op, ours, pass](QProcess::ProcessError error) {
        // Every other error ends in `finished`.
        if (error == QProcess::FailedToStart && ours())
            finishClipOperation(op, pass.startFailure, false);
    });
    const qint64 duration = job.source.durationMs;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, op, process, ours, pass, duration] {
        // Read before the check, so the pipe is drained even when the output is no longer wanted.
        const QByteArray chunk = process->readAllStandardOutput();
        if (!ours())
            return;
        if (const std::optional<double> fraction = progressFraction(op->pendingOutput, chunk, duration))
            updateClipOperation(op, pass.stage, pass.progress(*fraction));
    });
    const std::shared_ptr<QByteArray> errors = keepErrorTail(process, this);
    connect(process, &QProcess::finished, this,
        [this, op, process, ours, pass, errors](int code, QProcess::ExitStatus status) {
            // Comes before the check, so a process whose operation has ended is released too.
            process->deleteLater();
            if (!ours())
                return;
            op->process.clear();
            if (code != 0 || status != QProcess::NormalExit) {
                // Adds what is still buffered, since the last lines often hold the reason for the
                // failure.
                errors->append(process->readAllStandardError());
                finishClipOperation(op, errorTail(*errors, code), false);
                return;
            }
            pass.next();
        });
    // Started only after all connections are made, so no early signal is missed.
    process->start(ExportJob::executable(), pass.arguments, QIODevice::ReadWrite);
}

void EditorController::startLookAnalysis(const LookJob& job)
{
    // Without stabilisation there is no motion to measure, and the render makes its own
    // registration check.
    if (!job.stabilize) {
        startLookRender(job);
        return;
    }
    if (!m_operations.registry.registered(job.op))
        return;
    LookPass pass;
    pass.arguments = lookAnalysisArguments(job.input, job.analysisName);
    pass.stage = QStringLiteral("分析运动");
    pass.startFailure = QStringLiteral("无法启动防抖分析");
    pass.progress = lookAnalysisProgress;
    pass.next = [this, job] { startLookRender(job); };
    runLookPass(job, pass);
}

void EditorController::startLookRender(const LookJob& job)
{
    const std::shared_ptr<ClipOperation> op = job.op;
    // Checked again, because the operation may have ended between the two passes.
    if (!m_operations.registry.registered(op))
        return;
    const QString script = job.media + QLatin1Char('/') + job.scriptName;
    op->outputs << script;
    const QString graph
        = lookFilterScript(job.visual, job.stabilize, job.motion, job.source.frameRate, job.analysisName);
    if (!platform::writeFileAtomically(script, graph.toUtf8())) {
        finishClipOperation(op, QStringLiteral("无法创建画面处理配置"), false);
        return;
    }
    // Ending the operation while ffmpeg writes takes the unfinished file with it.
    op->partialFiles = {job.output};
    LookPass pass;
    pass.arguments = lookRenderArguments(job.input, job.scriptName, job.output);
    pass.stage = QStringLiteral("处理画面");
    pass.startFailure = QStringLiteral("无法启动画面处理程序");
    const bool stabilize = job.stabilize;
    pass.progress = [stabilize](double fraction) { return lookRenderProgress(fraction, stabilize); };
    pass.next = [this, job] { finishLookRender(job); };
    runLookPass(job, pass);
}

void EditorController::finishLookRender(const LookJob& job)
{
    // The analysis and the script have served; only the output stays.
    QFile::remove(job.media + QLatin1Char('/') + job.analysisName);
    QFile::remove(job.media + QLatin1Char('/') + job.scriptName);
    // Duration, size and the other fields carry over from the source. The new id makes it an asset
    // of its own, so the source's entry is not overwritten.
    Asset generated = job.source;
    generated.id = newId();
    generated.path = job.output;
    generated.internalGenerated = true;
    // Works on the project handed in, which may differ from the one scanned. A refusal returns a
    // message; success returns an empty one with the follow-up action.
    const ClipJobEditor edit = [this, job, generated](Project& target) -> ClipJobEdit {
        if (!applyLookResult(target, job, generated))
            return {QStringLiteral("素材已变更，未应用结果"), {}};
        // The clip under the playhead shows its new file.
        return {{}, [this] { m_transport.invalidateFrame(); }};
    };
    // The source's picture stands for the file made from it.
    applyClipJobResult(job.op, {}, generated, m_importState.batch.assetThumbnails.value(job.sourceId),
        QStringLiteral("素材已变更，未应用结果"), edit);
}

} // namespace tesk
