/*
 * Finds the object under a user's strokes by cutting a graph of pixels in two. The picture is
 * reduced to a small working copy, the strokes are drawn into a seed mask, and each round builds
 * colour histograms of object and background, then takes a minimum cut whose object side feeds the
 * next round's histograms. What is left is narrowed to the parts connected to the strokes, scaled
 * back to the picture's size and refined at its edges with the last histograms. One cancel flag is
 * polled throughout, and a stop gives a null image.
 */
#include "render/ObjectSelection.h"

#include "render/PixelGraph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace tesk {

namespace {

// Bounds the graph to at most 320 × 320 = 102400 pixel nodes, whatever the size of the picture.
constexpr int kWorkingSide = 320;
// Sixteen levels for each of three channels; it has to match the range of colourBin.
constexpr int kBins = 4096;
constexpr int kRounds = 3;

// Keeps the top four bits of each channel: (200, 100, 50) gives 12 * 256 + 6 * 16 + 3 = 3171.
int colourBin(QRgb c)
{
    return (qRed(c) >> 4) * 256 + (qGreen(c) >> 4) * 16 + (qBlue(c) >> 4);
}

int squaredDistance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// A histogram of colours with its running total; every bin starts at 0.1 so that no colour
// is impossible.
struct ColourModel {
    std::array<double, kBins> bins;
    double total = 0;

    ColourModel()
    {
        bins.fill(0.1);
        total = 0.1 * kBins;
    }
    void add(int bin, double amount)
    {
        bins[std::size_t(bin)] += amount;
        total += amount;
    }
};

// Once the caller asked to stop, every later poll answers so too: no mask from a partial flow.
class Cancel {
public:
    // Only a reference is kept, so the function has to outlive this object. It must hold a
    // callable, as it is polled without a test for an empty one.
    explicit Cancel(const std::function<bool()>& asked)
        : m_asked(asked)
    {
    }
    bool operator()()
    {
        if (!m_stopped && m_asked())
            m_stopped = true;
        return m_stopped;
    }

private:
    const std::function<bool()>& m_asked;
    bool m_stopped = false;
};

// Seeds are fractions of the picture. They are scaled by size minus one, so that 1.0 falls on the
// last pixel and not beyond it. The list must not be empty, which identifyObject checks first.
QImage seedMask(QSize size, const QList<QPointF>& seeds, double brushSize)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    const double w = size.width() - 1;
    const double h = size.height() - 1;
    QList<QPointF> points;
    points.reserve(seeds.size());
    for (const QPointF& seed : seeds)
        points.append(QPointF(seed.x() * w, seed.y() * h));
    // The stroke width follows the shorter side: 180 pixels with brush size 50 give 36. At least 2
    // pixels keep a thin brush from leaving gaps.
    const double width = std::max(2.0, std::min(size.width(), size.height()) * brushSize / 250.0);
    QPainter painter(&mask);
    // Any non-zero mark counts as a seed, so soft stroke edges would widen the stroke.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QBrush(Qt::white), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // A path of one point has no segment to stroke, so a single click is drawn as a round dot.
    if (points.size() == 1) {
        painter.drawPoint(points.front());
    } else {
        QPainterPath path(points.front());
        for (qsizetype i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        painter.strokePath(path, painter.pen());
    }
    painter.end();
    return mask;
}

// The 4-neighbours of pixel i of a W × H picture, left and right within its row.
template <typename Visit> void neighbours(int i, int width, int count, Visit visit)
{
    const int x = i % width;
    if (x > 0)
        visit(i - 1);
    if (x + 1 < width)
        visit(i + 1);
    if (i >= width)
        visit(i - width);
    if (i + width < count)
        visit(i + width);
}

} // namespace

// Gives a null image for a null picture, for no seeds and after a cancel; otherwise an Alpha8 mask
// of the picture's size.
QImage identifyObject(
    const QImage& picture, const QList<QPointF>& seeds, double brushSize, const std::function<bool()>& cancelled)
{
    if (picture.isNull() || seeds.isEmpty())
        return {};
    Cancel cancel(cancelled);

    const QImage working = (std::max(picture.width(), picture.height()) <= kWorkingSide
            ? picture
            : picture.scaled(kWorkingSide, kWorkingSide, Qt::KeepAspectRatio, Qt::SmoothTransformation))
                               .convertToFormat(QImage::Format_RGB32);
    const int width = working.width();
    const int height = working.height();
    const int count = width * height;

    const QImage seedImage = seedMask(working.size(), seeds, brushSize);
    std::vector<QRgb> colours(static_cast<std::size_t>(count));
    std::vector<int> bins(static_cast<std::size_t>(count));
    std::vector<char> seed(static_cast<std::size_t>(count));
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(working.constScanLine(y));
        const uchar* marks = seedImage.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            colours[i] = line[x];
            bins[i] = colourBin(line[x]);
            seed[i] = marks[x] != 0;
        }
    }
    // The border, two pixels deep, votes for the background colours; the ring, one pixel deep, is
    // pushed towards the background in the graph.
    const auto border = [&](int x, int y) { return x <= 1 || y <= 1 || x >= width - 2 || y >= height - 2; };
    const auto ring = [&](int x, int y) { return x == 0 || y == 0 || x == width - 1 || y == height - 1; };

    // Contrast of the picture: neighbour links fall off with colour differences measured by it.
    double sum = 0;
    double pairs = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            if (x + 1 < width) {
                sum += squaredDistance(colours[std::size_t(i)], colours[std::size_t(i + 1)]);
                pairs += 1;
            }
            if (y + 1 < height) {
                sum += squaredDistance(colours[std::size_t(i)], colours[std::size_t(i + width)]);
                pairs += 1;
            }
        }
    }
    // This is 1 / (2 * mean squared difference). With a mean of 100, beta is 0.005 and neighbours
    // that differ by 100 get a link of about 24.3, against 40.05 for equal ones. A flat picture
    // has sum 0 and takes the other branch, which avoids dividing by zero.
    const double beta = 2 * sum > 1 ? pairs / (2 * sum) : pairs;
    const auto link = [&](int i, int j) {
        return float(40.0 * std::exp(-beta * squaredDistance(colours[std::size_t(i)], colours[std::size_t(j)])) + 0.05);
    };

    std::vector<char> object(std::size_t(count), 0);
    ColourModel objectModel;
    ColourModel backgroundModel;
    // Round 0 knows only the strokes and the border. Later rounds also count the previous cut,
    // with weight 1 against 8 for a stroke pixel, so the strokes keep leading the object model.
    for (int round = 0; round < kRounds; ++round) {
        if (cancel())
            return {};
        objectModel = ColourModel();
        backgroundModel = ColourModel();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
                // The order decides overlaps: a stroke pixel on the border votes for the object,
                // never for the background.
                if (seed[i])
                    objectModel.add(bins[i], 8);
                else if (round > 0 && object[i])
                    objectModel.add(bins[i], 1);
                else if (border(x, y))
                    backgroundModel.add(bins[i], 4);
                else if (round > 0)
                    backgroundModel.add(bins[i], 1);
            }
        }

        const int source = count;
        const int sink = count + 1;
        PixelGraph graph(count + 2);
        graph.reserve(source, count);
        graph.reserve(sink, count);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int i = y * width + x;
                // Room for the source, the sink and up to four neighbours.
                graph.reserve(i, 6);
                const int bin = bins[std::size_t(i)];
                const double objectBin = objectModel.bins[std::size_t(bin)];
                // An untouched bin holds 0.1 and a single vote adds at least 1, so the 0.11 test
                // finds colours the object model has not seen. For such a bin and a total of 1000
                // the cost is 0.45 + 9.21 + 1.8 = 11.46.
                const double objectCost
                    = 0.45 - std::log(objectBin / objectModel.total) + (objectBin <= 0.11 ? 1.8 : 0.0);
                const double backgroundCost = -std::log(backgroundModel.bins[std::size_t(bin)] / backgroundModel.total);
                // The costs are crossed on purpose: a pixel that ends on the sink side has its
                // source edge cut and so pays the background cost, and the other way round.
                double toSource = backgroundCost;
                double toSink = objectCost;
                if (seed[std::size_t(i)]) {
                    // Far above what a pixel's four neighbour links can carry together (160.2), so
                    // the cut does not part a stroke pixel from the source.
                    toSource = 1e6;
                    toSink = 0;
                } else if (ring(x, y)) {
                    toSource = 0;
                    toSink = objectCost + 6;
                }
                graph.addEdges(source, i, float(toSource), 0);
                graph.addEdges(i, sink, float(toSink), 0);
                if (x + 1 < width) {
                    const float w = link(i, i + 1);
                    graph.addEdges(i, i + 1, w, w);
                }
                if (y + 1 < height) {
                    const float w = link(i, i + width);
                    graph.addEdges(i, i + width, w, w);
                }
            }
        }
        // A cancel can stop the flow half way. The cut read below is then partial, but the flag
        // stays set, so the next poll returns before it is used for a mask.
        graph.maximumFlow(source, sink, [&] { return cancel(); });
        const std::vector<char> reached = graph.reachable(source);
        // The entries after the first count are the source and the sink, not pixels.
        std::copy(reached.begin(), reached.begin() + count, object.begin());
    }
    if (cancel())
        return {};

    // Only what is connected to a stroke pixel that the cut kept counts.
    std::vector<char> kept(std::size_t(count), 0);
    std::deque<int> queue;
    for (int i = 0; i < count; ++i) {
        if (seed[std::size_t(i)] && object[std::size_t(i)]) {
            kept[std::size_t(i)] = 1;
            queue.push_back(i);
        }
    }
    int keptCount = int(queue.size());
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        neighbours(i, width, count, [&](int j) {
            if (object[std::size_t(j)] && !kept[std::size_t(j)]) {
                kept[std::size_t(j)] = 1;
                ++keptCount;
                queue.push_back(j);
            }
        });
    }

    // A selection spreading over nearly the whole picture found no edge: hold it to the pixels
    // within a few steps of the stroke.
    if (keptCount > 0.88 * count) {
        // Brush size 30 on a shorter side of 180 gives 0.15 and a radius of 27 steps; the clamp
        // and the floor of 6 hold the extremes.
        const double fraction = std::clamp(brushSize / 200.0, 0.08, 0.22);
        const int radius = std::max(6, int(std::lround(std::min(width, height) * fraction)));
        // Doubles as the visited mark: -1 is not reached. Steps run between 4-neighbours through
        // kept pixels, so the limit has the shape of a diamond and goes around gaps. The queue is
        // empty again after the search above and can be reused.
        std::vector<int> distance(std::size_t(count), -1);
        for (int i = 0; i < count; ++i) {
            if (seed[std::size_t(i)]) {
                distance[std::size_t(i)] = 0;
                queue.push_back(i);
            }
        }
        while (!queue.empty()) {
            const int i = queue.front();
            queue.pop_front();
            const int d = distance[std::size_t(i)];
            if (d >= radius)
                continue;
            neighbours(i, width, count, [&](int j) {
                if (distance[std::size_t(j)] < 0 && kept[std::size_t(j)]) {
                    distance[std::size_t(j)] = d + 1;
                    queue.push_back(j);
                }
            });
        }
        for (int i = 0; i < count; ++i)
            kept[std::size_t(i)] = distance[std::size_t(i)] >= 0;
    }

    QImage mask(working.size(), QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        uchar* line = mask.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = kept[std::size_t(y) * std::size_t(width) + std::size_t(x)] ? 255 : 0;
    }
    // Smooth scaling makes the in-between values that the refinement below works on. A mask that
    // needs no scaling holds only 0 and 255 and passes through it unchanged.
    if (mask.size() != picture.size()) {
        mask = mask.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Alpha8);
    }

    // Edges scaled up blend the stroke's colour models in, so they follow the picture.
    const QImage full = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y) {
        if (cancel())
            return {};
        uchar* line = mask.scanLine(y);
        const QRgb* pixels = reinterpret_cast<const QRgb*>(full.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const int a = line[x];
            if (a < 1 || a > 254)
                continue;
            const int bin = colourBin(pixels[x]);
            const double o = objectModel.bins[std::size_t(bin)];
            // Bins start at 0.1, so the sum is never zero. Object 9 against background 1 gives p =
            // 0.9, and with a = 128 the pixel becomes 0.585 + 0.176 = 0.761, stored as 194.
            const double p = o / (o + backgroundModel.bins[std::size_t(bin)]);
            const double v = 0.65 * p + 0.35 * a / 255.0;
            line[x] = v < 0 ? 0 : v > 1 ? 255 : uchar(std::lround(v * 255.0));
        }
    }
    return mask;
}

} // namespace tesk
