#pragma once

#include "model/Project.h"

#include <QList>
#include <QString>

namespace tesk {

// A cue text without punctuation: every run of punctuation characters (the Unicode P
// categories: apostrophes, hyphens, brackets, per-cent signs and so on) becomes one space, then
// the text is trimmed and inner runs of white space, line breaks included, become one space.
// Currency and mathematical symbols stay.
QString removeSubtitlePunctuation(const QString& text);

// Lets each cue stay on screen 15 % longer where the cue after it leaves room: the length grows to
// the smaller of 1.15 times itself (rounded, halves away from zero) and the distance to the next
// cue's start (for the last cue, to `endLimit`). Starts never move and no cue becomes shorter.
// `cues` are in ascending start order without overlaps.
void extendSubtitleDisplay(QList<TextClip>& cues, qint64 endLimit);

} // namespace tesk
