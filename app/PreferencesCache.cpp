#include "app/CacheFolder.h"
#include "app/CacheSweep.h"
#include "app/Preferences.h"

#include <QThread>

namespace tesk {

QString Preferences::cacheRoot()
{
    return cacheRootPath();
}

bool Preferences::setCacheDirectory(const QUrl& directory)
{
    if (!directory.isLocalFile())
        return false;
    return setValue(QStringLiteral("cacheDirectory"), directory.toLocalFile());
}

void Preferences::refreshCache()
{
    sweep(false);
}

void Preferences::clearCache()
{
    sweep(true);
}

void Preferences::sweep(bool clearAll)
{
    if (m_cacheBusy)
        return;
    m_cacheBusy = true;
    emit changed();

    CacheSweepJob job;
    job.root = cacheRoot();
    job.protectedPaths = protectedCachePaths();
    job.values = values();
    job.clearAll = clearAll;
    job.now = QDateTime::currentDateTime();

    // The destructor waits for this thread, so `this` outlives the posted result
    // call; a call still queued when the object dies is dropped with it.
    QThread* thread = QThread::create([this, job] {
        const CacheSweepResult result
            = sweepCache(job, [] { return QThread::currentThread()->isInterruptionRequested(); });
        QMetaObject::invokeMethod(
            this, [this, result] { receiveSweep(result); }, Qt::QueuedConnection);
    });
    thread->setParent(this);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void Preferences::receiveSweep(const CacheSweepResult& result)
{
    m_cacheBusy = false;
    if (result.interrupted) {
        emit changed();
        return;
    }
    if (cacheRoot() != result.root) {
        // The folder moved while this sweep ran: its numbers belong to the old one.
        sweep(false);
        return;
    }
    m_cacheBytes = result.totalBytes;
    emit changed();
    if (result.clearAll)
        emit cacheCleared();
}

} // namespace tesk
