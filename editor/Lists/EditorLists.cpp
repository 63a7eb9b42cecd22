#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Import/AssetList.h"
#include "editor/Lists/ClipLists.h"
#include "editor/Project/ProjectSettings.h"

namespace tesk {

QVariantList EditorController::assets() const
{
    return assetList(m_project, m_importBatch.assetThumbnails);
}

// Runs on every `changed`: the published lists keep the rows the change left alone, and the
// listed assets last as long as the assets, the library and the disk facts. The disk is asked
// once per turn of the event loop.
void EditorController::refreshLists()
{
    const ProjectDiskFacts& disk = m_assetDisk.of(m_project);
    if (!m_listedAssets || !m_listedAssets->madeFrom(m_project, disk))
        m_listedAssets.emplace(m_project, disk);
    const ListedAssets& listed = *m_listedAssets;
    // Without a compound asset no row has compound parts.
    const ClipRowMarks marks{m_selected.lists.clips, clipOperations(),
        listed.anyVirtual() ? compoundPreviews() : QVariantMap(), clipLabelColors()};
    if (m_lastClips.refresh(
            m_project, [this](int index) { return clipKeyframes(index); }, listed, marks))
        emit clipsChanged();
    m_lastMusic.refresh(m_project, listed, {m_selected.lists.audio, marks.operations, {}, marks.labelColors});
    m_markerRows.setRows(markerRowsOf(m_project.markers));
    if (m_lastAssets.refresh(m_project, m_importBatch.assetThumbnails, listed))
        emit assetsChanged();
}

QVariantMap EditorController::projectInfo() const
{
    ProjectInfoContext context;
    context.name = projectName();
    context.path = m_projectPath;
    const UiLanguage* language = UiLanguage::instance();
    context.timelineDisplayName = language
        ? language->timelineName(m_project.timelineName, m_project.timelineNameDefault)
        : m_project.timelineName;
    return projectInfoMap(m_project, context);
}

QVariantMap EditorController::musicSettings() const
{
    return musicSettingsMap(m_project, m_selected.focus.selectedMusic);
}

QVariantMap EditorController::videoTrack() const
{
    return mainTrackSummary(m_project, false);
}

QVariantMap EditorController::audioTrack() const
{
    return mainTrackSummary(m_project, true);
}

QString EditorController::sourceName() const
{
    const Asset* source = selectedSource();
    return source ? assetDisplayName(m_project, source) : QString();
}

} // namespace tesk
