#include "export/ExportJob.h"

#include "platform/FfmpegLocator.h"

namespace tesk {

ExportJob::ExportJob(QObject* parent)
    : QObject(parent)
{
}

ExportJob::~ExportJob() = default;

QString ExportJob::executable()
{
    return platform::ffmpegExecutable();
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
