#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Import/AssetList.h"
#include "editor/Lists/ClipLists.h"
#include "editor/Project/ProjectSettings.h"

namespace tesk {

QVariantList EditorController::assets() const
{
    return assetList(m_doc.project, m_importState.batch.assetThumbnails);
}

// Runs on every `changed`: the published lists keep the rows the change left alone, and the
// listed assets last as long as the assets, the library and the disk facts. The disk is asked
// once per turn of the event loop.
void EditorController::refreshLists()
{
    const ProjectDiskFacts& disk = m_lists.assetDisk.of(m_doc.project);
    if (!m_lists.listedAssets || !m_lists.listedAssets->madeFrom(m_doc.project, disk))
        m_lists.listedAssets.emplace(m_doc.project, disk);
    const ListedAssets& listed = *m_lists.listedAssets;
    // Without a compound asset no row has compound parts.
    const ClipRowMarks marks{m_selection.lists.clips, clipOperations(),
        listed.anyVirtual() ? compoundPreviews() : QVariantMap(), clipLabelColors()};
    if (m_lists.clips.refresh(
            m_doc.project, [this](int index) { return clipKeyframes(index); }, listed, marks))
        emit clipsChanged();
    m_lists.music.refresh(m_doc.project, listed, {m_selection.lists.audio, marks.operations, {}, marks.labelColors});
    m_lists.markers.setRows(markerRowsOf(m_doc.project.markers));
    if (m_lists.assets.refresh(m_doc.project, m_importState.batch.assetThumbnails, listed))
        emit assetsChanged();
}

QVariantMap EditorController::projectInfo() const
{
    ProjectInfoContext context;
    context.name = projectName();
    context.path = m_doc.path;
    const UiLanguage* language = UiLanguage::instance();
    context.timelineDisplayName = language
        ? language->timelineName(m_doc.project.timelineName, m_doc.project.timelineNameDefault)
        : m_doc.project.timelineName;
    return projectInfoMap(m_doc.project, context);
}

QVariantMap EditorController::musicSettings() const
{
    return musicSettingsMap(m_doc.project, m_selection.focus.selectedMusic);
}

QVariantMap EditorController::videoTrack() const
{
    return mainTrackSummary(m_doc.project, false);
}

QVariantMap EditorController::audioTrack() const
{
    return mainTrackSummary(m_doc.project, true);
}

QString EditorController::sourceName() const
{
    const Asset* source = selectedSource();
    return source ? assetDisplayName(m_doc.project, source) : QString();
}

} // namespace tesk
