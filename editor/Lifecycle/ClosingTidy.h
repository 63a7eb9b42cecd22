#pragma once

#include "model/Project.h"

namespace tesk {

// What closing keeps of a project: the assets `assetIdsInUse(…, AssetUse::Kept)` names, and
// of the library only their entries and the project-wide keys (folders, settings, subtitle
// options, voices, resources).
Project tidiedForClose(const Project& project);

} // namespace tesk
