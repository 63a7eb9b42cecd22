/*
 * Passes the controller's state to the free preview functions, which do the flattening and
 * caching, and settles which project and which time they work on.
 */
#include "editor/EditorController.h"

namespace tesk {

const Project& EditorController::visualProject() const
{
    // The library preview takes precedence over trimming and flattening, and bypasses the cache.
    if (m_resourceState.libraryPreviewActive)
        return m_resourceState.libraryPreview;
    return previewProjectFor(m_preview, m_doc.project,
        trimPreviewFrom(m_transport.isTrimPreviewActive(), m_transport.trimPlan()), m_proxy.media.files().isEmpty(),
        [this](const Asset& asset) { return previewAssetPath(asset); });
}

QUrl EditorController::upcomingStillImage() const
{
    if (!m_doc.editing || m_transport.isAssetPreviewActive() || m_transport.isAxisPreviewActive()
        || m_transport.isScrubbing())
        return {};
    const qint64 reference = m_transport.isTrimPreviewActive() ? m_transport.trimTime() : m_transport.playhead();
    return upcomingStill(visualProject(), reference);
}

QVariantMap EditorController::compoundPreviews() const
{
    return compoundPreviewsFor(m_preview, m_doc.project);
}

} // namespace tesk
