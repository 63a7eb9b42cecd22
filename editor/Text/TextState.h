#pragma once

#include "editor/Text/CaptionIndex.h"
#include "editor/Text/TextFrame.h"
#include "editor/Text/TextImageUrl.h"
#include "editor/Text/TextLists.h"
#include "editor/Text/TextStyleView.h"
#include "editor/Text/TextTrackingJob.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tesk {

// Text tracking, live text edits and the text lanes' view state.
struct TextState {
    TextTrackingJob tracking;
    QStringList lastVisibleTextIds;
    QSet<QString> selectedTextSet;
    // A text edit is open while typing or dragging: its later steps add no undo point, and
    // neither the autosave nor the agent's batch edits run meanwhile.
    bool liveTextEdit = false;
    // The text clip dragged or trimmed on the timeline, which keeps a row of its own.
    QString textDragHold;
    // Filled by the interface's reads, which are const.
    mutable TextListCache lists;
    mutable CaptionIndex captions;
    mutable TextImageUrlCache urls;
    // The shown clips' motion, prepared once per change for the monitor's text frames.
    mutable TextMotionCache motions;
    mutable TextStyleCache style;
};

} // namespace tesk
