#pragma once

#include "render/TransitionFields.h"

#include <QImage>

// The per-pixel routes of the transition layer. Each fills every row of `layer` (premultiplied
// ARGB32, the picture's size) from `picture`; p is the raw phase, strictly between 0 and 1.
namespace tesk::transition {

// Pixels switch to the picture as the eased phase passes their field value.
// Large pictures read their fields from `fields`.
void revealLayer(QImage& layer, const QImage& picture, int index, double p, TransitionFieldCache& fields);

// The picture fades in while sampled at displaced positions or recoloured (121, 164, 170..179).
void distortLayer(QImage& layer, const QImage& picture, int index, double p);

// Glitch and lens warps (50..59).
void warpLayer(QImage& layer, const QImage& picture, int index, double p);

} // namespace tesk::transition
