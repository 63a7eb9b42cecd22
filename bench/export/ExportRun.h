#pragma once

#include "export/ExportJob.h"
#include "model/Project.h"

#include <QEventLoop>

namespace tesk::bench {

// Runs one video export to its end in a local event loop: true when it completed.
inline bool exportToEnd(ExportJob& job, const Project& project, const QString& target)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&job, &ExportJob::completed, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&job, &ExportJob::failed, &loop, &QEventLoop::quit);
    if (job.start(project, target, {}))
        loop.exec();
    QObject::disconnect(&job, nullptr, &loop, nullptr);
    return ok;
}

} // namespace tesk::bench
