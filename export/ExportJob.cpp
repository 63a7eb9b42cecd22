#include "export/ExportJob.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace tesk {

ExportJob::ExportJob(QObject* parent)
    : QObject(parent)
{
}

ExportJob::~ExportJob() = default;

QString ExportJob::executable()
{
    const QString configured = qEnvironmentVariable("TESK_FFMPEG");
    if (!configured.isEmpty())
        return configured;
#ifdef Q_OS_WIN
    const QString bundledName = QStringLiteral("/tools/ffmpeg.exe");
#else
    const QString bundledName = QStringLiteral("/tools/ffmpeg");
#endif
    if (QCoreApplication::instance()) {
        const QString bundled = QCoreApplication::applicationDirPath() + bundledName;
        if (QFileInfo(bundled).isFile())
            return bundled;
    }
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

void ExportJob::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    emit changed();
    emit cancelled();
}

} // namespace tesk
