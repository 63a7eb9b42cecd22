/*
 * Follows a masked region from frame to frame and carries the caller's points with it. The
 * constructor takes corners and grey samples from the reference frame. For each new frame,
 * advance() tracks the corners from the frame before, fits a similarity from reference to new
 * frame to those that agree, and searches with the grey samples when too few do. Frames must come
 * in order, because each call leaves its pyramid, corners and transform for the next; reset()
 * returns to the reference frame.
 */
#include "render/RegionMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tesk {

namespace {

// One level of an image pyramid: grey values on the 0..255 scale of the input bytes.
struct Gray {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;

    float at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }

    // Bilinear read; a position outside the level reads the nearest border pixels.
    float sample(double x, double y) const
    {
        // Stopping at width - 2 leaves a right-hand neighbour to blend with. In a level 10 wide, x
        // = 12 gives ix = 8 and fx = 1, which reads column 9.
        const int ix = std::clamp(int(x), 0, std::max(0, width - 2));
        const int iy = std::clamp(int(y), 0, std::max(0, height - 2));
        const float fx = float(std::clamp(x - ix, 0.0, 1.0));
        const float fy = float(std::clamp(y - iy, 0.0, 1.0));
        const int ix1 = std::min(ix + 1, width - 1);
        const int iy1 = std::min(iy + 1, height - 1);
        const float top = (1.0f - fx) * at(ix, iy) + fx * at(ix1, iy);
        const float bottom = (1.0f - fx) * at(ix, iy1) + fx * at(ix1, iy1);
        return (1.0f - fy) * top + fy * bottom;
    }
};

using Pyramid = std::vector<Gray>;

constexpr int kMaxLevels = 4;
constexpr int kMaxFeatures = 96;
constexpr int kWindowRadius = 3; // a 7 × 7 window
constexpr int kBorder = 5;

Pyramid pyramid(const uchar* gray, QSize size)
{
    Pyramid levels;
    Gray base;
    base.width = size.width();
    base.height = size.height();
    base.pixels.resize(std::size_t(base.width) * std::size_t(base.height));
    // The bytes are read as one run of width × height values, so the rows must follow each other
    // without padding.
    std::transform(gray, gray + base.pixels.size(), base.pixels.begin(), [](uchar v) { return float(v); });
    levels.push_back(std::move(base));
    // A level is halved only while its shorter side is at least 48: 100 × 100 gives 100, 50 and
    // 25, three levels. An odd last row or column is dropped.
    while (int(levels.size()) < kMaxLevels && std::min(levels.back().width, levels.back().height) >= 48) {
        // This refers into levels, so next must be complete before push_back, which may move the
        // storage.
        const Gray& last = levels.back();
        Gray next;
        next.width = last.width / 2;
        next.height = last.height / 2;
        next.pixels.resize(std::size_t(next.width) * std::size_t(next.height));
        for (int j = 0; j < next.height; ++j) {
            for (int i = 0; i < next.width; ++i) {
                next.pixels[std::size_t(j) * std::size_t(next.width) + std::size_t(i)] = 0.25f
                    * (last.at(2 * i, 2 * j) + last.at(2 * i + 1, 2 * j) + last.at(2 * i, 2 * j + 1)
                        + last.at(2 * i + 1, 2 * j + 1));
            }
        }
        levels.push_back(std::move(next));
    }
    return levels;
}

// A position may be read with the whole window and its gradients at this level.
bool inside(const Gray& level, double x, double y)
{
    // The window reaches 3 pixels and its gradients one more, and a bilinear read also takes the
    // next pixel, so the right and bottom margins are wider.
    return x >= kBorder && x < level.width - 6 && y >= kBorder && y < level.height - 6;
}

// For the symmetric matrix (xx, xy; xy, yy). It is large only when the gradients vary in two
// directions: 100, 100, 0 gives 100, while a diagonal edge with 100, 100, 100 gives 0.
double smallerEigenvalue(double xx, double yy, double xy)
{
    return (xx + yy - std::hypot(xx - yy, 2.0 * xy)) / 2.0;
}

// Pyramidal Lucas–Kanade: where the point `p` of `from` lies in `to`, searched from p + offset.
bool flow(const Pyramid& from, const Pyramid& to, QPointF p, QPointF offset, QPointF& result)
{
    constexpr int side = 2 * kWindowRadius + 1;
    constexpr int count = side * side;
    float tmpl[count];
    float gradX[count];
    float gradY[count];
    // The estimate is kept in full-resolution pixels; each level divides it by its scale and
    // multiplies the refined position back.
    QPointF g = p + offset;
    const int levels = int(std::min(from.size(), to.size()));
    for (int l = levels - 1; l >= 0; --l) {
        const Gray& f = from[std::size_t(l)];
        const Gray& t = to[std::size_t(l)];
        const double s = double(1 << l);
        const QPointF pl = p / s;
        QPointF gl = g / s;
        // A coarse level where the window does not fit is skipped, as a finer one may still hold
        // it: x = 30 is 3.75 at level 3 but 7.5 at level 2. Level 0 is required.
        if (!inside(f, pl.x(), pl.y()) || !inside(t, gl.x(), gl.y())) {
            if (l == 0)
                return false;
            continue;
        }
        double gxx = 0;
        double gyy = 0;
        double gxy = 0;
        int k = 0;
        for (int j = -kWindowRadius; j <= kWindowRadius; ++j) {
            for (int i = -kWindowRadius; i <= kWindowRadius; ++i, ++k) {
                const double x = pl.x() + i;
                const double y = pl.y() + j;
                tmpl[k] = f.sample(x, y);
                gradX[k] = (f.sample(x + 1, y) - f.sample(x - 1, y)) / 2.0f;
                gradY[k] = (f.sample(x, y + 1) - f.sample(x, y - 1)) / 2.0f;
                gxx += double(gradX[k]) * gradX[k];
                gyy += double(gradY[k]) * gradY[k];
                gxy += double(gradX[k]) * gradY[k];
            }
        }
        // The gradients come from the fixed template, so this matrix serves all iterations of the
        // level.
        const double det = gxx * gyy - gxy * gxy;
        // Flat areas and straight edges do not determine a step, and det is its divisor below.
        if (det < 0.001 || smallerEigenvalue(gxx, gyy, gxy) < 4.0) {
            if (l == 0)
                return false;
            continue;
        }
        for (int iteration = 0; iteration < 12; ++iteration) {
            double bx = 0;
            double by = 0;
            k = 0;
            for (int j = -kWindowRadius; j <= kWindowRadius; ++j) {
                for (int i = -kWindowRadius; i <= kWindowRadius; ++i, ++k) {
                    const double e = double(t.sample(gl.x() + i, gl.y() + j)) - tmpl[k];
                    bx += e * gradX[k];
                    by += e * gradY[k];
                }
            }
            // Solves the 2 × 2 normal equations for the step that lowers the difference. With gxx
            // = gyy = 100, gxy = 0, bx = 50 and by = 0 the step is (-0.5, 0).
            QPointF step((gxy * by - gyy * bx) / det, (gxy * bx - gxx * by) / det);
            const double length = std::hypot(step.x(), step.y());
            // Limits one step to 3 pixels but keeps its direction, so a poor linear estimate
            // cannot throw the window far away.
            if (length > 3.0)
                step *= 3.0 / length;
            gl += step;
            // Leaving here passes over the border test below; the next finer level or the check
            // after the loop makes it instead.
            if (length < 0.015 || iteration == 11)
                break;
            if (!inside(t, gl.x(), gl.y()))
                return false;
        }
        g = gl * s;
    }
    const Gray& f0 = from.front();
    const Gray& t0 = to.front();
    if (!inside(t0, g.x(), g.y()))
        return false;
    double difference = 0;
    for (int j = -kWindowRadius; j <= kWindowRadius; ++j) {
        for (int i = -kWindowRadius; i <= kWindowRadius; ++i)
            difference += std::abs(double(f0.sample(p.x() + i, p.y() + j)) - t0.sample(g.x() + i, g.y() + j));
    }
    // A mean difference of 24 grey levels over the 49 pixels, a sum of 1176, means the window
    // settled on something else.
    if (difference / count >= 24.0)
        return false;
    // Written only on success; a failed track leaves the caller's point as it was.
    result = g;
    return true;
}

// A position (x, y) maps to (a·x − b·y + tx, b·x + a·y + ty).
struct Similarity {
    // a and b are the scale times the cosine and sine of the turn, and the defaults are the
    // identity. With a = 0 and b = 1 the point (1, 0) maps to (0, 1).
    double a = 1;
    double b = 0;
    double tx = 0;
    double ty = 0;

    QPointF map(QPointF p) const { return {a * p.x() - b * p.y() + tx, b * p.x() + a * p.y() + ty}; }
    double scale() const { return std::hypot(a, b); }
};

// Least-squares similarity carrying from[k] onto to[k] for the given indices.
Similarity fit(const QList<QPointF>& from, const QList<QPointF>& to, const std::vector<int>& indices)
{
    if (indices.empty())
        return {};
    QPointF m;
    QPointF n;
    for (const int k : indices) {
        m += from[k];
        n += to[k];
    }
    m /= double(indices.size());
    n /= double(indices.size());
    // l is the spread of the source points about their mean; sa and sb sum the dot and cross
    // products with the targets. Carrying (0, 0), (2, 0) onto (0, 0), (0, 4) gives l = 2, sa = 0,
    // sb = 4, so a = 0 and b = 2: a quarter turn at double size.
    double l = 0;
    double sa = 0;
    double sb = 0;
    for (const int k : indices) {
        const QPointF u = from[k] - m;
        const QPointF v = to[k] - n;
        l += u.x() * u.x() + u.y() * u.y();
        sa += v.x() * u.x() + v.y() * u.y();
        sb += v.y() * u.x() - v.x() * u.y();
    }
    Similarity s;
    // A single point, or points bunched together, cannot fix a turn or scale, so only the shift
    // between the means is taken.
    if (l > 1.0) {
        s.a = sa / l;
        s.b = sb / l;
        s.tx = n.x() - (s.a * m.x() - s.b * m.y());
        s.ty = n.y() - (s.b * m.x() + s.a * m.y());
    } else {
        s.tx = n.x() - m.x();
        s.ty = n.y() - m.y();
    }
    return s;
}

double distance(QPointF p, QPointF q)
{
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

struct Candidate {
    double score = 0;
    double x = 0;
    double y = 0;
};

} // namespace

// The reference points, their pyramid and the samples describe the first frame; the current ones
// belong to the latest. referencePoints and currentPoints share their indices, as do samplePoints
// and sampleValues. a, b, tx and ty map the reference frame to the latest one.
struct RegionMotion::State {
    Pyramid referencePyramid;
    Pyramid currentPyramid;
    QList<QPointF> referencePoints;
    QList<QPointF> currentPoints;
    double a = 1;
    double b = 0;
    double tx = 0;
    double ty = 0;
    qint32 frameCount = 0;
    QList<QPointF> samplePoints;
    QList<double> sampleValues;
    // Frames in a row without enough agreeing corners; it sets how wide the appearance search
    // goes.
    qint32 lostCount = 0;

    Similarity transform() const { return {a, b, tx, ty}; }
    void setTransform(const Similarity& s)
    {
        a = s.a;
        b = s.b;
        tx = s.tx;
        ty = s.ty;
    }

    struct Match {
        // The largest double stands for no match and fails the caller's cost limit.
        double cost = std::numeric_limits<double>::max();
        QPointF offset;
    };
    Match appearanceSearch(const Gray& frame, const Similarity& previous) const;
};

namespace {

// The features of the region: corners of the reference frame, strongest first, spaced apart.
QList<QPointF> selectFeatures(const Gray& level, const QImage& mask)
{
    QList<QPointF> points;
    const int width = level.width;
    const int height = level.height;
    if (width <= 12 || height <= 12)
        return points;
    std::vector<Candidate> candidates;
    // The margin of 6 keeps every corner where inside() accepts it at full resolution.
    for (int y = 6; y < height - 6; y += 2) {
        // Whatever a smaller mask does not cover counts as outside the region.
        if (y >= mask.height())
            break;
        const uchar* line = mask.constScanLine(y);
        for (int x = 6; x < width - 6 && x < mask.width(); x += 2) {
            if (line[x] < 128)
                continue;
            double sxx = 0;
            double syy = 0;
            double sxy = 0;
            for (int j = y - 2; j <= y + 2; ++j) {
                for (int i = x - 2; i <= x + 2; ++i) {
                    const double gx = (double(level.at(i + 1, j)) - level.at(i - 1, j)) / 2.0;
                    const double gy = (double(level.at(i, j + 1)) - level.at(i, j - 1)) / 2.0;
                    sxx += gx * gx;
                    syy += gy * gy;
                    sxy += gx * gy;
                }
            }
            const double score = smallerEigenvalue(sxx, syy, sxy);
            if (score > 16.0)
                candidates.push_back({score, double(x), double(y)});
        }
    }
    // A stable sort keeps equal scores in scan order, so the same frame gives the same corners.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const Candidate& l, const Candidate& r) { return l.score > r.score; });
    // A frame 360 pixels on its shorter side spaces corners about 12.9 pixels apart; at 140 or
    // less the spacing is 5.
    const double spacing = std::max(5.0, std::min(width, height) / 28.0);
    for (const Candidate& candidate : candidates) {
        const QPointF p(candidate.x, candidate.y);
        const bool crowded
            = std::any_of(points.cbegin(), points.cend(), [&](const QPointF& q) { return distance(p, q) < spacing; });
        if (crowded)
            continue;
        points.append(p);
        if (points.size() == kMaxFeatures)
            break;
    }
    return points;
}

// Appearance samples: a grid of about 14 × 14 over the region's box widened by 4 pixels, plus
// the box's bands 8 pixels deep, so the surroundings count as well as the region.
void appearanceSamples(const Gray& level, const QImage& mask, QList<QPointF>& points, QList<double>& values)
{
    int minX = std::numeric_limits<int>::max();
    int minY = std::numeric_limits<int>::max();
    int maxX = -1;
    int maxY = -1;
    const int rows = std::min(mask.height(), level.height);
    const int columns = std::min(mask.width(), level.width);
    for (int y = 0; y < rows; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < columns; ++x) {
            if (line[x] >= 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // No mask pixel reached 128, so there are no samples and advance() skips the appearance
    // search.
    if (maxX < 0)
        return;
    const int x0 = std::max(0, minX - 4);
    const int y0 = std::max(0, minY - 4);
    const int x1 = std::min(level.width - 1, maxX + 4);
    const int y1 = std::min(level.height - 1, maxY + 4);
    const qint64 area = qint64(x1 - x0 + 1) * qint64(y1 - y0 + 1);
    // A widened box of 140 × 70 has an area of 9800; the root of 9800 / 196 is about 7.07, so the
    // step is 8 and the grid 18 × 9.
    const int step = std::max(1, int(std::ceil(std::sqrt(double(area) / 196.0))));
    const auto add = [&](int x, int y) {
        points.append(QPointF(x, y));
        values.append(double(level.at(x, y)));
    };
    for (int y = y0; y <= y1; y += step) {
        for (int x = x0; x <= x1; x += step)
            add(x, y);
    }
    // Positions the grid already took are added again, which gives the rim of the box more weight
    // in the mean cost.
    for (int y = y0; y <= y1; ++y) {
        if (y <= y0 + 7 || y >= y1 - 7) {
            for (int x = x0; x <= x1; x += step)
                add(x, y);
        }
    }
    for (int x = x0; x <= x1; ++x) {
        if (x <= x0 + 7 || x >= x1 - 7) {
            for (int y = y0; y <= y1; y += step)
                add(x, y);
        }
    }
}

} // namespace

// Finds the whole-pixel shift that, added to the previous transform, best matches the stored grey
// values. A coarse grid of offsets comes first, then each offset around its winner. It needs at
// least one sample, since the cost is a mean.
RegionMotion::State::Match RegionMotion::State::appearanceSearch(const Gray& frame, const Similarity& previous) const
{
    const int width = frame.width;
    const int height = frame.height;
    int range = 0;
    int step = 0;
    int radius = 0;
    // Every eighth lost frame sweeps offsets as large as the longer side. The others stay near the
    // last position: ±72 pixels for a shorter side of 360, ±16 for 84 or less.
    if (lostCount % 8 == 0) {
        range = std::max(width, height);
        step = 6;
        radius = 6;
    } else {
        const int m = std::min(width, height);
        range = m > 84 ? m / 5 : 16;
        step = 3;
        radius = 3;
    }
    // The samples under the previous transform, and their extent, which decides at once whether
    // an offset keeps every sample inside the frame.
    std::vector<QPointF> mapped(std::size_t(samplePoints.size()));
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = std::numeric_limits<double>::lowest();
    double maxY = maxX;
    for (qsizetype i = 0; i < samplePoints.size(); ++i) {
        const QPointF p = previous.map(samplePoints[i]);
        mapped[std::size_t(i)] = p;
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    const double count = double(mapped.size());
    Match best;
    bool found = false;
    const auto score = [&](int ox, int oy) {
        // Offsets that push any sample over the border are refused, since clamped reads would
        // compare against repeated border pixels.
        if (minX + ox < 0 || minY + oy < 0 || maxX + ox >= width - 1 || maxY + oy >= height - 1)
            return;
        // Among nearly equal matches the nearer one wins: a shift of 100 pixels costs 0.3 grey
        // levels.
        const double penalty = 0.003 * std::hypot(double(ox), double(oy));
        // Once the partial mean reaches the best cost this offset cannot win any more.
        const double bound = (best.cost - penalty) * count;
        double sum = 0;
        for (std::size_t i = 0; i < mapped.size(); ++i) {
            sum += std::abs(double(frame.sample(mapped[i].x() + ox, mapped[i].y() + oy)) - sampleValues[qsizetype(i)]);
            if (sum >= bound)
                return;
        }
        const double cost = sum / count + penalty;
        if (cost < best.cost) {
            best.cost = cost;
            best.offset = QPointF(ox, oy);
            found = true;
        }
    };
    for (int oy = -range; oy <= range; oy += step) {
        for (int ox = -range; ox <= range; ox += step)
            score(ox, oy);
    }
    // Without a coarse match the fine pass still tries the offsets around zero.
    const int cx = found ? int(best.offset.x()) : 0;
    const int cy = found ? int(best.offset.y()) : 0;
    for (int oy = cy - radius; oy <= cy + radius; ++oy) {
        for (int ox = cx - radius; ox <= cx + radius; ++ox)
            score(ox, oy);
    }
    return best;
}

RegionMotion::RegionMotion(const uchar* gray, QSize size, const QImage& mask)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.referencePyramid = pyramid(gray, size);
    // The mask is read one byte per pixel below, so one of another depth is reduced to its alpha.
    const QImage bytes = mask.depth() == 8 ? mask : mask.convertToFormat(QImage::Format_Alpha8);
    const Gray& level = s.referencePyramid.front();
    s.referencePoints = selectFeatures(level, bytes);
    appearanceSamples(level, bytes, s.samplePoints, s.sampleValues);
    // Copies the reference data into the current state, so it must come after they are filled.
    reset();
}

// Defined here, where State is a complete type, so that its owner can destroy it.
RegionMotion::~RegionMotion() = default;

// The corners and samples of the reference frame are kept, so a sequence can start again without
// the mask.
void RegionMotion::reset()
{
    State& s = *m_state;
    s.currentPyramid = s.referencePyramid;
    s.currentPoints = s.referencePoints;
    s.setTransform(Similarity{});
    s.frameCount = 0;
    s.lostCount = 0;
}

// The frame must have the reference frame's size. The points are positions in the reference frame,
// not results of the previous call, and the answer holds one position for each, in the same order.
QList<QPointF> RegionMotion::advance(const uchar* gray, const QList<QPointF>& points)
{
    State& s = *m_state;
    const Gray& reference = s.referencePyramid.front();
    Pyramid next = pyramid(gray, QSize(reference.width, reference.height));
    const QList<QPointF>& anchors = s.referencePoints;
    QList<QPointF> moved = s.currentPoints;

    std::vector<int> good;
    // True on the twelfth call after a reset and every twelfth from then on.
    const bool reanchor = s.frameCount % 12 == 11;
    for (qsizetype i = 0; i < anchors.size(); ++i) {
        const QPointF current = s.currentPoints[i];
        QPointF q;
        QPointF back;
        if (!flow(s.currentPyramid, next, current, QPointF(), q))
            continue;
        // Tracking back from the new position must end within 0.8 pixels of the start, which
        // rejects corners that were covered or slid along an edge.
        if (!flow(next, s.currentPyramid, q, current - q, back) || distance(back, current) > 0.8)
            continue;
        if (reanchor) {
            QPointF z;
            QPointF home;
            // Frame-to-frame tracking adds up small errors. A direct track from the reference
            // frame replaces the position only if it lands within 2 pixels of the chained one and
            // also finds its way back.
            if (flow(s.referencePyramid, next, anchors[i], q - anchors[i], z) && distance(z, q) < 2.0
                && flow(next, s.referencePyramid, z, anchors[i] - z, home) && distance(home, anchors[i]) < 0.6)
                q = z;
        }
        moved[i] = q;
        good.push_back(int(i));
    }

    bool hypothesis = false;
    Similarity best;
    std::vector<int> bestInliers;
    const int n = int(good.size());
    // Pairs are picked by a fixed rule instead of at random, so results repeat. With n = 10 the
    // first pairs are entries 0 and 3, 1 and 0, 2 and 7; at most 80 are tried.
    for (int j = 0; n > 0 && j < std::min(2 * n, 80); ++j) {
        const int i1 = good[std::size_t(j % n)];
        const int i2 = good[std::size_t((7 * j + 3) % n)];
        // Between corners this close, a small tracking error would turn or scale the whole fit.
        if (i1 == i2 || distance(anchors[i1], anchors[i2]) < 6.0)
            continue;
        const Similarity candidate = fit(anchors, moved, {i1, i2});
        if (candidate.scale() < 0.1 || candidate.scale() > 8.0)
            continue;
        std::vector<int> inliers;
        for (const int k : good) {
            if (distance(candidate.map(anchors[k]), moved[k]) < 1.4)
                inliers.push_back(k);
        }
        // Only a larger count replaces the best, so the earliest pair wins a tie.
        if (!hypothesis || inliers.size() > bestInliers.size()) {
            hypothesis = true;
            best = candidate;
            bestInliers = std::move(inliers);
        }
    }

    const Similarity previous = s.transform();
    Similarity motion = previous;
    std::vector<int> inliers;
    // Two corners fit their own similarity exactly, so at least a third has to confirm it. The
    // final fit uses all that agree.
    if (hypothesis && bestInliers.size() > 2) {
        motion = fit(anchors, moved, bestInliers);
        inliers = bestInliers;
        s.lostCount = 0;
    } else if (!s.samplePoints.isEmpty()) {
        // Counted before the search, so the first lost frame has 1 and searches nearby; the first
        // wide sweep comes at 8.
        s.lostCount += 1;
        const State::Match match = s.appearanceSearch(next.front(), previous);
        // The shift keeps the previous turn and scale. inliers stays empty, so the points get no
        // local correction, and lostCount is not cleared.
        if (match.cost < 20.0) {
            motion.tx += match.offset.x();
            motion.ty += match.offset.y();
            for (qsizetype i = 0; i < anchors.size(); ++i)
                moved[i] = motion.map(anchors[i]);
        } else if (hypothesis) {
            // With no convincing appearance match, even two corners are used; without a hypothesis
            // the previous transform stays.
            motion = fit(anchors, moved, bestInliers);
            inliers = bestInliers;
        }
    } else if (hypothesis) {
        motion = best;
        inliers = bestInliers;
    }

    QList<QPointF> result;
    result.reserve(points.size());
    for (const QPointF& q : points) {
        QPointF p = motion.map(q);
        // Adds what the similarity cannot express, such as a slight bend, as a weighted mean of
        // the errors of the agreeing corners.
        if (!inliers.empty()) {
            QPointF residual;
            double weights = 0;
            for (const int m : inliers) {
                const QPointF d = q - anchors[m];
                // Near corners count most, and the 36 keeps the weight finite on a corner itself:
                // 1/36 there, 1/72 at 6 pixels away.
                const double w = 1.0 / (d.x() * d.x() + d.y() * d.y() + 36.0);
                residual += w * (moved[m] - motion.map(anchors[m]));
                weights += w;
            }
            p += residual / weights;
        }
        result.append(p);
    }

    // Corners that were lost or disagree are put where the motion places them, so the next frame
    // can pick them up again.
    std::vector<bool> agreeing(std::size_t(anchors.size()), false);
    for (const int m : inliers)
        agreeing[std::size_t(m)] = true;
    for (qsizetype i = 0; i < anchors.size(); ++i) {
        if (!agreeing[std::size_t(i)])
            moved[i] = motion.map(anchors[i]);
    }
    // The points are positions in this pyramid, so both are replaced together, after the last use
    // of the previous frame's state.
    s.currentPoints = std::move(moved);
    s.currentPyramid = std::move(next);
    s.frameCount += 1;
    s.setTransform(motion);
    return result;
}

} // namespace tesk
