#pragma once

#include "model/Project.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tesk {

// The ids of the assets at `indices` of `project`: whole numbers within the asset list count,
// anything else is skipped.
QSet<QString> assetIdsAt(const Project& project, const QVariantList& indices);

// `ids` with every asset made from one of them, directly or through a chain: an asset joins when
// the first of its origin keys (`assetOriginKeys`) that names a member does so. Removing a
// derived asset leaves its source alone.
QSet<QString> withDerivedAssets(const Project& project, QSet<QString> ids);

// `project` without the assets `ids` and every clip and music clip that uses one of them: on the
// current timeline, on every other timeline and inside the contents of every compound that stays.
// Emptied lanes go, the remaining clips keep their fields (a sequential main track closes up), and
// the primary track settles; a timeline or compound that loses nothing stays as stored. Nothing
// when a compound's contents or another timeline does not restore. The result is not checked for
// validity.
std::optional<Project> withoutAssets(const Project& project, const QSet<QString>& ids);

// The media files that leave the project with the assets `ids`: the paths of those with a file of
// their own (compound assets have none), in asset order.
QStringList discardedMediaPaths(const Project& project, const QSet<QString>& ids);

} // namespace tesk
