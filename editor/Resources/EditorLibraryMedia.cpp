/*
 * Brings library items into the project, as timeline clips or as previews. A request is queued as
 * a LibraryUse and handed to m_resources.prepareMedia; libraryMediaReady or libraryMediaFailed
 * takes the matching uses off the queue, and finishLibraryMedia commits the asset. The project or
 * timeline can change in between, so each use records the ones it was made for and is compared
 * with the current ones. useLocalResource sends audio and video down the same path and copies
 * other kinds on a worker thread.
 */
#include "editor/EditorController.h"
#include "editor/Resources/LibraryMedia.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <memory>

namespace tesk {

namespace {

// An import batch holds the editor busy for a moment: a completion waits this long and asks again.
constexpr int kBusyRetryMs = 30;

} // namespace

bool EditorController::saveBeforeLibraryUse()
{
    // Library items are copied beside the project or remembered by it: a project without a file,
    // or one lying loose in the projects home, gets its own folder first.
    const bool loose = m_doc.path.isEmpty()
        || platform::samePath(QDir::cleanPath(QFileInfo(m_doc.path).absolutePath()),
            QDir::cleanPath(QFileInfo(m_projectLibrary.root()).absoluteFilePath()));
    // A project in its own folder passes without being saved; otherwise the result is that of
    // autoSave, and addLibraryMedia stops on false.
    return !loose || autoSave();
}

QString EditorController::libraryItemName(const QString& id, bool local) const
{
    if (local)
        return m_resources.importEntry(id).value(QStringLiteral("name")).toString();
    return m_resources.name(m_resources.selectedManifest(id));
}

void EditorController::addLibraryMedia(const QString& id, bool local, qlonglong time, int lane)
{
    if (!m_doc.editing || !saveBeforeLibraryUse())
        return;
    // Filled only after the save, which can give the project a new path; a use holding the old
    // path would no longer match when its media is ready.
    LibraryUse use;
    use.itemId = id;
    use.projectPath = m_doc.path;
    use.timelineId = m_doc.project.timelineId;
    use.local = local;
    use.time = time;
    use.lane = lane;
    // The client answers an item that is ready during the call, so the request is queued first.
    m_resourceState.libraryMedia.pending.append(use);
    m_resources.prepareMedia(id, local);
}

void EditorController::previewLibraryMedia(const QString& id, bool local)
{
    if (!m_doc.editing)
        return;
    stopPlayback();
    m_resources.stopPreview();
    LibraryMediaState& media = m_resourceState.libraryMedia;
    // A new preview replaces the ones still queued.
    dropLibraryPreviews(media.pending);
    LibraryUse use;
    use.itemId = id;
    use.projectPath = m_doc.path;
    use.timelineId = m_doc.project.timelineId;
    use.local = local;
    use.preview = true;
    // The raised serial covers previews that have already left the queue, for instance one waiting
    // for its busy retry: finishLibraryMedia passes the latest serial to the check.
    use.previewSerial = ++media.previewSerial;
    media.pending.append(use);
    m_resources.prepareMedia(id, local);
}

void EditorController::libraryMediaReady(const QString& id, bool local)
{
    // Several uses may wait for the same item, for example a preview and an insertion; one answer
    // finishes them all.
    for (const LibraryUse& use : takeLibraryUses(m_resourceState.libraryMedia.pending, id, local))
        finishLibraryMedia(use);
}

void EditorController::libraryMediaFailed(const QString& id, bool local, const QString& message)
{
    bool concernsUs = false;
    // The uses leave the queue whatever project they belong to, but the error is shown once, and
    // only if one was made for the project and timeline now open.
    for (const LibraryUse& use : takeLibraryUses(m_resourceState.libraryMedia.pending, id, local))
        concernsUs = concernsUs || (use.projectPath == m_doc.path && use.timelineId == m_doc.project.timelineId);
    if (concernsUs)
        emit error(message);
}

void EditorController::finishLibraryMedia(const LibraryUse& use)
{
    // Read anew on each call, so a retry notices a project that was closed or switched while it
    // waited.
    const LibraryMediaNow now{
        m_doc.editing, m_doc.path, m_doc.project.timelineId, m_resourceState.libraryMedia.previewSerial};
    if (!libraryUseCurrent(use, now))
        return;
    if (m_doc.busy) {
        // `use` is captured by value because the caller's object is gone when the timer fires.
        // With `this` as context, the retry is dropped if the controller is destroyed.
        QTimer::singleShot(kBusyRetryMs, Qt::PreciseTimer, this, [this, use] { finishLibraryMedia(use); });
        return;
    }
    const Asset prepared = m_resources.mediaAsset(use.itemId, use.local);
    if (prepared.id.isEmpty() || !QFileInfo(prepared.path).isFile())
        return;
    Project copy = m_doc.project;
    // The index refers to copy.assets, which may hold an asset the open project does not have yet.
    const int index = libraryMediaAsset(copy, prepared);
    if (index < 0) {
        emit error(QStringLiteral("最多支持 128 份素材。"));
        return;
    }
    const QString assetId = copy.assets.at(index).id;
    LibraryMediaOrigin origin;
    origin.name = libraryItemName(use.itemId, use.local);
    origin.local = use.local;
    origin.itemId = use.itemId;
    if (!use.local) {
        const QJsonObject manifest = m_resources.selectedManifest(use.itemId);
        origin.resourceVersion = manifest.value(QStringLiteral("version")).toString();
        origin.resourceFile
            = manifest.value(QStringLiteral("definition")).toObject().value(QStringLiteral("file")).toString();
    }
    // The origin goes into the same copy as the asset, so one commit brings in both.
    writeLibraryMediaEntry(copy, assetId, origin);
    if (!use.preview) {
        // Planned after the asset is in the copy, because the plan refers to it by index. If the
        // plan is invalid, the return drops the copy and the project does not keep an unused
        // asset.
        const LibraryMediaPlace place = libraryMediaPlace(copy, copy.assets.at(index), use.time, use.lane);
        const PlacementPlan plan = planPlacement(&copy, {index}, false, place.time, place.lane, true);
        if (!plan.valid) {
            emit error(plan.error);
            return;
        }
    }
    // A preview adds the hidden asset without an undo point; an insertion is one step.
    EditCommit how = use.preview ? EditCommit().unrecorded().refreshing(EditCommit::Refresh::Nothing)
                                 : EditCommit().selecting([this] { clearClipSelection(); });
    if (!commit(std::move(copy), {}, how.announcing(EditCommit::Announce::Caller)))
        return;
    // Done only after the commit succeeded, so a refused edit does not retain the import.
    if (use.local)
        m_resources.retainImport(use.itemId);
    const QString thumbnail
        = m_resources.media(use.itemId, use.local).value(QStringLiteral("thumbnail")).toUrl().toLocalFile();
    if (!thumbnail.isEmpty())
        m_importState.batch.assetThumbnails.insert(assetId, thumbnail);
    // The commit has made the copy the open project, so `index` is now valid for previewAsset. The
    // commit left the announcing to this method, hence the signal here.
    if (use.preview) {
        previewAsset(index);
        emit changed();
        return;
    }
    setStatus(QStringLiteral("素材已加入时间线"));
}

QVariantMap EditorController::libraryMediaPlacement(
    const QString& id, bool local, qlonglong time, int lane, double pixelsPerSecond) const
{
    const Asset asset = m_resources.mediaAsset(id, local);
    // An empty id means there is no prepared asset to place; the answer then holds only the valid
    // flag.
    if (asset.id.isEmpty() || lane < -99 || m_doc.busy || !m_doc.editing)
        return {{QStringLiteral("valid"), false}};
    // Only computes where the item would land; nothing is queued or committed.
    return libraryMediaPlan(m_doc.project, asset, playhead(), time, lane, pixelsPerSecond, libraryItemName(id, local),
        placementContext(false))
        .toMap();
}

void EditorController::useLocalResource(const QString& path, const QString& kind)
{
    // Audio and video must already be among the imports, found by an exact path match. Without a
    // match nothing happens.
    if (kind == QLatin1String("audio") || kind == QLatin1String("video")) {
        for (const QVariant& row : m_resources.imports(kind)) {
            const QVariantMap entry = row.toMap();
            if (entry.value(QStringLiteral("path")).toString() == path) {
                addLibraryMedia(entry.value(QStringLiteral("id")).toString(), true, -1, -1);
                return;
            }
        }
        return;
    }
    if (!m_doc.editing || !autoSave())
        return;
    // Read after autoSave, which may set the path; the copy's target folder is derived from it.
    const QString projectPath = m_doc.path;
    const QString timelineId = m_doc.project.timelineId;
    const QString folder = QFileInfo(projectPath).absolutePath();
    const QString target = localResourceTarget(folder, path, newId());
    // Written by the worker before its thread finishes, read here after `finished`.
    auto copied = std::make_shared<bool>(false);
    // Everything is captured by value, because this method returns while the worker is still
    // copying.
    QThread* worker
        = QThread::create([path, target, folder, copied] { *copied = copyLocalResource(path, target, folder); });
    // With `this` as context, the handler runs in the controller's thread, where editing the
    // project is allowed, and not at all once the controller is gone.
    connect(worker, &QThread::finished, this, [this, copied, projectPath, timelineId, kind, target] {
        if (!*copied) {
            emit error(QStringLiteral("无法复制本地资源"));
            return;
        }
        // A copy that finishes in another project or timeline stays where it is, unused.
        if (projectPath != m_doc.path || timelineId != m_doc.project.timelineId)
            return;
        if (kind == QLatin1String("sticker"))
            addGraphicClip(QStringLiteral("sticker"), QUrl::fromLocalFile(target), -1);
    });
    // The thread object has no parent, so it is released here once it has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace tesk
