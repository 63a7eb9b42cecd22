/*
 * Moves the editor between projects: creating, opening, saving elsewhere, renaming, deleting and
 * closing. Creating and opening first save the project that is open and give up if that fails, so
 * the switch happens only afterwards. A new project is installed at once, while an opened one
 * waits in m_doc.batch with m_doc.busy set until its assets have been probed. The ways out go
 * through finalizeProject(), and leaveEditor() then clears the editing state. m_doc.busy and
 * m_doc.editing decide which of these actions are accepted.
 */
#include "agent/EditorAgent.h"
#include "app/UiLanguage.h"
#include "codeanimation/CodeAnimations.h"
#include "editor/EditorController.h"
#include "editor/Lifecycle/LeftoverFiles.h"
#include "editor/Lifecycle/SaveFailure.h"

#include "model/ProjectFile.h"
#include "platform/PathIdentity.h"

#include <QDateTime>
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
    // Counting starts at 2 because the bare name is the first: with "Trip" and "Trip (2)" present,
    // the answer is "Trip (3)".
    const QDir folder(parent);
    QString name = base;
    for (int n = 2; folder.exists(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return name;
}

} // namespace

// Writes the project to `path` and makes that its file. Each step runs only if the one before it
// succeeded, and m_doc takes the new path and saved state after the last, so a failure leaves the
// project tied to its old file.
bool EditorController::saveTo(const QString& path, bool announce)
{
    QString message;
    QJsonObject written;
    bool ok = QDir().mkpath(QFileInfo(path).absolutePath());
    if (ok)
        ok = tesk::saveProject(path, m_doc.project, &message, &written);
    if (ok)
        m_projectLibrary.noteWritten(path, written, m_doc.project.length());
    if (ok)
        ok = m_projectLibrary.remember(path, message);
    if (!ok) {
        // The system's own text ("Read-only file system") tells a user little: the folder's
        // state says it plainly when it is the cause.
        const QString unsavable = unsavableFolderText(QFileInfo(path).absolutePath());
        emit error(!unsavable.isEmpty() ? unsavable
                : message.isEmpty()     ? QStringLiteral("无法创建工程保存目录。")
                                        : message);
        return false;
    }
    m_lists.recentProjects = m_projectLibrary.entries();
    const QString old = m_doc.path;
    // Clip operations find their project by its path, so those started under the old one move
    // along. On a first save the old path is empty, and operations begun without a file get theirs
    // here.
    for (const std::shared_ptr<ClipOperation>& operation : std::as_const(m_operations.registry)) {
        if (operation && operation->projectPath == old)
            operation->projectPath = path;
    }
    m_doc.path = path;
    m_doc.saved = m_doc.project;
    m_doc.hasSavedState = true;
    // The bar's save time is that of the file's last write, whichever save wrote it; the one
    // `changed` below announces it with the rest, since each costs every listener's walk.
    m_autosave.last = QDateTime::currentDateTime();
    if (announce)
        m_statusSource = QStringLiteral("工程已自动保存");
    emit changed();
    return true;
}

// Expects an empty project to have been written to `path` already, which is why m_doc.saved and
// hasSavedState are set without a save. Running work is stopped before the project it belongs to
// is replaced.
void EditorController::installNewProject(const QString& path)
{
    cancelClipOperations();
    dropPendingSpeedSettings();
    stopPlayback();
    m_audioPreview.invalidate();
    m_selection.focus.selectedMusic = -1;
    m_doc.project = Project();
    m_doc.saved = m_doc.project;
    m_selection.lists.clips.clear();
    m_selection.lists.audio.clear();
    m_importState.dropPending = false;
    m_canvas.transformDragActive = false;
    m_selection.focus.inspectedClip = -1;
    m_doc.history.clear();
    m_importState.batch.assetThumbnails.clear();
    m_selection.focus.selectedAsset = -1;
    m_selection.focus.selectedClip = -1;
    m_timelineTools.toolMode = ToolMode::Select;
    // The previous project's playhead means nothing here.
    m_transport.setPlayhead(0);
    m_lists.recentProjects = m_projectLibrary.entries();
    m_doc.path = path;
    m_doc.editing = true;
    m_doc.hasSavedState = true;
    // A null time, as this project has had no save of its own in the editor yet.
    m_autosave.last = QDateTime();
    restoreSelection();
}

void EditorController::newProject()
{
    if (m_recording.active)
        return;
    endAssetPreview();
    if (m_doc.busy)
        return;
    // Flushed before the save, so that whatever the draft puts into the project is still written.
    if (m_codeAnimation.controller != nullptr)
        m_codeAnimation.controller->flushDraft();
    if (!saveCanonical(true, false))
        return;
    // Named in the interface language: the name is the project's and stays as it was made.
    const QString path = m_projectLibrary.newPath(defaultProjectName(translated(QStringLiteral("新建工程 %1-%2"))));
    QString message;
    bool ok = QDir().mkpath(QFileInfo(path).absolutePath());
    // The empty file is written and listed before anything in the editor changes; if either step
    // fails, the previous project simply stays open.
    if (ok)
        ok = tesk::saveProject(path, Project(), &message);
    if (ok)
        ok = m_projectLibrary.remember(path, message);
    if (!ok) {
        emit error(message.isEmpty() ? QStringLiteral("无法创建工程目录。") : message);
        return;
    }
    installNewProject(path);
    m_statusSource = QStringLiteral("新建工程 · 将媒体文件拖到素材区或时间线");
    emit changed();
    emit projectEntered();
}

void EditorController::openProject(const QUrl& url)
{
    if (m_recording.active)
        return;
    endAssetPreview();
    if (m_doc.busy)
        return;
    m_importState.dropPending = false;
    m_importState.batch.restoringAssetId.clear();
    m_importState.batch.restoreCatalogTried = false;
    m_importState.batch.restoreCatalogWait = false;
    if (m_codeAnimation.controller != nullptr)
        m_codeAnimation.controller->flushDraft();
    if (!saveCanonical(true, false))
        return;
    QString message;
    Project loaded;
    // Loaded into a local first, so an unreadable file or a URL that is not local leaves the open
    // project in place. Without a message from the loader, the error below asks for a local
    // project.
    if (url.isLocalFile() && tesk::loadProject(url.toLocalFile(), loaded, &message)) {
        removeProjectLeftovers(QFileInfo(url.toLocalFile()).absolutePath(), QDateTime::currentDateTimeUtc());
        cancelClipOperations();
        dropPendingSpeedSettings();
        stopPlayback();
        connectBatchProbe();
        m_importState.batch.firstImport = false;
        // Stays set when this function returns. Until it is cleared, creating, opening, saving
        // elsewhere, renaming and deleting are refused.
        m_doc.busy = true;
        m_importState.batch.openingProject = true;
        m_doc.batch = loaded;
        m_importState.batch.openingPath = QFileInfo(url.toLocalFile()).absoluteFilePath();
        m_importState.batch.batchAssets = loaded.assets;
        m_importState.batch.batchIndex = 0;
        m_importState.batch.batchFailures.clear();
        m_importState.batch.batchThumbnails.clear();
        nextProbe();
        return;
    }
    emit error(message.isEmpty() ? QStringLiteral("请选择本地工程。") : message);
}

void EditorController::openRecentProject(const QString& path)
{
    for (const QVariant& entry : std::as_const(m_lists.recentProjects)) {
        if (entry.toMap().value(QStringLiteral("path")).toString() == path) {
            openProject(QUrl::fromLocalFile(path));
            return;
        }
    }
}

void EditorController::saveProject(const QUrl& url)
{
    if (!m_doc.editing || m_doc.busy || !url.isLocalFile())
        return;
    const QString chosen = url.toLocalFile();
    QString target;
    // Either way the project gets a folder of its own. With the base name "Trip" already taken in
    // "/v", choosing that folder gives "/v/Trip (2)/Trip (2).tesk"; choosing the file "/v/film"
    // gives "/v/film/film.tesk".
    if (QFileInfo(chosen).isDir()) {
        const QString base = QFileInfo(m_projectLibrary.newPath(projectName())).completeBaseName();
        // Unique in the chosen folder too, so no other project there is replaced.
        const QString name = freeNameIn(chosen, base);
        target = QDir(chosen).filePath(name + QLatin1Char('/') + name + QStringLiteral(".tesk"));
    } else {
        const QString file = isTeskFile(chosen) ? chosen : chosen + QStringLiteral(".tesk");
        const QFileInfo info(file);
        target = QDir(info.absolutePath()).filePath(info.completeBaseName() + QLatin1Char('/') + info.fileName());
    }
    target = QFileInfo(target).absoluteFilePath();
    // An existing target is accepted only when it is the open project's own file, which a save may
    // overwrite.
    if (QFileInfo::exists(target) && !platform::samePath(target, m_doc.path)) {
        emit error(QStringLiteral("目标位置已有同名工程，请换一个名称。"));
        return;
    }
    saveTo(target, true);
}

bool EditorController::renameProject(const QString& name)
{
    if (m_doc.busy || !m_doc.editing)
        return false;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        emit error(QStringLiteral("工程名称不能为空。"));
        return false;
    }
    if (trimmed == projectName())
        return true;
    // The name is set before the save so that the save carries it, and put back if the save fails.
    // `changed` goes out in both cases, so a view showing the rejected name can return to the old
    // one.
    const QString oldName = m_doc.project.name;
    m_doc.project.name = trimmed.left(kNameLimit);
    const bool ok = saveCanonical(true, true);
    if (ok)
        m_doc.history.renameProject(m_doc.project.name);
    else
        m_doc.project.name = oldName;
    emit changed();
    return ok;
}

void EditorController::deleteProject(const QString& path)
{
    if (m_doc.busy || m_doc.editing)
        return;
    QString message;
    if (m_projectLibrary.remove(path, message)) {
        m_lists.recentProjects = m_projectLibrary.entries();
        m_statusSource = QStringLiteral("工程已删除 · 原始素材已保留");
        emit changed();
        return;
    }
    emit error(message);
    emit changed();
}

// Closing finalises the project first; the editor stays open when that fails.
bool EditorController::closeEditor()
{
    if (m_codeAnimation.controller != nullptr)
        m_codeAnimation.controller->flushDraft();
    // The recorder has to stop first, so this call answers false and leaves the wish to close in
    // closeAfter.
    if (m_recording.active) {
        m_recording.closeAfter = true;
        m_recording.recorder.stop();
        return false;
    }
    if (m_importState.mediaProcess != nullptr) {
        // Disconnected before the kill, so the end of the process is not handled here as an
        // ordinary result.
        disconnect(m_importState.mediaProcess, nullptr, this, nullptr);
        m_importState.mediaProcess->kill();
        m_importState.mediaProcess->deleteLater();
        m_importState.mediaProcess = nullptr;
        m_importState.mediaProcessKind.clear();
    }
    const QList<MediaProbe*> probes = findChildren<MediaProbe*>(QString(), Qt::FindDirectChildrenOnly);
    for (MediaProbe* probe : probes) {
        // This probe is a member and not a heap object, so deleteLater() must not reach it. It is
        // cancelled below, once finalising has succeeded.
        if (probe == &m_mediaProbe)
            continue;
        disconnect(probe, nullptr, this, nullptr);
        probe->cancel();
        probe->deleteLater();
    }
    if (!finalizeProject())
        return false;
    // Finalising can succeed in the middle of an import or an opening, so the batch they were
    // working on is dropped here.
    m_doc.busy = false;
    m_mediaProbe.cancel();
    m_importState.batch.batchAssets.clear();
    m_doc.batch = Project();
    if (m_exportJob.running())
        m_exportJob.cancel();
    leaveEditor();
    return true;
}

bool EditorController::returnToProjects()
{
    if (m_doc.busy)
        return false;
    const bool ok = finalizeProject();
    if (ok)
        leaveEditor();
    return ok;
}

// Finalises without leaving the editor: m_doc.editing stays set and the selection and history
// remain.
bool EditorController::prepareToClose()
{
    const bool ok = finalizeProject();
    if (ok)
        stopPlayback();
    return ok;
}

// Call only after finalizeProject() has succeeded, since the undo history is lost here. Once
// m_doc.editing is false, a further finalisation returns true without doing anything.
void EditorController::leaveEditor()
{
    cancelMusicGeneration();
    cancelExportVerification();
    cancelClipOperations();
    dropPendingSpeedSettings();
    m_autosave.timer.stop();
    m_autosave.last = QDateTime();
    m_doc.history.clear();
    endAssetPreview();
    stopPlayback();
    m_audioPreview.invalidate();
    m_transport.blankFrame();
    // Releases the file the player held.
    m_transport.activePlayer()->close();
    m_selection.lists.clips.clear();
    m_selection.lists.audio.clear();
    m_doc.editing = false;
    m_selection.focus.inspectedClip = -1;
    m_statusSource = QStringLiteral("工程已保存 · 可以随时继续创作");
    emit changed();
}

bool EditorController::closeWithoutSaving()
{
    if (!m_doc.editing)
        return true;
    // Makes finalizeProject() return before it tidies, copies, saves or deletes anything. The flag
    // covers this one call and is reset whether or not the editor closed.
    m_doc.closingWithoutSaving = true;
    const bool closed = closeEditor();
    m_doc.closingWithoutSaving = false;
    return closed;
}

} // namespace tesk
