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
    // The names are the classes' own QML_ELEMENT declarations, which the QML linter reads too.
    qmlRegisterTypesAndRevisions<TimelineClipVisual, ScrubPreviewVisual, VisualMixer, PreviewCornerMask,
        MatteStrokeGuide, TimelineRowWindow, SpeedCurvePlot, CardTitle, CardTitleImages>("Tesk.Media", 1);
}

} // namespace tesk
