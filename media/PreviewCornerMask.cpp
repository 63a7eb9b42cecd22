/*
 * Hands the parent to QQuickItem and adds no state.
 */
#include "media/PreviewCornerMask.h"

namespace tesk {

PreviewCornerMask::PreviewCornerMask(QQuickItem* parent)
    : QQuickItem(parent)
{
}

} // namespace tesk
