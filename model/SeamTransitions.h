#pragma once

#include "model/Project.h"

#include <QString>
#include <QtGlobal>

namespace tesk {

// Project::startOf of every clip, in list order, in one walk.
QList<qint64> clipStarts(const Project& project);

// The longest transition a seam between clips of these two lengths allows:
// twice the shorter length, at most 60 s; 0 or less means no seam.
qint64 seamMaximum(qint64 leftLength, qint64 targetLength);

// Whether the clip's media reaches `amount` ms beyond the clip: before inMs
// (at head) or after outMs (at tail). Reversed, retimed, code-animation and
// compound clips never do.
bool hasSourceHandle(const Project& project, const Clip& clip, qint64 amount, bool atHead);

// Appends one timed clip effect over [start, start + length) of the clip's
// source time, unless the length is empty or the clip already holds 64.
void appendSeamEffect(Clip& clip, int type, qint64 start, qint64 length, const QString& id, int transitionIndex,
    bool outgoing, int pushPart);

// The number after "fx-" (0 when it is not one), or -1 for other styles.
int seamTransitionIndex(const QString& style);

// Every seam transition turned into overlap clips on extra lanes or into
// timed effects at the two clip ends; no clip holds a seam transition after it.
Project renderedSeams(const Project& project);

} // namespace tesk
