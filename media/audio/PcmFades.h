#pragma once

#include <QAudioFormat>
#include <QByteArray>

namespace tesk {

// Scales the first frames of `block` as part of a fade-in of `fadeFrames` frames of which
// `*fadedFrames` are done: frame k of the fade gets the gain (k + 1) / fadeFrames.
void fadeInPcm(QByteArray& block, const QAudioFormat& format, int fadeFrames, int* fadedFrames);

// Blends `old` into the start of `next` over all frames of `next`: frame i of m (from 1) is
// next × i/m + old × (1 − i/m), so the last frame is all new sound. `old` is padded with
// silence or cut to the size of `next` first.
void crossfadePcm(QByteArray& next, QByteArray old, const QAudioFormat& format);

} // namespace tesk
