/*
 * Answers the interface's reads from the controller's current project. A refresh updates the clip
 * and asset lists at once and signals those that changed, but only flags the music list, which its
 * getter rebuilds when asked. The other getters work out their result on each call and keep no
 * copy here.
 */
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

// Runs on every `changed`: the published lists keep the rows the change left alone, and the
// music list is built again on its next read.
void EditorController::refreshLists()
{
    // Both refreshes below get this one set of disk facts, so the clip and asset lists judge the
    // files by the same state.
    const ProjectDiskFacts disk = projectDiskFacts(project);
    if (lastClips.refresh(
            project, [this](int index) { return clipKeyframes(index); }, disk))
        emit clipsChanged();
    musicClipsStale = true;
    if (lastAssets.refresh(project, importBatch.assetThumbnails, disk))
        emit assetsChanged();
}

// Fills the kept list from a const getter; until refreshLists sets the flag again, reads return
// the same maps.
QVariantList EditorController::musicClips() const
{
    if (musicClipsStale) {
        lastMusicClips = musicClipMaps(project);
        musicClipsStale = false;
    }
    return lastMusicClips;
}

QVariantMap EditorController::projectInfo() const
{
    ProjectInfoContext context;
    context.name = projectName();
    context.path = projectPath;
    const UiLanguage* language = UiLanguage::instance();
    // Without a language instance the stored timeline name is shown as it is.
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
