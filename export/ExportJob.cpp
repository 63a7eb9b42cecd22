/*
 * Follows one ffmpeg process from its launch to the finished file. While it runs, its standard
 * output feeds the progress and its error output a short tail for messages; then finish or
 * startFailed clears the scratch files and reports the outcome. ffmpeg writes to m_tempPath, which
 * becomes m_finalPath only when the run was clean, the file is not empty and the video is not
 * short. m_running guards both end handlers, so an event that comes after the run was closed does
 * nothing.
 */
#include "export/ExportJob.h"

#include "export/ExportProgress.h"
#include "export/VisualBakeJob.h"
#include "platform/FfmpegLocator.h"
#include "platform/ProcessPriority.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>

namespace tesk {

namespace {

constexpr qsizetype errorTailBytes = 8192;
constexpr qsizetype errorMessageBytes = 4096;
constexpr int destroyWaitMs = 3000;

} // namespace

QString exportFailureMessage(const QString& errorTail, const QString& tempPath, const QString& finalPath)
{
    QString tail = errorTail;
    if (!tempPath.isEmpty() && !finalPath.isEmpty()) {
        // The full path goes first; the second pass catches lines that give the bare file name.
        tail.replace(tempPath, finalPath);
        tail.replace(QFileInfo(tempPath).fileName(), QFileInfo(finalPath).fileName());
    }
    // ffmpeg words these through strerror and its own messages, in English whatever the locale.
    // A full disk says all there is to say, in its sentence alone: ffmpeg's lines about it name
    // only its own internals (muxer queues, packet writes), which tell the user nothing more.
    static const struct {
        const char* words;
        const char* cause;
        bool alone;
    } causes[] = {
        {"No space left on device", "导出位置所在磁盘空间不足，请清理后重试。", true},
        {"Disk quota exceeded", "导出位置所在磁盘空间不足，请清理后重试。", true},
        {"File too large", "导出文件超出了目标磁盘允许的大小，请换一个位置或文件系统。", false},
        {"Read-only file system", "导出位置只读，请另选一个文件夹。", false},
        {"Permission denied", "没有写入导出位置的权限，请另选一个文件夹。", false},
        {"Invalid data found when processing input", "有素材文件已损坏或无法读取。", false},
        {"moov atom not found", "有素材文件已损坏或无法读取。", false},
        {"Unknown encoder", "当前 ffmpeg 不支持所选的编码器。", false},
    };
    const QString message = QStringLiteral("导出失败：\n");
    // The first match in table order wins: a tail with both "No space left on device" and
    // "Permission denied" reports the full disk, without the tail.
    for (const auto& cause : causes) {
        if (tail.contains(QLatin1String(cause.words), Qt::CaseInsensitive)) {
            if (cause.alone)
                return message + QString::fromUtf8(cause.cause);
            return message + QString::fromUtf8(cause.cause) + QLatin1Char('\n') + tail;
        }
    }
    return message + tail;
}

ExportJob::ExportJob(QObject* parent)
    : QObject(parent)
{
    // Slots run in the order they were connected, so the batch is already stopped when a listener
    // outside hears of the failure.
    connect(this, &ExportJob::failed, this, &ExportJob::stopBatch);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ExportJob::consumeProgress);
    connect(&m_process, &QProcess::readyReadStandardError, this, &ExportJob::keepErrorTail);
    connect(&m_process, &QProcess::finished, this, &ExportJob::finish);
    connect(&m_process, &QProcess::errorOccurred, this, &ExportJob::startFailed);
}

ExportJob::~ExportJob()
{
    // Disconnected first, or the kill below would call finish on an object being destroyed. The
    // files go last because Windows does not delete a file that a process holds open.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(destroyWaitMs);
    }
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
    if (!m_filterScriptPath.isEmpty())
        QFile::remove(m_filterScriptPath);
}

QString ExportJob::executable()
{
    return platform::ffmpegExecutable();
}

double ExportJob::progress() const
{
    return batchProgress(m_progress, m_batchActive, m_finishedOutputs, m_totalOutputs);
}

void ExportJob::launch(const QStringList& arguments)
{
    m_process.setWorkingDirectory(m_captionDir ? m_captionDir->path() : QString());
    m_running = true;
    m_process.setProgram(executable());
    m_process.setArguments(arguments);
    // A count left from an earlier run would otherwise be measured against this one's length.
    m_videoFrames.reset();
    platform::endWithEditor(m_process);
    m_process.start(QIODevice::ReadWrite);
    emit changed();
}

void ExportJob::consumeProgress()
{
    m_stdoutBuffer += m_process.readAllStandardOutput();
    for (const QByteArray& line : takeCompleteLines(m_stdoutBuffer)) {
        if (const std::optional<qint64> frames = framesOfLine(line))
            m_videoFrames = frames;
        const std::optional<double> fraction = progressOfLine(line, m_durationMs);
        if (!fraction)
            continue;
        // After a pre-render, half of ffmpeg's work shows as 0.4 + 0.6 * 0.5 = 0.7.
        m_progress = m_baked ? 0.4 + 0.6 * *fraction : *fraction;
        emit changed();
    }
}

void ExportJob::keepErrorTail()
{
    m_stderrTail += m_process.readAllStandardError();
    // Only the newest bytes are kept, so a long run with many warnings does not grow the buffer
    // without end.
    if (m_stderrTail.size() > errorTailBytes)
        m_stderrTail = m_stderrTail.right(errorTailBytes);
}

void ExportJob::removeFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

void ExportJob::finish(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!m_running)
        return;
    // Both channels are drained first: the last frame count and the error text may still be
    // unread, and the checks below rest on them.
    consumeProgress();
    m_stderrTail += m_process.readAllStandardError();

    const bool clean = exitCode == 0 && exitStatus == QProcess::NormalExit;
    // The one retry with the software encoder. The flag is cleared before the restart, so a second
    // failure falls through to the message. m_running stays set, and the captions, filter script
    // and baked layers are kept, since they are cleared only further down.
    if (!m_cancelRequested && m_hardwareFallback && !clean) {
        removeFile(m_tempPath);
        m_hardwareFallback = false;
        m_stderrTail.clear();
        m_stdoutBuffer.clear();
        m_videoFrames.reset();
        m_progress = m_baked ? 0.4 : 0.0;
        m_process.setArguments(m_softwareArguments);
        m_process.start(QIODevice::ReadWrite);
        emit changed();
        return;
    }

    // Cleared before any signal or nextOutput, so that the next export can start from there.
    m_running = false;
    m_captionDir.reset();
    // ffmpeg has read the pre-rendered layers for the last time.
    m_bakeJob.reset();
    removeFile(m_filterScriptPath);
    m_filterScriptPath.clear();

    // A cancel outranks the exit code: a file that ffmpeg completed just before the kill is
    // dropped too.
    if (m_cancelRequested) {
        removeFile(m_tempPath);
        m_tempPath.clear();
        emit changed();
        emit cancelled();
        return;
    }

    // Skipped when ffmpeg reported no frame count. Sound alone has a rate of 0, which
    // videoFallsShort answers with false, so the division below never meets it.
    if (clean && m_videoFrames && videoFallsShort(*m_videoFrames, m_videoFrameRate, m_durationMs)) {
        removeFile(m_tempPath);
        // The member is emptied before the signals, as a listener may start a new export; the
        // local copy is still needed for the message.
        const QString tempPath = std::exchange(m_tempPath, QString());
        emit changed();
        const QString shortfall = QStringLiteral("视频只有 %1 秒，应有 %2 秒：素材可能在导出时已损坏。")
                                      .arg(double(*m_videoFrames) / m_videoFrameRate, 0, 'f', 1)
                                      .arg(double(m_durationMs) / 1000.0, 0, 'f', 1);
        const QString tail = QString::fromUtf8(m_stderrTail.right(errorMessageBytes)).trimmed();
        emit failed(exportFailureMessage(
            shortfall + (tail.isEmpty() ? QString() : QStringLiteral("\n") + tail), tempPath, m_finalPath));
        return;
    }

    // The size is also 0 when the file does not exist, so a clean exit without output ends in the
    // failure at the bottom.
    if (clean && QFile(m_tempPath).size() != 0) {
        // QFile::rename never replaces an existing file, also where the system call would.
        if (QFile::rename(m_tempPath, m_finalPath)) {
            m_tempPath.clear();
            m_progress = 1.0;
            if (m_batchActive) {
                // Within a batch `completed` is held back; nextOutput emits it once the queue is
                // empty.
                ++m_finishedOutputs;
                nextOutput();
                return;
            }
            emit changed();
            emit completed(m_finalPath);
            return;
        }
        removeFile(m_tempPath);
        m_tempPath.clear();
        emit changed();
        emit failed(QStringLiteral("无法保存导出文件，目标可能已存在或无写入权限。"));
        return;
    }

    removeFile(m_tempPath);
    const QString tempPath = std::exchange(m_tempPath, QString());
    emit changed();
    emit failed(exportFailureMessage(QString::fromUtf8(m_stderrTail.right(errorMessageBytes)), tempPath, m_finalPath));
}

void ExportJob::startFailed(QProcess::ProcessError error)
{
    // Other errors, such as a crash, are followed by QProcess's finished signal and handled in
    // finish. After a failed start that signal never comes, so the cleanup has to happen here.
    if (error != QProcess::FailedToStart || !m_running)
        return;
    m_running = false;
    m_captionDir.reset();
    m_bakeJob.reset();
    removeFile(m_tempPath);
    m_tempPath.clear();
    removeFile(m_filterScriptPath);
    m_filterScriptPath.clear();
    emit changed();
    emit failed(QStringLiteral("无法启动 FFmpeg：%1").arg(m_process.errorString()));
}

void ExportJob::stopBatch()
{
    m_batchActive = false;
    m_pendingOutputs.clear();
    emit changed();
}

void ExportJob::cancel()
{
    // The queue is emptied before the kill, so nothing can follow the output being stopped.
    m_pendingOutputs.clear();
    m_batchActive = false;
    if (!m_running)
        return;
    m_cancelRequested = true;
    ++m_bakeGeneration;
    if (m_bakeJob)
        m_bakeJob->stop();
    if (m_process.state() != QProcess::NotRunning) {
        // The kill only begins the end: finish removes the temporary file and emits `cancelled`
        // when the process is gone.
        m_process.kill();
        return;
    }
    // No process yet: nothing else can be running before ffmpeg starts.
    m_running = false;
    emit changed();
    emit cancelled();
}

} // namespace tesk
