/*
 * Exports one project into several files, one after another. The request is checked as a whole
 * before anything is written; then the project and request are copied and nextOutput takes the
 * first output off the queue. Subtitles are written here without ffmpeg, the other kinds go
 * through start or startAudio, and each success leads back to nextOutput until the queue is empty.
 * A `failed` signal empties the queue through stopBatch, but files already finished stay.
 */
#include "export/ExportJob.h"
#include "export/SubtitleWriters.h"
#include "export/VideoFilterScript.h"
#include "platform/AtomicFile.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

namespace tesk {

namespace {

constexpr qsizetype longestBaseName = 160;

bool validBaseName(const QString& name)
{
    // Path separators are among the refused characters, so a name cannot lead out of the chosen
    // folder. Trailing dots and spaces are refused because Windows drops them from file names.
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*\\x{0000}-\\x{001F}]"));
    return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.endsWith(QLatin1Char('.')) && !name.endsWith(QLatin1Char(' ')) && !name.contains(forbidden);
}

QString nameTooLong()
{
    return QStringLiteral("导出文件名称过长，请缩短后重试。");
}

} // namespace

bool ExportJob::startBatch(
    const Project& project, const QString& folder, const QString& baseName, const ExportRequest& request)
{
    // Returns without a message on purpose of state: `failed` would run stopBatch and empty the
    // queue of the batch that is still going.
    if (m_running || m_batchActive)
        return false;
    const auto refuse = [this](const QString& message) {
        emit failed(message);
        return false;
    };
    const QDir dir(folder);
    if (!project.valid() || project.length() <= 0 || folder.isEmpty() || !dir.exists() || !validBaseName(baseName))
        return refuse(QStringLiteral("请检查导出文件名称和保存位置"));
    if (baseName.size() > longestBaseName)
        return refuse(nameTooLong());

    QList<PendingOutput> queue;
    for (const ExportOutput& output : request.outputs) {
        if (!exportFormats(output.kind).contains(output.format))
            return refuse(QStringLiteral("请选择有效的导出类型和格式"));
        // The base name "film" with format "mp4" becomes film.mp4 in the folder.
        queue.append({output.kind, dir.absoluteFilePath(baseName + QLatin1Char('.') + output.format)});
    }
    if (queue.isEmpty())
        return refuse(QStringLiteral("请选择有效的导出类型和格式"));
    if (request.chooses(ExportKind::Subtitle) && subtitleCues(project).isEmpty())
        return refuse(QStringLiteral("时间线中没有可导出的字幕"));
    // Known now, not after the outputs before it have been written.
    if (request.chooses(ExportKind::Gif)) {
        if (const QString refusal = gifSizeRefusal(project, request.gif.height); !refusal.isEmpty())
            return refuse(refusal);
    }
    for (const PendingOutput& output : queue) {
        const QFileInfo info(output.path);
        // Checked before the encode: a name the file system refuses would fail only at the final rename.
        if (!platform::fileNameFitsIn(dir.absolutePath(), info.fileName()))
            return refuse(nameTooLong());
        // exists() follows links and is false for one whose target is gone, so links are asked
        // about separately.
        if (info.exists() || info.isSymLink())
            return refuse(QStringLiteral("目标文件已存在，请选择新的文件名。"));
        for (const Asset& asset : project.assets) {
            if (platform::samePath(output.path, QFileInfo(asset.path).absoluteFilePath()))
                return refuse(QStringLiteral("导出文件不能覆盖原素材。"));
        }
    }

    // All of this must be set before nextOutput, which can fail at once and have stopBatch change
    // the same fields.
    m_cancelRequested = false;
    m_progress = 0;
    m_project = project;
    m_batchRequest = request;
    m_pendingOutputs = queue;
    m_finishedOutputs = 0;
    m_batchActive = true;
    m_totalOutputs = qint32(queue.size());
    nextOutput();
    // A refusal of the first output has already cleared m_batchActive by now, which makes this
    // false.
    return m_batchActive || m_progress == 1.0;
}

void ExportJob::nextOutput()
{
    if (m_pendingOutputs.isEmpty()) {
        m_batchActive = false;
        m_progress = 1.0;
        emit changed();
        // Only the last output's path is reported for the whole batch.
        emit completed(m_finalPath);
        return;
    }
    const PendingOutput output = m_pendingOutputs.takeFirst();
    m_finalPath = output.path;
    m_progress = 0;
    if (output.kind == ExportKind::Subtitle) {
        m_running = true;
        emit changed();
        // Writing waits for the event loop, so startBatch returns first and several subtitle
        // outputs in a row do not nest their calls. m_running is already set, which lets cancel
        // work in between.
        QTimer::singleShot(0, this, [this, path = output.path] { writeSubtitleOutput(path); });
        return;
    }
    ExportRequest request = m_batchRequest;
    if (output.kind == ExportKind::Gif)
        request.video = m_batchRequest.gif;
    // A refusal has emitted `failed`, which ended the batch.
    if (output.kind == ExportKind::Audio)
        startAudio(m_project, output.path, request);
    else
        start(m_project, output.path, request);
}

void ExportJob::writeSubtitleOutput(const QString& path)
{
    // A cancel before the timer fired has cleared m_running, and nothing may be written any more.
    if (!m_running || m_cancelRequested)
        return;
    const QString suffix = QFileInfo(path).suffix();
    const QString document = suffix == QLatin1String("ass") ? assSubtitles(m_project)
        : suffix == QLatin1String("vtt")                    ? webVttSubtitles(m_project)
                                                            : srtSubtitles(m_project);
    const QFileInfo info(path);
    // Asked again because earlier outputs may have taken long since startBatch looked.
    if (info.exists() || info.isSymLink()) {
        m_running = false;
        emit changed();
        emit failed(QStringLiteral("目标文件已存在，请选择新的文件名。"));
        return;
    }
    // The temporary file lies in the target's folder, so the rename stays on one volume.
    const QString temporary = info.absoluteDir().filePath(QStringLiteral(".tesk-subtitles-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp"));
    const QByteArray bytes = document.toUtf8();
    if (!platform::writeFileAtomically(temporary, bytes)) {
        m_running = false;
        emit changed();
        emit failed(QStringLiteral("字幕导出失败。"));
        return;
    }
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        m_running = false;
        emit changed();
        emit failed(QStringLiteral("目标文件已存在或无法写入，请选择新的文件名。"));
        return;
    }
    ++m_finishedOutputs;
    // Must be cleared before nextOutput, as start and startAudio refuse while an export runs.
    m_running = false;
    nextOutput();
}

} // namespace tesk
