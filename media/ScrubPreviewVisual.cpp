/*
 * Passes its parent on to QQuickItem and does nothing more.
 */
#include "media/ScrubPreviewVisual.h"

namespace tesk {

ScrubPreviewVisual::ScrubPreviewVisual(QQuickItem* parent)
    : QQuickItem(parent)
{
}

} // namespace tesk
