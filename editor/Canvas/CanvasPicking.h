#pragma once

#include "editor/Canvas/PlayerPick.h"

#include <QCache>
#include <QImage>
#include <QString>

namespace tesk {

// What canvas clicks hit-test: the monitor's processed layers and the still pictures they read.
struct CanvasPicking {
    // Processed monitor layers by "id|path", cost in KiB.
    QCache<QString, QImage> layerEffects{131072};
    // The still pictures and the layers of the last time a click tested.
    PlayerPicker picker;
};

} // namespace tesk
