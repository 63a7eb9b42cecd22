/*
 * Finalises the open project when it is closed: tidies a working copy, brings its media into the
 * project folder if the import mode asks for that, saves, then deletes media files that no
 * remaining state names. The order matters, since a file goes only once the tidied project is on
 * disk. Copying runs on a worker thread while a nested event loop keeps this thread's events
 * moving, so m_doc.copyingMedia stops a second finalisation from starting inside the first. When
 * the copy or the save fails, the answer is false and the working copy is not kept.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Lifecycle/ClosingTidy.h"
#include "editor/Lifecycle/LeftoverFiles.h"
#include "editor/Lifecycle/MediaCleanup.h"
#include "editor/Lifecycle/MediaCopy.h"
#include "editor/Lifecycle/SaveFailure.h"
#include "model/ProjectFile.h"
#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

constexpr qint64 kCopyChunk = 1048576;
constexpr qint64 kProgressIntervalMs = 40;

struct CopyJob {
    MediaCopyPlan plan;
    QString error;
    // Finished copies, still under their temporary names until the whole set is done.
    QStringList completed;
};

// A copy is made under this name beside its target and takes the target's name only once every
// copy of the set is done, so a close killed part way leaves no copy that looks finished; the
// next open sweeps what it left.
QString copyInProgress(const QString& target)
{
    return target + QLatin1String(kUnfinishedCopySuffix);
}

// Runs on the worker thread and stops at the first failure with job.error set. job.completed then
// names the finished copies the caller has to remove, each under the name it has by then.
void runCopy(CopyJob& job, const std::function<void(double)>& report)
{
    QElapsedTimer clock;
    clock.start();
    qint64 done = 0;
    QByteArray buffer;
    const qint64 total = job.plan.totalBytes;
    for (const MediaCopy& copy : std::as_const(job.plan.copies)) {
        const QString& source = copy.source;
        const QString& target = copy.target;
        QFile in(source);
        platform::AtomicFile out(copyInProgress(target));
        if (!in.open(QIODevice::ReadOnly) || !out.open()) {
            job.error = QStringLiteral("无法读取或创建素材文件：%1").arg(source);
            return;
        }
        // An empty read before the end is a read error and ends the copy, which would otherwise
        // loop forever. A source of zero bytes skips the loop and still gets its empty copy.
        while (!in.atEnd()) {
            buffer = in.read(kCopyChunk);
            if (buffer.isEmpty() || !out.write(buffer)) {
                job.error = QStringLiteral("复制素材失败：%1").arg(source);
                return;
            }
            done += buffer.size();
            // Spaced out so that reports do not flood the receiver's event queue; the test on
            // `done` lets the last one through. With 10485760 bytes in all, the third full chunk
            // can report 3145728 / 10485760 = 0.3.
            if (clock.elapsed() >= kProgressIntervalMs || done >= total) {
                clock.restart();
                report(total > 1 ? double(done) / double(total) : double(done));
            }
        }
        if (!out.commit()) {
            job.error = QStringLiteral("保存素材副本失败：%1").arg(target);
            return;
        }
        job.completed.append(copyInProgress(target));
    }
    // Both lists share their indexes, because the loop above appends one name for each copy or
    // returns. QFile::rename does not overwrite, so a target that already exists fails the set.
    for (qsizetype i = 0; i < job.plan.copies.size(); ++i) {
        if (!QFile::rename(job.completed.at(i), job.plan.copies.at(i).target)) {
            job.error = QStringLiteral("保存素材副本失败：%1").arg(job.plan.copies.at(i).target);
            // The copies already renamed go with the rest.
            for (qsizetype k = 0; k < i; ++k)
                job.completed[k] = job.plan.copies.at(k).target;
            return;
        }
    }
}

} // namespace

// True means the close may go on, also when there was nothing to copy. The paths in `target` are
// switched to the copies only after the whole set has succeeded.
bool EditorController::copyProjectMedia(Project* target)
{
    const QJsonObject settings = target->library.value(QStringLiteral("projectSettings")).toObject();
    if (settings.value(QStringLiteral("importMode")).toString() != QStringLiteral("copy"))
        return true;
    if (m_doc.busy) {
        emit error(QStringLiteral("请等待素材导入完成后再关闭工程。"));
        return false;
    }
    if (m_doc.path.isEmpty() && !autoSave())
        return false;
    // Copies go to "Media" only: on a case-blind file system "media" is the same folder.
    const QString mediaDir = QFileInfo(m_doc.path).absolutePath() + QStringLiteral("/Media");
    if (!QDir().mkpath(mediaDir)) {
        emit error(QStringLiteral("无法创建工程素材目录。"));
        return false;
    }
    CopyJob job;
    job.plan = planMediaCopy(*target, mediaDir);
    if (!job.plan.missingPath.isEmpty()) {
        emit error(QStringLiteral("素材不存在，无法复制：%1").arg(job.plan.missingPath));
        return false;
    }
    if (job.plan.copies.isEmpty())
        return true;
    // Asked before the first byte: a full disk would otherwise stop the copy only at its end.
    if (!platform::roomFor(mediaDir, double(job.plan.totalBytes))) {
        emit error(QStringLiteral("磁盘空间不足，无法把素材复制到工程目录（约需 %1 MB）。请清理磁盘后再关闭。")
                       .arg(std::max(1.0, std::ceil(double(job.plan.totalBytes) / 1e6)), 0, 'f', 0));
        return false;
    }

    stopPlayback();
    const bool wasBusy = m_doc.busy;
    m_doc.copyingMedia = true;
    m_doc.busy = true;
    m_doc.copyProgress = 0.0;
    setStatus(QStringLiteral("正在复制素材到工程目录…"));
    emit taskChanged();
    QPointer<EditorController> self(this);
    // The worker uses `job` on this stack frame by reference, so this function must not read it or
    // return before wait() below has come back.
    QThread* worker = QThread::create([&job, self] {
        runCopy(job, [self](double progress) {
            // Queued to the controller's own thread, so the worker does not write to m_doc itself.
            QMetaObject::invokeMethod(
                self.data(),
                [self, progress] {
                    if (!self)
                        return;
                    self->m_doc.copyProgress = progress;
                    emit self->taskChanged();
                },
                Qt::QueuedConnection);
        });
    });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start(QThread::currentThread()->priority());
    // A worker that ends between this check and exec() still ends the loop: the loop object
    // belongs to this thread, so quit() arrives as a queued event.
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    m_doc.copyingMedia = false;
    m_doc.busy = wasBusy;
    emit taskChanged();

    if (!job.error.isEmpty()) {
        for (const QString& copy : std::as_const(job.completed))
            QFile::remove(copy);
        emit error(job.error);
        emit changed();
        return false;
    }
    adoptMediaCopies(*target, job.plan.copies);
    return true;
}

bool EditorController::finalizeProject()
{
    if (m_doc.copyingMedia)
        return false;
    if (!m_doc.editing)
        return true;
    cancelClipOperations();
    if (m_doc.closingWithoutSaving)
        return true;
    const Project before = m_doc.project;
    Project working = tidiedForClose(before);

    MediaCleanup cleanup;
    cleanup.deletedMediaPaths = m_importState.deletedMediaPaths;
    cleanup.earlier.append(before);
    for (const HistoryEntry& entry : m_doc.history.undoStack())
        cleanup.earlier.append(entry.project);
    for (const HistoryEntry& entry : m_doc.history.redoStack())
        cleanup.earlier.append(entry.project);
    // The file can name media that no state in memory does; those are candidates for deletion too.
    // A file that cannot be read adds nothing.
    Project onDisk;
    if (!m_doc.path.isEmpty() && tesk::loadProject(m_doc.path, onDisk))
        cleanup.earlier.append(onDisk);
    // Kept here with the paths from before the copy and again below with those after it, so an
    // original inside the project folder is not deleted for having been copied.
    cleanup.kept.append(working);

    if (!copyProjectMedia(&working))
        return false;
    bool copied = false;
    for (const Asset& asset : working.assets) {
        const Asset* old = before.asset(asset.id);
        if (old != nullptr && old->path != asset.path)
            copied = true;
    }
    cleanup.kept.append(working);

    m_doc.project = working;
    // A project that has not changed since its last save is not written again, so one on a
    // read-only or full disk can still be closed.
    const bool unchanged
        = m_doc.hasSavedState && !m_doc.path.isEmpty() && working == m_doc.saved && QFileInfo(m_doc.path).isFile();
    if (!unchanged && !autoSave()) {
        m_doc.project = before;
        emit closeSaveFailed(unsavableFolderText(QFileInfo(m_doc.path).absolutePath()));
        return false;
    }

    // After the save, which may have moved the project.
    cleanup.projectFile = m_doc.path;
    cleanup.listedProjects = m_projectLibrary.paths();
    const QStringList unused = mediaFilesToDelete(
        cleanup, [](const QString& path, Project& listed) { return tesk::loadProject(path, listed); });
    for (const QString& file : unused)
        QFile::remove(file);
    // Cleared only on success, so a failed close keeps the paths for the next attempt.
    m_importState.deletedMediaPaths.clear();
    if (copied) {
        QTimer::singleShot(0, this, [this] { emit taskCompleted(QStringLiteral("工程素材复制完成")); });
    }
    return true;
}

} // namespace tesk
