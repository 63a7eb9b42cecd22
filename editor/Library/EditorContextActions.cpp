/*
 * Turns action names into work on library assets and on the timeline selection. libraryAction and
 * selectionAction parse the name into a verb, refuse it when nothing is being edited or the
 * document is busy, and pass it to a helper. Edits such as renaming, grouping and pasting are made
 * on a copy and handed to commit, so a refusal leaves the project alone, while disableSelection
 * and addTimelineFromAssets write m_doc.project themselves. Relinking is spread over time:
 * startRelink sets m_doc.busy, and the probe's answer clears it in finishRelink or in the failure
 * handler.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Library/AssetDeletion.h"
#include "editor/Library/LibraryActions.h"
#include "editor/Selection/Clipboard.h"
#include "editor/Selection/SelectionActions.h"
#include "editor/Selection/SelectionSummary.h"
#include "platform/LocalFiles.h"

namespace tesk {

namespace {

const char kRevealFailed[] = "Windows 无法打开文件位置，请检查文件是否存在或系统安全软件的拦截记录。";
const char kEditRefused[] = "操作后片段发生重叠或属性超出范围，已保留原内容。";
const char kPasteRefused[] = "无法粘贴：片段数量或轨道数超出限制。";

} // namespace

bool EditorController::libraryAction(
    const QString& action, const QVariantList& indices, const QString& value, const QString& parentFolder)
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    const QList<int> chosen = libraryIndices(indices, m_doc.project.assets.size());
    // Guards the chosen.first() calls below: with no index or several, the && stops before first()
    // is reached.
    const bool one = chosen.size() == 1;
    switch (libraryVerb(action)) {
    case LibraryVerb::Reveal:
        return one && revealAsset(chosen.first());
    case LibraryVerb::Delete:
        // Takes the raw indices, because deleteAssets does its own conversion to asset ids.
        return deleteAssets(indices);
    case LibraryVerb::ClearUnused:
        // Another timeline that does not restore refuses the removal as a whole.
        return removeAssets(withDerivedAssets(m_doc.project, unusedAssetIds(m_doc.project)));
    case LibraryVerb::NewTimeline:
        return !chosen.isEmpty() && addTimelineFromAssets(chosen);
    case LibraryVerb::Rename: {
        // The rename is tried on a copy, so a refused name leaves the open project untouched.
        Project candidate = m_doc.project;
        return one && renameAsset(&candidate, chosen.first(), value)
            && commit(std::move(candidate), {}, EditCommit::besidePlayback());
    }
    case LibraryVerb::Relink:
    case LibraryVerb::RestoreSource:
        return one && startRelink(chosen.first(), value, libraryVerb(action) == LibraryVerb::RestoreSource);
    case LibraryVerb::MoveToFolder:
        return moveAssetsByVerb(chosen, value);
    case LibraryVerb::RenameFolder:
        return renameLibraryFolder(value, parentFolder);
    case LibraryVerb::DeleteFolder:
        return deleteLibraryFolder(value);
    case LibraryVerb::Folder:
        return addLibraryFolder(value, parentFolder, nullptr);
    case LibraryVerb::FolderFromSelection:
        // The pointer refers to a local list and is good only for the length of this call.
        return addLibraryFolder(value, parentFolder, &chosen);
    case LibraryVerb::Unknown:
        return false;
    }
    return false;
}

bool EditorController::libraryAction(const QString& action, const QVariantList& indices, const QString& value)
{
    return libraryAction(action, indices, value, {});
}

bool EditorController::libraryAction(const QString& action, const QVariantList& indices)
{
    return libraryAction(action, indices, {}, {});
}

// ---- Selection actions and the clipboards ----

bool EditorController::selectionAction(const QString& action, const QString& value)
{
    const SelectionVerb verb = selectionVerb(action);
    // Copied clips are what the paste shortcut pastes next, even when the copy is refused.
    if (verb == SelectionVerb::Copy || verb == SelectionVerb::Cut) {
        m_effects.keyframeClipboard = {};
        emit selectionChanged();
    }
    if (verb == SelectionVerb::Unknown || (selectionBusy() && !allowedWhileBusy(verb)))
        return false;
    if (!m_doc.editing || m_doc.busy)
        return false;
    const SelectionLists lists = m_selection.lists;
    // Paste is exempt because it takes its clips from m_doc.clipboard and needs nothing selected.
    if (lists.empty() && verb != SelectionVerb::Paste)
        return false;
    switch (verb) {
    case SelectionVerb::Paste:
        return pasteClips();
    case SelectionVerb::Copy:
        m_doc.clipboard = selectionProject();
        emit changed();
        return true;
    case SelectionVerb::Cut:
        // The clipboard is filled before the lock is tested, so cutting locked items still copies
        // them, then returns false with the clips left in place.
        m_doc.clipboard = selectionProject();
        emit changed();
        if (selectedItemsLocked())
            return false;
        return deleteSelectionChanged();
    case SelectionVerb::CopyProperties:
        return copySelectionProperties();
    case SelectionVerb::Compound:
        return createCompound(value);
    case SelectionVerb::Dissolve:
        return dissolveCompound();
    case SelectionVerb::Reveal:
    case SelectionVerb::Relink: {
        // Revealing needs exactly one clip or music clip; relinking has no such count here and
        // depends on selectedMediaAsset giving an id.
        if (verb == SelectionVerb::Reveal && lists.clips.size() + lists.audio.size() != 1)
            return false;
        const QString assetId = selectedMediaAsset(m_doc.project, lists);
        const int index = assetId.isEmpty() ? -1 : assetIndex(assetId);
        // The same action text is parsed a second time by libraryVerb, so both parsers have to
        // know these two verbs by the same name; otherwise the call ends as Unknown and returns
        // false.
        return index >= 0 && libraryAction(action, {index}, value, {});
    }
    case SelectionVerb::Delete:
        return deleteSelectionChanged();
    default:
        break;
    }
    // The lock test covers the verbs from here on. Copy, Cut, Delete and the others handled above
    // have returned already and must deal with locks on their own.
    const SelectionSummary info = selectionSummary();
    if (info.locked)
        return false;
    if (verb == SelectionVerb::Disable)
        return disableSelection();
    // The remaining verbs edit this copy, so one that gives up halfway leaves no trace in the open
    // project.
    Project working = m_doc.project;
    working.makeExplicit();
    switch (verb) {
    case SelectionVerb::Ungroup:
        if (!info.grouped)
            return false;
        setGroup(&working, lists, {});
        break;
    case SelectionVerb::Group:
        // Clips, music clips and texts count together: one clip and one text make 2 and may be
        // grouped, a single item may not.
        if (lists.clips.size() + lists.audio.size() + lists.texts.size() < 2)
            return false;
        // One fresh id is shared by the whole selection; the ungroup case passes an empty id
        // instead.
        setGroup(&working, lists, newId());
        break;
    case SelectionVerb::DetachAudio:
        if (!detachAudio(&working, lists.clips))
            return false;
        break;
    case SelectionVerb::Replace:
        if ((lists.clips.isEmpty() && lists.audio.isEmpty()) || !replaceAsset(&working, lists, value))
            return false;
        break;
    case SelectionVerb::PasteProperties:
        // propertiesCopied is set by a successful copySelectionProperties, so pasting before any
        // copy is refused without looking at the stored properties.
        if (!m_importState.propertiesCopied
            || !pasteProperties(&working, lists, m_importState.copiedProperties, info.filterOnly))
            return false;
        break;
    default:
        return false;
    }
    return commitSelectionEdit(std::move(working));
}

bool EditorController::selectionAction(const QString& action)
{
    return selectionAction(action, {});
}

bool EditorController::selectionActionAvailable(const QString& action) const
{
    return selectionVerb(action) != SelectionVerb::Unknown;
}

Project EditorController::selectionProject() const
{
    return tesk::selectionProject(m_doc.project, m_selection.lists);
}

bool EditorController::commitSelectionEdit(Project working)
{
    // A verb that changed nothing records no undo point.
    if (working == m_doc.project)
        return false;
    if (!working.valid()) {
        emit error(QString::fromUtf8(kEditRefused));
        return false;
    }
    return commit(std::move(working), {}, EditCommit().selecting([this] { m_transport.invalidateFrame(); }));
}

// Success is judged by comparing the project with a copy taken beforehand, so callers get true
// only when something really changed.
bool EditorController::deleteSelectionChanged()
{
    // A deletion refused on a locked lane, or because the magnet would move a busy clip, leaves
    // the project as it was, and says nothing.
    const Project before = m_doc.project;
    deleteSelected();
    return !(m_doc.project == before);
}

// Bypasses commit, so it must record the undo point itself, and do so before m_doc.project is
// replaced; afterwards the captured state would already hold the switched clips.
bool EditorController::disableSelection()
{
    Project working = m_doc.project;
    toggleEnabled(&working, m_selection.lists);
    // Switching clips on and off lets playback go on: the mix follows the new states.
    pushHistory(captureHistory());
    m_doc.project = std::move(working);
    const bool clips = !m_selection.lists.clips.isEmpty();
    // Selected clips count as sound as well as picture. A selection of texts alone gives false for
    // both flags, and previewChanged is then emitted here.
    const bool sound = clips || !m_selection.lists.audio.isEmpty();
    if (!sound && !m_selection.lists.texts.isEmpty())
        emit previewChanged();
    applyPlaybackStateChange(sound, clips);
    return true;
}

bool EditorController::copySelectionProperties()
{
    // Starts from the properties already held and works on a copy, so a refused copy keeps the
    // earlier clipboard intact.
    CopiedProperties properties = m_importState.copiedProperties;
    if (!copyProperties(m_doc.project, m_selection.lists, &properties))
        return false;
    m_importState.copiedProperties = std::move(properties);
    m_importState.propertiesCopied = true;
    emit changed();
    return true;
}

// Pastes at the playhead. An outcome other than Pasted ends silently, while a result that breaks
// the project's limits reports an error; both leave the project and the selection as they were.
bool EditorController::pasteClips()
{
    PastedClips pasted = pastedClips(m_doc.project, m_doc.clipboard, m_transport.playhead());
    if (pasted.outcome != PastedClips::Outcome::Pasted)
        return false;
    if (!pasted.project.valid()) {
        emit error(QString::fromUtf8(kPasteRefused));
        return false;
    }
    // The new indices are kept apart because pasted.project is moved into commit. With pasted
    // clips {4, 5} and no audio, the focus becomes clip 4 and music -1.
    const SelectionLists lists{pasted.clips, pasted.audio, pasted.texts};
    const bool committed
        = commit(std::move(pasted.project), QStringLiteral("已粘贴"), EditCommit().selecting([this, &lists] {
              m_transport.invalidateFrame();
              m_selection.lists = lists;
              m_selection.focus.selectedClip = lists.clips.isEmpty() ? -1 : lists.clips.constFirst();
              m_selection.focus.inspectedClip = m_selection.focus.selectedClip;
              m_selection.focus.selectedMusic = lists.audio.isEmpty() ? -1 : lists.audio.constFirst();
          }));
    if (committed)
        emit selectionChanged();
    return committed;
}

// Takes ownership of the manager. Passing null makes the next revealAsset create the desktop one.
void EditorController::useFileManager(std::unique_ptr<platform::FileManager> manager)
{
    m_fileManager = std::move(manager);
}

// The index must lie within the asset list, as it is not checked here. A missing file returns
// false quietly; a file manager that fails to show the file also raises an error.
bool EditorController::revealAsset(int index)
{
    // Only an existing regular file's place is handed on; the file itself is never opened.
    const QString file = platform::regularLocalFile(m_doc.project.assets.at(index).path);
    if (file.isEmpty())
        return false;
    if (!m_fileManager)
        m_fileManager = platform::desktopFileManager();
    if (m_fileManager->showFile(file))
        return true;
    emit error(QString::fromUtf8(kRevealFailed));
    return false;
}

bool EditorController::addTimelineFromAssets(const QList<int>& indices)
{
    const Project fallback = m_doc.project;
    if (!addTimeline())
        return false;
    Project candidate = m_doc.project;
    QVariantList assets;
    for (int index : indices)
        assets.append(index);
    // Planned on a copy, since the planner may alter its project even when it refuses. The result
    // must be placed, valid and savable before it replaces the open one.
    if (planPlacement(&candidate, assets, false, 0, 0, true).valid && candidate.valid()
        && unsavableEdit(candidate).isEmpty()) {
        m_doc.project = std::move(candidate);
        refreshPlayhead();
        emit changed();
        emit projectEntered();
        return true;
    }
    // The new timeline goes again with its undo point; the point it pushed out stays out.
    std::optional<HistoryEntry> before = m_doc.history.dropNewest();
    // If there is no undo entry to take back, the current state serves as the base; in both cases
    // the project inside it is replaced by the one saved at the start.
    HistoryEntry restored = before ? std::move(*before) : captureHistory();
    restored.project = fallback;
    restoreHistory(restored);
    return false;
}

// Returns true once the probe has been started, not once the media is relinked. The document stays
// busy until the probe completes or fails, which keeps the actions in this code that test
// m_doc.busy from changing the project meanwhile.
bool EditorController::startRelink(int index, const QString& value, bool restoreSource)
{
    const QString file = relinkFile(value);
    if (file.isEmpty())
        return false;
    const Asset asset = m_doc.project.assets.at(index);
    // A clip operation registered for the same asset blocks the relink, so the media is not
    // exchanged underneath it.
    for (const std::shared_ptr<ClipOperation>& op : std::as_const(m_operations.registry)) {
        if (op->assetId == asset.id)
            return false;
    }
    // Relinking is for missing media; restoring a source replaces a file that is there.
    if (!restoreSource && !platform::regularLocalFile(asset.path).isEmpty())
        return false;
    auto* probe = new MediaProbe(this);
    m_doc.busy = true;
    stopPlayback();
    // Captured by value in the handler, because this function has returned by the time the probe
    // answers; it also keeps the asset as it was before the relink.
    const RelinkRequest request{index, asset, restoreSource};
    connect(probe, &MediaProbe::completed, this, [this, probe, request](const Asset& probed, const QString& thumbnail) {
        finishRelink(probe, request, probed, thumbnail);
    });
    connect(probe, &MediaProbe::failed, this, [this, probe](const QString& message) {
        // Deferred deletion, since the probe is still emitting this signal.
        probe->deleteLater();
        m_doc.busy = false;
        emit error(message);
        emit changed();
    });
    probe->start(file, asset.id);
    emit changed();
    return true;
}

void EditorController::finishRelink(
    MediaProbe* probe, const RelinkRequest& request, const Asset& probed, const QString& thumbnail)
{
    probe->deleteLater();
    // Cleared ahead of the outcome check, so no return path leaves the document busy; those paths
    // emit changed to announce it.
    m_doc.busy = false;
    Project candidate;
    switch (relinkedProject(m_doc.project, request, probed, &candidate)) {
    case RelinkOutcome::AssetGone:
        emit changed();
        return;
    case RelinkOutcome::KindChanged:
        emit error(QStringLiteral("媒体类型及音频通道用途必须与原素材一致。"));
        emit changed();
        return;
    case RelinkOutcome::TooShort:
        emit error(QStringLiteral("新媒体过短，无法容纳现有时间线中的裁剪范围。"));
        emit changed();
        return;
    case RelinkOutcome::Relinked:
        break;
    }
    const QString id = request.before.id;
    // The thumbnail and the frame reset belong to the commit's callback, so a refused relink keeps
    // the old picture. id and thumbnail are captured by reference and have to outlive that
    // callback.
    const bool relinked = commit(std::move(candidate), QStringLiteral("已重新链接媒体，保留剪辑范围及属性"),
        EditCommit().selecting([this, &id, &thumbnail] {
            m_importState.batch.assetThumbnails.insert(id, thumbnail);
            m_transport.invalidateFrame();
            m_transport.forgetFrameKey();
        }));
    if (!relinked) {
        emit changed();
        return;
    }
    emit taskCompleted(QStringLiteral("媒体重新链接完成"));
}

} // namespace tesk
