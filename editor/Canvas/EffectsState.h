#pragma once

#include "editor/Canvas/AppliedEffectsModel.h"

#include <QJsonObject>
#include <QString>
#include <QTimer>

namespace tesk {

// The selected clip's applied effects as the inspector lists them, and the look scan.
struct EffectsState {
    QString selected;
    AppliedEffectsModel rows;
    QJsonObject keyframeClipboard;
    // Restarted by every change; the look scan runs when it fires.
    QTimer scanTimer;
};

} // namespace tesk
