/*
 * Puts a LUT on a library asset by rendering new media with ffmpeg, or takes it off again when the
 * LUT url is empty. The bake runs in stages tied together by signals: applyLut checks the target,
 * startLibraryLutBake launches the process, finishLibraryLutBake probes the output, and
 * commitLibraryLutBake puts the result into the project. From launch to the last stage m_doc.busy
 * is true, so each way out has to clear it. The run record carries the asset id, origin and file
 * names from stage to stage.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Canvas/LibraryLutBake.h"
#include "editor/Operations/OperationWorkers.h"
#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"

#include <QFile>

namespace tesk {

bool EditorController::applyLut(const QVariantList& indices, const QUrl& lut, bool timeline)
{
    // A LUT picked for a timeline clip goes to applyClipLut and never reaches the bake. Below this
    // point, timeline means that the LUT is being taken off.
    if (timeline && !lut.isEmpty())
        return applyClipLut(lut);
    if (m_doc.busy || !m_doc.editing || m_recording.active)
        return false;
    int index = -1;
    QString clipId;
    // Both branches end in an asset index: the library gives it directly as the single entry of
    // indices, the timeline finds it through the one selected clip.
    if (!timeline) {
        if (indices.size() != 1)
            return false;
        bool number = false;
        index = indices.first().toInt(&number);
        if (!number)
            return false;
    } else {
        if (m_selection.lists.clips.size() != 1 || !m_selection.lists.audio.isEmpty() || selectedItemsLocked())
            return false;
        const int clip = m_selection.lists.clips.first();
        if (clip < 0 || clip >= m_doc.project.clips.size())
            return false;
        clipId = m_doc.project.clips.at(clip).id;
        index = assetIndex(m_doc.project.clips.at(clip).assetId);
    }
    // Also catches a clip whose asset was not found.
    if (index < 0 || index >= m_doc.project.assets.size())
        return false;
    const Asset asset = m_doc.project.assets.at(index);
    if (asset.audioOnly)
        return false;
    if (m_doc.project.virtualAsset(asset.id)) {
        emit error(QStringLiteral("请先解除复合片段，再对素材应用 LUT。"));
        return false;
    }
    // An asset that a running operation works on is left alone.
    for (const std::shared_ptr<ClipOperation>& op : std::as_const(m_operations.registry)) {
        if (op->assetId == asset.id)
            return false;
    }
    const QJsonObject entry = m_doc.project.library.value(asset.id).toObject();

    if (!lut.isEmpty())
        return startLibraryLutBake(asset, lut);
    // For a timeline clip only that clip is pointed back at the source asset; the library path
    // below restores the asset itself.
    if (timeline) {
        Project working = m_doc.project;
        if (!pointClipAtLutSource(
                working, clipId, asset.id, entry.value(QStringLiteral("lutOriginalAsset")).toString()))
            return false;
        return commit(std::move(working), {}, EditCommit().selecting([this] { m_transport.invalidateFrame(); }));
    }
    // Without a recorded original path there is nothing to restore.
    const QString source = entry.value(QStringLiteral("lutOriginalPath")).toString();
    if (source.isEmpty())
        return false;
    return libraryAction(QStringLiteral("restoreSource"), {index}, QUrl::fromLocalFile(source).toString(), {});
}

bool EditorController::startLibraryLutBake(const Asset& asset, const QUrl& lut)
{
    if (!cubeFileName(lut))
        return false;
    // The size cap and the table check come before any file is written or the editor is marked
    // busy.
    const platform::FileRead table = platform::readRegularFile(lut.toLocalFile(), kLutFileCap);
    if (!table.ok() || !holdsCubeTable(table.bytes)) {
        emit error(QStringLiteral("请选择有效的 3D .cube LUT 文件。"));
        return false;
    }
    const QString media = clipJobMediaFolder(m_doc.path);
    if (media.isEmpty())
        return false;
    // The first source, when an earlier bake made the asset's media: looks never stack. A path
    // from the project reaches ffmpeg only as an existing regular file.
    const LutOrigin origin = lutOrigin(m_doc.project, asset);
    const QString input = platform::regularLocalFile(origin.path);
    if (input.isEmpty())
        return false;
    // A new id goes into the file names on every run.
    const LibraryLutBakeRun run{asset.id, origin, libraryLutFiles(media, newId(), asset.stillImage)};
    // The copy is written from the bytes checked above, never read again from the pick.
    if (!platform::writeFileAtomically(run.files.cubePath, table.bytes))
        return false;

    stopPlayback();
    // Set before the process starts, because a failed start may be reported from within start()
    // and its handler clears both again.
    m_doc.busy = true;
    auto* process = new QProcess(this);
    platform::endWithEditor(*process);
    m_importState.mediaProcess = process;
    process->setWorkingDirectory(media);
    // Nothing is shown while the bake runs; only the end of its error output is kept.
    process->setStandardOutputFile(QProcess::nullDevice());
    // The buffer is shared with the finished handler, which keeps it alive until the process ends.
    const std::shared_ptr<QByteArray> errors = keepErrorTail(process, this);
    connect(process, &QProcess::finished, this, [this, process, run, errors](int code, QProcess::ExitStatus status) {
        finishLibraryLutBake(process, run, *errors, code, status);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, run](QProcess::ProcessError failure) {
        // Every other error ends in `finished`.
        if (failure != QProcess::FailedToStart || m_importState.mediaProcess != process)
            return;
        m_importState.mediaProcess = nullptr;
        m_doc.busy = false;
        process->deleteLater();
        QFile::remove(run.files.output);
        emit error(QStringLiteral("无法启动 LUT 处理。"));
        emit changed();
    });
    process->start(ExportJob::executable(),
        lutBakeArguments(input, run.files.cubeName, asset.stillImage, asset.hasAudio, run.files.output),
        QIODevice::ReadWrite);
    // A program that cannot start has already been handled.
    if (m_importState.mediaProcess != process)
        return false;
    setStatus(QStringLiteral("正在应用 LUT…"));
    return true;
}

void EditorController::finishLibraryLutBake(
    QProcess* process, const LibraryLutBakeRun& run, QByteArray errors, int code, QProcess::ExitStatus status)
{
    // Only the current process may go on; otherwise the busy flag of a later task could be
    // cleared.
    if (m_importState.mediaProcess != process)
        return;
    m_importState.mediaProcess = nullptr;
    // Adds what is still unread, so the message ends with the last lines ffmpeg wrote. This has to
    // come before the process is let go.
    errors.append(process->readAllStandardError());
    process->deleteLater();
    // A crash can come with any exit code, so the status is checked as well.
    if (code != 0 || status != QProcess::NormalExit) {
        m_doc.busy = false;
        QFile::remove(run.files.output);
        QFile::remove(run.files.cubePath);
        emit error(QStringLiteral("LUT 处理失败：%1").arg(QString::fromUtf8(errors.right(kLutErrorTailBytes))));
        emit changed();
        return;
    }
    // Busy stays true during the probe; one of its two signals ends the run.
    auto* probe = new MediaProbe(this);
    connect(probe, &MediaProbe::completed, this, [this, probe, run](const Asset& probed, const QString& thumbnail) {
        commitLibraryLutBake(probe, run, probed, thumbnail);
    });
    connect(probe, &MediaProbe::failed, this, [this, probe, run](const QString& message) {
        probe->deleteLater();
        m_doc.busy = false;
        QFile::remove(run.files.output);
        emit error(message);
        emit changed();
    });
    probe->start(run.files.output, run.assetId);
}

void EditorController::commitLibraryLutBake(
    MediaProbe* probe, const LibraryLutBakeRun& run, const Asset& probed, const QString& thumbnail)
{
    probe->deleteLater();
    // Cleared before the commit below.
    m_doc.busy = false;
    // The baked media goes into the project as it stands now: whatever was committed while
    // the bake ran stays.
    Project candidate = m_doc.project;
    if (!applyLibraryLutBake(candidate, run.assetId, probed, run.origin, run.files.cubePath)) {
        // The asset left the project meanwhile: there is nothing to show the look on.
        QFile::remove(run.files.output);
        emit changed();
        return;
    }
    // The callback holds references to this call's arguments, so it must run before commit
    // returns. The thumbnail is therefore replaced only when the edit goes through.
    const bool committed = commit(std::move(candidate), QStringLiteral("LUT 已应用，原始素材保持不变"),
        EditCommit().selecting([this, &run, &thumbnail] {
            m_importState.batch.assetThumbnails.insert(run.assetId, thumbnail);
            m_transport.invalidateFrame();
        }));
    // The project was not changed, so the new media has no user and is removed.
    if (!committed) {
        QFile::remove(run.files.output);
        emit error(QStringLiteral("LUT 处理后的媒体时长无法容纳现有剪辑，已保留原内容。"));
        emit changed();
        return;
    }
    emit taskCompleted(QStringLiteral("LUT 应用完成"));
}

} // namespace tesk
