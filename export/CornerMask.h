#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tesk {

// Filter text, to follow a chain that ends in a yuva420p picture, that cuts rounded corners of
// `radius` (an ffmpeg expression of the picture's W and H) into the picture's alpha. The mask is
// drawn once, at the first frame's size, and repeated for up to `frames` frames at the rate
// `rate`; the picture's own alpha is kept inside it. `tag` keeps the labels of one filter script
// apart. The text ends where the chain goes on, so further filters follow with ",".
QString roundedCornerCut(const QString& radius, qint64 frames, const QString& rate, const QString& tag);

// Filter text like `roundedCornerCut`'s for radii that change from frame to frame: `radii` are
// expressions of geq's T for the top left, top right, bottom left and bottom right corners, and
// `tile` (at least the largest radius they reach) is the side of the square at each corner that
// is tested pixel by pixel each frame; the rest of the alpha passes through. The picture must be
// at least four pixels on each side.
QString keyedRoundedCornerCut(const QStringList& radii, int tile, const QString& tag);

// The alpha test of the layer painter's rounded rectangle of the picture's size (W, H) at the
// pixel (X, Y), 1 inside and 0 outside, for a radius expression capped at half the shorter side.
QString roundedCornerTest(const QString& radius);

} // namespace tesk
