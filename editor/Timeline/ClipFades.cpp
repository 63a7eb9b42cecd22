/*
 * Fits a clip's fades into its length, leaving the fade-out only what the fade-in does not take.
 */
#include "editor/Timeline/ClipFades.h"

#include "model/ProjectTime.h"

#include <algorithm>

namespace tesk {

void clampClipFades(Clip* clip)
{
    const qint64 length = subTime(clip->outMs, clip->inMs);
    if (length <= 1) {
        clip->fadeInMs = 0;
        clip->fadeOutMs = 0;
        return;
    }
    clip->fadeInMs = std::clamp<qint64>(clip->fadeInMs, 0, length - 1);
    // Length 1000 with fades 700 and 500 gives 700 and 299.
    clip->fadeOutMs = std::clamp<qint64>(clip->fadeOutMs, 0, length - 1 - clip->fadeInMs);
}

} // namespace tesk
