/*
 * Drives a queue of media files through the prober and then adopts the result as the current
 * project. importVideos copies the project into batchProject and fills importBatch; nextProbe, the
 * two probe handlers and scheduleNextProbe then pass control round until the queue is used up.
 * finishBatch places the media, checks the result and only then replaces `project`, so a rejected
 * batch leaves it as it was. The same path serves project opening, told apart by
 * importBatch.openingProject, and file drops, told apart by importState.dropPending. `busy` must
 * stay true throughout, because each step returns at once without it.
 */
#include "editor/EditorController.h"

#include "editor/Import/MediaSidecar.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include "app/UiLanguage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonValue>
#include <QSet>
#include <QTimer>

namespace tesk {

namespace {

constexpr int kAssetLimit = 128;

bool regularFile(const QString& path)
{
    return !platform::regularLocalFile(path).isEmpty();
}

} // namespace

void EditorController::connectBatchProbe()
{
    // The controller keeps one prober for all batches, so a second connection would handle every
    // result twice.
    if (importBatch.probeConnected)
        return;
    importBatch.probeConnected = true;
    connect(&mediaProbe, &MediaProbe::completed, this, &EditorController::onBatchProbeCompleted);
    connect(&mediaProbe, &MediaProbe::failed, this, &EditorController::onBatchProbeFailed);
}

void EditorController::importVideo(const QUrl& url)
{
    importVideos({url});
}

void EditorController::importVideos(const QList<QUrl>& urls)
{
    if (busy || urls.isEmpty())
        return;
    if (!editing) {
        newProject();
        if (!editing)
            return;
    }
    // Holds the library's files and grows with the queue, so a file listed twice in one call is
    // queued once.
    QSet<QString> keys;
    for (const Asset& asset : project.assets)
        keys.insert(platform::fileKey(asset.path));
    QList<Asset> queue;
    for (const QUrl& url : urls) {
        const QString local = url.isLocalFile() ? url.toLocalFile() : QString();
        // Returning here drops the whole request; nothing has been queued in importBatch yet.
        if (local.isEmpty() || !regularFile(local)) {
            emit error(QStringLiteral("请选择存在的本地视频文件。"));
            return;
        }
        const QString key = platform::fileKey(local);
        if (keys.contains(key))
            continue;
        keys.insert(key);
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
    // The sum may reach the limit but not pass it: 100 assets and 28 new files pass, 29 do not.
    if (queue.size() + project.assets.size() > kAssetLimit) {
        emit error(QStringLiteral("最多支持 128 份素材。"));
        return;
    }
    connectBatchProbe();
    stopPlayback();
    // Set before the first nextProbe, which would otherwise return without doing anything.
    busy = true;
    importBatch.openingProject = false;
    importBatch.firstImport = project.assets.isEmpty();
    // From here on results go into this copy, while `project` stays the state to fall back on and
    // to compare with.
    batchProject = project;
    importBatch.batchAssets = queue;
    importBatch.batchIndex = 0;
    importBatch.batchFailures.clear();
    importBatch.batchThumbnails.clear();
    nextProbe();
}

void EditorController::scheduleNextProbe()
{
    QTimer::singleShot(0, this, &EditorController::nextProbe);
}

void EditorController::nextProbe()
{
    // A timer set before the batch ended can still fire afterwards.
    if (!busy)
        return;
    // Skipped and failed entries advance the index as well, so the end is reached whatever the
    // single results were.
    if (importBatch.batchIndex >= importBatch.batchAssets.size()) {
        finishBatch();
        return;
    }
    const Asset entry = importBatch.batchAssets.at(importBatch.batchIndex);
    if (importBatch.openingProject) {
        const QJsonObject library = batchProject.library.value(entry.id).toObject();
        const bool exists = regularFile(entry.path);
        // For a missing file with a known resource the method returns without moving the index,
        // leaving the batch waiting on this entry. Without both resource fields the file is simply
        // skipped below.
        if (!exists) {
            const QString resourceId = library.value(QStringLiteral("resourceId")).toString();
            const QString resourceFile = library.value(QStringLiteral("resourceFile")).toString();
            if (!resourceId.isEmpty() && !resourceFile.isEmpty()) {
                // The resource side resumes the batch once the catalogue or the download is done.
                if (resources.entry(resourceId).isEmpty() && !importBatch.restoreCatalogTried) {
                    // The tried flag stops a resource the catalogue does not know from causing one
                    // sync after another; the next visit tries the download instead.
                    importBatch.restoreCatalogTried = true;
                    importBatch.restoreCatalogWait = true;
                    resources.sync();
                } else if (!importBatch.restoreCatalogWait && importBatch.restoringAssetId.isEmpty()) {
                    // Also marks a download as running, so a repeated call for this entry does not
                    // start a second one.
                    importBatch.restoringAssetId = entry.id;
                    resources.download(resourceId, library.value(QStringLiteral("resourceVersion")).toString());
                }
                return;
            }
        } else if (!entry.stillImage
            && (library.contains(QStringLiteral("resourceId")) || library.contains(QStringLiteral("sharedImportId")))) {
            QString thumbnail;
            // Reading the file again is avoided when its stored data is accepted; the index then
            // moves on as after a probe.
            if (trustedForOpening(entry.path, entry, &thumbnail)) {
                importBatch.batchThumbnails.insert(entry.id, thumbnail);
                ++importBatch.batchIndex;
                scheduleNextProbe();
                return;
            }
        }
        // Missing files and virtual assets have nothing to probe. They are not counted as failures
        // and so do not keep the project from opening.
        if (!exists || batchProject.virtualAsset(entry.id)) {
            ++importBatch.batchIndex;
            scheduleNextProbe();
            return;
        }
    }
    setStatus(QStringLiteral("正在读取素材 %1 / %2：%3")
                  .arg(importBatch.batchIndex + 1)
                  .arg(importBatch.batchAssets.size())
                  .arg(QFileInfo(entry.path).fileName()));
    // The id travels with the request, so the result can be matched to its asset in
    // onBatchProbeCompleted.
    mediaProbe.start(QFileInfo(entry.path).absoluteFilePath(), entry.id);
}

void EditorController::onBatchProbeCompleted(const Asset& probed, const QString& thumbnail)
{
    if (!busy)
        return;
    bool found = false;
    for (Asset& asset : batchProject.assets) {
        if (asset.id != probed.id)
            continue;
        // Assigning the probe result replaces every field; the generated mark, and the stored path
        // when opening, must survive that.
        const bool generated = asset.internalGenerated;
        const QString stored = asset.path;
        asset = probed;
        // An opening batch keeps the path as the project stores it.
        if (importBatch.openingProject)
            asset.path = stored;
        asset.internalGenerated = generated;
        found = true;
        break;
    }
    // Only files that were read become assets, so a failed import leaves no trace in the list.
    if (!found)
        batchProject.assets.append(probed);
    importBatch.batchThumbnails.insert(probed.id, thumbnail);
    ++importBatch.batchIndex;
    // Never re-enter the prober from inside its own signal.
    scheduleNextProbe();
}

void EditorController::onBatchProbeFailed(const QString& message)
{
    if (!busy)
        return;
    // The message is kept for the end, and the remaining files are still read.
    importBatch.batchFailures.append(message);
    ++importBatch.batchIndex;
    scheduleNextProbe();
}

void EditorController::placeImportedMedia()
{
    Project& target = batchProject;
    const bool first = importBatch.firstImport;
    // Visual files reach the main track only with the first import; afterwards the user's
    // arrangement is left alone and they stay in the library.
    if (first && !target.videoTrack.locked) {
        qint64 end = 0;
        for (int i = 0; i < target.clips.size(); ++i) {
            const Clip& clip = target.clips.at(i);
            end = qMax(end, target.startOf(i) + clip.outMs - clip.inMs);
        }
        const QList<Asset> assets = target.assets;
        for (const Asset& asset : assets) {
            if (asset.audioOnly)
                continue;
            Clip clip = makeClip(asset.id, 0, asset.durationMs);
            // In a positioned project each clip carries its own start: files of 2000 and 3000 ms
            // on an empty track start at 0 and 2000.
            if (target.positioned)
                clip.startMs = end;
            end += clip.outMs - clip.inMs;
            target.clips.append(clip);
        }
    }
    if (!target.audioTrack.locked) {
        // New audio follows the last end of all existing music, so it overlaps none of it.
        qint64 end = 0;
        for (const MusicClip& clip : target.music)
            end = qMax(end, clip.startMs + clip.outMs - clip.inMs);
        for (const Asset& entry : importBatch.batchAssets) {
            const Asset* asset = target.asset(entry.id);
            if (asset == nullptr || !asset->audioOnly)
                continue;
            qint64 length = asset->durationMs;
            const qint64 projectLength = target.length();
            // Audio that begins inside the project is cut at its end: from 7000 in a project of
            // 9000, a 5000 ms file keeps 2000. Audio beginning at or after the end is not cut.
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
        for (const Asset& asset : target.assets) {
            // An asset counts once its kind is on the timeline, so a kind kept out by a locked
            // track does not decide primaryTrackAudio.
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
    // The awaited clip will not arrive, and the id must not carry over into the next batch.
    importBatch.pendingSelectClipId.clear();
    statusSource = QStringLiteral("素材读取失败，当前工程已保留。");
    emit changed();
    emit error(importBatch.batchFailures.isEmpty() ? QStringLiteral("素材时长与工程片段不匹配。")
                                                   : importBatch.batchFailures.join(QStringLiteral("\n\n")));
}

void EditorController::finishBatch()
{
    mediaProbe.cancel();
    // Copied now because importState.dropPending is reset before the selection and playhead are
    // handled.
    const bool dropped = importState.dropPending;
    const bool opening = importBatch.openingProject;
    // A timeline drop is placed with the import; when it cannot be, the
    // files stay in the library and the reason follows the batch.
    QString dropFailure;
    if (dropped && importState.dropToTimeline && !opening) {
        // appendDropped may alter its target before refusing, so batchProject takes over the copy
        // only on success.
        Project placed = batchProject;
        if (appendDropped(&placed, &dropFailure))
            batchProject = placed;
    } else if (!dropped && !opening) {
        placeImportedMedia();
    }
    importState.dropPending = false;
    if (!opening) {
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
        for (const Asset& asset : batchProject.assets) {
            // Works only while `project` is the old one: an asset it does not know came with this
            // batch and gets the import time.
            if (project.asset(asset.id) != nullptr)
                continue;
            QJsonObject entry = batchProject.library.value(asset.id).toObject();
            entry.insert(QStringLiteral("imported"), now);
            batchProject.library.insert(asset.id, entry);
        }
        // Places a finished recording on a track of its own; for an opening it must not run.
        finishGeneratedMedia(&batchProject);
    } else {
        batchProject.clearEmptyTracks();
    }
    const qint64 keptPlayhead = timelinePosition;

    busy = false;
    // Opening demands that every probed file was readable, while an import goes on with the files
    // that were.
    if (!batchProject.valid() || (opening && !importBatch.batchFailures.isEmpty())) {
        failBatch();
        return;
    }
    if (opening) {
        QString message;
        // Done before any editor state changes, so a refusal leaves the previous project in place.
        if (!projectLibrary.remember(importBatch.openingPath, message)) {
            emit error(message);
            emit changed();
            return;
        }
        recentProjects = projectLibrary.entries();
        editing = true;
        importBatch.assetThumbnails.clear();
        audioPreview.invalidate();
        selectedMusic = -1;
        inspectedClip = -1;
        selectedClipIndices.clear();
        selectedAudioIndices.clear();
        // Both stacks describe the previous project and must not be applied to the opened one.
        undoStack.clear();
        redoStack.clear();
        projectPath = importBatch.openingPath;
        hasSavedState = true;
        lastAutoSave = QDateTime();
        project = batchProject;
        // The copy matches what was just opened, so there are no unsaved changes yet.
        savedProject = project;
        selectedClip = project.clips.isEmpty() ? -1 : 0;
    } else {
        // Each file read leaves an entry here, whether or not it has a picture, so empty means the
        // whole import failed.
        if (importBatch.batchThumbnails.isEmpty()) {
            failBatch();
            return;
        }
        // Comes before the assignment, while `project` still holds the state from before the
        // import.
        remember();
        project = batchProject;
        if (importBatch.firstImport)
            selectedClip = project.clips.isEmpty() ? -1 : 0;
    }
    // On import this adds to the known thumbnails; for an opening the map was emptied above.
    for (auto it = importBatch.batchThumbnails.cbegin(); it != importBatch.batchThumbnails.cend(); ++it)
        importBatch.assetThumbnails.insert(it.key(), it.value());
    if (dropped) {
        selectedClipIndices.clear();
        selectedAudioIndices.clear();
        // A drop leaves the playhead where the user had it instead of moving it with a restored
        // selection.
        timelinePosition = keptPlayhead;
        refreshPlayhead();
    } else {
        restoreSelection();
    }
    if (opening) {
        statusSource = QStringLiteral("工程已打开");
    } else {
        if (!importBatch.firstImport) {
            for (const Asset& entry : importBatch.batchAssets) {
                const int index = assetIndex(entry.id);
                // Takes the first file of the batch that really became an asset.
                if (index >= 0) {
                    selectedAsset = index;
                    break;
                }
            }
        }
        // Going backwards finds the newest music clip, because placed audio is appended to the
        // list.
        for (int i = project.music.size() - 1; i >= 0; --i) {
            if (importBatch.batchThumbnails.contains(project.music.at(i).assetId)) {
                selectedMusic = i;
                break;
            }
        }
        statusSource = QStringLiteral("素材已导入");
    }
    emit changed();
    if (!importBatch.pendingSelectClipId.isEmpty()) {
        const QString id = importBatch.pendingSelectClipId;
        // Emptied first, so a clip that is not found does not leave the request open.
        importBatch.pendingSelectClipId.clear();
        for (int i = 0; i < project.clips.size(); ++i) {
            if (project.clips.at(i).id == id) {
                selectedClip = i;
                selectedClipIndices = {i};
                emit selectionChanged();
                break;
            }
        }
    }
    if (opening)
        emit projectEntered();
    // A drop that could not be placed reports its reason in place of the success message, although
    // its files are in the library.
    if (!dropFailure.isEmpty())
        emit error(dropFailure);
    else if (importBatch.batchFailures.isEmpty())
        emit taskCompleted(translated(opening ? QStringLiteral("工程已打开") : QStringLiteral("素材已导入")));
    if (!importBatch.batchFailures.isEmpty()) {
        emit error(QStringLiteral("部分素材导入失败，其余素材已保留：\n")
            + importBatch.batchFailures.join(QStringLiteral("\n\n")));
    }
    // Comes last, after the recording has been imported and reported, and the flag is reset so
    // that it acts once.
    if (closeAfterRecording) {
        closeAfterRecording = false;
        closeEditor();
    }
}

} // namespace tesk
