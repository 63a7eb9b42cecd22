#include "codeanimation/CodeAnimations.h"
#include "editor/EditorController.h"
#include "editor/Timeline/ClipEdits.h"

#include <utility>

namespace tesk {

namespace {

constexpr int kClipLimit = 128;
constexpr int kMusicLimit = 64;

} // namespace

// ---- Clip range, order and music edits ----

void EditorController::setRange(qint64 in, qint64 out)
{
    const bool valid = selectedClip >= 0 && selectedClip < project.clips.size();
    if (selectionBusy() || (valid && project.track(false, project.clips.at(selectedClip).lane).locked) || !isReady()
        || !valid)
        return;
    const Clip& clip = project.clips.at(selectedClip);
    const Asset* asset = project.asset(clip.assetId);
    // A clip whose asset is gone has no source to fit a range into.
    if (!asset || !rangeFits(*asset, in, out, project.canvasFrameRate)) {
        emit changed();
        emit error(QStringLiteral("片段不能超出素材，并需保留至少约一帧。"));
        return;
    }
    if (in == clip.inMs && out == clip.outMs)
        return;
    Project copy = project;
    setClipRange(copy.clips[selectedClip], in, out);
    if (!copy.valid()) {
        emit error(QStringLiteral("裁剪后与同轨道片段重叠，请先移动片段。"));
        return;
    }
    // Later clips of a sequential project move with the range.
    if (!preservesBusyClips(copy, QString()))
        return;
    remember();
    project = std::move(copy);
    restoreSelection();
    emit changed();
}

void EditorController::markIn()
{
    // The monitor's source time comes with the timeline player.
    if (!transport.previewReady || selectedClip != transport.currentClipIndex)
        return;
}

void EditorController::markOut()
{
    if (!transport.previewReady || selectedClip != transport.currentClipIndex)
        return;
}

void EditorController::resetRange()
{
    if (selectedClip >= 0 && selectedClip < project.clips.size()) {
        const Asset* asset = project.asset(project.clips.at(selectedClip).assetId);
        setRange(0, asset ? asset->durationMs : 0);
        return;
    }
    if (selectedAsset >= 0 && selectedAsset < project.assets.size())
        setRange(0, project.assets.at(selectedAsset).durationMs);
    else
        setRange(0, 0);
}

void EditorController::moveSelected(int direction)
{
    if (selectionBusy() || project.positioned || project.videoTrack.locked || !isReady())
        return;
    if (selectedClip < 0 || selectedClip >= project.clips.size() || (direction != 1 && direction != -1))
        return;
    const int target = selectedClip + direction;
    if (target < 0 || target >= project.clips.size())
        return;
    Project copy = project;
    copy.clips.move(selectedClip, target);
    if (!preservesBusyClips(copy, QString()))
        return;
    remember();
    project = std::move(copy);
    selectedClip = target;
    restoreSelection();
    setStatus(QStringLiteral("已调整片段顺序"));
}

void EditorController::setMusic(qint64 start, qint64 in, qint64 out, double volume, qint64 fadeIn, qint64 fadeOut)
{
    const bool valid = selectedMusic >= 0 && selectedMusic < project.music.size();
    if (valid) {
        const MusicClip& clip = project.music.at(selectedMusic);
        if (clipBusy(clip.id) || project.track(true, clip.lane).locked)
            return;
    }
    if (!isReady() || !valid)
        return;
    Project copy = project;
    MusicClip& clip = copy.music[selectedMusic];
    clip.startMs = start;
    clip.inMs = in;
    clip.outMs = out;
    clip.volume = volume;
    clip.fadeInMs = fadeIn;
    clip.fadeOutMs = fadeOut;
    if (!copy.valid()) {
        emit error(QStringLiteral("配乐区间或音量无效；片段不能重叠，淡入与淡出总长不能超过片段时长。"));
        emit changed();
        return;
    }
    if (copy == project)
        return;
    const qint64 playheadBefore = timelinePosition;
    const int index = selectedMusic;
    const QString assetId = clip.assetId;
    remember();
    project = std::move(copy);
    restoreSelection();
    if (!project.clips.isEmpty())
        seekTimeline(playheadBefore);
    selectedMusic = index;
    selectedAsset = assetIndex(assetId);
    emit changed();
    setStatus(QStringLiteral("配乐设置已更新"));
}

void EditorController::moveMusic(int index, qint64 start)
{
    if (index < 0 || index >= project.music.size() || project.track(true, project.music.at(index).lane).locked
        || !isReady())
        return;
    selectedMusic = index;
    const MusicClip clip = project.music.at(index);
    setMusic(start, clip.inMs, clip.outMs, clip.volume, clip.fadeInMs, clip.fadeOutMs);
}

void EditorController::deleteMusic()
{
    const bool valid = selectedMusic >= 0 && selectedMusic < project.music.size();
    if (selectionBusy() || (valid && project.track(true, project.music.at(selectedMusic).lane).locked) || !isReady()
        || !valid)
        return;
    Project copy = project;
    copy.music.removeAt(selectedMusic);
    // The magnet packs a music main track, which moves the clips after the removed one.
    applyMainMagnet(&copy);
    copy.clearEmptyTracks();
    if (copy.music.isEmpty())
        copy.primaryTrackAudio = false;
    if (!preservesBusyClips(copy, QString()))
        return;
    remember();
    project = std::move(copy);
    selectedMusic = -1;
    restoreSelection();
    setStatus(QStringLiteral("配乐片段已删除"));
}

void EditorController::repeatMusicToEnd()
{
    const bool valid = selectedMusic >= 0 && selectedMusic < project.music.size();
    if (selectionBusy() || (valid && project.track(true, project.music.at(selectedMusic).lane).locked) || !isReady()
        || !valid || project.clips.isEmpty())
        return;
    MusicRepeatResult result = tesk::repeatMusicToEnd(project, selectedMusic);
    switch (result.outcome) {
    case MusicRepeat::NotLast:
        emit error(QStringLiteral("请先选中最后一个配乐片段再重复到片尾。"));
        return;
    case MusicRepeat::Covered:
        setStatus(QStringLiteral("配乐已覆盖到片尾。"));
        return;
    case MusicRepeat::TooMany:
        emit error(QStringLiteral("重复后超过 64 个配乐片段，请使用更长的音乐。"));
        return;
    case MusicRepeat::Repeated:
        break;
    }
    // Copies go to audio lane 0; a run that would overlap what is there is not placed.
    if (!result.project.valid())
        return;
    remember();
    project = std::move(result.project);
    selectedMusic = int(project.music.size()) - 1;
    restoreSelection();
    setStatus(QStringLiteral("配乐已重复铺到片尾"));
}

// ---- Delete, split and add-asset edits ----

void EditorController::deleteSelected()
{
    if (codeAnimations)
        codeAnimations->flushDraft();
    if (busy || !isReady() || selectionBusy())
        return;
    Deletion deletion{selectedClipIndices, selectedAudioIndices, selectedTextIds};
    if (deletion.clips.isEmpty() && deletion.music.isEmpty() && deletion.texts.isEmpty()) {
        if (selectedMusic >= 0 && selectedMusic < project.music.size())
            deletion.music = {selectedMusic};
        else if (selectedMusic < 0 && selectedClip >= 0 && selectedClip < project.clips.size())
            deletion.clips = {selectedClip};
        else
            return;
    }
    // Indices from outside the current lists remove nothing.
    for (int index : deletion.clips) {
        if (index < 0 || index >= project.clips.size() || clipBusy(project.clips.at(index).id))
            return;
    }
    for (int index : deletion.music) {
        if (index < 0 || index >= project.music.size() || clipBusy(project.music.at(index).id))
            return;
    }
    if (deletionTouchesLockedLane(project, deletion))
        return;
    Project copy = project;
    removeItems(copy, deletion);
    applyMainMagnet(&copy);
    copy.clearEmptyTracks();
    settlePrimaryTrack(copy);
    if (!preservesBusyClips(copy, QString()))
        return;
    remember();
    project = std::move(copy);
    const qsizetype removed = deletion.clips.size() + deletion.music.size();
    if (!deletion.texts.isEmpty()) {
        clearClipSelection();
        refreshPlayhead();
        emit changed();
    } else if (removed > 1) {
        clearClipSelection();
        selectedClip = project.clips.isEmpty() ? -1 : 0;
        refreshPlayhead();
        setStatus(QStringLiteral("已删除选中素材"));
    } else {
        if (!deletion.music.isEmpty())
            selectedMusic = -1;
        restoreSelection();
        setStatus(QStringLiteral("已删除选中素材"));
    }
}

void EditorController::splitAtPlayhead()
{
    if (selectionBusy() || busy || !isReady() || project.clips.isEmpty())
        return;
    if (project.clips.size() >= kClipLimit) {
        emit error(QStringLiteral("最多支持 128 个片段。"));
        return;
    }
    const int index = project.clipAt(timelinePosition);
    if (index < 0)
        return;
    const Clip& clip = project.clips.at(index);
    // A busy clip under the playhead keeps its range, selected or not.
    if (project.track(false, clip.lane).locked || clipBusy(clip.id))
        return;
    // The split tool cuts reversed and compound clips.
    if (clip.reversed || project.virtualAsset(clip.assetId)) {
        splitSelection(timelinePosition, index, false);
        return;
    }
    const std::optional<qint64> point = splitPoint(project, index, timelinePosition);
    if (!point) {
        setStatus(QStringLiteral("请在片段内部，两侧各保留至少约一帧后分割。"));
        return;
    }
    remember();
    splitClip(project, index, *point);
    selectedClip = index + 1;
    restoreSelection();
    setStatus(QStringLiteral("已分割片段"));
}

void EditorController::addSelectedAsset(bool insert)
{
    if (busy || project.assets.isEmpty() || selectedAsset < 0 || selectedAsset >= project.assets.size())
        return;
    if (project.clips.size() >= kClipLimit) {
        emit error(QStringLiteral("最多支持 128 个片段。"));
        return;
    }
    if (project.positioned) {
        placeAssets({selectedAsset}, project.length(), 0);
        return;
    }
    const bool empty = project.clips.isEmpty() && project.music.isEmpty();
    const Asset asset = project.assets.at(selectedAsset);
    if (asset.audioOnly) {
        if (project.audioTrack.locked)
            return;
        if (project.music.size() >= kMusicLimit) {
            emit error(QStringLiteral("最多支持 64 个配乐片段。"));
            return;
        }
        remember();
        if (empty)
            project.primaryTrackAudio = true;
        project.music.append(appendedMusicClip(project, asset));
        selectedMusic = int(project.music.size()) - 1;
        restoreSelection();
        setStatus(QStringLiteral("配乐已追加到音频轨"));
        return;
    }
    if (project.videoTrack.locked)
        return;
    selectedMusic = -1;
    const bool hasTarget = selectedClip >= 0 && selectedClip < project.clips.size();
    const int position = insert && hasTarget ? selectedClip + 1 : int(project.clips.size());
    Project copy = project;
    if (empty)
        copy.primaryTrackAudio = false;
    copy.clips.insert(position, makeClip(asset.id, 0, asset.durationMs));
    // Inserting before later clips of a sequential project moves them.
    if (!preservesBusyClips(copy, QString()))
        return;
    remember();
    project = std::move(copy);
    selectedClip = position;
    restoreSelection();
    setStatus(QStringLiteral("素材已添加到时间线"));
}

} // namespace tesk
