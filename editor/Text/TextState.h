#pragma once

#include "editor/Text/TextTrackingJob.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tesk {

// Text tracking and the text lanes' view state.
struct TextState {
    TextTrackingJob tracking;
    QStringList lastVisibleTextIds;
    QSet<QString> selectedTextSet;
};

} // namespace tesk
