/*
 * Runs one batch of media through the prober, either to import files or to open a project.
 * importVideos or an opening fills the queue in m_importState.batch, nextProbe handles the entry
 * at batchIndex, and each probe result advances the index and schedules the next step until
 * finishBatch takes over. All results gather in m_doc.batch, a working copy, so m_doc.project
 * stays as it was until the batch is accepted. m_doc.busy marks a running batch: it keeps a second
 * import from starting and makes late timers and probe signals do nothing.
 */
#include "editor/EditorController.h"
#include "editor/Lifecycle/SaveFailure.h"

#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"
#include "services/MediaSidecar.h"

#include "app/UiLanguage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonValue>
#include <QSet>
#include <QTimer>

namespace tesk {

namespace {

// Counts the assets already held plus the new queue: with 120 in the project, 8 more files pass
// and 9 are refused as a whole.
constexpr int kAssetLimit = 128;

bool regularFile(const QString& path)
{
    return !platform::regularLocalFile(path).isEmpty();
}

} // namespace

void EditorController::connectBatchProbe()
{
    // Connecting twice would deliver each result twice and advance batchIndex past an unread file.
    if (m_importState.batch.probeConnected)
        return;
    m_importState.batch.probeConnected = true;
    connect(&m_mediaProbe, &MediaProbe::completed, this, &EditorController::onBatchProbeCompleted);
    connect(&m_mediaProbe, &MediaProbe::failed, this, &EditorController::onBatchProbeFailed);
}

void EditorController::importVideo(const QUrl& url)
{
    importVideos({url});
}

// All files are checked before any batch state changes, so one URL that is not an existing local
// file rejects the whole call. Files already in the library, or repeated in the call, are skipped
// without an error.
void EditorController::importVideos(const QList<QUrl>& urls)
{
    if (m_doc.busy || urls.isEmpty())
        return;
    if (!m_doc.editing) {
        newProject();
        if (!m_doc.editing)
            return;
    }
    QSet<QString> keys;
    for (const Asset& asset : m_doc.project.assets)
        keys.insert(platform::fileKey(asset.path));
    QList<Asset> queue;
    for (const QUrl& url : urls) {
        const QString local = url.isLocalFile() ? url.toLocalFile() : QString();
        if (local.isEmpty() || !regularFile(local)) {
            emit error(QStringLiteral("请选择存在的本地视频文件。"));
            return;
        }
        const QString key = platform::fileKey(local);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        // This record only carries the id and path to the prober; the asset that joins the project
        // is the one the probe returns.
        Asset record;
        record.id = newId();
        record.path = QFileInfo(local).absoluteFilePath();
        record.frameRate = 30.0;
        queue.append(record);
    }
    if (queue.isEmpty()) {
        setStatus(QStringLiteral("所选素材已在素材库中。"));
        return;
    }
    if (queue.size() + m_doc.project.assets.size() > kAssetLimit) {
        emit error(QStringLiteral("最多支持 128 份素材。"));
        return;
    }
    connectBatchProbe();
    stopPlayback();
    m_doc.busy = true;
    m_importState.batch.openingProject = false;
    // Must be read before results arrive, since it decides later whether visual files go onto the
    // main track.
    m_importState.batch.firstImport = m_doc.project.assets.isEmpty();
    m_doc.batch = m_doc.project;
    m_importState.batch.batchAssets = queue;
    m_importState.batch.batchIndex = 0;
    m_importState.batch.batchFailures.clear();
    m_importState.batch.batchThumbnails.clear();
    nextProbe();
}

void EditorController::scheduleNextProbe()
{
    // A zero timer runs the next step from the event loop, after the current signal handler has
    // returned.
    QTimer::singleShot(0, this, &EditorController::nextProbe);
}

void EditorController::nextProbe()
{
    if (!m_doc.busy)
        return;
    if (m_importState.batch.batchIndex >= m_importState.batch.batchAssets.size()) {
        finishBatch();
        return;
    }
    const Asset entry = m_importState.batch.batchAssets.at(m_importState.batch.batchIndex);
    if (m_importState.batch.openingProject) {
        const QJsonObject library = m_doc.batch.library.value(entry.id).toObject();
        const bool exists = regularFile(entry.path);
        // A missing file that names a resource is fetched again. The batch stops on this entry
        // without advancing the index, so the same entry is examined again when the batch resumes.
        if (!exists) {
            const QString resourceId = library.value(QStringLiteral("resourceId")).toString();
            const QString resourceFile = library.value(QStringLiteral("resourceFile")).toString();
            if (!resourceId.isEmpty() && !resourceFile.isEmpty()) {
                // The resource side resumes the batch once the catalogue or the download is done.
                if (m_resources.entry(resourceId).isEmpty() && !m_importState.batch.restoreCatalogTried) {
                    // The catalogue is asked for once per batch; if the entry is still unknown
                    // after that, the next visit goes on to the download. While a sync or a
                    // download is pending, neither branch starts another.
                    m_importState.batch.restoreCatalogTried = true;
                    m_importState.batch.restoreCatalogWait = true;
                    m_resources.sync();
                } else if (!m_importState.batch.restoreCatalogWait && m_importState.batch.restoringAssetId.isEmpty()) {
                    m_importState.batch.restoringAssetId = entry.id;
                    m_resources.download(resourceId, library.value(QStringLiteral("resourceVersion")).toString());
                }
                return;
            }
        } else if (!entry.stillImage
            && (library.contains(QStringLiteral("resourceId")) || library.contains(QStringLiteral("sharedImportId")))) {
            QString thumbnail;
            // A file accepted here keeps its stored asset data and skips the probe, needing only
            // its thumbnail.
            if (trustedForOpening(entry.path, entry, &thumbnail)) {
                m_importState.batch.batchThumbnails.insert(entry.id, thumbnail);
                ++m_importState.batch.batchIndex;
                scheduleNextProbe();
                return;
            }
        }
        // Skipped entries record no failure, so a project with missing media can still open.
        if (!exists || m_doc.batch.virtualAsset(entry.id)) {
            ++m_importState.batch.batchIndex;
            scheduleNextProbe();
            return;
        }
    }
    setStatus(QStringLiteral("正在读取素材 %1 / %2：%3")
                  .arg(m_importState.batch.batchIndex + 1)
                  .arg(m_importState.batch.batchAssets.size())
                  .arg(QFileInfo(entry.path).fileName()));
    m_mediaProbe.start(QFileInfo(entry.path).absoluteFilePath(), entry.id);
}

// An opening batch finds the asset by id and refreshes it in place, which keeps the asset order.
// An import has fresh ids, finds nothing and appends.
void EditorController::onBatchProbeCompleted(const Asset& probed, const QString& thumbnail)
{
    if (!m_doc.busy)
        return;
    bool found = false;
    for (Asset& asset : m_doc.batch.assets) {
        if (asset.id != probed.id)
            continue;
        // The probe result overwrites the whole asset, so values the project must keep are saved
        // first and put back.
        const bool generated = asset.internalGenerated;
        const QString stored = asset.path;
        asset = probed;
        // An opening batch keeps the path as the project stores it.
        if (m_importState.batch.openingProject)
            asset.path = stored;
        asset.internalGenerated = generated;
        found = true;
        break;
    }
    if (!found)
        m_doc.batch.assets.append(probed);
    m_importState.batch.batchThumbnails.insert(probed.id, thumbnail);
    ++m_importState.batch.batchIndex;
    // Never re-enter the prober from inside its own signal.
    scheduleNextProbe();
}

void EditorController::onBatchProbeFailed(const QString& message)
{
    // One unreadable file does not stop the batch; the collected messages are weighed in
    // finishBatch.
    if (!m_doc.busy)
        return;
    m_importState.batch.batchFailures.append(message);
    ++m_importState.batch.batchIndex;
    scheduleNextProbe();
}

// Puts imported files on the tracks of m_doc.batch. Visual files are placed only by the first
// import into a project without assets; later ones stay in the library. Audio files are placed by
// every plain import unless the audio track is locked.
void EditorController::placeImportedMedia()
{
    Project& target = m_doc.batch;
    const bool first = m_importState.batch.firstImport;
    if (first && !target.videoTrack.locked) {
        qint64 end = 0;
        for (int i = 0; i < target.clips.size(); ++i) {
            const Clip& clip = target.clips.at(i);
            end = qMax(end, target.startOf(i) + clip.length());
        }
        const QList<Asset> assets = target.assets;
        for (const Asset& asset : assets) {
            if (asset.audioOnly)
                continue;
            Clip clip = makeClip(asset.id, 0, asset.durationMs);
            // Only positioned projects store a start for main clips; otherwise the list order
            // gives the place.
            if (target.positioned)
                clip.startMs = end;
            end += clip.length();
            target.clips.append(clip);
        }
    }
    if (!target.audioTrack.locked) {
        qint64 end = 0;
        for (const MusicClip& clip : target.music)
            end = qMax(end, clip.startMs + clip.length());
        // Walks the batch rather than all assets, so audio imported earlier is not placed again.
        // Files that failed to probe have no asset and are passed over.
        for (const Asset& entry : m_importState.batch.batchAssets) {
            const Asset* asset = target.asset(entry.id);
            if (asset == nullptr || !asset->audioOnly)
                continue;
            qint64 length = asset->durationMs;
            const qint64 projectLength = target.length();
            // Audio is trimmed to end with the project: at length 10000 with music up to 4000, an
            // 8000 ms file keeps 6000. The next file starts at 10000 and keeps its full length.
            if (end < projectLength)
                length = qMin(length, projectLength - end);
            MusicClip clip;
            clip.id = newId();
            clip.assetId = asset->id;
            clip.startMs = end;
            clip.inMs = 0;
            clip.outMs = length;
            clip.volume = 0.5;
            clip.lane = 0;
            clip.enabled = true;
            target.music.append(clip);
            end += length;
        }
    }
    if (first) {
        // The first asset whose kind reached the timeline decides. If the list begins with audio
        // but the audio track is locked, that asset is passed over and a placed visual one gives
        // false.
        for (const Asset& asset : target.assets) {
            const bool placed = asset.audioOnly ? !target.music.isEmpty() : !target.clips.isEmpty();
            if (placed) {
                target.primaryTrackAudio = asset.audioOnly;
                break;
            }
        }
    }
}

void EditorController::failBatch()
{
    // Dropped here, or a later batch would select a clip meant for this one.
    m_importState.batch.pendingSelectClipId.clear();
    m_statusSource = QStringLiteral("素材读取失败，当前工程已保留。");
    emit changed();
    emit error(m_importState.batch.batchFailures.isEmpty()
            ? QStringLiteral("素材时长与工程片段不匹配。")
            : m_importState.batch.batchFailures.join(QStringLiteral("\n\n")));
}

void EditorController::finishBatch()
{
    m_mediaProbe.cancel();
    // Read before placeBatchMedia, which clears dropPending.
    const bool dropped = m_importState.dropPending;
    const bool opening = m_importState.batch.openingProject;
    const QString dropFailure = placeBatchMedia(dropped, opening);
    const qint64 keptPlayhead = m_transport.playhead();

    // Cleared ahead of the early returns, so a failed batch does not leave the editor blocked.
    m_doc.busy = false;
    // An opening is refused on any probe failure, an import only when the result is invalid or, as
    // checked further down, when no file could be read.
    if (!m_doc.batch.valid() || (opening && !m_importState.batch.batchFailures.isEmpty())) {
        failBatch();
        return;
    }
    if (opening) {
        if (!enterOpenedBatch())
            return;
    } else {
        // Every successful probe adds an entry, even with an empty thumbnail, so an empty map
        // means nothing was read.
        if (m_importState.batch.batchThumbnails.isEmpty()) {
            failBatch();
            return;
        }
        // Must run while m_doc.project still holds the state from before the import.
        remember();
        m_doc.project = m_doc.batch;
        if (m_importState.batch.firstImport)
            m_selection.focus.selectedClip = m_doc.project.clips.isEmpty() ? -1 : 0;
    }
    // Thumbnails of earlier assets remain after an import; an opening has already emptied the map
    // in enterOpenedBatch.
    for (auto it = m_importState.batch.batchThumbnails.cbegin(); it != m_importState.batch.batchThumbnails.cend(); ++it)
        m_importState.batch.assetThumbnails.insert(it.key(), it.value());
    if (dropped) {
        m_selection.lists.clips.clear();
        m_selection.lists.audio.clear();
        m_transport.setPlayhead(keptPlayhead);
        refreshPlayhead();
    } else {
        restoreSelection();
        // A sequential project's playhead moved to the current clip: the monitor shows its frame,
        // as the refresh of a positioned project does.
        if (!m_doc.project.positioned && !m_doc.project.clips.isEmpty())
            refreshPlayhead();
    }
    if (opening) {
        m_statusSource = QStringLiteral("工程已打开");
    } else {
        selectImportedMedia();
        m_statusSource = QStringLiteral("素材已导入");
    }
    emit changed();
    selectPendingClip();
    announceBatch(opening, dropFailure);
}

QString EditorController::placeBatchMedia(bool dropped, bool opening)
{
    // A timeline drop is placed with the import; when it cannot be, the
    // files stay in the library and the reason follows the batch.
    QString dropFailure;
    // A timeline drop is placed by appendDropped on a copy, a plain import by placeImportedMedia.
    // A drop onto the library places nothing.
    if (dropped && m_importState.dropToTimeline && !opening) {
        Project placed = m_doc.batch;
        if (appendDropped(&placed, &dropFailure))
            m_doc.batch = placed;
    } else if (!dropped && !opening) {
        placeImportedMedia();
    }
    m_importState.dropPending = false;
    if (opening) {
        m_doc.batch.clearEmptyTracks();
        return dropFailure;
    }
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    for (const Asset& asset : m_doc.batch.assets) {
        // m_doc.project is still the old project here, so assets it lacks are the ones this batch
        // added. Only they get an import time.
        if (m_doc.project.asset(asset.id) != nullptr)
            continue;
        // The entry is read, extended and written back, which keeps its other fields.
        QJsonObject entry = m_doc.batch.library.value(asset.id).toObject();
        entry.insert(QStringLiteral("imported"), now);
        m_doc.batch.library.insert(asset.id, entry);
    }
    finishGeneratedMedia(&m_doc.batch);
    return dropFailure;
}

bool EditorController::enterOpenedBatch()
{
    QString message;
    // The one step that can refuse comes first, so on failure the previous project and its state
    // are still untouched.
    if (!m_projectLibrary.remember(m_importState.batch.openingPath, message)) {
        emit error(message);
        emit changed();
        return false;
    }
    m_lists.recentProjects = m_projectLibrary.entries();
    m_doc.editing = true;
    m_importState.batch.assetThumbnails.clear();
    m_audioPreview.invalidate();
    m_selection.focus.selectedMusic = -1;
    m_selection.focus.inspectedClip = -1;
    m_selection.lists.clips.clear();
    m_selection.lists.audio.clear();
    m_doc.history.clear();
    m_doc.path = m_importState.batch.openingPath;
    m_doc.hasSavedState = true;
    m_autosave.last = QDateTime();
    m_doc.project = m_doc.batch;
    // Saved and current project start out equal, so the opened project counts as unchanged.
    m_doc.saved = m_doc.project;
    m_selection.focus.selectedClip = m_doc.project.clips.isEmpty() ? -1 : 0;
    // The previous project's playhead means nothing here.
    m_transport.setPlayhead(0);
    return true;
}

void EditorController::selectImportedMedia()
{
    if (!m_importState.batch.firstImport) {
        for (const Asset& entry : m_importState.batch.batchAssets) {
            // Files that failed to probe are not in the project, so the selection goes to the
            // first file that arrived.
            const int index = assetIndex(entry.id);
            if (index >= 0) {
                m_selection.focus.selectedAsset = index;
                break;
            }
        }
    }
    // Searched from the end, so the music clip added last wins when the batch brought several.
    for (int i = m_doc.project.music.size() - 1; i >= 0; --i) {
        if (m_importState.batch.batchThumbnails.contains(m_doc.project.music.at(i).assetId)) {
            m_selection.focus.selectedMusic = i;
            break;
        }
    }
}

void EditorController::selectPendingClip()
{
    if (m_importState.batch.pendingSelectClipId.isEmpty())
        return;
    // Cleared before the search, so the request is used once even if the clip is not found. The id
    // is looked up now because indices can change while a batch is placed.
    const QString id = m_importState.batch.pendingSelectClipId;
    m_importState.batch.pendingSelectClipId.clear();
    for (int i = 0; i < m_doc.project.clips.size(); ++i) {
        if (m_doc.project.clips.at(i).id == id) {
            m_selection.focus.selectedClip = i;
            m_selection.lists.clips = {i};
            emit selectionChanged();
            break;
        }
    }
}

void EditorController::announceBatch(bool opening, const QString& dropFailure)
{
    if (opening)
        emit projectEntered();
    // Said at once rather than at the first failed save: edits here cannot be kept in place.
    if (const QString unsavable = unsavableFolderText(QFileInfo(m_doc.path).absolutePath());
        opening && !unsavable.isEmpty())
        emit error(unsavable);
    if (!dropFailure.isEmpty())
        emit error(dropFailure);
    else if (m_importState.batch.batchFailures.isEmpty())
        emit taskCompleted(opening ? QStringLiteral("工程已打开") : QStringLiteral("素材已导入"));
    // Only imports get here with failures, since finishBatch sends an opening with failures to
    // failBatch.
    if (!m_importState.batch.batchFailures.isEmpty()) {
        // One paragraph per failure: the toast words the heading and each failure on its own.
        emit error(QStringLiteral("部分素材导入失败，其余素材已保留：\n%1")
                       .arg(m_importState.batch.batchFailures.join(QStringLiteral("\n\n"))));
    }
    if (m_recording.closeAfter) {
        // The flag is reset before closing, so the request is served once. Closing comes last,
        // when the recording has already joined the project.
        m_recording.closeAfter = false;
        closeEditor();
    }
}

} // namespace tesk
