/*
 * The constructors hand the parent to QQuickItem and leave the ItemHasContents flag unset, so the
 * scene graph asks these items for no picture.
 */
#include "editor/Media/MediaItems.h"

namespace tesk {

TimelineClipVisual::TimelineClipVisual(QQuickItem* parent)
    : QQuickItem(parent)
{
}

PreviewCornerMask::PreviewCornerMask(QQuickItem* parent)
    : QQuickItem(parent)
{
}

ScrubPreviewVisual::ScrubPreviewVisual(QQuickItem* parent)
    : QQuickItem(parent)
{
}

VisualMixer::VisualMixer(QQuickItem* parent)
    : QQuickItem(parent)
{
}

CodeHighlight::CodeHighlight(QQuickItem* parent)
    : QQuickItem(parent)
{
}

} // namespace tesk
