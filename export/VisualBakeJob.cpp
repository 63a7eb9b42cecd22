#include "export/VisualBakeJob.h"

#include "export/BakedLayers.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

namespace tesk {

VisualBakeJob::VisualBakeJob(QObject* parent)
    : QObject(parent)
{
}

VisualBakeJob::~VisualBakeJob()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
    m_folder.reset();
    m_thread.reset();
}

void VisualBakeJob::start(Project project, std::shared_ptr<const CodeAnimationFrameSource> animations)
{
    // A running worker is never replaced: this job has baked already.
    if (m_thread)
        return;
    m_folder = std::make_unique<QTemporaryDir>();
    const QString folder = m_folder->path();
    VisualBakeJob* job = this;
    m_thread.reset(QThread::create([job, project = std::move(project), folder, animations = std::move(animations)] {
        BakeReports reports;
        // Queued onto the job's thread; the destructor joins the worker before the job goes.
        reports.progress = [job](double fraction) {
            QMetaObject::invokeMethod(
                job, [job, fraction] { emit job->progress(fraction); }, Qt::QueuedConnection);
        };
        reports.completed = [job](const BakedFiles& baked) {
            QMetaObject::invokeMethod(
                job, [job, baked] { emit job->completed(baked); }, Qt::QueuedConnection);
        };
        reports.failed = [job](const QString& message) {
            QMetaObject::invokeMethod(
                job, [job, message] { emit job->failed(message); }, Qt::QueuedConnection);
        };
        runBake(project, folder, job->m_stop, reports, animations.get());
    }));
    m_thread->start();
}

} // namespace tesk
