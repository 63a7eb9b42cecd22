#pragma once

#include <QImage>
#include <QSize>

namespace tesk {

// The pictures the effect passes write into in place of fresh ones, kept by whoever paints a
// layer (one per layer) between frames and used by one thread at a time. A picture is reused
// once no one else holds it, so a steady stream of frames allocates nothing.
class EffectScratch {
public:
    EffectScratch() = default;
    EffectScratch(const EffectScratch&) = delete;
    EffectScratch& operator=(const EffectScratch&) = delete;

    // A premultiplied ARGB picture of `size` that no one else shares; its pixels are left over
    // from earlier use. Null when the picture cannot be had.
    QImage& picture(QSize size);

    // Replaces `image` by the picture last handed out and keeps the former image for reuse.
    void swapInto(QImage& image);

private:
    static constexpr int kPictures = 3;
    QImage m_pictures[kPictures];
    int m_last = 0;
};

} // namespace tesk
