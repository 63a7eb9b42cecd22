#pragma once

#include "model/Project.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tesk {

// The questions the editor asks about which assets a project uses.
enum class AssetUse {
    // What the current timeline plays, with speed sources and the originals of effect-processed
    // media: the library marks these as added.
    OnTimeline,
    // What closing the project keeps: every asset the user brought in, and every generated one
    // that a timeline, a compound, a voice conversion or a LUT bake still reaches.
    Kept,
    // What clearing unused media keeps: every asset that a clip or music clip of any timeline or
    // compound places, and every asset such an asset was made from. Removing a source removes
    // what was made from it, so a kept asset keeps its sources too.
    Placed,
};

// The one rule for asset ids in use; each caller names its question.
QSet<QString> assetIdsInUse(const Project& project, AssetUse use);

// The library keys under which a derived asset names the asset it was made from, in the order
// they are read: a LUT bake, a retiming, a clip-effect render, a vocal separation.
const QStringList& assetOriginKeys();

} // namespace tesk
