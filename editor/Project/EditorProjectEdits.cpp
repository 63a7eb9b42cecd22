#include "editor/EditorController.h"
#include "editor/Project/ProjectEdits.h"

#include <cmath>

namespace tesk {

void EditorController::setCanvas(int width, int height, double fps)
{
    if (busy || !std::isfinite(fps))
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
    if (width == project.canvasWidth && height == project.canvasHeight && fps == project.canvasFrameRate)
        return;
    Project copy = project;
    copy.canvasWidth = width;
    copy.canvasHeight = height;
    copy.canvasFrameRate = fps;
    if (!copy.valid()) {
        emit error(QStringLiteral("当前片段变换超出新画布范围。"));
        return;
    }
    remember();
    project = std::move(copy);
    setStatus(QStringLiteral("画布设置已更新 · 视频等比适配并留黑边"));
}

bool EditorController::configureTimeline(const QVariantMap& options)
{
    if (!editing || busy)
        return false;
    // The monitor's media size joins the fit rule with the timeline player.
    TimelineConfiguration result = configureTimelineCopy(project, options, fitRatio(project, QSize()));
    if (!result.error.isEmpty())
        emit error(result.error);
    if (!result.project || *result.project == project || !result.project->valid())
        return false;
    remember();
    project = std::move(*result.project);
    refreshPlayhead();
    emit changed();
    return true;
}

bool EditorController::setProjectOption(const QString& key, const QVariant& value)
{
    if (!editing || busy)
        return false;
    const std::optional<QJsonValue> setting = projectOptionValue(key, value);
    if (!setting)
        return false;
    Project copy = project;
    if (!applyProjectOption(copy, key, *setting))
        return false;
    // Settings do not interrupt playback.
    pushHistory(captureHistory());
    project = std::move(copy);
    emit changed();
    return true;
}

void EditorController::setOriginalVolume(double volume)
{
    if (project.videoTrack.locked || busy || !std::isfinite(volume) || volume < 0 || volume > 1)
        return;
    if (volume == project.originalVolume)
        return;
    remember();
    project.originalVolume = volume;
    setStatus(QStringLiteral("视频原声音量已更新"));
}

void EditorController::toggleTrackControl(bool audio, const QString& control, int lane)
{
    if (!editing || busy)
        return;
    Project copy = project;
    if (!toggleTrackFlag(copy, audio, control, lane))
        return;
    // Track controls do not interrupt playback.
    pushHistory(captureHistory());
    project = std::move(copy);
    statusSource = QStringLiteral("轨道控制已更新");
    // Any flag but the lock changes what is heard; only visibility changes the picture.
    applyPlaybackStateChange(control != QLatin1String("locked"), control == QLatin1String("visible"));
}

} // namespace tesk
