#pragma once

#include "render/TransitionFields.h"

#include <QImage>

#include <memory>

// The per-pixel routes of the transition layer. Each fills every row of `layer` (premultiplied
// ARGB32, the picture's size) from `picture`; p is the raw phase, strictly between 0 and 1.
namespace tesk::transition {

// How a reveal switches one pixel by its field value f, through z = front - f: inside the fold
// band (fold indices) a shaded fold, inside the edge band the edge colour, z >= half the
// picture, z <= -half clear, between them the picture scaled by the ramp (z / m + 0.5).
struct RevealRule {
    bool fold = false;
    double foldBand = 0;
    double edgeBand = 0;
    quint32 edge = 0;
    double front = 0;
    double half = 0;
    double m = 0;
};

// The rule's switches as bounds on a stored float field value, found once per frame: a float
// compared with them takes the branch the double z of the rule takes, exactly. Each region is
// open below and closed above: f <= copyUpTo copies, f > clearAbove clears, the edge colour
// lies in (edgeAbove, edgeUpTo] and the fold in (foldAbove, foldUpTo]; an empty band has an
// infinite lower bound.
struct RevealBounds {
    float copyUpTo = 0;
    float clearAbove = 0;
    float edgeAbove = 0;
    float edgeUpTo = 0;
    float foldAbove = 0;
    float foldUpTo = 0;
};
RevealBounds revealBounds(const RevealRule& rule);

// One row switched pixel by pixel from its field values in double.
void revealRow(const RevealRule& rule, const quint32* in, quint32* out, const double* field, int width);

// The same row from a stored float field whose values lie in [low, high]: a row wholly on one
// side of the front is a copy or a clear, a row crossing it a compare-and-select pass with the
// ramp and fold pixels redone as revealRow does them. Gives what revealRow gives, bit for bit.
void revealStoredRow(const RevealRule& rule, const RevealBounds& bounds, const quint32* in, quint32* out,
    const float* field, int width, float low, float high);

// Pixels switch to the picture as the eased phase passes their field value.
// Large pictures read their fields from `fields` and spread their rows over `pool`.
void revealLayer(
    QImage& layer, const QImage& picture, int index, double p, TransitionFieldCache& fields, QThreadPool& pool);

// The layer revealLayer gives, drawn in source-over straight into `canvas` (premultiplied
// ARGB32, the picture's size) without a layer of its own: rows the front has not reached are
// left untouched, rows wholly past it take the picture, only crossing rows are switched pixel by
// pixel. The canvas comes out as QPainter drawing revealLayer's layer over it leaves it.
void revealOver(
    QImage& canvas, const QImage& picture, int index, double p, TransitionFieldCache& fields, QThreadPool& pool);

struct RevealFrame;

// The reveal revealOver draws, prepared once for one frame on the calling thread and then drawn
// over a canvas band by band, by any number of threads at once: for a compositor that draws the
// rows of several layers in one pass of bands. Holds what it reads of the picture and the field.
class RevealOverRows {
public:
    RevealOverRows(const QImage& picture, int index, double p, TransitionFieldCache& fields, QThreadPool& pool);
    ~RevealOverRows();
    RevealOverRows(const RevealOverRows&) = delete;
    RevealOverRows& operator=(const RevealOverRows&) = delete;

    // The picture's size, which the canvas has.
    int width() const;
    int height() const;
    // Draws rows [first, end) over the canvas whose rows start at `bits`, `stride` bytes apart.
    void draw(uchar* bits, qsizetype stride, int first, int end) const;

private:
    std::unique_ptr<RevealFrame> m_frame;
};

// The picture fades in while sampled at displaced positions or recoloured (121, 164, 170..179),
// its rows spread over `pool`.
void distortLayer(QImage& layer, const QImage& picture, int index, double p, QThreadPool& pool);

// Glitch and lens warps (50..59), their rows spread over `pool`.
void warpLayer(QImage& layer, const QImage& picture, int index, double p, QThreadPool& pool);

} // namespace tesk::transition
