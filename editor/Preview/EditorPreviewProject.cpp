#include "editor/EditorController.h"

namespace tesk {

const Project& EditorController::visualProject() const
{
    if (m_libraryPreviewActive)
        return m_libraryPreviewProject;
    return previewProjectFor(m_preview, m_project,
        trimPreviewFrom(m_transport.trimPreviewActive, m_transport.trimPreviewPlan), m_proxies.files().isEmpty(),
        [this](const Asset& asset) { return previewAssetPath(asset); });
}

QUrl EditorController::upcomingStillImage() const
{
    if (!m_editing || m_transport.assetPreviewActive || m_transport.axisPreviewActive || m_transport.scrubbing)
        return {};
    const qint64 reference = m_transport.trimPreviewActive ? m_transport.trimPreviewTime : m_timelinePosition;
    return upcomingStill(visualProject(), reference);
}

QVariantMap EditorController::compoundPreviews() const
{
    return compoundPreviewsFor(m_preview, m_project);
}

} // namespace tesk
