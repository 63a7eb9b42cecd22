#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QString>

namespace tesk::vision {

// The times of a people analysis or portrait matting of one clip, in source-media ms.
struct JobTimes {
    // The frame under the playhead, inside the media.
    qint64 focus = 0;
    // The source range the clip shows: [rangeStart, rangeEnd).
    qint64 rangeStart = 0;
    qint64 rangeEnd = 0;
};

// The job times of `clip` of `asset` starting at `clipStart` on the timeline, with the playhead
// at `playhead`. A playhead outside the clip stands at its nearer end; a reversed clip counts its
// frames from the out point; a live speed curve maps both onto the media.
JobTimes jobTimes(const Clip& clip, const Asset& asset, qint64 clipStart, qint64 playhead);

// The kinds the people worker looks for: "both" with face and body retouching on, "body" with
// only the body on, else "face".
QString analysisObjects(const QJsonObject& visual);

} // namespace tesk::vision
