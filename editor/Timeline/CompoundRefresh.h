#pragma once

#include "model/Project.h"

#include <QJsonObject>

namespace tesk {

// The message when a rebuilt compound no longer covers the clips made from it.
inline const char* const kCompoundTooShort = "子草稿短于父片段的裁剪范围，请延长子草稿后再返回。";

// The prefix of a compound asset's path, before the id of the timeline it stands for.
inline const char* const kCompoundPathPrefix = "tesk-compound:";

// Rebuilds, from the snapshot of the timeline being left, every compound
// asset of `project` made from that timeline whose stored snapshot differs.
// False when none was rebuilt (the project is then unchanged); the result is
// not checked for validity.
bool refreshCompoundAssets(Project* project, const QJsonObject& left);

} // namespace tesk
