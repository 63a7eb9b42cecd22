/*
 * Takes the editor's project through creating, opening, saving, renaming, deleting and leaving.
 * Creating and opening first flush the code animation draft and save the current project, and they
 * give up if that save fails. saveTo writes a project file and makes its path the current one, and
 * installNewProject resets the editor around a fresh file. Closing and returning to the projects
 * run finalizeProject first and call leaveEditor only when it succeeded. The busy, editing and
 * recording flags decide which of these actions are accepted at a given moment.
 */
#include "agent/EditorAgent.h"
#include "codeanimation/CodeAnimations.h"
#include "editor/EditorController.h"
#include "media/LocalMediaSource.h"

#include "model/ProjectFile.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace tesk {

namespace {

constexpr int kNameLimit = 120;

bool isTeskFile(const QString& path)
{
    return path.endsWith(QStringLiteral(".tesk"), Qt::CaseInsensitive);
}

// "<name>", "<name> (2)", … : the first that names nothing in `parent`.
QString freeNameIn(const QString& parent, const QString& base)
{
    const QDir folder(parent);
    QString name = base;
    // Counting starts at 2 because the bare name is the first candidate, and a plain file blocks a
    // name as much as a folder does.
    for (int n = 2; folder.exists(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return name;
}

} // namespace

// Each step runs only if the one before it succeeded, and projectPath, savedProject and
// hasSavedState change only after all of them did. On failure the editor therefore keeps its
// former path and saved state, and the caller gets false after the error signal.
bool EditorController::saveTo(const QString& path, bool announce)
{
    QString message;
    QJsonObject written;
    bool ok = QDir().mkpath(QFileInfo(path).absolutePath());
    if (ok)
        ok = tesk::saveProject(path, project, &message, &written);
    if (ok)
        projectLibrary.noteWritten(path, written);
    if (ok)
        ok = projectLibrary.remember(path, message);
    if (!ok) {
        emit error(message.isEmpty() ? QStringLiteral("无法创建工程保存目录。") : message);
        return false;
    }
    recentProjects = projectLibrary.entries();
    // The former path is kept because clip operations are matched by it. Those started for this
    // project follow it to the new path, while operations of other projects keep theirs.
    const QString old = projectPath;
    for (const std::shared_ptr<ClipOperation>& operation : std::as_const(operations)) {
        if (operation && operation->projectPath == old)
            operation->projectPath = path;
    }
    projectPath = path;
    savedProject = project;
    hasSavedState = true;
    if (announce)
        statusSource = QStringLiteral("工程已自动保存");
    emit changed();
    return true;
}

// Expects that an empty project has already been written to `path`, which is why the empty project
// also becomes savedProject and hasSavedState is set without a save here.
void EditorController::installNewProject(const QString& path)
{
    // Operations and playback are ended before the project they work on is replaced below.
    cancelClipOperations();
    stopPlayback();
    audioPreview.invalidate();
    selectedMusic = -1;
    project = Project();
    savedProject = project;
    selectedClipIndices.clear();
    selectedAudioIndices.clear();
    importState.dropPending = false;
    transformDragActive = false;
    inspectedClip = -1;
    undoStack.clear();
    redoStack.clear();
    importBatch.assetThumbnails.clear();
    selectedAsset = -1;
    selectedClip = -1;
    toolMode = QStringLiteral("select");
    recentProjects = projectLibrary.entries();
    projectPath = path;
    editing = true;
    hasSavedState = true;
    lastAutoSave = QDateTime();
    restoreSelection();
}

void EditorController::newProject()
{
    if (recording)
        return;
    endAssetPreview();
    if (busy)
        return;
    // The draft is flushed ahead of the save so that its changes can still be part of what is
    // saved.
    if (codeAnimations != nullptr)
        codeAnimations->flushDraft();
    if (!saveCanonical(true, false))
        return;
    const QString path = projectLibrary.newPath(QString());
    QString message;
    bool ok = QDir().mkpath(QFileInfo(path).absolutePath());
    // The empty project is written and remembered before any editor state changes, so a failure
    // here leaves the open project as it was.
    if (ok)
        ok = tesk::saveProject(path, Project(), &message);
    if (ok)
        ok = projectLibrary.remember(path, message);
    if (!ok) {
        emit error(message.isEmpty() ? QStringLiteral("无法创建工程目录。") : message);
        return;
    }
    installNewProject(path);
    statusSource = QStringLiteral("新建工程 · 将媒体文件拖到素材区或时间线");
    emit changed();
    emit projectEntered();
}

void EditorController::openProject(const QUrl& url)
{
    if (recording)
        return;
    endAssetPreview();
    if (busy)
        return;
    importState.dropPending = false;
    importBatch.restoringAssetId.clear();
    importBatch.restoreCatalogTried = false;
    importBatch.restoreCatalogWait = false;
    if (codeAnimations != nullptr)
        codeAnimations->flushDraft();
    if (!saveCanonical(true, false))
        return;
    QString message;
    Project loaded;
    // loadProject runs only for a local file. For any other address the message stays empty and
    // the general text below is shown.
    if (url.isLocalFile() && tesk::loadProject(url.toLocalFile(), loaded, &message)) {
        cancelClipOperations();
        stopPlayback();
        connectBatchProbe();
        importBatch.firstImport = false;
        // From here newProject, openProject, saveProject and renameProject turn requests away
        // until busy is cleared; closeAndLeave does not test it and still gets through.
        busy = true;
        importBatch.openingProject = true;
        // The loaded project waits in batchProject while its assets are probed, so this method
        // itself does not replace the open project.
        batchProject = loaded;
        importBatch.openingPath = QFileInfo(url.toLocalFile()).absoluteFilePath();
        importBatch.batchAssets = loaded.assets;
        importBatch.batchIndex = 0;
        importBatch.batchFailures.clear();
        importBatch.batchThumbnails.clear();
        nextProbe();
        return;
    }
    emit error(message.isEmpty() ? QStringLiteral("请选择本地工程。") : message);
}

// Opens only a path that stands in the recent list, compared as an exact string; any other path is
// ignored without an error.
void EditorController::openRecentProject(const QString& path)
{
    for (const QVariant& entry : std::as_const(recentProjects)) {
        if (entry.toMap().value(QStringLiteral("path")).toString() == path) {
            openProject(QUrl::fromLocalFile(path));
            return;
        }
    }
}

// Puts the project into a folder of its own name. A chosen folder gets a new subfolder with a free
// name, and a chosen file name gets a folder around it.
void EditorController::saveProject(const QUrl& url)
{
    if (!editing || busy || !url.isLocalFile())
        return;
    const QString chosen = url.toLocalFile();
    QString target;
    if (QFileInfo(chosen).isDir()) {
        const QString base = QFileInfo(projectLibrary.newPath(projectName())).completeBaseName();
        // Unique in the chosen folder too, so no other project there is replaced.
        const QString name = freeNameIn(chosen, base);
        target = QDir(chosen).filePath(name + QLatin1Char('/') + name + QStringLiteral(".tesk"));
    } else {
        // For example, "/v/film" becomes "/v/film.tesk" and then "/v/film/film.tesk".
        // completeBaseName drops only the last suffix, so "film.v2.tesk" goes into the folder
        // "film.v2".
        const QString file = isTeskFile(chosen) ? chosen : chosen + QStringLiteral(".tesk");
        const QFileInfo info(file);
        target = QDir(info.absolutePath()).filePath(info.completeBaseName() + QLatin1Char('/') + info.fileName());
    }
    target = QFileInfo(target).absoluteFilePath();
    // An existing file is refused unless it is the current project's own, which may be saved over.
    if (QFileInfo::exists(target) && !platform::samePath(target, projectPath)) {
        emit error(QStringLiteral("目标位置已有同名工程，请换一个名称。"));
        return;
    }
    saveTo(target, true);
}

// Returns true without saving when the trimmed name is the present one, and false when the name is
// empty, the editor is busy or no project is being edited.
bool EditorController::renameProject(const QString& name)
{
    if (busy || !editing)
        return false;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        emit error(QStringLiteral("工程名称不能为空。"));
        return false;
    }
    if (trimmed == projectName())
        return true;
    // The new name has to be in the project before saveCanonical writes it, so the old one is kept
    // to be put back if the save fails.
    const QString oldName = project.name;
    project.name = trimmed.left(kNameLimit);
    const bool ok = saveCanonical(true, true);
    if (ok) {
        // History entries hold whole projects with their names. Without this, an undo after a
        // rename would bring the old name back.
        for (HistoryEntry& entry : undoStack)
            entry.project.name = project.name;
        for (HistoryEntry& entry : redoStack)
            entry.project.name = project.name;
    } else {
        project.name = oldName;
    }
    emit changed();
    return ok;
}

// Works only outside the editor, so a project cannot be deleted while it is being edited.
void EditorController::deleteProject(const QString& path)
{
    if (busy || editing)
        return;
    QString message;
    if (projectLibrary.remove(path, message)) {
        recentProjects = projectLibrary.entries();
        statusSource = QStringLiteral("工程已删除 · 原始素材已保留");
        emit changed();
        return;
    }
    emit error(message);
    emit changed();
}

// Returns true once the editor has been left. False means it is still open, either because a
// recording has to end first or because finalizing failed.
bool EditorController::closeAndLeave()
{
    if (codeAnimations != nullptr)
        codeAnimations->flushDraft();
    if (recording) {
        // The flag records that closing was asked for, since this call only stops the recorder and
        // returns.
        closeAfterRecording = true;
        recorder.stop();
        return false;
    }
    if (mediaProcess != nullptr) {
        // Disconnecting comes before the kill, so the end of the process no longer calls back into
        // the controller during closing.
        disconnect(mediaProcess, nullptr, this, nullptr);
        mediaProcess->kill();
        mediaProcess->deleteLater();
        mediaProcess = nullptr;
        importState.mediaProcessKind.clear();
    }
    const QList<MediaProbe*> probes = findChildren<MediaProbe*>(QString(), Qt::FindDirectChildrenOnly);
    for (MediaProbe* probe : probes) {
        // mediaProbe is not one of the probes to delete; it is cancelled further down, once
        // finalizing has succeeded.
        if (probe == &mediaProbe)
            continue;
        disconnect(probe, nullptr, this, nullptr);
        probe->cancel();
        probe->deleteLater();
    }
    if (!finalizeProject())
        return false;
    busy = false;
    mediaProbe.cancel();
    importBatch.batchAssets.clear();
    batchProject = Project();
    if (exportJob.running())
        exportJob.cancel();
    leaveEditor();
    return true;
}

// Unlike closeAndLeave, this refuses while the editor is busy instead of breaking off the running
// work.
bool EditorController::returnToProjects()
{
    if (busy)
        return false;
    const bool ok = finalizeProject();
    if (ok)
        leaveEditor();
    return ok;
}

// Leaves the editing state and the undo history in place, so after a true answer the project is
// still open with its playback stopped.
bool EditorController::prepareToClose()
{
    const bool ok = finalizeProject();
    if (ok)
        stopPlayback();
    return ok;
}

// Drops the undo history and the selections without saving anything, so callers run it only after
// finalizeProject returned true. The project and its path are not reset here.
void EditorController::leaveEditor()
{
    cancelMusicGeneration();
    cancelExportVerification();
    cancelClipOperations();
    autosaveTimer.stop();
    lastAutoSave = QDateTime();
    undoStack.clear();
    redoStack.clear();
    endAssetPreview();
    stopPlayback();
    audioPreview.invalidate();
    transport.previewReady = false;
    // Releases the file the player held.
    closeLocalMedia(*activePlayer);
    selectedClipIndices.clear();
    selectedAudioIndices.clear();
    editing = false;
    inspectedClip = -1;
    statusSource = QStringLiteral("工程已保存 · 可以随时继续创作");
    emit changed();
}

} // namespace tesk
