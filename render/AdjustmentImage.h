#pragma once

#include <QImage>
#include <QJsonObject>
#include <QSize>

namespace tesk {

// True when an adjustment clip's settings carry a transition effect.
bool isTransitionAdjustment(const QJsonObject& settings);

// The picture an adjustment clip shows over `backdrop` (the composite beneath it): the graded
// backdrop, or for a transition adjustment the backdrop moved by the clip's transform over
// black. Same size as the backdrop; `canvas` is the space of the transform (the backdrop's
// own size when empty). Re-entrant.
QImage adjustmentImage(const QImage& backdrop, const QJsonObject& settings, QSize canvas);

} // namespace tesk
