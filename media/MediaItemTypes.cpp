#include "media/MediaItemTypes.h"

#include "media/PreviewCornerMask.h"
#include "media/ScrubPreview.h"
#include "media/ScrubPreviewVisual.h"
#include "media/TimelineClipVisual.h"
#include "media/TimelineRowWindow.h"
#include "media/VisualMixer.h"

#include <QQmlEngine>

namespace tesk {

void registerMediaItemTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const char* module = "Tesk.Media";
    qmlRegisterType<TimelineClipVisual>(module, 1, 0, "TimelineClipVisual");
    qmlRegisterType<ScrubPreviewVisual>(module, 1, 0, "ScrubPreviewVisual");
    qmlRegisterType<VisualMixer>(module, 1, 0, "VisualMixer");
    qmlRegisterType<PreviewCornerMask>(module, 1, 0, "PreviewCornerMask");
    qmlRegisterType<TimelineRowWindow>(module, 1, 0, "TimelineRowWindow");
}

} // namespace tesk
