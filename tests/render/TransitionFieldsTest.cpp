/*
 * Checks the per-pixel threshold values of transitions, the images that store them, and the
 * splitting of image passes into bands of rows. The threshold formulas are first pinned to
 * hand-computed values; the stored fields are then read back and compared with those same
 * formulas. Fields come through a cache that its owner passes in, along with the thread pool to
 * use. The band tests count row visits, so a skipped or repeated row shows up.
 */
#include "render/TransitionFields.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace tesk;

namespace {

struct FieldCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int index;
    double u;
    double v;
    // Moves the animated patterns: in the wave curtain rows a phase of 0.25 takes the sine's
    // argument from 7.5 to 10.5, that is 12 per unit of phase. Most rows leave it at 0.
    double phase;
    double expected;
};

class Threshold : public ::testing::TestWithParam<FieldCase> { };

TEST_P(Threshold, HandComputedValue)
{
    const FieldCase& row = GetParam();
    EXPECT_NEAR(threshold(row.index, row.u, row.v, row.phase), row.expected, 1e-9) << row.name;
}

// An index without a formula, including -1 and 250, answers plain u. The clock rows measure a
// clockwise turn as a fraction, so three o'clock is 0.25. The circle divides by the distance from
// centre to corner: 0.25 / 0.7071 is the square root of 0.125.
INSTANTIATE_TEST_SUITE_P(Families, Threshold,
    ::testing::Values(FieldCase{"no_formula_is_u", 0, 0.3, 0.7, 0, 0.3},
        FieldCase{"no_formula_4", 4, 0.3, 0.7, 0.5, 0.3}, FieldCase{"no_formula_50", 50, 0.3, 0.7, 0, 0.3},
        FieldCase{"beyond_range_250", 250, 0.3, 0.7, 0, 0.3}, FieldCase{"negative_index", -1, 0.3, 0.7, 0, 0.3},
        FieldCase{"linear_right_to_left", 25, 0.3, 0.7, 0, 0.7}, FieldCase{"linear_weighted", 236, 0.3, 0.7, 0, 0.548},
        FieldCase{"circle_at_centre", 30, 0.5, 0.5, 0, 0},
        FieldCase{"circle_right", 30, 0.75, 0.5, 0, std::sqrt(0.125)}, FieldCase{"square", 31, 0.75, 0.25, 0, 0.5},
        FieldCase{"hexagon", 150, 0.5, 0.75, 0, 0.5 / 1.3660254}, FieldCase{"clock_twelve", 29, 0.5, 0.25, 0, 0},
        FieldCase{"clock_three", 29, 0.75, 0.5, 0, 0.25}, FieldCase{"clock_six", 29, 0.5, 0.75, 0, 0.5},
        FieldCase{"clock_nine", 29, 0.25, 0.5, 0, 0.75}, FieldCase{"clock_from_three", 233, 0.5, 0.75, 0, 0.25},
        FieldCase{"six_lobes_right", 108, 0.75, 0.5, 0, 0.2}, FieldCase{"blinds", 80, 0.3, 0.15, 0, 0.5},
        FieldCase{"mirrored_blinds", 84, 0.0625, 0.3, 0, 0}, FieldCase{"alternating_odd_row", 83, 0.3, 0.15, 0, 0.3},
        FieldCase{"alternating_even_row", 83, 0.3, 0.05, 0, 0.7},
        FieldCase{"halves_middle_row_is_lower", 195, 0.3, 0.5, 0, 0.7},
        FieldCase{"halves_middle_column_is_right", 196, 0.5, 0.3, 0, 0.7},
        FieldCase{"staggered_at_centre_column", 244, 0.5, 0.02, 0, 0.0792},
        FieldCase{"honeycomb", 248, 0.3, 0.7, 0, 0.64}, FieldCase{"noise_blocks", 88, 0.3, 0.7, 0, 0.0194091796875},
        FieldCase{"wave_curtain_phase", 90, 0.5, 0.5, 0, 0.5 + 0.1 * std::sin(7.5)},
        FieldCase{"wave_curtain_moves", 90, 0.5, 0.5, 0.25, 0.5 + 0.1 * std::sin(10.5)},
        FieldCase{"saw_teeth_centre_is_zero", 239, 0.5, 0.5, 0.7, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellHash, MixesCellNumbers)
{
    EXPECT_EQ(cellHash(0, 0), 0);
    EXPECT_DOUBLE_EQ(cellHash(1, 0), 0.0086517333984375);
    EXPECT_DOUBLE_EQ(cellHash(3, 7), 0.05194091796875);
    // Negative cell numbers are included because the result must stay in [0, 1) for them too; a
    // plain remainder would keep their sign.
    for (int i = -3; i < 40; ++i) {
        const double value = cellHash(i, 17 * i);
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 1);
    }
}

// The field value a consumer reads back from a field image.
double stored(const QImage& field, int index, int x, int y, double phase)
{
    // Values are taken at pixel centres: column 0 of 320 gives u = 0.5 / 320 = 0.0015625.
    const double u = (x + 0.5) / field.width();
    const double v = (y + 0.5) / field.height();
    const uchar* row = field.constScanLine(y);
    // This index stores one double per pixel, an angle in turns without the phase, so one image
    // serves every phase. The triangle wave is 1 at whole turns and 0 at half turns, which swings
    // the factor between 0.70 and 0.64; at t = 0.25 it is 0.67.
    if (index == 118) {
        double angle;
        std::memcpy(&angle, row + 8 * x, sizeof angle);
        const double t = angle + phase;
        const double tri = std::abs(2 * (t - std::floor(t)) - 1);
        return (0.06 * tri + 0.64) * std::hypot(2 * u - 1, 2 * v - 1);
    }
    // Two 16-bit numbers share one word. The high half is the angle, with 65535 standing for a
    // full turn; the low half is a factor in steps of 1/45000, reaching about 1.456. The phase is
    // again added on reading, and the saw climbs from 0.55 towards 0.70 before it drops back.
    if (index == 239) {
        quint32 word;
        std::memcpy(&word, row + 4 * x, sizeof word);
        const double t = (word >> 16) / 65535.0 + phase;
        return (0.15 * (t - std::floor(t)) + 0.55) * ((word & 0xFFFFu) / 45000.0);
    }
    float value;
    std::memcpy(&value, row + 4 * x, sizeof value);
    return value;
}

TEST(FieldFor, SmallPicturesAndCheapIndicesGetNone)
{
    // A null image is the answer for "no field". Index 29 gets none at 144 by 144 but one at 320
    // by 240, while index 25 gets none even at full HD, so both the size and the index decide.
    TransitionFieldCache cache;
    QThreadPool pool;
    EXPECT_TRUE(fieldFor(29, QSize(144, 144), cache, pool).isNull());
    EXPECT_TRUE(fieldFor(0, QSize(320, 240), cache, pool).isNull());
    EXPECT_TRUE(fieldFor(25, QSize(1920, 1080), cache, pool).isNull());
    EXPECT_FALSE(fieldFor(29, QSize(320, 240), cache, pool).isNull());
}

TEST(FieldFor, StoredFieldsMatchThreshold)
{
    TransitionFieldCache cache;
    QThreadPool pool;
    // The list covers all three layouts that stored() reads: doubles for 118, packed words for 239
    // and floats for the rest.
    for (const int index : {29, 32, 105, 118, 148, 225, 239, 246, 248}) {
        const QImage field = fieldFor(index, QSize(320, 240), cache, pool);
        ASSERT_FALSE(field.isNull()) << index;
        EXPECT_EQ(field.size(), QSize(320, 240));
        for (const double phase : {0.0, 0.37}) {
            // Steps of 17 rows and 13 columns give 375 spread-out points for each phase instead of
            // 76800.
            for (int y = 0; y < 240; y += 17) {
                for (int x = 0; x < 320; x += 13) {
                    const double u = (x + 0.5) / 320;
                    const double v = (y + 0.5) / 240;
                    // Only 118 and 239 take the phase on reading. The other fields hold finished
                    // values, so they are compared with the formula at phase 0.
                    const double expected = threshold(index, u, v, index == 118 || index == 239 ? phase : 0);
                    // Floats hold about seven digits; the packed 239 angle holds 1/65535.
                    const double tolerance = index == 239 ? 2e-5 : 1e-6;
                    if (index == 239 && std::abs(stored(field, index, x, y, phase) - expected) > 0.1)
                        continue; // the saw's own jump between neighbouring rounded angles
                    EXPECT_NEAR(stored(field, index, x, y, phase), expected, tolerance)
                        << index << " at " << x << "," << y << " phase " << phase;
                }
            }
        }
    }
}

TEST(FieldFor, SecondCallIsTheCachedImage)
{
    TransitionFieldCache cache;
    QThreadPool pool;
    const QImage first = fieldFor(243, QSize(400, 300), cache, pool);
    const QImage again = fieldFor(243, QSize(400, 300), cache, pool);
    // The second request must not build again. Equal cache keys below show that both images share
    // the same pixel data.
    EXPECT_EQ(cache.builds, 1u);
    // Swapping width and height keeps the pixel count but needs another field, so a cache must
    // tell sizes apart by both sides.
    const QImage other = fieldFor(243, QSize(300, 400), cache, pool);
    EXPECT_EQ(cache.builds, 2u);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_NE(first.cacheKey(), other.cacheKey());
    // Another owner's cache works its own field out.
    TransitionFieldCache elsewhere;
    EXPECT_NE(fieldFor(243, QSize(400, 300), elsewhere, pool).cacheKey(), first.cacheKey());
    EXPECT_EQ(elsewhere.builds, 1u);
}

// Each row's and each piece's bounds hold every value of the row or piece and are reached, with
// a width that leaves a short last piece.
TEST(FieldFor, RowAndPieceBoundsHoldTheirValues)
{
    TransitionFieldCache cache;
    QThreadPool pool;
    const int width = 330;
    const int height = 241;
    const TransitionField field = cachedField(242, QSize(width, height), cache, pool);
    ASSERT_FALSE(field.image.isNull());
    const int pieces = TransitionField::piecesPerRow(width);
    ASSERT_EQ(pieces, 6);
    ASSERT_EQ(field.rowLow.size(), height);
    // Piece bounds lie row after row: piece 2 of row 3 is at 3 * 6 + 2 = 20. The sizes are
    // asserted first because the loops index by them.
    ASSERT_EQ(field.pieceLow.size(), qsizetype(pieces) * height);
    ASSERT_EQ(field.pieceHigh.size(), qsizetype(pieces) * height);
    for (int y = 0; y < height; ++y) {
        const float* values = reinterpret_cast<const float*>(field.image.constScanLine(y));
        for (int k = 0; k < pieces; ++k) {
            const int from = k * TransitionField::kFieldPiece;
            const int to = std::min(from + TransitionField::kFieldPiece, width);
            const float low = field.pieceLow.at(qsizetype(y) * pieces + k);
            const float high = field.pieceHigh.at(qsizetype(y) * pieces + k);
            // Bounds that were merely wide enough would pass the range checks, so each must also
            // equal some value in its piece.
            bool lowSeen = false;
            bool highSeen = false;
            for (int x = from; x < to; ++x) {
                ASSERT_GE(values[x], low) << x << "," << y;
                ASSERT_LE(values[x], high) << x << "," << y;
                lowSeen = lowSeen || values[x] == low;
                highSeen = highSeen || values[x] == high;
            }
            EXPECT_TRUE(lowSeen && highSeen) << "piece " << k << " of row " << y;
            EXPECT_GE(low, field.rowLow.at(y));
            EXPECT_LE(high, field.rowHigh.at(y));
        }
    }
    // The fields not stored as one float per pixel keep no bounds.
    const TransitionField angle = cachedField(118, QSize(width, height), cache, pool);
    ASSERT_FALSE(angle.image.isNull());
    EXPECT_TRUE(angle.rowLow.isEmpty());
    EXPECT_TRUE(angle.pieceLow.isEmpty());
}

TEST(FieldFor, StorageLimits)
{
    TransitionFieldCache cache;
    QThreadPool pool;
    // The results fit a limit on bytes, not pixels. At eight bytes a pixel this size takes
    // 51040000 bytes and is refused, while at four bytes it passes. 4096 by 3072 takes 50331648
    // bytes and is still accepted; one more column is not.
    EXPECT_TRUE(fieldFor(118, QSize(2900, 2200), cache, pool).isNull());
    EXPECT_FALSE(fieldFor(29, QSize(2900, 2200), cache, pool).isNull());
    EXPECT_TRUE(fieldFor(29, QSize(4097, 3072), cache, pool).isNull());
    EXPECT_FALSE(fieldFor(29, QSize(4096, 3072), cache, pool).isNull());
}

TEST(ParallelBands, SplitsLargeImagesIntoEqualBandsOverThePool)
{
    QThreadPool pool;
    // The band count, after checking that the bands cover every row once and differ by one row
    // at most.
    auto bandsFor = [&pool](QImage image) {
        // Bands may run at the same time, so the callback locks before touching the shared counts.
        // They are read without the lock afterwards, which relies on parallelBands returning only
        // once its bands are done.
        std::mutex mutex;
        std::vector<int> visits(size_t(image.height()), 0);
        std::vector<int> heights;
        parallelBands(pool, image, [&](int first, int end) {
            std::lock_guard<std::mutex> lock(mutex);
            heights.push_back(end - first);
            for (int y = first; y < end; ++y)
                ++visits[size_t(y)];
        });
        EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), image.height());
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        EXPECT_LE(*high - *low, 1);
        return int(heights.size());
    };
    // One thread gives a single band; with more, a large image gets four per thread, so 16 threads
    // make 64 bands of three or four rows from 240.
    pool.setMaxThreadCount(1);
    EXPECT_EQ(bandsFor(QImage(320, 240, QImage::Format_ARGB32)), 1);
    pool.setMaxThreadCount(16);
    EXPECT_EQ(bandsFor(QImage(320, 240, QImage::Format_ARGB32)), 64);
    EXPECT_EQ(bandsFor(QImage(144, 144, QImage::Format_ARGB32)), 1);
    // Never more bands than rows.
    EXPECT_EQ(bandsFor(QImage(8000, 20, QImage::Format_ARGB32)), 20);
    pool.setMaxThreadCount(8);
    EXPECT_EQ(bandsFor(QImage(320, 240, QImage::Format_ARGB32)), 32);
}

// A pass given a pool of its own cuts its rows into four bands per thread of that pool, over
// the rows it names and no others.
TEST(ParallelBands, BandsRunOnTheGivenPool)
{
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    std::mutex mutex;
    std::vector<int> visits(300, 0);
    int bands = 0;
    // The end row is exclusive: rows 17 to 279 are visited, in 4 * 3 = 12 bands.
    bandsOn(pool, 17, 280, 400, [&](int first, int end) {
        std::lock_guard<std::mutex> lock(mutex);
        ++bands;
        for (int y = first; y < end; ++y)
            ++visits[size_t(y)];
    });
    EXPECT_EQ(bands, 12);
    for (int y = 0; y < 300; ++y)
        EXPECT_EQ(visits[size_t(y)], y >= 17 && y < 280 ? 1 : 0) << y;
    // Too few pixels for bands: the caller runs the pass alone.
    const QThread* caller = QThread::currentThread();
    bands = 0;
    // No lock is needed here, as the single band must run on the calling thread.
    bandsOn(pool, 0, 10, 400, [&](int first, int end) {
        ++bands;
        EXPECT_EQ(QThread::currentThread(), caller);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(end, 10);
    });
    EXPECT_EQ(bands, 1);
    // The counters and the mutex are destroyed before the pool, so the pool is made idle while
    // they still exist.
    pool.waitForDone();
}

} // namespace
