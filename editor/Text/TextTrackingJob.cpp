/*
 * Presents the running text tracking as a busy entry under its clip's id, and tells whether a
 * changed project still holds that clip unaltered.
 */
#include "editor/Text/TextTrackingJob.h"

#include <algorithm>

namespace tesk {

QVariantMap TextTrackingJob::view() const
{
    if (!running())
        return {};
    return {{trackedTextId,
        QVariantMap{{QStringLiteral("busy"), true}, {QStringLiteral("operation"), QStringLiteral("文字跟踪")},
            {QStringLiteral("stage"), QStringLiteral("跟踪画面")},
            {QStringLiteral("progress"), textTrackingProgress}}}};
}

bool TextTrackingJob::preserves(const Project& current, const Project& candidate) const
{
    if (!running())
        return true;
    const auto tracked = std::find_if(current.texts.cbegin(), current.texts.cend(),
        [this](const TextClip& clip) { return clip.id == trackedTextId; });
    if (tracked == current.texts.cend())
        return false;
    // The clip is matched by id, not position, so reordering the list passes while removing or
    // changing the tracked clip fails.
    return std::any_of(candidate.texts.cbegin(), candidate.texts.cend(),
        [&tracked](const TextClip& clip) { return clip.id == tracked->id && clip == *tracked; });
}

} // namespace tesk
