/*
 * Finds the ffmpeg program by trying three places in order, the first hit winning.
 */
#include "platform/FfmpegLocator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace tesk::platform {

QString ffmpegExecutable()
{
    const QString configured = qEnvironmentVariable("TESK_FFMPEG");
    // Returned without a check, so a wrong path shows only when the program is started.
    if (!configured.isEmpty())
        return configured;
#ifdef Q_OS_WIN
    const QLatin1String bundledName("/tools/ffmpeg.exe");
#else
    const QLatin1String bundledName("/tools/ffmpeg");
#endif
    // applicationDirPath() needs an application object.
    if (QCoreApplication::instance()) {
        const QString bundled = QCoreApplication::applicationDirPath() + bundledName;
        if (QFileInfo(bundled).isFile())
            return bundled;
    }
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

} // namespace tesk::platform
