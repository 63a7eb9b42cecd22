#include "platform/FfmpegLocator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace tesk::platform {

QString ffmpegExecutable()
{
    const QString configured = qEnvironmentVariable("TESK_FFMPEG");
    if (!configured.isEmpty())
        return configured;
#ifdef Q_OS_WIN
    const QString bundled = QCoreApplication::applicationDirPath() + QStringLiteral("/tools/ffmpeg.exe");
#else
    const QString bundled = QCoreApplication::applicationDirPath() + QStringLiteral("/tools/ffmpeg");
#endif
    if (QFileInfo(bundled).isExecutable())
        return bundled;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return found.isEmpty() ? QStringLiteral("ffmpeg") : found;
}

} // namespace tesk::platform
