/*
 * Stores two flags and a borrowed project pointer; of the setters, only setPlaybackActive emits
 * workChanged, and only when its flag really flips.
 */
#include "media/TimelineMedia.h"

namespace tesk {

TimelineMedia::TimelineMedia(QObject* parent)
    : QObject(parent)
{
}

TimelineMedia::~TimelineMedia() = default;

void TimelineMedia::setSuspended(bool suspended)
{
    m_suspended = suspended;
}

void TimelineMedia::setPlaybackActive(bool active)
{
    if (active == m_playbackActive)
        return;
    m_playbackActive = active;
    emit workChanged();
}

void TimelineMedia::setAnimations(const Project* project)
{
    m_animations = project;
}

} // namespace tesk
