#pragma once

#include <QCache>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>
#include <functional>

namespace tesk {

// A number in [0, 1) for a pair of cell numbers; places the random cells of the transition
// fields and the stars and trees of the sample pictures.
double cellHash(int i, int j);

// The moment (0..1, a few fields reach slightly outside) at which the pixel at (u, v) of a
// transition switches to the incoming picture. Indices without a field of their own give u.
// Pure, no allocation.
double threshold(int index, double u, double v, double phase);

// A precomputed field and, for fields of float values, each row's least and greatest value, so
// that a reveal passes rows wholly on one side of its front without reading them, and the same
// for each piece of kFieldPiece columns (the last piece of a row may be shorter), row after
// row, so that a reveal drawn over a canvas reads the values of only the pieces its front
// crosses.
struct TransitionField {
    static constexpr int kFieldPiece = 64;

    QImage image;
    QList<float> rowLow;
    QList<float> rowHigh;
    QList<float> pieceLow;
    QList<float> pieceHigh;

    // Pieces per row for pictures `width` wide.
    static int piecesPerRow(int width) { return (width + kFieldPiece - 1) / kFieldPiece; }
};

// Precomputed transition fields by index and picture size (about 48 MiB, least recently used
// first), owned by the painter (a RenderCaches or a text layer's cache holds one). The lock is
// held only while a field is looked up or stored, so threads may share one.
struct TransitionFieldCache {
    TransitionFieldCache() = default;
    TransitionFieldCache(const TransitionFieldCache&) = delete;
    TransitionFieldCache& operator=(const TransitionFieldCache&) = delete;

    QMutex mutex;
    QCache<QString, TransitionField> fields{49152};
    // Fields computed into the cache.
    quint64 builds = 0;
};

// The precomputed field of the index for pictures of `size`, read-only and shared with `cache`;
// null when the caller should evaluate `threshold` per pixel (small pictures, indices that are
// cheap, sizes over the cache's cap). A field not yet cached is computed in bands on `pool`.
QImage fieldFor(int index, QSize size, TransitionFieldCache& cache, QThreadPool& pool);

// The same with its row bounds (empty for the fields that are not one float per pixel).
TransitionField cachedField(int index, QSize size, TransitionFieldCache& cache, QThreadPool& pool);

// True for the indices whose field `fieldFor` precomputes.
bool cachedFieldIndex(int index);

// A pool of one thread, for painters that keep no pool of their own: the band runners given it
// run every band on the calling thread.
class CallingThread {
public:
    CallingThread() { m_pool.setMaxThreadCount(1); }
    QThreadPool& pool() { return m_pool; }

private:
    QThreadPool m_pool;
};

// Runs band(context, firstRow, endRow) over rows [first, end) of `width` pixels each on `pool`:
// in the calling thread for small passes or a one-thread pool, else in four bands per pool
// thread handed out through a counter, the caller's thread taking bands too. Returns once every
// band is done; allocates once per pool thread it wakes, whatever the number of bands.
void runBands(
    QThreadPool& pool, int first, int end, int width, void (*band)(const void*, int, int), const void* context);

// runBands without its size floor: rows [first, end) are spread over `pool` whenever it has two
// threads or more, for passes of few rows that each cost much (a colour lattice's planes).
void spreadBands(QThreadPool& pool, int first, int end, void (*band)(const void*, int, int), const void* context);

// spreadBands calling band(firstRow, endRow) directly.
template <typename Band> void spreadOn(QThreadPool& pool, int first, int end, const Band& band)
{
    spreadBands(
        pool, first, end, [](const void* context, int from, int to) { (*static_cast<const Band*>(context))(from, to); },
        &band);
}

// runBands calling band(firstRow, endRow) directly, so a pass hands its loop to the bands
// without a std::function.
template <typename Band> void bandsOn(QThreadPool& pool, int first, int end, int width, const Band& band)
{
    runBands(
        pool, first, end, width,
        [](const void* context, int from, int to) { (*static_cast<const Band*>(context))(from, to); }, &band);
}

// Runs band(firstRow, endRow) over the image's rows, split over `pool` for large images;
// returns once every band is done. Bands may run on any thread, the caller's among them.
void parallelBands(QThreadPool& pool, QImage& image, const std::function<void(int, int)>& band);

// The same over rows [first, end) of `width` pixels each, for passes over part of a picture.
void parallelRows(QThreadPool& pool, int first, int end, int width, const std::function<void(int, int)>& band);

// parallelBands calling row(y, pixels of row y) for each row in increasing order.
void renderRows(QThreadPool& pool, QImage& image, const std::function<void(int, quint32*)>& row);

// The same with a scratch value of each band's own, handed to every row of the band, for rows
// that need working tables: row(y, pixels of row y, scratch).
template <typename Scratch>
void renderRowsWith(QThreadPool& pool, QImage& image, const std::function<void(int, quint32*, Scratch&)>& row)
{
    // Detach once on this thread so that the bands write into one buffer.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    parallelBands(pool, image, [&](int first, int end) {
        Scratch scratch{};
        for (int y = first; y < end; ++y)
            row(y, reinterpret_cast<quint32*>(bits + stride * y), scratch);
    });
}

} // namespace tesk
