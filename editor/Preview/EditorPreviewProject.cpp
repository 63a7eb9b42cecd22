#include "editor/EditorController.h"

namespace tesk {

const Project& EditorController::visualProject() const
{
    if (libraryPreviewActive)
        return libraryPreviewProject;
    return previewProjectFor(preview, project, trimPreviewFrom(transport.trimPreviewActive, transport.trimPreviewPlan),
        proxies.files().isEmpty(), [this](const Asset& asset) { return previewAssetPath(asset); });
}

QUrl EditorController::upcomingStillImage() const
{
    if (!editing || transport.assetPreviewActive || transport.axisPreviewActive || transport.scrubbing)
        return {};
    const qint64 reference = transport.trimPreviewActive ? transport.trimPreviewTime : timelinePosition;
    return upcomingStill(visualProject(), reference);
}

QVariantMap EditorController::compoundPreviews() const
{
    return compoundPreviewsFor(preview, project);
}

} // namespace tesk
