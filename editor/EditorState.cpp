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
        return m_transport.state().trimPreviewTime;
    if (m_transport.isAxisPreviewActive())
        return m_transport.state().axisTime;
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

} // namespace tesk
