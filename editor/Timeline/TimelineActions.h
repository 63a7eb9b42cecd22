#pragma once

#include "model/Project.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace tesk {

// A timeline never holds more markers than this; a marker already there can still be removed.
inline constexpr qsizetype kMaxTimelineMarkers = 1024;

// Rotation after a quarter turn: the floating remainder of (rotation + 90) / 360,
// which keeps the sign of the sum.
double quarterTurn(double rotation);

// Flips the mirror flag (`rotate` false) or turns by a quarter every listed clip.
void mirrorOrRotate(Project* project, const QList<int>& clips, bool rotate);

// Removes every marker at `time`, or adds one there and keeps the list
// ascending; false (unchanged) when the list is full and nothing is at `time`.
bool toggleTimelineMarker(QList<qint64>& markers, qint64 time);

// "mainMagnet", "autoSnap", "linkage" or "previewAxis".
bool timelineSwitch(const QString& verb);

// A switch flipped on a copy of the project.
struct SwitchToggle {
    Project candidate;
    // Main clips, audio clips or the layout changed, not only the switch.
    bool moved = false;
    // The magnet came on but its packing would leave the timeline invalid.
    bool packingRefused = false;
};

// Flips the switch named by `verb` on a copy of `current`; the magnet packs
// the main track of the copy when it comes on. The copy is not checked
// beyond the packing.
SwitchToggle toggledSwitch(const Project& current, const QString& verb);

// The five switches of the current timeline.
QVariantMap timelineSettingsOf(const Project& project);

} // namespace tesk
