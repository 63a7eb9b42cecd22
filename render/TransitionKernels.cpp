/*
 * Draws one frame of a picture transition into 32-bit premultiplied rows, either as a reveal or by
 * resampling the picture. A reveal prepares a RevealFrame on the calling thread: the picture in a
 * known format, the position of the front, and a field that gives the moment each pixel switches.
 * Bands of rows then share that frame read-only, and either write a layer or compose straight onto
 * a canvas. Stored fields are first judged by the least and greatest value of a row, then of a
 * piece, so single pixels are looked at just where the front crosses. The distortions and warps
 * work backwards instead: for each output pixel they compute a source position, read the nearest
 * pixel there and fade it in.
 */
#include "render/TransitionKernels.h"

#include "render/PixelMath.h"
#include "render/TransitionFields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace tesk::transition {

using namespace pixel;

namespace {

// `s` is the eased progress and `r` what remains of it. `b` is a bell that is 0 at both ends and 1
// at s = 0.5, so an effect scaled by it vanishes on the first and last frame.
struct Phase {
    double s;
    double r;
    double b;
};

// For example s = 0.25 gives r = 0.75 and b = 4 * 0.25 * 0.75 = 0.75.
Phase phaseOf(double p)
{
    const double s = smoothstep(p);
    return {s, 1 - s, 4 * s * (1 - s)};
}

// The kernels scale all four channels by one factor, which is right for premultiplied words alone.
// A picture already in this format is shared rather than copied.
QImage sourceOf(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The source as rows of words, read-only and shared by every band.
struct Source {
    // Points into the pixels of a QImage without owning them, so that image has to outlive the
    // view and stay unmodified.
    const uchar* bits;
    qsizetype stride;
    int width;
    int height;

    const quint32* row(int y) const { return reinterpret_cast<const quint32*>(bits + stride * y); }
    // Takes a coordinate centred on the picture, -0.5 to 0.5 from edge to edge. With a width of
    // 100, sx = 0 gives column 50, while sx = 0.7 gives 120 and is clamped to 99. Positions
    // outside the picture therefore repeat its border pixels.
    int column(double sx) const { return std::clamp(toInt((sx + 0.5) * width), 0, width - 1); }
    int line(double sy) const { return std::clamp(toInt((sy + 0.5) * height), 0, height - 1); }
};

// constBits does not detach, so the view reads the very buffer that `source` holds.
Source sourceView(const QImage& source)
{
    return {source.constBits(), source.bytesPerLine(), source.width(), source.height()};
}

quint32 alphaOf(quint32 word)
{
    return word >> 24;
}

double edgeWidth(int index, int width, int height)
{
    switch (index) {
    case 92:
        return 0.19;
    case 97:
        return 0.09;
    case 122:
        return 0.33;
    case 123:
        return 0.65;
    case 124:
        return 0.5;
    case 219:
        return 0.13;
    default:
        return 1.5 / std::min(width, height);
    }
}

// The opaque colour the front of this index paints and the factor of the bell that gives the
// half-width of its band; 0 when the index paints no edge colour.
double edgeRule(int index, quint32& colour)
{
    // The colours have full alpha, so they are the same words in premultiplied form and can be
    // written to the output as they are.
    if (index >= 235 && index <= 239) {
        colour = 0xFF171520u;
        return 0.04;
    }
    if (index >= 230 && index <= 234) {
        colour = index == 231 ? 0xFF9B72FFu : 0xFF23ECF5u;
        return 0.014;
    }
    if (index == 228 || index == 244 || index == 246) {
        colour = index == 228 ? 0xFFFFF799u : index == 244 ? 0xFFD0BCA0u : 0xFFD4E1FFu;
        return 0.014;
    }
    if (index == 119) {
        colour = 0xFF151825u;
        return 0.13;
    }
    if (index == 91 || index == 105 || index == 110 || index == 114) {
        colour = index == 91 ? 0xFFFF922Du : index == 105 ? 0xFFFFE359u : 0xFF69FAFFu;
        return 0.018;
    }
    colour = 0;
    return 0;
}

// The fields computed inline from column tables t1..t4 and per-row factors, with phase s.
void inlineRow(int index, double v, double s, const double* us, const double* t1, const double* t2, const double* t3,
    const double* t4, int width, double* f)
{
    // The column tables must have been filled for the same index and phase by the RevealFrame
    // constructor. They let most waves cost no sine per pixel: a sum of a column angle and a row
    // angle is split by the addition formulas into table values and per-row factors.
    switch (index) {
    case 90: {
        const double m = 0.1 * std::sin(M_PI * v);
        // The sway is 0 at the top and bottom edges and at most 0.1 midway, so the wave does not
        // push the field out of 0 to 1. Lower rows have smaller values and switch first.
        for (int x = 0; x < width; ++x)
            f[x] = (1 - v) + t1[x] * m;
        break;
    }
    case 91:
        for (int x = 0; x < width; ++x)
            f[x] = 0.06 * cellHash(toInt(10 * v), toInt(70 * us[x])) + 0.75 * (1 - v) + 0.13 + 0.09 * t1[x];
        break;
    case 92: {
        // With t1, t2 the sine and cosine of 7u, alpha * t2 + beta * t1 is sin(7u + 6s + 17v).
        // With t3, t4 the sine and cosine of 12u, delta * t3 - gamma * t4 is sin(12u - 21v).
        const double alpha = std::sin(6 * s + 17 * v);
        const double beta = std::cos(6 * s + 17 * v);
        const double gamma = std::sin(21 * v);
        const double delta = std::cos(21 * v);
        for (int x = 0; x < width; ++x)
            f[x] = 0.08 * (delta * t3[x] - gamma * t4[x]) + 0.09 * (alpha * t2[x] + beta * t1[x]) + 0.64 * us[x] + 0.18;
        break;
    }
    case 97: {
        const double alpha = std::sin(40 * v);
        const double beta = std::cos(40 * v);
        // Already squared, so each pixel adds its own dx * dx and takes one root. The distance is
        // 0 at the centre and about 1.41 towards a corner, which the factor 0.57 brings to about
        // 0.81.
        const double dy = (2 * v - 1) * (2 * v - 1);
        for (int x = 0; x < width; ++x) {
            const double dx = 2 * us[x] - 1;
            f[x] = 0.1 * cellHash(toInt(60 * v), toInt(80 * us[x])) + 0.57 * std::sqrt(dx * dx + dy)
                + 0.08 * (beta * t1[x] + alpha * t2[x]);
        }
        break;
    }
    case 149:
    case 210: {
        // t1 is sin(pi * u) here, close to 0 at the left and right edges, so the front bends in
        // the middle and stays put at the sides.
        const double m = index == 149 ? 0.11 * std::sin(15 * v - 6 * s) : 0.15 * std::sin(5 * s + 8 * v);
        for (int x = 0; x < width; ++x)
            f[x] = us[x] + t1[x] * m;
        break;
    }
    case 204:
        // fract wraps the value, so the field restarts nine times down the picture and the front
        // runs through nine bands at once.
        for (int x = 0; x < width; ++x)
            f[x] = fract(0.45 * t1[x] + 9 * v);
        break;
    case 213: {
        const double alpha = std::sin(8 * s + 22 * v);
        const double beta = std::cos(8 * s + 22 * v);
        // The second cell number is fixed, so the noise is one value for a whole row and shifts
        // the row as a unit.
        const double noise = 0.09 * cellHash(toInt(90 * v), 0);
        for (int x = 0; x < width; ++x)
            f[x] = 0.11 * (alpha * t2[x] + beta * t1[x]) + 0.58 * us[x] + 0.2 + noise;
        break;
    }
    default: { // 226
        const double dotRow = saw(6 * v) * saw(6 * v);
        for (int x = 0; x < width; ++x)
            f[x] = 0.42 * (0.5 * t1[x] + 0.5) + 0.37 * std::sqrt(saw(8 * us[x]) * saw(8 * us[x]) + dotRow);
        break;
    }
    }
}

// The switch of one pixel by its field value, the rule every reveal path gives.
quint32 revealPixel(const RevealRule& rule, quint32 pixel, double value)
{
    // Positive once the front has passed the pixel's value. The fold or edge band is tested before
    // the ramp and wins where they overlap. A band of 0 matches no z, so it paints nothing and the
    // division by foldBand is not reached.
    const double z = rule.front - value;
    if (rule.fold) {
        if (z >= 0 && z < rule.foldBand) {
            // Just behind the front the picture is mixed with a light grey of 0.92 of its alpha,
            // and t = 1 is the plain picture. With alpha 255, level 100 and t = 0.5 the grey part
            // is 128 * 0.92 = 117.76 and the result int(50 + 117.76) = 167.
            const double t = z / rule.foldBand;
            const int pa = int(alphaOf(pixel));
            const double g = std::round(pa * (1 - t)) * 0.92;
            auto channel = [&](int shift) {
                const int level = int(((pixel >> shift) & 0xFFu) * t + g);
                // Capped at the alpha, since a premultiplied channel may not exceed it.
                return quint32(std::min(level, pa)) << shift;
            };
            return (pixel & 0xFF000000u) | channel(16) | channel(8) | channel(0);
        }
    } else if (std::abs(z) < rule.edgeBand) {
        return rule.edge;
    }
    // Outside the ramp the pixel is returned whole or as 0, so no rounding touches it.
    if (z >= rule.half)
        return pixel;
    if (z <= -rule.half)
        return 0;
    // `half` is m / 2, so k runs from 0 at z = -half to 255 at z = half; z = m / 4 gives 0.75 *
    // 255 = 191.25, hence 191. Alpha and colours are scaled by the same k, which keeps the word
    // premultiplied.
    const quint32 k = quint32(roundAway((z / rule.m + 0.5) * 255));
    return ((((pixel >> 24) & 0xFFu) * k / 255) << 24) | ((((pixel >> 16) & 0xFFu) * k / 255) << 16)
        | ((((pixel >> 8) & 0xFFu) * k / 255) << 8) | ((pixel & 0xFFu) * k / 255);
}

// The greatest float f for which `holds(front - double(f))` is true, where `holds` is true for
// every z above some bound and false below it; `guess` lies within a few steps of the answer.
template <typename Holds> float greatestWith(double front, double guess, Holds holds)
{
    // Rounding the guess to float can land a step to either side of the limit, so the search first
    // climbs while the next float still holds, then descends while the current one does not.
    // Testing with the same double subtraction as revealPixel makes a later float comparison agree
    // with it exactly. The infinities stop both loops.
    const float infinity = std::numeric_limits<float>::infinity();
    const auto at = [&](float f) { return holds(front - double(f)); };
    float f = float(guess);
    while (f < infinity && at(std::nextafter(f, infinity)))
        f = std::nextafter(f, infinity);
    while (f > -infinity && !at(f))
        f = std::nextafter(f, -infinity);
    return f;
}

// Where the values of a row come from: column tables, a stored double per pixel, a stored word of
// two 16-bit halves, a stored float, or a call of `threshold`. Just the stored floats have row and
// piece bounds to skip by.
enum class FieldSource { Inline, Angle, Saw, Stored, PerPixel };

// Which way a row or a piece of a row of a stored field goes as a whole, from the least and
// greatest of its values: wholly past the front (a copy of the picture), wholly before it
// (clear), or crossing it (pixel by pixel).
enum class RowSide { Copy, Clear, Crossing };

RowSide storedRowSide(const RevealBounds& bounds, float low, float high)
{
    const bool touchesEdge = high > bounds.edgeAbove && low <= bounds.edgeUpTo;
    const bool touchesFold = high > bounds.foldAbove && low <= bounds.foldUpTo;
    if (!touchesEdge && !touchesFold) {
        if (high <= bounds.copyUpTo)
            return RowSide::Copy;
        if (low > bounds.clearAbove)
            return RowSide::Clear;
    }
    return RowSide::Crossing;
}

// Crossing rows go piece by piece: most pieces of a thin front still lie wholly on one side.
constexpr int kRevealPiece = TransitionField::kFieldPiece;

// The pixels of a crossing piece (at most kRevealPiece), one by one. Whole words and masks
// only, so that the compiler runs it over several pixels at a time; the ramp and fold pixels are
// few, so the pass marks them and only the marked ones are redone, eight marks looked at
// together.
void switchPiece(
    const RevealRule& rule, const RevealBounds& bounds, const quint32* in, quint32* out, const float* field, int count)
{
    // Held in a local because `out` points to words of the same type: read through the reference,
    // the colour might have to be loaded again after each store.
    const quint32 edge = rule.edge;
    const float copyUpTo = bounds.copyUpTo;
    const float clearAbove = bounds.clearAbove;
    const float edgeAbove = bounds.edgeAbove;
    const float edgeUpTo = bounds.edgeUpTo;
    const float foldAbove = bounds.foldAbove;
    const float foldUpTo = bounds.foldUpTo;
    constexpr int kMarks = 8;
    // Sized for one piece, so a greater `count` would write past it. `in` and `out` must not
    // overlap either, as the second pass reads in[x] after out[x] has been written.
    quint32 redo[kRevealPiece];
    quint32 any = 0;
    for (int x = 0; x < count; ++x) {
        const float f = field[x];
        // Subtracting the 0 or 1 of a comparison from 0 gives a mask of no bits or all bits, so
        // the choice below needs no branch.
        const quint32 copy = 0u - quint32(f <= copyUpTo);
        const quint32 clear = 0u - quint32(f > clearAbove);
        const quint32 onEdge = 0u - (quint32(f > edgeAbove) & quint32(f <= edgeUpTo));
        const quint32 onFold = 0u - (quint32(f > foldAbove) & quint32(f <= foldUpTo));
        // The edge colour wins over the copy. Pixels that are neither become 0, which is final for
        // clear ones and provisional for ramp pixels.
        out[x] = (onEdge & edge) | (~onEdge & copy & in[x]);
        // Fold pixels are marked even where the picture was copied, since their colour still has
        // to be mixed. Ramp pixels are those neither copied, clear nor on the edge.
        redo[x] = onFold | (~onEdge & ~copy & ~clear);
        any |= redo[x];
    }
    if (any == 0)
        return;
    for (int from = 0; from < count; from += kMarks) {
        // The last group may be shorter than eight when the piece ends a row.
        const int to = std::min(from + kMarks, count);
        quint32 marked = 0;
        for (int x = from; x < to; ++x)
            marked |= redo[x];
        if (marked == 0)
            continue;
        for (int x = from; x < to; ++x) {
            if (redo[x] != 0)
                out[x] = revealPixel(rule, in[x], double(field[x]));
        }
    }
}

} // namespace

// Turns the double comparisons of revealPixel into float limits on the field value, so that rows,
// pieces and pixels can be sorted by plain float comparisons with identical results. The limits
// belong to one front and have to be computed again when it moves.
RevealBounds revealBounds(const RevealRule& rule)
{
    // No float is greater than infinity, so a band that keeps this as its lower limit matches
    // nothing.
    const float never = std::numeric_limits<float>::infinity();
    const double front = rule.front;
    RevealBounds bounds;
    bounds.copyUpTo = greatestWith(front, front - rule.half, [&](double z) { return z >= rule.half; });
    bounds.clearAbove = greatestWith(front, front + rule.half, [&](double z) { return z > -rule.half; });
    bounds.edgeAbove = bounds.edgeUpTo = bounds.foldAbove = bounds.foldUpTo = never;
    // revealPixel looks at the edge in rules without a fold and at the fold in rules with one, so
    // at most one of the two bands gets finite limits.
    if (!rule.fold && rule.edgeBand > 0) {
        bounds.edgeAbove = greatestWith(front, front - rule.edgeBand, [&](double z) { return z >= rule.edgeBand; });
        bounds.edgeUpTo = greatestWith(front, front + rule.edgeBand, [&](double z) { return z > -rule.edgeBand; });
    }
    if (rule.fold && rule.foldBand > 0) {
        bounds.foldAbove = greatestWith(front, front - rule.foldBand, [&](double z) { return z >= rule.foldBand; });
        bounds.foldUpTo = greatestWith(front, front, [](double z) { return z >= 0; });
    }
    return bounds;
}

// The path for values computed as doubles: it has no row bounds to skip by, so each pixel goes
// through revealPixel.
void revealRow(const RevealRule& rule, const quint32* in, quint32* out, const double* field, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = revealPixel(rule, in[x], field[x]);
}

// `low` and `high` must bound the `width` values at `field`, because a copy or a clear is decided
// without reading them. It takes a whole row or a single piece alike, as RevealFrame::row does.
void revealStoredRow(const RevealRule& rule, const RevealBounds& bounds, const quint32* in, quint32* out,
    const float* field, int width, float low, float high)
{
    switch (storedRowSide(bounds, low, high)) {
    case RowSide::Copy:
        std::memcpy(out, in, size_t(width) * sizeof(quint32));
        return;
    case RowSide::Clear:
        std::memset(out, 0, size_t(width) * sizeof(quint32));
        return;
    case RowSide::Crossing:
        break;
    }
    // A width of 150 is switched as 64, 64 and 22 pixels.
    for (int from = 0; from < width; from += kRevealPiece)
        switchPiece(rule, bounds, in + from, out + from, field + from, std::min(kRevealPiece, width - from));
}

// Everything the rows of one reveal frame read, prepared once on the calling thread and then
// shared read-only by every band.
struct RevealFrame {
    RevealFrame(const QImage& picture, int index, double p, TransitionFieldCache& fields, QThreadPool& pool);

    // Row y of the layer into `out`, computing the row's field values into `f` (width values)
    // for the fields that are not stored as one float per pixel.
    void row(int y, quint32* out, double* f) const;

    // Meant for FieldSource::Stored; the images of the Angle and Saw fields hold other kinds of
    // values.
    const float* storedRow(int y) const { return reinterpret_cast<const float*>(field.image.constScanLine(y)); }

    // Members are initialised in the order declared, and that order matters: `view` points into
    // `source`, and `field` is looked up by the size of `source`.
    QImage source;
    Source view;
    int index;
    double s;
    TransitionField field;
    FieldSource fieldSource = FieldSource::PerPixel;
    // `bounds` is filled for stored fields alone, and `columnU` for the others alone.
    RevealRule rule;
    RevealBounds bounds;
    std::vector<double> t1, t2, t3, t4, columnU;
};

// Settles everything that depends on the index and the moment but not on the row, so that the
// bands need just reads.
RevealFrame::RevealFrame(const QImage& picture, int index, double p, TransitionFieldCache& fields, QThreadPool& pool)
    : source(sourceOf(picture))
    , view(sourceView(source))
    , index(index)
    , s(phaseOf(p).s)
    , field(cachedField(index, source.size(), fields, pool))
{
    const int width = view.width;
    const int height = view.height;
    const double b = phaseOf(p).b;
    const bool fromField = !field.image.isNull();
    // This list has to match the cases of inlineRow and of the table switch below. inlineRow
    // treats an index it has no case for as 226, so one added here alone would silently get that
    // field.
    const bool inlineField = index == 90 || index == 91 || index == 92 || index == 97 || index == 149 || index == 204
        || index == 210 || index == 213 || index == 226;
    if (inlineField) {
        t1.resize(size_t(width));
        t2.resize(size_t(width));
        t3.resize(size_t(width));
        t4.resize(size_t(width));
        for (int x = 0; x < width; ++x) {
            // Sampled at pixel centres: a width of 4 gives 0.125, 0.375, 0.625 and 0.875.
            const double u = (x + 0.5) / width;
            switch (index) {
            case 90:
                t1[size_t(x)] = std::sin(15 * u + 12 * s);
                break;
            case 91:
                t1[size_t(x)] = std::sin(43 * u + 15 * s);
                break;
            case 204:
                t1[size_t(x)] = std::sin(7 * u + 4 * s);
                break;
            case 226:
                t1[size_t(x)] = std::sin(10 * u + 7 * s);
                break;
            case 149:
            case 210:
                t1[size_t(x)] = std::sin(M_PI * u);
                break;
            case 92:
                t1[size_t(x)] = std::sin(7 * u);
                t2[size_t(x)] = std::cos(7 * u);
                t3[size_t(x)] = std::sin(12 * u);
                t4[size_t(x)] = std::cos(12 * u);
                break;
            case 97:
                t1[size_t(x)] = std::sin(33 * u);
                t2[size_t(x)] = std::cos(33 * u);
                break;
            case 213:
                t1[size_t(x)] = std::sin(12 * u);
                t2[size_t(x)] = std::cos(12 * u);
                break;
            default:
                break;
            }
        }
    }
    // The ramp width also decides how far the front travels, so it is needed before `front`.
    const double m = edgeWidth(index, width, height);
    const bool fold = index >= 190 && index <= 194;
    // The edge colour rule of the index, decided once: its colour and half-width (0: none).
    quint32 edge = 0;
    // Both bands shrink with the bell, so the first and last frames show neither an edge colour
    // nor a fold. Fold indices get no edge band.
    const double edgeBand = fold ? 0 : edgeRule(index, edge) * b;
    const double foldBand = 0.085 * b;
    // Runs from -m / 2 at s = 0 to 1 + m / 2 at s = 1, so values from 0 to 1 are all clear at the
    // start and all switched at the end, ramp included. With m = 0.5 the front goes from -0.25 to
    // 1.25.
    const double front = (m + 1) * s - m / 2;
    // A null image has to be ruled out before the two special layouts are chosen, since
    // cachedField may return none for those indices as well, for instance for small pictures.
    fieldSource = inlineField ? FieldSource::Inline
        : !fromField          ? FieldSource::PerPixel
        : index == 118        ? FieldSource::Angle
        : index == 239        ? FieldSource::Saw
                              : FieldSource::Stored;
    // The last two values belong together: the ramp in revealPixel covers 0 to 255 because the
    // half-width is exactly half of `m`.
    rule = {fold, foldBand, edgeBand, edge, front, m / 2, m};
    if (fieldSource == FieldSource::Stored) {
        bounds = revealBounds(rule);
    } else {
        columnU.resize(size_t(width));
        for (int x = 0; x < width; ++x)
            columnU[size_t(x)] = (x + 0.5) / width;
    }
}

// Stored rows are switched straight from the field and leave `f` untouched, so it may be null for
// them. The other kinds fill `f` first and meet in revealRow.
void RevealFrame::row(int y, quint32* out, double* f) const
{
    const int width = view.width;
    const quint32* in = view.row(y);
    if (fieldSource == FieldSource::Stored) {
        const float* values = storedRow(y);
        // Testing the whole row first spares the walk over its pieces when the front is elsewhere.
        if (storedRowSide(bounds, field.rowLow.at(y), field.rowHigh.at(y)) != RowSide::Crossing) {
            revealStoredRow(rule, bounds, in, out, values, width, field.rowLow.at(y), field.rowHigh.at(y));
            return;
        }
        // A crossing row goes piece by piece as revealStoredRow takes a row: most pieces of a
        // front lie wholly on one side of it.
        const qsizetype pieces = TransitionField::piecesPerRow(width);
        // Piece bounds lie row after row in one list: at a width of 150 there are 3 pieces per
        // row, so row 10 starts at entry 30.
        const float* pieceLow = field.pieceLow.constData() + pieces * y;
        const float* pieceHigh = field.pieceHigh.constData() + pieces * y;
        for (int from = 0, k = 0; from < width; from += kRevealPiece, ++k)
            revealStoredRow(rule, bounds, in + from, out + from, values + from, std::min(kRevealPiece, width - from),
                pieceLow[k], pieceHigh[k]);
        return;
    }
    const double v = (y + 0.5) / view.height;
    const double* us = columnU.data();
    switch (fieldSource) {
    case FieldSource::Angle: {
        const uchar* row = field.image.constScanLine(y);
        const double dy = (2 * v - 1) * (2 * v - 1);
        for (int x = 0; x < width; ++x) {
            double a;
            // Copied bytewise because the rows of a QImage are aligned to 4 bytes, which is less
            // than a double may need.
            std::memcpy(&a, row + 8 * size_t(x), sizeof a);
            const double dx = 2 * us[x] - 1;
            // The phase is added to the stored part on each frame, so the field stays valid for
            // the whole transition while the pattern moves.
            f[x] = (0.06 * tri(a + s) + 0.64) * std::sqrt(dx * dx + dy);
        }
        break;
    }
    case FieldSource::Saw: {
        const quint32* row = reinterpret_cast<const quint32*>(field.image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            f[x] = (0.15 * fract((row[x] >> 16) / 65535.0 + s) + 0.55) * ((row[x] & 0xFFFFu) / 45000.0);
        break;
    }
    case FieldSource::PerPixel:
        // The eased phase, not the raw progress, is passed on, as for the inline fields.
        for (int x = 0; x < width; ++x)
            f[x] = threshold(index, us[x], v, s);
        break;
    case FieldSource::Inline:
        inlineRow(index, v, s, us, t1.data(), t2.data(), t3.data(), t4.data(), width, f);
        break;
    // Not reached, as stored rows returned above; the case keeps the switch complete.
    case FieldSource::Stored:
        break;
    }
    revealRow(rule, in, out, f, width);
}

namespace {

// A hint that the cache line at `address` is read soon; compilers without one skip it.
inline void prefetch(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

// How far ahead of the row being drawn over a canvas its later rows are asked for.
constexpr int kAheadRows = 6;
// Four lines of 64 bytes hold 64 pixels, the length of one piece.
constexpr int kAheadLines = 4;

// A reveal drawn over a canvas reads its rows in stretches broken wherever the front or a jump
// of the field lies, too short for the processor to see a stream in: ask ahead for the start of
// each stretch of the picture and the canvas, and for the field values of the pieces the front
// crosses.
void prefetchStretches(const RevealFrame& frame, int y, const uchar* canvasRow)
{
    // For stored fields alone, as the others have no piece bounds. `y` must be a row of the
    // picture, because its bounds are really read, not just asked for.
    const qsizetype pieces = TransitionField::piecesPerRow(frame.view.width);
    const float* pieceLow = frame.field.pieceLow.constData() + pieces * y;
    const float* pieceHigh = frame.field.pieceHigh.constData() + pieces * y;
    const uchar* field = frame.field.image.constScanLine(y);
    const uchar* in = reinterpret_cast<const uchar*>(frame.view.row(y));
    const qsizetype rowBytes = qsizetype(frame.view.width) * qsizetype(sizeof(quint32));
    constexpr qsizetype pieceBytes = kRevealPiece * qsizetype(sizeof(quint32));
    constexpr qsizetype line = 64;
    // Starts as clear so that a stretch beginning at the first column is asked for too.
    RowSide before = RowSide::Clear;
    for (qsizetype k = 0; k < pieces; ++k) {
        const RowSide side = storedRowSide(frame.bounds, pieceLow[k], pieceHigh[k]);
        const qsizetype from = k * pieceBytes;
        if (side == RowSide::Crossing) {
            // Field values are 4 bytes like the pixels, so one byte offset serves the field, the
            // picture and the canvas. Copied and clear pieces are settled by their bounds and need
            // no values.
            for (qsizetype at = from; at < std::min(from + pieceBytes, rowBytes); at += line)
                prefetch(field + at);
        }
        // A stretch begins where a drawn piece follows a clear one; its later pieces continue the
        // same run of memory and are not asked for.
        if (side != RowSide::Clear && before == RowSide::Clear) {
            for (qsizetype at = from; at < std::min(from + kAheadLines * line, rowBytes); at += line) {
                prefetch(in + at);
                prefetch(canvasRow + at);
            }
        }
        before = side;
    }
}

// Runs rows(frame, first, end, bits, stride) over bands of the rows of `target` for one reveal
// frame prepared on this thread.
template <typename Rows>
void revealBands(QImage& target, const QImage& picture, int index, double p, TransitionFieldCache& fields,
    QThreadPool& pool, const Rows& rows)
{
    // The frame takes its share of the picture before the target is detached. Should both share
    // pixels, bits() then gives the target a buffer of its own and the frame goes on reading the
    // old one. The target needs at least the picture's width and height, since the loop follows
    // the picture's size.
    const RevealFrame frame(picture, index, p, fields, pool);
    // Detach once on this thread so that the bands write into one buffer.
    uchar* bits = target.bits();
    // Read after bits(), because a detached copy may space its rows differently.
    const qsizetype stride = target.bytesPerLine();
    // Capturing by reference works because bandsOn returns after every band is done, so frame and
    // lambda outlive their use.
    bandsOn(pool, 0, frame.view.height, frame.view.width,
        [&](int first, int end) { rows(frame, first, end, bits, stride); });
}

} // namespace

// Writes each pixel of the covered rows, clear ones as 0, so the layer's earlier contents do not
// matter.
void revealLayer(
    QImage& layer, const QImage& picture, int index, double p, TransitionFieldCache& fields, QThreadPool& pool)
{
    revealBands(layer, picture, index, p, fields, pool,
        [](const RevealFrame& frame, int first, int end, uchar* bits, qsizetype stride) {
            // One row of field values, kept by the band between its rows.
            std::vector<double> values(frame.fieldSource == FieldSource::Stored ? 0 : size_t(frame.view.width));
            // For stored fields the vector is empty, which is fine because row() does not touch it
            // then.
            for (int y = first; y < end; ++y)
                frame.row(y, reinterpret_cast<quint32*>(bits + stride * y), values.data());
        });
}

// Holding the frame lets one preparation serve any number of draw calls over different rows.
RevealOverRows::RevealOverRows(
    const QImage& picture, int index, double p, TransitionFieldCache& fields, QThreadPool& pool)
    : m_frame(std::make_unique<RevealFrame>(picture, index, p, fields, pool))
{
}

// Defined where RevealFrame is complete, which the unique_ptr needs in order to delete it.
RevealOverRows::~RevealOverRows() = default;

int RevealOverRows::width() const
{
    return m_frame->view.width;
}

int RevealOverRows::height() const
{
    return m_frame->view.height;
}

// `bits` is the address of row 0, not of row `first`, and the rows must lie within 0 to height().
// The frame is just read and the scratch lines are local, so several threads may draw separate row
// ranges at the same time.
void RevealOverRows::draw(uchar* bits, qsizetype stride, int first, int end) const
{
    const RevealFrame& frame = *m_frame;
    const bool stored = frame.fieldSource == FieldSource::Stored;
    const int width = frame.view.width;
    // The fields computed per row switch a whole row into the band's own line first.
    std::vector<double> computed(stored ? 0 : size_t(width));
    std::vector<quint32> line(stored ? 0 : size_t(width));
    // A stored field switches a crossing piece into a line that stays in the nearest cache,
    // which is then drawn.
    quint32 switched[kRevealPiece];
    for (int y = first; y < end; ++y) {
        quint32* under = reinterpret_cast<quint32*>(bits + stride * y);
        if (!stored) {
            frame.row(y, line.data(), computed.data());
            sourceOverRow(under, line.data(), width);
            continue;
        }
        const quint32* in = frame.view.row(y);
        const float low = frame.field.rowLow.at(y);
        const float high = frame.field.rowHigh.at(y);
        switch (storedRowSide(frame.bounds, low, high)) {
        // Transparent pixels leave the canvas as it is, so neither the picture nor the canvas is
        // read. The `continue` goes on to the next row.
        case RowSide::Clear:
            continue;
        case RowSide::Copy:
            // Still composed rather than copied, since the picture itself may have translucent
            // pixels.
            sourceOverRow(under, in, width);
            continue;
        case RowSide::Crossing:
            break;
        }
        const float* values = frame.storedRow(y);
        const qsizetype pieces = TransitionField::piecesPerRow(width);
        const float* pieceLow = frame.field.pieceLow.constData() + pieces * y;
        const float* pieceHigh = frame.field.pieceHigh.constData() + pieces * y;
        // Limited by the picture's height and not by `end`: the row may belong to another band,
        // which does no harm as its pixels are not written here. Row 10 asks for row 16.
        if (y + kAheadRows < frame.view.height)
            prefetchStretches(frame, y + kAheadRows, bits + stride * (y + kAheadRows));
        for (int from = 0, k = 0; from < width; from += kRevealPiece, ++k) {
            const int count = std::min(kRevealPiece, width - from);
            switch (storedRowSide(frame.bounds, pieceLow[k], pieceHigh[k])) {
            case RowSide::Clear:
                break;
            case RowSide::Copy:
                sourceOverRow(under + from, in + from, count);
                break;
            case RowSide::Crossing:
                // The switched pixels go through a local piece because ramp pixels are translucent
                // and have to be blended with the canvas.
                switchPiece(frame.rule, frame.bounds, in + from, switched, values + from, count);
                sourceOverRow(under + from, switched, count);
                break;
            }
        }
    }
}

// Unlike revealLayer, keeps the canvas wherever the picture is still clear and needs no layer
// between. The frame is built before the canvas is detached, so a picture sharing its pixels is
// still read unchanged.
void revealOver(
    QImage& canvas, const QImage& picture, int index, double p, TransitionFieldCache& fields, QThreadPool& pool)
{
    const RevealOverRows rows(picture, index, p, fields, pool);
    // Detach once on this thread so that the bands write into one buffer.
    uchar* bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    bandsOn(pool, 0, rows.height(), rows.width(), [&](int first, int end) { rows.draw(bits, stride, first, end); });
}

// Displacements scale with the bell, so at s = 1 each pixel reads its own place and the picture
// stands undistorted; at s = 0 it is fully transparent. The layer must have the size of the
// picture, as rows follow the layer and columns the picture.
void distortLayer(QImage& layer, const QImage& picture, int index, double p, QThreadPool& pool)
{
    const QImage source = sourceOf(picture);
    const Source view = sourceView(source);
    const int width = view.width;
    const int height = view.height;
    const Phase phase = phaseOf(p);
    const double s = phase.s;
    const double b = phase.b;
    const double cs = std::cos(s);
    const double sn = std::sin(s);
    // The side of the blocks of index 173, at least 1 so that the remainders below are defined. A
    // shorter side of 400 at b = 1 gives 22.
    const int n = std::max(1, toInt(std::min(width, height) * b * 0.055));
    std::vector<double> t1(static_cast<size_t>(width));
    std::vector<double> t2(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double cx = (x + 0.5) / width - 0.5;
        if (index == 176) {
            // The cosine and sine of the column angle; with mu and nu they make 0.025 * b * cos(32
            // * cx + 14 * cy + 8 * s) without a cosine per pixel.
            t1[size_t(x)] = std::cos(32 * cx);
            t2[size_t(x)] = std::sin(32 * cx);
        } else if (index == 177) {
            t1[size_t(x)] = 0.06 * b * std::sin(35 * cx + 9 * s);
        } else if (index == 179) {
            // The column part of a rotation angle, whose row part is `turn`. Their difference is 7
            // * b * (0.5 - cx * cx - cy * cy): 3.5 radians at the centre when b = 1, falling to 0
            // at the corners.
            const double angle = (0.5 - cx * cx) * b * 7;
            t1[size_t(x)] = std::cos(angle);
            t2[size_t(x)] = std::sin(angle);
        }
    }

    renderRows(pool, layer, [&](int y, quint32* out) {
        const double cy = (y + 0.5) / height - 0.5;
        // One random shift for each of 30 strips, within 0.225 * b to either side, drawn anew
        // whenever 17 * s reaches the next whole number. At a height of 600, row 45 is in strip
        // 1350 / 600 = 2. The 64-bit product cannot overflow for tall pictures.
        const double jump = (cellHash(toInt(17 * s), int(qint64(30) * y / height)) - 0.5) * b * 0.45;
        const double omega = 0.06 * b * std::sin(35 * cy + 9 * s);
        const double waist = (0.5 - std::abs(cy)) * b;
        const int offset = index == 170 ? toInt(0.4 * jump * width * b)
            : index == 174              ? toInt(0.06 * std::sin(24 * s) * width * b)
                                        : 0;
        // fract wraps the row position, so what rolls out at one end comes back in at the other.
        const double rolled = fract(cy + 0.5 + 0.16 * b * std::sin(14 * s)) - 0.5;
        const double mu = 0.025 * b * std::cos(14 * cy + 8 * s);
        const double nu = 0.025 * b * std::sin(14 * cy + 8 * s);
        const double turn = 7 * b * cy * cy;
        const double cosTurn = std::cos(turn);
        const double sinTurn = std::sin(turn);
        const double dataShift = index == 172 ? 0.2 * b * cellHash(3, int(qint64(14) * y / height)) : 0;
        for (int x = 0; x < width; ++x) {
            const double cx = (x + 0.5) / width - 0.5;
            const size_t c = size_t(x);
            double sx = cx;
            double sy = cy;
            switch (index) {
            case 170:
                sx = cx + jump;
                break;
            case 171:
                sx = cx + 0.25 * omega;
                sy = rolled;
                break;
            case 172:
                sx = cx + jump;
                sy = cy + dataShift;
                break;
            case 173:
                // Each column of a block reads the block's middle one: with n = 22, columns 22 to
                // 43 all read column 33.
                sx = (x - x % n + n / 2 + 0.5) / width - 0.5;
                sy = (y - y % n + n / 2 + 0.5) / height - 0.5;
                break;
            case 175: {
                // A kaleidoscope: the point is turned by s radians and the absolute values fold it
                // into one quarter. Points steeper than 30 degrees are then mirrored about that
                // line, leaving a wedge of 30 degrees. (0, 0.4) becomes about (0.346, 0.2),
                // exactly on the line.
                double e1 = std::abs(cs * cx - sn * cy);
                double e2 = std::abs(cs * cy + sn * cx);
                if (0.5 * e1 < 0.8660254037844386 * e2) {
                    const double f1 = 0.8660254037844386 * e2 + 0.5 * e1;
                    const double f2 = std::abs(0.5 * e2 - 0.8660254037844386 * e1);
                    e1 = f1;
                    e2 = f2;
                }
                // The bell blends between the plain position and the folded one.
                sx = cx * (1 - b) + e1 * b;
                sy = cy * (1 - b) + e2 * b;
                break;
            }
            case 176:
                sx = cx + omega;
                sy = cy + mu * t1[c] - nu * t2[c];
                break;
            case 177:
                sx = cx + omega;
                sy = cy + t1[c];
                break;
            case 178:
                // On the middle row at b = 1 the factor is 2, so the picture shrinks to half its
                // width there and the columns beyond show its stretched border pixels.
                sx = cx * (2 * waist + 1);
                sy = (1 - 0.6 * b * std::abs(cx)) * cy;
                break;
            case 179: {
                const double kappa = cosTurn * t1[c] + sinTurn * t2[c];
                // The two halves of the picture turn in opposite directions.
                const double sigma = cx > 0 ? 1 : -1;
                const double lambda = sigma * (t2[c] * cosTurn - t1[c] * sinTurn);
                sx = cx * kappa - cy * lambda;
                sy = cy * kappa + cx * lambda;
                break;
            }
            default:
                break;
            }
            const int column = view.column(sx);
            const quint32* line = view.row(view.line(sy));
            const quint32 pixel = line[column];
            int a = int(pixel >> 24);
            int red = int((pixel >> 16) & 0xFFu);
            int green = int((pixel >> 8) & 0xFFu);
            int blue = int(pixel & 0xFFu);
            if (offset != 0) {
                // Red and blue come from columns shifted opposite ways, whose alpha may be higher,
                // so they are capped at this pixel's alpha.
                red = std::min(a, int((line[std::clamp(column + offset, 0, width - 1)] >> 16) & 0xFFu));
                blue = std::min(a, int(line[std::clamp(column - offset, 0, width - 1)] & 0xFFu));
            }
            if (index == 121) {
                // The weights add up to 32, so the shift by 5 divides by their sum and white stays
                // 255.
                const int grey = (11 * red + 16 * green + 5 * blue) >> 5;
                red = roundAway(red * (1 - b) + grey * b);
                green = roundAway(green * (1 - b) + grey * b);
                blue = roundAway(blue * (1 - b) + grey * b);
            } else if (index == 164) {
                // In premultiplied form the negative of a channel is alpha minus the channel, so
                // transparent pixels stay transparent.
                red = roundAway(red * (1 - b) + (a - red) * b);
                green = roundAway(green * (1 - b) + (a - green) * b);
                blue = roundAway(blue * (1 - b) + (a - blue) * b);
            }
            // Scaling all four channels by s fades the pixel in and keeps it premultiplied.
            out[x] = (quint32(toInt(a * s)) << 24) | ((quint32(toInt(red * s)) & 0xFFu) << 16)
                | ((quint32(toInt(green * s)) & 0xFFu) << 8) | (quint32(toInt(blue * s)) & 0xFFu);
        }
    });
}

// Works backwards like distortLayer and asks the same of the layer's size. Index 50 moves no
// pixels but pulls red and blue apart.
void warpLayer(QImage& layer, const QImage& picture, int index, double p, QThreadPool& pool)
{
    const QImage source = sourceOf(picture);
    const Source view = sourceView(source);
    const int width = view.width;
    const int height = view.height;
    const Phase phase = phaseOf(p);
    const double s = phase.s;
    const double b = phase.b;
    // A step number from 0 to 27 that feeds cellHash, so the random shifts hold for a while and
    // then jump instead of gliding.
    const int frame = toInt(27 * s);
    const int split = index == 50 ? toInt(width * b * 0.035) : 0;

    using LensTables = std::pair<std::vector<double>, std::vector<double>>;
    renderRowsWith<LensTables>(pool, layer, [&](int y, quint32* out, LensTables& tables) {
        // Half-row tables of the lens warps, kept by the band between its rows.
        auto& [scale1, scale2] = tables;
        const double cy = (y + 0.5) / height - 0.5;
        const double wave = 0.07 * b * std::sin(17 * cy + 10 * s);
        const double stretched = cy + 0.12 * b * std::sin(6 * cy);
        const bool lens = index == 56 || index == 57;
        if (lens) {
            // Distance from the centre is the same for mirrored columns, so half a row is enough.
            // Rounding up includes the middle column of an odd width: 5 columns need 3 entries,
            // and column 3 uses entry 1. After the band's first row the resize allocates nothing.
            const size_t half = size_t((width + 1) / 2);
            scale1.resize(half);
            scale2.resize(half);
            for (size_t i = 0; i < half; ++i) {
                const double cx = (double(i) + 0.5) / width - 0.5;
                const double rho = std::sqrt(cx * cx + cy * cy);
                if (index == 56) {
                    scale1[i] = 1 + 0.17 * b * std::sin(39 * rho - 10 * s);
                } else {
                    // Cosine and sine of a turn that is about 4.26 radians at the centre when b =
                    // 1 and close to 0 at the corners, whose distance is about 0.707.
                    scale1[i] = std::cos(6 * b * (0.71 - rho));
                    scale2[i] = std::sin(6 * b * (0.71 - rho));
                }
            }
        }
        const int band16 = int(qint64(16) * y / height);
        const int band64 = int(qint64(64) * y / height);
        const double tear = (cellHash(frame + band64, 1) - 0.5) * 0.3 * b;
        // Index 53 dims every third row, down to a fifth of the others' strength at b = 1. The
        // dimming fades with the bell, so the last frame has no lines.
        const double q = index == 53 && y % 3 == 0 ? (1 - 0.8 * b) * s : s;
        for (int x = 0; x < width; ++x) {
            const double cx = (x + 0.5) / width - 0.5;
            double sx = cx;
            double sy = cy;
            switch (index) {
            case 51:
                sx = cx + (cellHash(frame + band16, 1) - 0.5) * 0.3 * b;
                break;
            case 52:
                sx = cx + (cellHash(frame + band64, int(qint64(20) * x / width)) - 0.5) * 0.3 * b;
                break;
            case 53:
                sx = cx + tear;
                break;
            case 54:
                // Snaps the position to multiples of 1/35 across and 1/24 down, which gives coarse
                // blocks: 0.21 becomes 7 / 35 = 0.2.
                sx = roundAway(35 * (cx + tear)) / 35.0;
                sy = roundAway(24 * cy) / 24.0;
                break;
            case 55:
                sx = cx + wave;
                break;
            case 56: {
                const double k = scale1[size_t(std::min(x, width - 1 - x))];
                sx = cx * k;
                sy = cy * k;
                break;
            }
            case 57: {
                const size_t i = size_t(std::min(x, width - 1 - x));
                sx = scale1[i] * cx - scale2[i] * cy;
                sy = scale2[i] * cx + scale1[i] * cy;
                break;
            }
            case 58: {
                // At b = 1 the factor is 0.35 at the centre, which magnifies, and about 1.62 at
                // the corners, where positions fall outside and repeat the border.
                const double k = (1.8 * std::sqrt(cx * cx + cy * cy) - 0.65) * b + 1;
                sx = cx * k;
                sy = cy * k;
                break;
            }
            case 59:
                sy = stretched;
                break;
            default:
                break;
            }
            const int column = view.column(sx);
            const quint32* line = view.row(view.line(sy));
            const quint32 pixel = line[column];
            const int a = int(pixel >> 24);
            const int green = int((pixel >> 8) & 0xFFu);
            // Red is read to the right and blue to the left, each stopped at the border. With a
            // split of 0 both come from the pixel itself.
            const int red = int((line[std::min(column + split, width - 1)] >> 16) & 0xFFu);
            const int blue = int(line[std::max(column - split, 0)] & 0xFFu);
            const int scaledAlpha = toInt(a * q);
            // Red and blue may stem from pixels of higher alpha and are capped after scaling.
            // Green shares its pixel with the alpha and cannot exceed it.
            out[x] = (quint32(scaledAlpha) << 24) | (quint32(std::min(scaledAlpha, toInt(red * q))) << 16)
                | ((quint32(toInt(green * q)) & 0xFFu) << 8) | quint32(std::min(scaledAlpha, toInt(blue * q)));
        }
    });
}

} // namespace tesk::transition
