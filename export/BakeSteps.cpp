/*
 * Holds the small steps the bake stages share: building outcomes, turning milliseconds into frames
 * and back, and starting and ending ffmpeg. Stages count with frameCount and place each frame with
 * frameTime, so their layers line up.
 */
#include "export/BakeSteps.h"

#include "export/ExportJob.h"
#include "platform/ProcessPriority.h"

#include <algorithm>
#include <cmath>

namespace tesk::bake {

QImage transparentCanvas(QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

Outcome stoppedRun()
{
    return {true, {}};
}

Outcome failedRun(const QString& message)
{
    // Outcome::ok() reads a null failure as success, so a null message is replaced by one that is
    // not null.
    return {false, message.isNull() ? QStringLiteral("") : message};
}

QString rateText(double rate)
{
    // Six significant digits: 30000/1001 becomes "29.97".
    return QString::number(rate, 'g', 6);
}

qint64 frameCount(qint64 ms, double rate)
{
    // A part frame counts as a whole one: 1001 ms at 30 gives 31, and 0 ms gives 1.
    return std::max<qint64>(1, qint64(std::ceil(double(ms) * rate / 1000.0)));
}

qint64 frameTime(qint64 n, double rate)
{
    // Worked out from n rather than summed, so rounding does not add up: at 30, frames 1, 2 and 3
    // fall at 33, 67 and 100 ms.
    return qint64(std::round(double(n) * 1000.0 / rate));
}

void end(QProcess& process, int waitMs)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(waitMs);
    }
}

bool started(QProcess& process, const QStringList& arguments, bool fedFrames)
{
    process.setProgram(ExportJob::executable());
    process.setArguments(arguments);
    if (fedFrames)
        platform::endWithEditorFedFrames(process);
    else
        platform::endWithEditor(process);
    process.start(QIODevice::ReadWrite);
    // Blocks for up to 5 seconds; on false, the caller finds the reason in the process's
    // errorString().
    return process.waitForStarted(startWaitMs);
}

QStringList writerArguments(const Project& project, const QString& path)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"), QStringLiteral("2"),
        QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pixel_format"), QStringLiteral("bgra"),
        QStringLiteral("-video_size"), QStringLiteral("%1x%2").arg(project.canvasWidth).arg(project.canvasHeight),
        QStringLiteral("-framerate"), rateText(project.canvasFrameRate), QStringLiteral("-i"), QStringLiteral("pipe:0"),
        QStringLiteral("-an"), QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-level"),
        QStringLiteral("3"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("-y"), path};
}

} // namespace tesk::bake
