#pragma once

#include "model/Project.h"

#include <QSet>
#include <QString>

namespace tesk {

// The two questions the editor asks about which assets a project uses.
enum class AssetUse {
    // What the current timeline plays, with speed sources and the originals of effect-processed
    // media: the library marks these as added.
    OnTimeline,
    // What closing the project keeps: every asset the user brought in, and every generated one
    // that a timeline, a compound, a voice conversion or a LUT bake still reaches.
    Kept,
};

// The one rule for asset ids in use; each caller names its question.
QSet<QString> assetIdsInUse(const Project& project, AssetUse use);

} // namespace tesk
