#include "codeanimation/CodeAnimations.h"
#include "editor/EditorController.h"
#include "editor/Timeline/ClipEdits.h"
#include "model/ProjectValidAfter.h"

#include <utility>

namespace tesk {

namespace {

constexpr int kClipLimit = 128;
constexpr int kMusicLimit = 64;

} // namespace

// ---- Clip range, order and music edits ----

void EditorController::setRange(qint64 in, qint64 out)
{
    const bool valid
        = m_selection.focus.selectedClip >= 0 && m_selection.focus.selectedClip < m_doc.project.clips.size();
    if (selectionBusy()
        || (valid && m_doc.project.track(false, m_doc.project.clips.at(m_selection.focus.selectedClip).lane).locked)
        || !isReady() || !valid)
        return;
    const Clip& clip = m_doc.project.clips.at(m_selection.focus.selectedClip);
    const Asset* asset = m_doc.project.asset(clip.assetId);
    // A clip whose asset is gone has no source to fit a range into.
    if (!asset || !rangeFits(*asset, in, out, m_doc.project.canvasFrameRate)) {
        emit changed();
        emit error(QStringLiteral("片段不能超出素材，并需保留至少约一帧。"));
        return;
    }
    if (in == clip.inMs && out == clip.outMs)
        return;
    Project copy = m_doc.project;
    setClipRange(copy.clips[m_selection.focus.selectedClip], in, out);
    if (!validAfter(copy, m_doc.project)) {
        emit error(QStringLiteral("裁剪后与同轨道片段重叠，请先移动片段。"));
        return;
    }
    // Later clips of a sequential project move with the range.
    commit(std::move(copy), {}, EditCommit().refreshing(EditCommit::Refresh::Selection));
}

std::optional<qint64> EditorController::markedSourceTime() const
{
    // Only the clip the monitor shows can be marked, at the time it shows.
    if (!m_transport.previewReady() || m_selection.focus.selectedClip < 0
        || m_selection.focus.selectedClip >= m_doc.project.clips.size()
        || m_selection.focus.selectedClip != m_transport.currentClip())
        return std::nullopt;
    const Asset* asset = m_doc.project.asset(m_doc.project.clips.at(m_selection.focus.selectedClip).assetId);
    if (asset && asset->stillImage)
        return m_doc.project.sourceTime(m_transport.playhead());
    return player()->position();
}

void EditorController::markIn()
{
    if (const std::optional<qint64> time = markedSourceTime())
        setRange(*time, m_doc.project.clips.at(m_selection.focus.selectedClip).outMs);
}

void EditorController::markOut()
{
    if (const std::optional<qint64> time = markedSourceTime())
        setRange(m_doc.project.clips.at(m_selection.focus.selectedClip).inMs, *time);
}

void EditorController::resetRange()
{
    if (m_selection.focus.selectedClip >= 0 && m_selection.focus.selectedClip < m_doc.project.clips.size()) {
        const Asset* asset = m_doc.project.asset(m_doc.project.clips.at(m_selection.focus.selectedClip).assetId);
        setRange(0, asset ? asset->durationMs : 0);
        return;
    }
    if (m_selection.focus.selectedAsset >= 0 && m_selection.focus.selectedAsset < m_doc.project.assets.size())
        setRange(0, m_doc.project.assets.at(m_selection.focus.selectedAsset).durationMs);
    else
        setRange(0, 0);
}

void EditorController::moveSelected(int direction)
{
    if (selectionBusy() || m_doc.project.positioned || m_doc.project.videoTrack.locked || !isReady())
        return;
    if (m_selection.focus.selectedClip < 0 || m_selection.focus.selectedClip >= m_doc.project.clips.size()
        || (direction != 1 && direction != -1))
        return;
    const int target = m_selection.focus.selectedClip + direction;
    if (target < 0 || target >= m_doc.project.clips.size())
        return;
    Project copy = m_doc.project;
    copy.clips.move(m_selection.focus.selectedClip, target);
    commit(std::move(copy), QStringLiteral("已调整片段顺序"),
        EditCommit().refreshing(EditCommit::Refresh::Selection).selecting([this, target] {
            m_selection.focus.selectedClip = target;
        }));
}

void EditorController::setMusic(qint64 start, qint64 in, qint64 out, double volume, qint64 fadeIn, qint64 fadeOut)
{
    const bool valid
        = m_selection.focus.selectedMusic >= 0 && m_selection.focus.selectedMusic < m_doc.project.music.size();
    if (valid) {
        const MusicClip& clip = m_doc.project.music.at(m_selection.focus.selectedMusic);
        if (clipBusy(clip.id) || m_doc.project.track(true, clip.lane).locked)
            return;
    }
    if (!isReady() || !valid)
        return;
    Project copy = m_doc.project;
    MusicClip& clip = copy.music[m_selection.focus.selectedMusic];
    clip.startMs = start;
    clip.inMs = in;
    clip.outMs = out;
    clip.volume = volume;
    clip.fadeInMs = fadeIn;
    clip.fadeOutMs = fadeOut;
    if (!validAfter(copy, m_doc.project)) {
        emit error(QStringLiteral("配乐区间或音量无效；片段不能重叠，淡入与淡出总长不能超过片段时长。"));
        emit changed();
        return;
    }
    if (copy == m_doc.project)
        return;
    const qint64 playheadBefore = m_transport.playhead();
    const int index = m_selection.focus.selectedMusic;
    const QString assetId = clip.assetId;
    if (!commit(std::move(copy), {},
            EditCommit().refreshing(EditCommit::Refresh::Selection).announcing(EditCommit::Announce::Caller)))
        return;
    if (!m_doc.project.clips.isEmpty())
        seekTimeline(playheadBefore);
    m_selection.focus.selectedMusic = index;
    m_selection.focus.selectedAsset = assetIndex(assetId);
    emit changed();
    setStatus(QStringLiteral("配乐设置已更新"));
}

void EditorController::moveMusic(int index, qint64 start)
{
    if (index < 0 || index >= m_doc.project.music.size()
        || m_doc.project.track(true, m_doc.project.music.at(index).lane).locked || !isReady())
        return;
    m_selection.focus.selectedMusic = index;
    const MusicClip clip = m_doc.project.music.at(index);
    setMusic(start, clip.inMs, clip.outMs, clip.volume, clip.fadeInMs, clip.fadeOutMs);
}

void EditorController::deleteMusic()
{
    const bool valid
        = m_selection.focus.selectedMusic >= 0 && m_selection.focus.selectedMusic < m_doc.project.music.size();
    if (selectionBusy()
        || (valid && m_doc.project.track(true, m_doc.project.music.at(m_selection.focus.selectedMusic).lane).locked)
        || !isReady() || !valid)
        return;
    commit(withoutMusicClip(m_doc.project, m_selection.focus.selectedMusic), QStringLiteral("配乐片段已删除"),
        EditCommit().refreshing(EditCommit::Refresh::Selection).selecting([this] {
            m_selection.focus.selectedMusic = -1;
        }));
}

void EditorController::repeatMusicToEnd()
{
    const bool valid
        = m_selection.focus.selectedMusic >= 0 && m_selection.focus.selectedMusic < m_doc.project.music.size();
    if (selectionBusy()
        || (valid && m_doc.project.track(true, m_doc.project.music.at(m_selection.focus.selectedMusic).lane).locked)
        || !isReady() || !valid || m_doc.project.clips.isEmpty())
        return;
    MusicRepeatResult result = tesk::repeatMusicToEnd(m_doc.project, m_selection.focus.selectedMusic);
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
    commit(std::move(result.project), QStringLiteral("配乐已重复铺到片尾"),
        EditCommit().refreshing(EditCommit::Refresh::Selection).selecting([this] {
            m_selection.focus.selectedMusic = int(m_doc.project.music.size()) - 1;
        }));
}

// ---- Delete, split and add-asset edits ----

void EditorController::deleteSelected()
{
    if (m_codeAnimation.controller)
        m_codeAnimation.controller->flushDraft();
    if (m_doc.busy || !isReady() || selectionBusy())
        return;
    const std::optional<Deletion> chosen
        = chosenDeletion(m_doc.project, {m_selection.lists.clips, m_selection.lists.audio, m_selection.lists.texts},
            m_selection.focus.selectedMusic, m_selection.focus.selectedClip);
    if (!chosen)
        return;
    const Deletion& deletion = *chosen;
    for (int index : deletion.clips) {
        if (clipBusy(m_doc.project.clips.at(index).id))
            return;
    }
    for (int index : deletion.music) {
        if (clipBusy(m_doc.project.music.at(index).id))
            return;
    }
    if (deletionTouchesLockedLane(m_doc.project, deletion))
        return;
    Project copy = withoutItems(m_doc.project, deletion);
    const qsizetype removed = deletion.clips.size() + deletion.music.size();
    if (!deletion.texts.isEmpty()) {
        commit(std::move(copy), {}, EditCommit().selecting([this] { clearClipSelection(); }));
    } else if (removed > 1) {
        commit(std::move(copy), QStringLiteral("已删除选中素材"), EditCommit().selecting([this] {
            clearClipSelection();
            m_selection.focus.selectedClip = m_doc.project.clips.isEmpty() ? -1 : 0;
        }));
    } else {
        const bool music = !deletion.music.isEmpty();
        commit(std::move(copy), QStringLiteral("已删除选中素材"),
            EditCommit().refreshing(EditCommit::Refresh::Selection).selecting([this, music] {
                if (music)
                    m_selection.focus.selectedMusic = -1;
            }));
    }
}

void EditorController::splitAtPlayhead()
{
    if (selectionBusy() || m_doc.busy || !isReady() || m_doc.project.clips.isEmpty())
        return;
    if (m_doc.project.clips.size() >= kClipLimit) {
        emit error(QStringLiteral("最多支持 128 个片段。"));
        return;
    }
    const int index = m_doc.project.clipAt(m_transport.playhead());
    if (index < 0)
        return;
    const Clip& clip = m_doc.project.clips.at(index);
    // A busy clip under the playhead keeps its range, selected or not.
    if (m_doc.project.track(false, clip.lane).locked || clipBusy(clip.id))
        return;
    // The split tool cuts reversed and compound clips.
    if (clip.reversed || m_doc.project.virtualAsset(clip.assetId)) {
        splitSelection(m_transport.playhead(), index, false);
        return;
    }
    const std::optional<qint64> point = splitPoint(m_doc.project, index, m_transport.playhead());
    if (!point) {
        setStatus(QStringLiteral("请在片段内部，两侧各保留至少约一帧后分割。"));
        return;
    }
    Project copy = m_doc.project;
    splitClip(copy, index, *point);
    commit(std::move(copy), QStringLiteral("已分割片段"),
        EditCommit().refreshing(EditCommit::Refresh::Selection).selecting([this, index] {
            m_selection.focus.selectedClip = index + 1;
        }));
}

void EditorController::addSelectedAsset(bool insert)
{
    if (m_doc.busy || m_doc.project.assets.isEmpty() || m_selection.focus.selectedAsset < 0
        || m_selection.focus.selectedAsset >= m_doc.project.assets.size())
        return;
    if (m_doc.project.clips.size() >= kClipLimit) {
        emit error(QStringLiteral("最多支持 128 个片段。"));
        return;
    }
    if (m_doc.project.positioned) {
        placeAssets({m_selection.focus.selectedAsset}, m_doc.project.length(), 0);
        return;
    }
    const bool empty = m_doc.project.clips.isEmpty() && m_doc.project.music.isEmpty();
    const Asset asset = m_doc.project.assets.at(m_selection.focus.selectedAsset);
    if (asset.audioOnly) {
        if (m_doc.project.audioTrack.locked)
            return;
        if (m_doc.project.music.size() >= kMusicLimit) {
            emit error(QStringLiteral("最多支持 64 个配乐片段。"));
            return;
        }
        Project copy = m_doc.project;
        if (empty)
            copy.primaryTrackAudio = true;
        copy.music.append(appendedMusicClip(copy, asset));
        commit(std::move(copy), QStringLiteral("配乐已追加到音频轨"),
            EditCommit().refreshing(EditCommit::Refresh::Selection).selecting([this] {
                m_selection.focus.selectedMusic = int(m_doc.project.music.size()) - 1;
            }));
        return;
    }
    if (m_doc.project.videoTrack.locked)
        return;
    m_selection.focus.selectedMusic = -1;
    const bool hasTarget
        = m_selection.focus.selectedClip >= 0 && m_selection.focus.selectedClip < m_doc.project.clips.size();
    const int position = insert && hasTarget ? m_selection.focus.selectedClip + 1 : int(m_doc.project.clips.size());
    Project copy = m_doc.project;
    if (empty)
        copy.primaryTrackAudio = false;
    copy.clips.insert(position, makeClip(asset.id, 0, asset.durationMs));
    // Inserting before later clips of a sequential project moves them.
    commit(std::move(copy), QStringLiteral("素材已添加到时间线"),
        EditCommit().refreshing(EditCommit::Refresh::Selection).selecting([this, position] {
            m_selection.focus.selectedClip = position;
        }));
}

} // namespace tesk
