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
    return !m_busy && (!m_project.assets.isEmpty() || !m_project.textTracks.isEmpty());
}

bool EditorController::isDirty() const
{
    if (!m_editing)
        return false;
    if (!m_hasSavedState)
        return true;
    return !(m_project == m_savedProject);
}

QString EditorController::status() const
{
    return translated(m_statusSource);
}

QString EditorController::autoSaveTime() const
{
    return m_lastAutoSave.isValid() ? m_lastAutoSave.toString(QStringLiteral("HH:mm:ss")) : QString();
}

bool EditorController::hasSelection() const
{
    return m_selected.focus.selectedClip >= 0 && m_selected.focus.selectedClip < m_project.clips.size();
}

qint64 EditorController::inPoint() const
{
    return hasSelection() ? m_project.clips.at(m_selected.focus.selectedClip).inMs : 0;
}

qint64 EditorController::outPoint() const
{
    return hasSelection() ? m_project.clips.at(m_selected.focus.selectedClip).outMs : 0;
}

QStringList EditorController::selectedTextIdList() const
{
    return m_selection.marqueeActive ? m_selection.marqueeTextIds : m_selected.lists.texts;
}

qint64 EditorController::previewPosition() const
{
    if (m_transport.isTrimPreviewActive())
        return m_transport.trimTime();
    if (m_transport.isAxisPreviewActive())
        return m_transport.axisTime();
    return m_transport.playhead();
}

qint64 EditorController::picturePosition() const
{
    return transport::pictureTime(previewPosition(), m_project.length());
}

bool EditorController::isPlaying() const
{
    if (m_transport.isAssetPreviewActive())
        return m_transport.sourcePlayer().playbackState() == QMediaPlayer::PlayingState;
    return m_transport.isPlaying();
}

QVariantMap EditorController::mainTrack() const
{
    const QPair<QString, int> track = m_project.mainTrack();
    return {{QStringLiteral("kind"), track.first}, {QStringLiteral("lane"), track.second}};
}

bool EditorController::primaryTrackAudio() const
{
    return m_project.mainTrack().first == QLatin1String("audio");
}

bool EditorController::canPasteClips() const
{
    return !m_clipboardProject.clips.isEmpty() || !m_clipboardProject.music.isEmpty()
        || !m_clipboardProject.texts.isEmpty();
}

void EditorController::setStatus(const QString& source)
{
    m_statusSource = source;
    emit changed();
}

void EditorController::restoreSelection()
{
    const RestoredSelection restored = restoredSelection(m_project, m_selected.focus);
    // The library asset is settled below, once the playhead is.
    const int asset = m_selected.focus.selectedAsset;
    m_selected = {restored.lists, restored.focus};
    m_selected.focus.selectedAsset = asset;
    m_text.liveTextEdit = false;

    stopPlayback();

    if (restored.keepPlayhead) {
        refreshPlayhead();
        // The clip under the playhead may move the library asset; a current music clip keeps its own.
        if (m_selected.focus.selectedMusic >= 0)
            m_selected.focus.selectedAsset = restored.focus.selectedAsset;
    } else {
        m_transport.setPlayhead(restored.position);
        m_selected.focus.selectedAsset = restored.focus.selectedAsset;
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
    return selectedSourceOf(m_project, m_selected.focus);
}

int EditorController::assetIndex(const QString& id) const
{
    return assetIndexOf(m_project, id);
}

qint64 EditorController::duration() const
{
    const Asset* asset = selectedSource();
    return asset ? asset->durationMs : 0;
}

QString EditorController::projectName() const
{
    if (!m_project.name.isEmpty())
        return m_project.name;
    if (!m_projectPath.isEmpty())
        return QFileInfo(m_projectPath).completeBaseName();
    return QStringLiteral("未命名作品");
}

qint64 EditorController::limitOf(const Project& target) const
{
    qint64 end = target.length();
    for (const MusicClip& clip : target.music)
        end = qMax(end, clip.startMs + clip.length());
    return end + kTimelineSlackMs;
}

qint64 EditorController::timelineLimit() const
{
    return limitOf(m_project);
}

void EditorController::selectAsset(int index)
{
    if (m_busy || index < 0 || index >= m_project.assets.size() || index == m_selected.focus.selectedAsset)
        return;
    m_selected.focus.selectedAsset = index;
    emit selectionChanged();
}

void EditorController::beginClipTransform()
{
    m_selection.groupTransformSnapshots.clear();
    m_transformDragActive = true;
    m_transformDragRecorded = false;
}

void EditorController::endClipTransform()
{
    if (m_text.liveTextEdit) {
        m_text.liveTextEdit = false;
        emit textPreviewChanged();
        emit textStyleChanged();
    }
    m_selection.groupTransformSnapshots.clear();
    const bool recorded = m_transformDragRecorded;
    m_transformDragActive = false;
    m_transformDragRecorded = false;
    if (recorded)
        emit changed();
}

void EditorController::pauseForPropertyEdit()
{
    if (isPlaying())
        stopPlayback();
}

void EditorController::setWindowMoving(bool moving)
{
    if (moving == m_mediaSuspended)
        return;
    m_mediaSuspended = moving;
    m_timelineMedia.setSuspended(moving);
    m_timelineMedia.setPlaybackActive(
        moving || m_transport.isPlaying() || m_transport.isAxisPreviewActive() || m_transport.isScrubbing());
}

void EditorController::revealExport()
{
    if (m_lastExportPath.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_lastExportPath).absolutePath()));
}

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
    return &m_windowAppearance;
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
    return &m_timelineTextModel;
}

SubtitleListModel* EditorController::subtitleListModelObject()
{
    return &m_subtitleListModel;
}

bool EditorController::isEditing() const
{
    return m_editing;
}

bool EditorController::isBusy() const
{
    return m_busy;
}

bool EditorController::isRecording() const
{
    return m_recording;
}

QVariantList EditorController::recentProjectList() const
{
    return m_recentProjects;
}

int EditorController::inspectedClipIndex() const
{
    return m_selected.focus.inspectedClip;
}

int EditorController::selectedClipIndex() const
{
    return m_selected.focus.selectedClip;
}

int EditorController::selectedMusicIndex() const
{
    return m_selected.focus.selectedMusic;
}

int EditorController::selectedAssetIndex() const
{
    return m_selected.focus.selectedAsset;
}

bool EditorController::isLibraryPreviewActive() const
{
    return m_libraryPreviewActive;
}

qint64 EditorController::timelineDuration() const
{
    return m_project.length();
}

int EditorController::canvasWidth() const
{
    return m_project.canvasWidth;
}

int EditorController::canvasHeight() const
{
    return m_project.canvasHeight;
}

double EditorController::frameRate() const
{
    return m_project.canvasFrameRate;
}

double EditorController::originalVolume() const
{
    return m_project.originalVolume;
}

QString EditorController::activeTimelineId() const
{
    return m_project.timelineId;
}

int EditorController::primaryVideoLane() const
{
    return m_project.primaryLane();
}

QString EditorController::currentToolMode() const
{
    return m_toolMode;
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
    return m_lastClips.list();
}

QAbstractListModel* EditorController::clipRows()
{
    return &m_lastClips;
}

QVariantList EditorController::musicClips() const
{
    return m_lastMusic.list();
}

QAbstractListModel* EditorController::musicRows()
{
    return &m_lastMusic;
}

bool EditorController::liveTextEdit() const
{
    return m_text.liveTextEdit;
}

void EditorController::appendSource()
{
    addSelectedAsset(false);
}

void EditorController::insertSource()
{
    addSelectedAsset(true);
}

const QMap<QString, QString>& EditorController::assetThumbnails() const
{
    return m_importBatch.assetThumbnails;
}

const QString& EditorController::openProjectPath() const
{
    return m_projectPath;
}

} // namespace tesk
