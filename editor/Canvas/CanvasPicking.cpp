/*
 * Folds a pending reveal into the kept picture in place, then drops it so later reads cannot apply
 * it twice.
 */
#include "editor/Canvas/CanvasPicking.h"

#include "render/TransitionRenderer.h"

namespace tesk {

const QImage& KeptLayerEffect::picture()
{
    if (m_reveal) {
        m_picture = transitionLayer(m_picture, m_reveal->index, m_reveal->phase, false);
        m_reveal.reset();
    }
    return m_picture;
}

} // namespace tesk
