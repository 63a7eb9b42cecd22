/*
 * Applies canvas, timeline, project-option, volume and track-control edits to the open project.
 * Each method returns early while the project is busy, makes its change on a copy of
 * m_doc.project, partly through the ProjectEdits helpers, and hands that copy to commit. An edit
 * refused before commit therefore leaves the open project untouched. The EditCommit passed along
 * says what is refreshed, whether playback goes on and who announces the change.
 */
#include "editor/EditorController.h"
#include "editor/Project/ProjectEdits.h"
#include "model/ProjectValidAfter.h"

#include <cmath>

namespace tesk {

void EditorController::setCanvas(int width, int height, double fps)
{
    // A NaN or infinite rate ends here without a message, before canvasRefusal could report it.
    if (m_doc.busy || !std::isfinite(fps))
        return;
    switch (canvasRefusal(width, height, fps)) {
    case CanvasRefusal::Size:
        emit error(QStringLiteral("画布宽高须为 2–8192 之间的偶数。"));
        return;
    case CanvasRefusal::FrameRate:
        emit error(QStringLiteral("帧率无效。"));
        return;
    case CanvasRefusal::None:
        break;
    }
    if (width == m_doc.project.canvasWidth && height == m_doc.project.canvasHeight
        && fps == m_doc.project.canvasFrameRate)
        return;
    Project copy = m_doc.project;
    copy.canvasWidth = width;
    copy.canvasHeight = height;
    copy.canvasFrameRate = fps;
    // canvasRefusal judges the three numbers alone; this check takes the whole copy, because clips
    // transformed for the old canvas may not fit the new one.
    if (!validAfter(copy, m_doc.project)) {
        emit error(QStringLiteral("当前片段变换超出新画布范围。"));
        return;
    }
    commit(std::move(copy), QStringLiteral("画布设置已更新 · 视频等比适配并留黑边"),
        EditCommit().refreshing(EditCommit::Refresh::Nothing));
}

bool EditorController::configureTimeline(const QVariantMap& options)
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    // The monitor's media size joins the fit rule with the timeline player.
    TimelineConfiguration result = configureTimelineCopy(m_doc.project, options,
        fitRatio(m_doc.project,
            QSize(previewMedia().value(QStringLiteral("width")).toInt(),
                previewMedia().value(QStringLiteral("height")).toInt())));
    if (!result.error.isEmpty())
        emit error(result.error);
    // A refusal has no project, with or without a message. Options that give back the current
    // settings stop here too, so they make no commit.
    if (!result.project || *result.project == m_doc.project)
        return false;
    return commit(std::move(*result.project));
}

bool EditorController::setProjectOption(const QString& key, const QVariant& value)
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    const std::optional<QJsonValue> setting = projectOptionValue(key, value);
    if (!setting)
        return false;
    Project copy = m_doc.project;
    if (!applyProjectOption(copy, key, *setting))
        return false;
    // Settings do not interrupt playback.
    return commit(std::move(copy), {}, EditCommit::besidePlayback());
}

void EditorController::setOriginalVolume(double volume)
{
    // Both ends of the range count: 0 and 1 are accepted.
    if (m_doc.project.videoTrack.locked || m_doc.busy || !std::isfinite(volume) || volume < 0 || volume > 1)
        return;
    if (volume == m_doc.project.originalVolume)
        return;
    Project copy = m_doc.project;
    copy.originalVolume = volume;
    commit(
        std::move(copy), QStringLiteral("视频原声音量已更新"), EditCommit().refreshing(EditCommit::Refresh::Nothing));
}

void EditorController::toggleTrackControl(bool audio, const QString& control, int lane)
{
    if (!m_doc.editing || m_doc.busy)
        return;
    Project copy = m_doc.project;
    if (!toggleTrackFlag(copy, audio, control, lane))
        return;
    // Track controls do not interrupt playback.
    if (!commit(std::move(copy), {},
            EditCommit()
                .keepPlaying()
                .refreshing(EditCommit::Refresh::Nothing)
                .announcing(EditCommit::Announce::Caller)))
        return;
    // The commit left the announcing to its caller, so it happens from here on. The two flags
    // passed below are sound and picture: "muted" gives true and false, "visible" gives true and
    // true, "locked" gives false twice.
    m_statusSource = QStringLiteral("轨道控制已更新");
    // Any flag but the lock changes what is heard; only visibility changes the picture.
    applyPlaybackStateChange(control != QLatin1String("locked"), control == QLatin1String("visible"));
}

} // namespace tesk
