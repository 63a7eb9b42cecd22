#pragma once

#include "model/settings/MatteLook.h"
#include <QColor>
#include <QImage>

#include <QPainter>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>

// The alpha operations of the matte pipeline and the grade's mask. This header belongs to the
// render library's matte and grade sources and their tests; nothing outside them includes it.
//
// Alphas are one byte per pixel (Alpha8: 0 transparent, 255 opaque); colour pictures are
// premultiplied ARGB32. Every function works on images the calling thread owns and keeps no
// state, so any thread may call them.
namespace tesk {

// Grows (maximum), shrinks (minimum, with everything outside the picture counting as
// transparent) or, with neither flag, box-blurs the alpha in place over a square window of side
// 2 × radius + 1, as a row pass followed by a column pass. Nothing happens when radius ≤ 0. The
// blur counts outside pixels as 0 and divides by the full window, rounding to nearest, so edges
// fade towards transparent. Time is linear in the pixel count whatever the radius.
void filterAlpha(QImage& alpha, int radius, bool grow, bool shrink);

// A smooth falloff from three box blurs of radius 1 (radius ≤ 3) or radius div 2.
void soften(QImage& alpha, int radius);

// Every value v becomes 255 − v.
void invert(QImage& alpha);

// An Alpha8 picture of `size`, every pixel 0.
QImage clearAlpha(QSize size);

// Raises every pixel of `into` to the one of `alpha` where that is higher; both Alpha8 of one size.
void unite(QImage& into, const QImage& alpha);

// `picture` redrawn through `transform` into a new cleared picture of its size and format.
QImage redrawn(const QImage& picture, const QTransform& transform);

// Lengths of the settings (displayed pixels) turned into pixels of a picture shown at another
// size, and the grow, shrink, soften and invert steps a mask or cut-out alpha takes from them.
class MatteLengths {
public:
    MatteLengths(QSize image, QSizeF shown);

    // `length` displayed pixels in picture pixels, rounded, at most the picture's longer side.
    int radius(double length) const;

    // Grows (positive `expand`) or shrinks the alpha, softens it by `feather`, then inverts it.
    void shape(QImage& alpha, double expand, double feather, bool inverted) const;

    // Picture pixels per displayed pixel.
    const double scale;

private:
    const int longest;
};

// Multiplies the four channels of a premultiplied picture by an alpha of its size, rounded to
// nearest; fully opaque alpha pixels leave the picture as it is.
void multiplyAlpha(QImage& image, const QImage& alpha);

// The alpha coloured: a premultiplied picture of the alpha's size whose opacity is the alpha
// times the colour's own alpha.
QImage tint(const QImage& alpha, QColor colour);

// The look an outline option draws: the inspector lists its options per prefix ("maskOutline"
// has one table, "cutoutOutline" and "portraitOutline" share the other). Types past the end of
// the table take its last look, negative ones the first.
int outlineStyle(const QString& prefix, int type);

// One outline's settings (prefix + "Type", "Enabled", "Size", "Color", "Opacity"), read once.
struct MatteOutline {
    int type = 0; // the inspector's option index; 0 draws nothing
    int style = 0; // the look of that option (outlineStyle)
    bool enabled = false;
    double size = 4; // displayed pixels
    QColor colour = Qt::white; // with the opacity as its alpha
};

// An outline's look with the drawing style of its option under `prefix`.
MatteOutline matteOutline(const MatteOutlineLook& look, const QString& prefix);

// Draws the outline around the figure of `alpha`, at the alpha's pixel grid. `scale` turns the
// outline size from displayed pixels into image pixels. Draws nothing for type 0, a disabled
// outline, or a size below a tenth of a pixel.
void outline(QPainter& painter, const QImage& alpha, const MatteOutline& look, double scale);

} // namespace tesk
