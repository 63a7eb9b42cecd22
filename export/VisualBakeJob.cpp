#include "export/VisualBakeJob.h"

#include "export/BakedLayers.h"
#include "platform/TempFolders.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

namespace tesk {

VisualBakeJob::VisualBakeJob(QObject* parent)
    : QObject(parent)
{
}

VisualBakeJob::~VisualBakeJob()
{
    discard();
    m_thread.reset();
}

void VisualBakeJob::discard()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
    m_folder.reset();
}

void VisualBakeJob::start(Project project, std::shared_ptr<const CodeAnimationFrameSource> animations)
{
    // A running worker is never replaced: this job has baked already.
    if (m_thread)
        return;
    m_folder
        = std::make_unique<QTemporaryDir>(platform::ownedTempFolderStem(kBakeFolderPrefix) + QStringLiteral("XXXXXX"));
    const QString folder = m_folder->path();
    VisualBakeJob* job = this;
    m_thread.reset(QThread::create([job, project = std::move(project), folder, animations = std::move(animations)] {
        BakeReports reports;
        bool completed = false;
        std::optional<QString> failure;
        // Queued onto the job's thread; the destructor joins the worker before the job goes.
        reports.progress = [job](double fraction) {
            QMetaObject::invokeMethod(
                job, [job, fraction] { emit job->progress(fraction); }, Qt::QueuedConnection);
        };
        reports.completed = [job, &completed](const BakedFiles& baked) {
            completed = true;
            QMetaObject::invokeMethod(
                job, [job, baked] { emit job->completed(baked); }, Qt::QueuedConnection);
        };
        // Told once the run has ended and its files are gone.
        reports.failed = [&failure](const QString& message) { failure = message; };
        runBake(project, folder, job->m_stop, reports, animations.get());
        // A bake that failed or was stopped leaves nothing for anyone to read: its files go now,
        // not when the job is deleted, which after a cancel may be much later.
        if (!completed)
            QDir(folder).removeRecursively();
        if (failure) {
            QMetaObject::invokeMethod(
                job, [job, message = *failure] { emit job->failed(message); }, Qt::QueuedConnection);
        }
    }));
    m_thread->start();
}

} // namespace tesk
