#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Import/AssetList.h"
#include "editor/Lists/ClipLists.h"
#include "editor/Project/ProjectSettings.h"

namespace tesk {

QVariantList EditorController::assets() const
{
    return assetList(project, importBatch.assetThumbnails);
}

// Runs on every `changed`: the clip lists are built once here and read as they are.
void EditorController::refreshLists()
{
    QVariantList clipList = clipMaps(project, {});
    if (clipList != lastClips) {
        lastClips = std::move(clipList);
        emit clipsChanged();
    }
    lastMusicClips = musicClipMaps(project);
    const QVariantList assetList = assets();
    if (assetList != lastAssets) {
        lastAssets = assetList;
        emit assetsChanged();
    }
}

QVariantMap EditorController::projectInfo() const
{
    ProjectInfoContext context;
    context.name = projectName();
    context.path = projectPath;
    const UiLanguage* language = UiLanguage::instance();
    context.timelineDisplayName
        = language ? language->timelineName(project.timelineName, project.timelineNameDefault) : project.timelineName;
    return projectInfoMap(project, context);
}

QVariantMap EditorController::musicSettings() const
{
    return musicSettingsMap(project, selectedMusic);
}

QVariantMap EditorController::videoTrack() const
{
    return mainTrackSummary(project, false);
}

QVariantMap EditorController::audioTrack() const
{
    return mainTrackSummary(project, true);
}

QString EditorController::sourceName() const
{
    const Asset* source = selectedSource();
    return source ? assetDisplayName(project, source) : QString();
}

} // namespace tesk
