#include "media/MediaItemTypes.h"

#include "media/curve/SpeedCurvePlot.h"
#include "media/library/CardTitle.h"
#include "media/monitor/MatteStrokeGuide.h"
#include "media/monitor/PreviewCornerMask.h"
#include "media/monitor/VisualMixer.h"
#include "media/scrub/ScrubPreview.h"
#include "media/scrub/ScrubPreviewVisual.h"
#include "media/strip/TimelineClipVisual.h"
#include "media/strip/TimelineRowWindow.h"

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
    qmlRegisterType<MatteStrokeGuide>(module, 1, 0, "MatteStrokeGuide");
    qmlRegisterType<TimelineRowWindow>(module, 1, 0, "TimelineRowWindow");
    qmlRegisterType<SpeedCurvePlot>(module, 1, 0, "SpeedCurvePlot");
    qmlRegisterType<CardTitle>(module, 1, 0, "CardTitle");
    qmlRegisterType<CardTitleImages>(module, 1, 0, "CardTitleImages");
}

} // namespace tesk
