#pragma once

#include <QDateTime>
#include <QTimer>

namespace tesk {

// The periodic save of the open project.
struct AutosaveState {
    QTimer timer;
    QDateTime last;
    // The interval last applied, in minutes; 0 before the first.
    int appliedMinutes = 0;
};

} // namespace tesk
