/*
 * Matches the colors of the selected clips to a reference and brings a LUT file into the project.
 * A reference picture from disk is measured at once and applied through setClipTransform. With an
 * empty url the reference is a frame of a clip at the playhead, which ffmpeg extracts in a
 * separate process. That path ends in finishColorReference, which finds its clip again by id,
 * because the project can change while the process runs.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"

#include "editor/Canvas/ColorLibrary.h"
#include "editor/Selection/SelectionSummary.h"
#include "model/settings/ColorGrade.h"
#include "platform/LocalFiles.h"
#include "render/ColorGrade.h"
#include "render/ColorStatistics.h"

#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace tesk {

bool EditorController::setColorReference(const QUrl& reference)
{
    if (!m_doc.editing || m_doc.busy || m_selection.lists.clips.isEmpty() || selectionBusy())
        return false;
    // A given url can serve a selection of several clips, while the frame path below writes to
    // exactly one.
    if (!reference.isEmpty()) {
        if (!selectionSummary().transformSupported)
            return false;
        const QImage picture = looks::readReferencePicture(reference.toLocalFile());
        if (picture.isNull()) {
            emit error(QStringLiteral("无法读取参考图"));
            return false;
        }
        const ColorStatistics statistics = pictureStatistics(picture);
        return setClipTransform(referenceMatchSettings(statistics.mean, statistics.deviation).toVariantMap());
    }
    if (m_selection.lists.clips.size() != 1)
        return false;
    const int selected = m_selection.lists.clips.first();
    if (selected < 0 || selected >= m_doc.project.clips.size())
        return false;
    // The id is kept instead of the index: other clips can be added or removed before the process
    // ends, and an index would then name the wrong clip.
    const QString clipId = m_doc.project.clips.at(selected).id;
    const Project& shown = visualProject();
    const qint64 at = playhead();
    // This index counts in shown.clips, while the selected index above counts in
    // m_doc.project.clips; the two must not be mixed.
    const int source = looks::referenceSourceClip(shown, at);
    if (source < 0)
        return false;
    const Clip& sourceClip = shown.clips.at(source);
    const Asset* asset = m_doc.project.asset(sourceClip.assetId);
    if (!asset)
        asset = shown.asset(sourceClip.assetId);
    if (!asset)
        return false;
    // Only an existing regular local file reaches ffmpeg.
    const QString input = platform::regularLocalFile(asset->path);
    if (input.isEmpty())
        return false;
    const qint64 time = looks::referenceFrameTime(sourceClip, shown.startOf(source), at, *asset);
    // Every way out after this succeeds has to finish the operation, which is why both process
    // handlers below lead to finishClipOperation.
    const std::shared_ptr<ClipOperation> op
        = beginClipOperation(clipId, false, QStringLiteral("colorReference"), QStringLiteral("分析色彩参考图"));
    if (!op)
        return false;
    auto* process = new QProcess(this);
    op->process = process;
    // The lambda shares ownership of the operation, so it stays alive as long as the process and
    // its connections do.
    connect(process, &QProcess::finished, this, [this, op, process](int exitCode, QProcess::ExitStatus status) {
        finishColorReference(op, process, exitCode, status);
    });
    // QProcess sends no finished signal when the program cannot start, so that one case is closed
    // here. A crash sends both signals; handling it here as well would finish the operation twice.
    connect(process, &QProcess::errorOccurred, this, [this, op, process](QProcess::ProcessError failure) {
        if (failure != QProcess::FailedToStart)
            return;
        op->process.clear();
        process->deleteLater();
        finishClipOperation(op, QStringLiteral("无法启动参考图分析"), false);
    });
    // Both handlers are connected before the start, since a failed start may be reported from
    // within this call. The true returned next means only that the analysis began.
    process->start(ExportJob::executable(), looks::referenceFrameArguments(input, time));
    return true;
}

void EditorController::finishColorReference(
    const std::shared_ptr<ClipOperation>& op, QProcess* process, int exitCode, QProcess::ExitStatus status)
{
    // An operation that has left the registry no longer has a claim on the project, so its late
    // result is dropped before anything is read or changed.
    if (!m_operations.registry.registered(op))
        return;
    // The frame arrives as encoded picture bytes on standard output and is taken before the
    // process is handed to deleteLater.
    const QImage frame = QImage::fromData(process->readAllStandardOutput());
    op->process.clear();
    process->deleteLater();
    // A clean exit is not enough: output that does not decode to a picture also counts as a
    // failure.
    if (exitCode != 0 || status != QProcess::NormalExit || frame.isNull()) {
        finishClipOperation(op, QStringLiteral("参考画面分析失败"), false);
        return;
    }
    const ColorStatistics measured = pictureStatistics(frame);
    const QJsonObject statistics = referenceMatchSettings(measured.mean, measured.deviation);
    // The operation is closed before the timeline check, so it ends even when the result is then
    // thrown away.
    finishClipOperation(op, QString(), false);
    if (m_doc.project.timelineId != op->timelineId)
        return;
    Project candidate = m_doc.project;
    bool matched = false;
    for (Clip& clip : candidate.clips) {
        if (clip.id != op->clipId)
            continue;
        // Only the keys of the match are written; the clip's other visual settings stay. If the
        // clip is gone, matched stays false and nothing is committed or announced.
        for (auto entry = statistics.begin(); entry != statistics.end(); ++entry)
            clip.transform.visual.insert(entry.key(), entry.value());
        matched = true;
    }
    if (matched && commit(std::move(candidate)))
        emit taskCompleted(QStringLiteral("色彩参考图分析完成"));
}

// Checks the LUT, saves the project, copies the file and only then points the selected clips at
// it. Each step can stop the import, so a clip never receives a path whose copy failed.
bool EditorController::importGradeLut(const QUrl& url)
{
    const QString path = url.toLocalFile();
    QString reason;
    if (!readCube(path, nullptr, &reason)) {
        emit error(reason);
        return false;
    }
    // The copy goes to a place derived from the folder of m_doc.path, so a failed save ends the
    // import before any file is placed.
    if (!autoSave())
        return false;
    // The bytes are read once, up to the size cap, and the same bytes serve for both the target
    // path and the copy.
    const platform::FileRead read = platform::readRegularFile(path, looks::kCubeFileCap);
    if (!read.ok())
        return false;
    const QString folder = QFileInfo(m_doc.path).absolutePath();
    const QString target = looks::projectLutPath(folder, read.bytes, QFileInfo(path).fileName());
    if (!looks::placeCopy(QFileInfo(target).absolutePath(), target, read.bytes)) {
        emit error(QStringLiteral("无法复制 LUT 文件"));
        return false;
    }
    return setClipTransform({{QStringLiteral("gradeLutPath"), target}});
}

} // namespace tesk
