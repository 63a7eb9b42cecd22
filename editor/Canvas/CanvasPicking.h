#pragma once

#include "editor/Canvas/PlayerPick.h"
#include "render/CanvasReveal.h"

#include <QCache>
#include <QImage>
#include <QString>
#include <optional>

namespace tesk {

// A processed monitor layer kept for hit tests. The monitor may leave a reveal out of the
// picture to switch it straight into its canvas; a click must still see what is shown, so the
// reveal is applied the first time a hit test reads the picture (clicks are rare, frames are not).
class KeptLayerEffect {
public:
    KeptLayerEffect(QImage picture, std::optional<CanvasReveal> reveal)
        : m_picture(std::move(picture))
        , m_reveal(reveal)
    {
    }
    const QImage& picture();

private:
    QImage m_picture;
    std::optional<CanvasReveal> m_reveal;
};

// What canvas clicks hit-test: the monitor's processed layers and the still pictures they read.
struct CanvasPicking {
    // Processed monitor layers by "id|path", cost in KiB.
    QCache<QString, KeptLayerEffect> layerEffects{131072};
    // The still pictures and the layers of the last time a click tested.
    PlayerPicker picker;
};

} // namespace tesk
