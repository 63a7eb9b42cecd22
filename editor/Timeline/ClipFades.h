#pragma once

#include <QtGlobal>

namespace tesk {

// Keeps a clip's fades inside its length after any edit that changed it:
// 0 <= fadeIn <= L - 1 and 0 <= fadeOut <= L - 1 - fadeIn for a clip of
// length L, both 0 when L <= 1. The fade-in keeps priority: the fade-out
// gives way first. For Clip and MusicClip alike.
template <typename AnyClip> void clampClipFades(AnyClip& clip)
{
    const qint64 limit = clip.length() - 1;
    qint64 rest = 0;
    if (limit > 0) {
        if (clip.fadeInMs < 0) {
            clip.fadeInMs = 0;
            rest = limit;
        } else if (clip.fadeInMs > limit) {
            clip.fadeInMs = limit;
        } else {
            rest = limit - clip.fadeInMs;
        }
    } else {
        clip.fadeInMs = 0;
    }
    clip.fadeOutMs = clip.fadeOutMs < 0 ? 0 : qMin(clip.fadeOutMs, rest);
}

// Whether fades of these lengths fit a clip of `length` as they are; the
// fade handles' values are refused, never clamped, when they do not.
inline bool fadesFit(qint64 length, qint64 fadeIn, qint64 fadeOut)
{
    return fadeIn >= 0 && fadeOut >= 0 && fadeIn < length && fadeOut < length - fadeIn;
}

} // namespace tesk
