/*
 * Constructs a bare QQuickItem under the given parent, nothing else.
 */
#include "media/TimelineClipVisual.h"

namespace tesk {

TimelineClipVisual::TimelineClipVisual(QQuickItem* parent)
    : QQuickItem(parent)
{
}

} // namespace tesk
