#include "render/EffectScratch.h"

#include <utility>

namespace tesk {

QImage& EffectScratch::picture(QSize size)
{
    for (int i = 0; i < kPictures; ++i) {
        const QImage& known = m_pictures[i];
        if (known.isDetached() && known.size() == size && known.format() == QImage::Format_ARGB32_Premultiplied) {
            m_last = i;
            return m_pictures[i];
        }
    }
    // A free slot, else the one after the last used: a picture someone else still holds is only
    // let go of, never written.
    int slot = (m_last + 1) % kPictures;
    for (int i = 0; i < kPictures; ++i) {
        if (m_pictures[i].isNull()) {
            slot = i;
            break;
        }
    }
    m_pictures[slot] = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_last = slot;
    return m_pictures[slot];
}

void EffectScratch::swapInto(QImage& image)
{
    std::swap(image, m_pictures[m_last]);
}

} // namespace tesk
