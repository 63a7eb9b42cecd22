#include "editor/EditorController.h"

#include "editor/History/HistorySelection.h"
#include "editor/Operations/OperationWorkers.h"
#include "editor/Timeline/ClipFreeze.h"
#include "editor/Timeline/ClipLutBake.h"
#include "editor/Timeline/ToolModes.h"
#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"

#include <QFile>
#include <memory>

namespace tesk {

namespace {

// A result that arrives during another long task is offered again this often.
constexpr int kIdleRetryMs = 100;

} // namespace

void EditorController::runClipJob(const std::shared_ptr<ClipOperation>& op, const ClipJobRun& run)
{
    auto* process = new QProcess(this);
    platform::endWithEditor(*process);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    if (!run.workingDirectory.isEmpty())
        process->setWorkingDirectory(run.workingDirectory);
    op->process = process;
    op->partialFiles = {run.output};
    const auto ours = [this, op, process] { return m_operations.registry.registered(op) && op->process == process; };

    connect(process, &QProcess::errorOccurred, this, [this, op, ours, run](QProcess::ProcessError error) {
        // Every other error ends in `finished`.
        if (error == QProcess::FailedToStart && ours())
            finishClipOperation(op, run.startFailure, false);
    });
    const std::shared_ptr<QByteArray> errors = keepErrorTail(process, this);
    connect(process, &QProcess::readyReadStandardOutput, this, [ours, process, run] {
        const QByteArray chunk = process->readAllStandardOutput();
        if (ours() && run.onOutput)
            run.onOutput(chunk);
    });
    connect(process, &QProcess::finished, this,
        [this, op, ours, process, run, errors](int code, QProcess::ExitStatus status) {
            if (!ours()) {
                process->deleteLater();
                return;
            }
            op->process.clear();
            process->deleteLater();
            if (code != 0 || status != QProcess::NormalExit) {
                QFile::remove(run.output);
                errors->append(process->readAllStandardError());
                finishClipOperation(op, errorTail(*errors, code), false);
                return;
            }
            auto* probe = new MediaProbe(this);
            op->probe = probe;
            updateClipOperation(op, run.probeStage, -1);
            const QPointer<MediaProbe> watched(probe);
            connect(probe, &MediaProbe::completed, this,
                [this, op, watched, run](const Asset& asset, const QString& thumbnail) {
                    if (m_operations.registry.registered(op) && op->probe == watched)
                        run.probed(asset, thumbnail, watched.data());
                });
            connect(probe, &MediaProbe::failed, this, [this, op, watched, run](const QString& message) {
                if (!m_operations.registry.registered(op) || op->probe != watched)
                    return;
                QFile::remove(run.output);
                finishClipOperation(op, message, false);
            });
            probe->start(run.output, newId());
        });
    process->start(ExportJob::executable(), run.arguments, QIODevice::ReadWrite);
}

void EditorController::applyClipJobResult(const std::shared_ptr<ClipOperation>& op, const QPointer<MediaProbe>& probe,
    const Asset& asset, const QString& thumbnail, const QString& refusal, const ClipJobEditor& edit)
{
    if (!m_operations.registry.registered(op) || op->probe != probe)
        return;
    if (m_doc.busy) {
        updateClipOperation(op, QStringLiteral("等待应用"), -1);
        QTimer::singleShot(kIdleRetryMs, this, [this, op, probe, asset, thumbnail, refusal, edit] {
            applyClipJobResult(op, probe, asset, thumbnail, refusal, edit);
        });
        return;
    }
    std::optional<Project> target = clipJobTimeline(m_doc.project, op->timelineId);
    if (!target) {
        finishClipOperation(op, QStringLiteral("时间线不存在"), false);
        return;
    }
    const ClipJobEdit change = edit(*target);
    if (!change.failure.isEmpty()) {
        finishClipOperation(op, change.failure, false);
        return;
    }
    const bool onCurrent = op->timelineId == m_doc.project.timelineId;
    Project result = onCurrent ? std::move(*target) : foldClipJobTimeline(m_doc.project, *target);
    if (!result.valid() || !preservesBusyClips(result, op->key)) {
        finishClipOperation(op, refusal, false);
        return;
    }
    completeClipOperation(op, true);
    m_importState.batch.assetThumbnails.insert(asset.id, thumbnail);
    // A result for a timeline in the background lets playback go on.
    const EditCommit how = onCurrent ? EditCommit().selecting(change.select)
                                     : EditCommit().keepPlaying().refreshing(EditCommit::Refresh::Nothing);
    commit(std::move(result), {}, how);
}

bool EditorController::generateClipFreeze()
{
    if (m_doc.busy || m_recording.active || !capabilities().freeze || selectionBusy() || !autoSave())
        return false;
    const int index = m_selection.lists.clips.first();
    const Clip source = m_doc.project.clips.at(index);
    const Asset* asset = m_doc.project.asset(source.assetId);
    if (asset == nullptr)
        return false;
    const QString input = platform::regularLocalFile(asset->path);
    const QString media = clipJobMediaFolder(m_doc.path);
    if (input.isEmpty() || media.isEmpty())
        return false;
    const std::shared_ptr<ClipOperation> op
        = beginClipOperation(source.id, false, QStringLiteral("freeze"), QStringLiteral("定格"));
    if (!op)
        return false;

    const qint64 at = playhead();
    const QString output = media + QLatin1Char('/') + newId() + QStringLiteral("_freeze.png");
    op->outputs.append(output);
    updateClipOperation(op, QStringLiteral("生成画面"), -1);

    ClipJobRun run;
    run.arguments = freezeArguments(input, freezeSourceTime(source, m_doc.project.startOf(index), at), output);
    run.output = output;
    run.startFailure = QStringLiteral("无法启动定格程序");
    run.probeStage = QStringLiteral("读取画面");
    run.probed = [this, op, at](const Asset& still, const QString& thumbnail, MediaProbe* probe) {
        const ClipJobEditor edit = [this, op, at, still](Project& target) -> ClipJobEdit {
            const QString freezeId = insertFreeze(target, op->clipId, still, at);
            if (freezeId.isEmpty())
                return {QStringLiteral("素材不存在"), {}};
            // The selection as it stands when the result arrives, by ids.
            const HistoryEntry present = captureHistory();
            QStringList clips = present.clipIds;
            const QStringList audio = present.musicIds;
            // Freezing the one selected clip selects the still.
            if (clips == QStringList{op->clipId} && audio.isEmpty())
                clips = {freezeId};
            return {{}, [this, clips, audio] {
                        HistoryEntry kept;
                        kept.project = m_doc.project;
                        kept.clipIds = clips;
                        kept.musicIds = audio;
                        const SelectionLists lists = selectionOfEntry(kept, 0).lists;
                        selectIndices(indexVariants(lists.clips), indexVariants(lists.audio), {});
                    }};
        };
        applyClipJobResult(op, probe, still, thumbnail, QStringLiteral("其他素材正在处理，无法插入定格"), edit);
    };
    runClipJob(op, run);
    return true;
}

bool EditorController::applyClipLut(const QUrl& lut)
{
    if (m_doc.busy || m_recording.active || m_selection.lists.clips.size() != 1 || !m_selection.lists.audio.isEmpty()
        || selectedItemsLocked() || !lut.isLocalFile() || !autoSave())
        return false;
    const int index = m_selection.lists.clips.first();
    if (index < 0 || index >= m_doc.project.clips.size())
        return false;
    const Clip& clip = m_doc.project.clips.at(index);
    const Asset* found = m_doc.project.asset(clip.assetId);
    if (found == nullptr || found->audioOnly || m_doc.project.virtualAsset(found->id))
        return false;
    const Asset asset = *found;
    const LutOrigin origin = lutOrigin(m_doc.project, asset);
    const QString input = platform::regularLocalFile(origin.path);
    if (input.isEmpty())
        return false;
    const platform::FileRead table = platform::readRegularFile(lut.toLocalFile(), kLutFileCap);
    if (!table.ok() || !holdsCubeTable(table.bytes))
        return false;
    const QString media = clipJobMediaFolder(m_doc.path);
    if (media.isEmpty())
        return false;
    const std::shared_ptr<ClipOperation> op
        = beginClipOperation(clip.id, false, QStringLiteral("lut"), QStringLiteral("应用 LUT"));
    if (!op)
        return false;

    const QString id = newId();
    const QString cubeName = id + QStringLiteral(".cube");
    const QString cubePath = media + QLatin1Char('/') + cubeName;
    const QString output
        = media + QLatin1Char('/') + id + (asset.stillImage ? QStringLiteral(".png") : QStringLiteral(".mp4"));
    // The copy is written from the bytes checked above, never read again from the pick.
    if (!platform::writeFileAtomically(cubePath, table.bytes)) {
        finishClipOperation(op, QStringLiteral("无法复制 LUT"), false);
        return false;
    }
    op->outputs << output << cubePath;
    updateClipOperation(op, QStringLiteral("渲染"), 0);

    ClipJobRun run;
    run.arguments = lutBakeArguments(input, cubeName, asset.stillImage, asset.hasAudio, output);
    run.workingDirectory = media;
    run.output = output;
    run.startFailure = QStringLiteral("无法启动 LUT 程序");
    run.probeStage = QStringLiteral("读取结果");
    const qint64 duration = asset.durationMs;
    run.onOutput = [this, op, duration](const QByteArray& chunk) {
        if (const std::optional<double> progress = lutBakeProgress(op->pendingOutput, chunk, duration))
            updateClipOperation(op, QStringLiteral("渲染"), *progress);
    };
    run.probed = [this, op, origin, cubePath](const Asset& baked, const QString& thumbnail, MediaProbe* probe) {
        const ClipJobEditor edit = [op, origin, cubePath, baked](Project& target) -> ClipJobEdit {
            applyLutBake(target, op->clipId, op->assetId, baked, origin, cubePath);
            return {};
        };
        applyClipJobResult(op, probe, baked, thumbnail, QStringLiteral("其他素材正在处理"), edit);
    };
    runClipJob(op, run);
    return true;
}

} // namespace tesk
