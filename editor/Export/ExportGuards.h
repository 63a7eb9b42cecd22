#pragma once

#include "editor/ClipOperation.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tesk {

// Why the active timeline cannot be exported right now (a message, used as it is), or an
// empty string when it can: a speed edit of this timeline still waiting to be applied, or
// picture, matting, retime or beat work running on one of its clips. Work on other
// timelines does not block.
QString timelineExportBlocker(const QString& activeTimelineId, const std::optional<QString>& pendingSpeedTimelineId,
    const QList<std::shared_ptr<ClipOperation>>& operations);

} // namespace tesk
