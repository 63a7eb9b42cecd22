/*
 * Passes the parent on to QQuickItem and sets up nothing else.
 */
#include "media/VisualMixer.h"

namespace tesk {

VisualMixer::VisualMixer(QQuickItem* parent)
    : QQuickItem(parent)
{
}

} // namespace tesk
