#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Selection/SelectionModel.h"
#include "media/LocalMediaSource.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tesk {

// ---- Core state ----

bool EditorController::isReady() const
{
    return !busy && (!project.assets.isEmpty() || !project.textTracks.isEmpty());
}

bool EditorController::isDirty() const
{
    if (!editing)
        return false;
    if (!hasSavedState)
        return true;
    return !(project == savedProject);
}

QString EditorController::status() const
{
    return translated(statusSource);
}

QString EditorController::autoSaveTime() const
{
    return lastAutoSave.isValid() ? lastAutoSave.toString(QStringLiteral("HH:mm:ss")) : QString();
}

bool EditorController::hasSelection() const
{
    return selectedClip >= 0 && selectedClip < project.clips.size();
}

qint64 EditorController::inPoint() const
{
    return hasSelection() ? project.clips.at(selectedClip).inMs : 0;
}

qint64 EditorController::outPoint() const
{
    return hasSelection() ? project.clips.at(selectedClip).outMs : 0;
}

QStringList EditorController::selectedTextIdList() const
{
    return selection.marqueeActive ? selection.marqueeTextIds : selectedTextIds;
}

qint64 EditorController::previewPosition() const
{
    if (transport.trimPreviewActive)
        return transport.trimPreviewTime;
    if (transport.axisPreviewActive)
        return transport.axisTime;
    return timelinePosition;
}

bool EditorController::isPlaying() const
{
    if (transport.assetPreviewActive)
        return sourcePlayer.playbackState() == QMediaPlayer::PlayingState;
    return transport.playing;
}

QVariantMap EditorController::mainTrack() const
{
    const QPair<QString, int> track = project.mainTrack();
    return {{QStringLiteral("kind"), track.first}, {QStringLiteral("lane"), track.second}};
}

bool EditorController::primaryTrackAudio() const
{
    return project.mainTrack().first == QLatin1String("audio");
}

bool EditorController::canPasteClips() const
{
    return !clipboardProject.clips.isEmpty() || !clipboardProject.music.isEmpty() || !clipboardProject.texts.isEmpty();
}

void EditorController::setStatus(const QString& source)
{
    statusSource = source;
    emit changed();
}

void EditorController::restoreSelection()
{
    if (selectedMusic < 0 || selectedMusic >= project.music.size())
        selectedMusic = -1;
    if (project.clips.isEmpty())
        selectedClip = -1;
    else
        selectedClip = qBound(0, selectedClip, int(project.clips.size()) - 1);

    selectedTextIds.clear();
    textDragActive = false;
    selectedClipIndices.clear();
    selectedAudioIndices.clear();

    if (inspectedClip == -1) {
        if (selectedMusic >= 0) {
            selectedAudioIndices = {selectedMusic};
        } else {
            inspectedClip = selectedClip;
            if (selectedClip >= 0)
                selectedClipIndices = {selectedClip};
        }
    }

    stopPlayback();

    if (project.positioned) {
        refreshPlayhead();
    } else if (selectedClip >= 0) {
        timelinePosition = project.startOf(selectedClip);
        selectedAsset = assetIndex(project.clips.at(selectedClip).assetId);
    } else {
        timelinePosition = 0;
        closeLocalMedia(*activePlayer);
        transport.previewReady = false;
        selectedAsset = project.assets.isEmpty() ? -1 : qBound(0, selectedAsset, int(project.assets.size()) - 1);
    }

    if (selectedMusic >= 0)
        selectedAsset = assetIndex(project.music.at(selectedMusic).assetId);

    emit changed();
    emit playheadChanged();
}

// ---- Small queries and drag grouping ----

const Asset* EditorController::selectedSource() const
{
    SelectionFocus focus;
    focus.selectedClip = selectedClip;
    focus.selectedAsset = selectedAsset;
    return selectedSourceOf(project, focus);
}

int EditorController::assetIndex(const QString& id) const
{
    return assetIndexOf(project, id);
}

qint64 EditorController::duration() const
{
    const Asset* asset = selectedSource();
    return asset ? asset->durationMs : 0;
}

QString EditorController::projectName() const
{
    if (!project.name.isEmpty())
        return project.name;
    if (!projectPath.isEmpty())
        return QFileInfo(projectPath).completeBaseName();
    return QStringLiteral("未命名作品");
}

qint64 EditorController::limitOf(const Project& target) const
{
    qint64 end = target.length();
    for (const MusicClip& clip : target.music)
        end = qMax(end, clip.startMs + clip.outMs - clip.inMs);
    return end + kTimelineSlackMs;
}

qint64 EditorController::timelineLimit() const
{
    return limitOf(project);
}

void EditorController::selectAsset(int index)
{
    if (busy || index < 0 || index >= project.assets.size() || index == selectedAsset)
        return;
    selectedAsset = index;
    emit selectionChanged();
}

void EditorController::beginClipTransform()
{
    selection.groupTransformSnapshots.clear();
    transformDragActive = true;
    transformDragRecorded = false;
}

void EditorController::endClipTransform()
{
    if (textDragActive) {
        textDragActive = false;
        emit textPreviewChanged();
        emit textStyleChanged();
    }
    selection.groupTransformSnapshots.clear();
    const bool recorded = transformDragRecorded;
    transformDragActive = false;
    transformDragRecorded = false;
    if (recorded)
        emit changed();
}

void EditorController::setWindowMoving(bool moving)
{
    if (moving == mediaSuspended)
        return;
    mediaSuspended = moving;
    timelineMedia.setSuspended(moving);
    timelineMedia.setPlaybackActive(moving || transport.playing || transport.axisPreviewActive || transport.scrubbing);
}

void EditorController::revealExport()
{
    if (lastExportPath.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(lastExportPath).absolutePath()));
}

} // namespace tesk
