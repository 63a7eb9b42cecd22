/*
 * Answers the interface's questions about the editor from the document, selection, transport and
 * other state members, and holds a few small state changes. Most methods are plain reads that
 * neither cache nor signal. The methods with an order to respect are restoreSelection, which
 * rebuilds selection and playhead after the project has changed, and the pair beginClipTransform
 * and endClipTransform, which bracket a drag. Those that change state emit the signals themselves.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Selection/SelectionRestore.h"
#include "editor/Transport/PlayerDecisions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tesk {

// ---- Core state ----

bool EditorController::isReady() const
{
    // A project without assets is still ready if it has a text track.
    return !m_doc.busy && (!m_doc.project.assets.isEmpty() || !m_doc.project.textTracks.isEmpty());
}

bool EditorController::isDirty() const
{
    if (!m_doc.editing)
        return false;
    // A project with no saved state is dirty even when nothing was edited. After that the whole
    // project is compared with the saved copy, so undoing back to the saved content makes it clean
    // again.
    if (!m_doc.hasSavedState)
        return true;
    return !(m_doc.project == m_doc.saved);
}

QString EditorController::status() const
{
    // The stored text is the untranslated source, and translation happens on each read; statusText
    // returns the source itself.
    return translated(m_statusSource);
}

QString EditorController::autoSaveTime() const
{
    return m_autosave.last.isValid() ? m_autosave.last.toString(QStringLiteral("HH:mm:ss")) : QString();
}

bool EditorController::hasSelection() const
{
    // The index is checked at both ends: it can be negative for no selection, and inPoint and
    // outPoint rely on this check before they call at().
    return m_selection.focus.selectedClip >= 0 && m_selection.focus.selectedClip < m_doc.project.clips.size();
}

qint64 EditorController::inPoint() const
{
    // Zero is also a valid in point, so a caller that must tell it from no selection has to ask
    // hasSelection.
    return hasSelection() ? m_doc.project.clips.at(m_selection.focus.selectedClip).inMs : 0;
}

qint64 EditorController::outPoint() const
{
    return hasSelection() ? m_doc.project.clips.at(m_selection.focus.selectedClip).outMs : 0;
}

QStringList EditorController::selectedTextIdList() const
{
    // During a marquee drag the texts caught so far are reported; the stored selection is returned
    // again once the marquee is no longer active.
    return m_selectionGestures.marqueeActive ? m_selectionGestures.marqueeTextIds : m_selection.lists.texts;
}

qint64 EditorController::previewPosition() const
{
    // A trim preview outranks an axis preview, and both outrank the playhead. With a trim at 1200,
    // an axis preview at 3000 and the playhead at 5000, the result is 1200.
    if (m_transport.isTrimPreviewActive())
        return m_transport.trimTime();
    if (m_transport.isAxisPreviewActive())
        return m_transport.axisTime();
    return m_transport.playhead();
}

qint64 EditorController::picturePosition() const
{
    return transport::pictureTime(previewPosition(), m_doc.project.length());
}

bool EditorController::isPlaying() const
{
    // An asset preview runs on its own source player, so the timeline's playing state says nothing
    // about it.
    if (m_transport.isAssetPreviewActive())
        return m_transport.sourcePlayer().playbackState() == QMediaPlayer::PlayingState;
    return m_transport.isPlaying();
}

QVariantMap EditorController::mainTrack() const
{
    const QPair<QString, int> track = m_doc.project.mainTrack();
    return {{QStringLiteral("kind"), track.first}, {QStringLiteral("lane"), track.second}};
}

bool EditorController::primaryTrackAudio() const
{
    return m_doc.project.mainTrack().first == QLatin1String("audio");
}

bool EditorController::canPasteClips() const
{
    return !m_doc.clipboard.clips.isEmpty() || !m_doc.clipboard.music.isEmpty() || !m_doc.clipboard.texts.isEmpty();
}

void EditorController::setStatus(const QString& source)
{
    m_statusSource = source;
    emit changed();
}

void EditorController::restoreSelection()
{
    // Worked out from the old focus before m_selection is overwritten below.
    const RestoredSelection restored = restoredSelection(m_doc.project, m_selection.focus);
    // The library asset is settled below, once the playhead is.
    const int asset = m_selection.focus.selectedAsset;
    m_selection = {restored.lists, restored.focus};
    // Puts back the previous library asset, which the assignment above replaced, so that
    // refreshPlayhead starts from it and may then move it.
    m_selection.focus.selectedAsset = asset;
    m_text.liveTextEdit = false;

    // Playback ends before the playhead is refreshed or moved, so the position is not set under a
    // running player.
    stopPlayback();

    if (restored.keepPlayhead) {
        refreshPlayhead();
        // The clip under the playhead may move the library asset; a current music clip keeps its own.
        if (m_selection.focus.selectedMusic >= 0)
            m_selection.focus.selectedAsset = restored.focus.selectedAsset;
    } else {
        // The playhead has to move in this branch, and the library asset is set after it so that
        // the restored choice is the one that stays.
        m_transport.setPlayhead(restored.position);
        m_selection.focus.selectedAsset = restored.focus.selectedAsset;
        // Closing the player alone could leave its last picture on the monitor, so the frame is
        // blanked as well.
        if (restored.clearMonitor) {
            m_transport.activePlayer()->close();
            m_transport.blankFrame();
        }
    }

    emit changed();
    emit playheadChanged();
}

// ---- Small queries and drag grouping ----

const Asset* EditorController::selectedSource() const
{
    return selectedSourceOf(m_doc.project, m_selection.focus);
}

int EditorController::assetIndex(const QString& id) const
{
    return assetIndexOf(m_doc.project, id);
}

qint64 EditorController::duration() const
{
    // With no selected source the duration is 0 rather than an error.
    const Asset* asset = selectedSource();
    return asset ? asset->durationMs : 0;
}

QString EditorController::projectName() const
{
    // The stored name wins, then the file name without its last suffix: "trip.final.json" gives
    // "trip.final". A project with neither gets the fixed untitled name.
    if (!m_doc.project.name.isEmpty())
        return m_doc.project.name;
    if (!m_doc.path.isEmpty())
        return QFileInfo(m_doc.path).completeBaseName();
    return QStringLiteral("未命名作品");
}

qint64 EditorController::limitOf(const Project& target) const
{
    // Music is measured separately because it may run past the project's length. With a length of
    // 10000 and a music clip of 5000 starting at 8000, the end becomes 13000, and kTimelineSlackMs
    // is added on top.
    qint64 end = target.length();
    for (const MusicClip& clip : target.music)
        end = qMax(end, clip.startMs + clip.length());
    return end + kTimelineSlackMs;
}

qint64 EditorController::timelineLimit() const
{
    return limitOf(m_doc.project);
}

void EditorController::selectAsset(int index)
{
    // Choosing the asset that is already selected returns early, so selectionChanged is sent for
    // real changes only.
    if (m_doc.busy || index < 0 || index >= m_doc.project.assets.size() || index == m_selection.focus.selectedAsset)
        return;
    m_selection.focus.selectedAsset = index;
    emit selectionChanged();
}

// The recorded flag starts out false and is read at the end of the drag: if it is still false
// then, endClipTransform does not emit changed for the drag.
void EditorController::beginClipTransform()
{
    m_selectionGestures.groupTransformSnapshots.clear();
    m_canvas.transformDragActive = true;
    m_canvas.transformDragRecorded = false;
}

// May be called with no drag under way, as restoreHistory does; it then clears what is already
// clear and sends no signal.
void EditorController::endClipTransform()
{
    if (m_text.liveTextEdit) {
        m_text.liveTextEdit = false;
        emit textPreviewChanged();
        emit textStyleChanged();
    }
    m_selectionGestures.groupTransformSnapshots.clear();
    // Read before the flags are reset, and the signal follows the reset, so that handlers of
    // changed see the drag as over.
    const bool recorded = m_canvas.transformDragRecorded;
    m_canvas.transformDragActive = false;
    m_canvas.transformDragRecorded = false;
    if (recorded)
        emit changed();
}

void EditorController::pauseForPropertyEdit()
{
    // Leaves an idle player alone, which spares a property edit the effects of a needless stop.
    if (isPlaying())
        stopPlayback();
}

void EditorController::setWindowMoving(bool moving)
{
    if (moving == m_window.mediaSuspended)
        return;
    m_window.mediaSuspended = moving;
    m_timelineMedia.setSuspended(moving);
    // While the window moves, playback is reported as active whatever the transport is doing. When
    // the move ends, the same line recomputes the value from playing, axis preview and scrubbing.
    m_timelineMedia.setPlaybackActive(
        moving || m_transport.isPlaying() || m_transport.isAxisPreviewActive() || m_transport.isScrubbing());
}

void EditorController::revealExport()
{
    if (m_exportState.lastPath.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_exportState.lastPath).absolutePath()));
}

// This accessor and the ones below return addresses of members. The controller owns these objects,
// so callers must not delete them or use them after it is gone.
Preferences* EditorController::preferencesObject()
{
    return &m_preferences;
}

ResourceClient* EditorController::resourcesObject()
{
    return &m_resources;
}

TimelineMedia* EditorController::timelineMediaObject()
{
    return &m_timelineMedia;
}

WindowAppearance* EditorController::windowAppearanceObject()
{
    return &m_window.appearance;
}

ScrubPreview* EditorController::scrubPreviewObject()
{
    return &m_scrubPreview;
}

ExportJob* EditorController::exportJobObject()
{
    return &m_exportJob;
}

TimelineTextModel* EditorController::timelineTextModelObject()
{
    return &m_lists.texts;
}

SubtitleListModel* EditorController::subtitleListModelObject()
{
    return &m_lists.subtitles;
}

bool EditorController::isEditing() const
{
    return m_doc.editing;
}

bool EditorController::isBusy() const
{
    return m_doc.busy;
}

bool EditorController::isRecording() const
{
    return m_recording.active;
}

QVariantList EditorController::recentProjectList() const
{
    return m_lists.recentProjects;
}

int EditorController::inspectedClipIndex() const
{
    return m_selection.focus.inspectedClip;
}

int EditorController::selectedClipIndex() const
{
    return m_selection.focus.selectedClip;
}

int EditorController::selectedMusicIndex() const
{
    return m_selection.focus.selectedMusic;
}

int EditorController::selectedAssetIndex() const
{
    return m_selection.focus.selectedAsset;
}

bool EditorController::isLibraryPreviewActive() const
{
    return m_resourceState.libraryPreviewActive;
}

qint64 EditorController::timelineDuration() const
{
    return m_doc.project.length();
}

int EditorController::canvasWidth() const
{
    return m_doc.project.canvasWidth;
}

int EditorController::canvasHeight() const
{
    return m_doc.project.canvasHeight;
}

double EditorController::frameRate() const
{
    return m_doc.project.canvasFrameRate;
}

double EditorController::originalVolume() const
{
    return m_doc.project.originalVolume;
}

QString EditorController::activeTimelineId() const
{
    return m_doc.project.timelineId;
}

int EditorController::primaryVideoLane() const
{
    return m_doc.project.primaryLane();
}

QString EditorController::currentToolMode() const
{
    return toolModeName(m_timelineTools.toolMode);
}

double EditorController::audioLevelLeft() const
{
    return m_levelMeter.left();
}

double EditorController::audioLevelRight() const
{
    return m_levelMeter.right();
}

double EditorController::audioLevelDb() const
{
    // Takes the louder channel: -12 on the left and -6 on the right give -6.
    return qMax(m_levelMeter.left(), m_levelMeter.right());
}

bool EditorController::isExportVerifying() const
{
    return m_exportState.verification.pending();
}

const QString& EditorController::statusText() const
{
    return m_statusSource;
}

void EditorController::watchEditorWindow(QWindow* window)
{
    m_editorWindowWatch.watch(window);
}

quint64 EditorController::libraryPreviewGeneration() const
{
    return m_resourceState.libraryPreviewGeneration;
}

bool EditorController::clipExportActive() const
{
    return m_exportState.clipExportActive;
}

bool EditorController::canPasteProperties() const
{
    return m_importState.propertiesCopied;
}

const QStringList& EditorController::discardedMedia() const
{
    return m_importState.deletedMediaPaths;
}

QVariantList EditorController::clips() const
{
    // Hands out the rows as a list value, while clipRows exposes the same member as a live model;
    // musicClips and musicRows are paired in the same way.
    return m_lists.clips.list();
}

QAbstractListModel* EditorController::clipRows()
{
    return &m_lists.clips;
}

QVariantList EditorController::musicClips() const
{
    return m_lists.music.list();
}

QAbstractListModel* EditorController::musicRows()
{
    return &m_lists.music;
}

bool EditorController::liveTextEdit() const
{
    return m_text.liveTextEdit;
}

void EditorController::appendSource()
{
    // The flag is the whole difference between the two calls: false appends the selected asset,
    // true inserts it.
    addSelectedAsset(false);
}

void EditorController::insertSource()
{
    addSelectedAsset(true);
}

// Returns a reference to the live map, so a caller that needs the thumbnails as they are now has
// to copy them.
const QMap<QString, QString>& EditorController::assetThumbnails() const
{
    return m_importState.batch.assetThumbnails;
}

const QString& EditorController::openProjectPath() const
{
    return m_doc.path;
}

} // namespace tesk
