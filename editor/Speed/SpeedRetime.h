#pragma once

#include "model/Project.h"
#include "model/settings/SpeedMap.h"

#include <QJsonObject>
#include <QString>

namespace tesk::speed {

// Where a clip's visible range lies in the media it showed before any retiming.
struct Source {
    QString assetId;
    // The part of that asset the visible range covers, in asset milliseconds.
    qint64 inMs = 0;
    qint64 outMs = 0;
    bool reversed = false;
    // Where the clip's in-point lies in its retimed source range, in source milliseconds counted
    // in playing order; 0 for a clip never retimed.
    double offsetMs = 0;

    qint64 length() const { return outMs - inMs; }
};

Source originalSource(const Clip& clip);
Source originalSource(const MusicClip& clip);

// The position of media time `mediaMs` of the clip, in milliseconds from the start of its
// `originalSource` range.
double originalOffset(const Clip& clip, double mediaMs);
double originalOffset(const MusicClip& clip, double mediaMs);

// `originalSource` of the clip and `originalOffset` of `mediaMs`, from one read of its speed map,
// which a retimed clip's place keeps (the map of its retimed range under its timing); the map
// comes from `maps` when it kept that one.
struct OriginalPlace {
    Source source;
    double offsetMs = 0;
    SpeedMap speed;
};
OriginalPlace originalPlace(const Clip& clip, double mediaMs, SpeedMapCache& maps);
OriginalPlace originalPlace(const MusicClip& clip, double mediaMs, SpeedMapCache& maps);

// Retimes clip `clipId` of `project` (main track, video lanes, then audio lanes) under the
// speed settings `settings`: the main track made explicit, the clip showing its same source
// through the new speed map, its content remapped and the later clips of its lane moved by the
// change of length. False, with `project` unusable, when the clip or its original asset is gone,
// its source range is empty or its lane is locked. The clip's map before and the new one are read
// through `maps`, which keeps the new one for the checks and the view that read it next.
bool retimeClip(Project& project, const QString& clipId, const QJsonObject& settings, SpeedMapCache& maps);

} // namespace tesk::speed
