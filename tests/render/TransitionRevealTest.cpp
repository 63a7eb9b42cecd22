/*
 * Holds the reveal of a row with stored float values to the per-pixel rule, bit for bit.
 * revealBounds turns a rule into float limits, and valuesAround builds a row of field values
 * crowded round those limits. The same pixels then go through revealRow, with the values widened
 * to double, and through revealStoredRow, with the floats themselves. Each rule runs as one long
 * row that crosses the front and again as short slices.
 */
#include "render/TransitionKernels.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace tesk::transition;

namespace {

// Field values on both sides of every bound of the rule, one float step apart, and a spread
// over the whole field range, so that each branch and each switch between branches shows.
std::vector<float> valuesAround(const RevealRule& rule, const RevealBounds& bounds)
{
    std::vector<float> values;
    const float infinity = std::numeric_limits<float>::infinity();
    for (const double edge : {double(bounds.copyUpTo), double(bounds.clearAbove), double(bounds.edgeAbove),
             double(bounds.edgeUpTo), double(bounds.foldAbove), double(bounds.foldUpTo), rule.front,
             rule.front - rule.half, rule.front + rule.half, rule.front - rule.edgeBand, rule.front + rule.edgeBand}) {
        // Stepping down from an infinite bound would fill the row with the largest floats instead
        // of values near an edge.
        if (!std::isfinite(edge))
            continue;
        // A double edge rounds to the nearest float, which may fall on either side of it. Three
        // steps down and seven values upward give three floats below, the rounded one and three
        // above, so both sides are present.
        float f = float(edge);
        for (int k = 0; k < 3; ++k)
            f = std::nextafter(f, -infinity);
        for (int k = 0; k < 7; ++k, f = std::nextafter(f, infinity))
            values.push_back(f);
    }
    // Adds 401 values from -0.2 to 1.2 in steps of 0.0035.
    for (int k = 0; k <= 400; ++k)
        values.push_back(float(-0.2 + 1.4 * k / 400));
    return values;
}

} // namespace

TEST(TransitionReveal, StoredRowsSwitchEveryPixelAsThePerPixelRule)
{
    struct Row {
        const char* name;
        RevealRule rule;
    };
    // This is about 0.00139, less than one step of the spread, so the floats placed round the
    // ramp's edges do most of the testing there. In each row below the last number is the full
    // ramp width and the one before it half of that.
    const double thin = 1.5 / 1080;
    const Row rows[] = {
        {"a thin ramp", {false, 0, 0, 0, 0.41, thin / 2, thin}},
        {"a wide ramp", {false, 0, 0, 0, 0.3, 0.325, 0.65}},
        {"an edge colour wider than the ramp", {false, 0, 0.04 * 0.96, 0xFF171520u, 0.52, thin / 2, thin}},
        {"an edge colour inside the ramp", {false, 0, 0.014 * 0.5, 0xFF23ECF5u, 0.6, 0.045, 0.09}},
        {"a fold", {true, 0.085 * 0.84, 0, 0, 0.47, thin / 2, thin}},
        {"a front before every value", {false, 0, 0, 0, -thin / 2 + 1e-9, thin / 2, thin}},
        {"a front past every value", {false, 0, 0.014 * 0.01, 0xFF9B72FFu, 1 + thin / 2, thin / 2, thin}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RevealBounds bounds = revealBounds(row.rule);
        const std::vector<float> values = valuesAround(row.rule, bounds);
        const int width = int(values.size());
        std::vector<quint32> in(values.size());
        for (size_t x = 0; x < in.size(); ++x) {
            // Alpha runs through 40 to 255, and the colours are fractions of it, so the pixels are
            // valid premultiplied ones. Pixel 1 has alpha 77, red 77 / 6 = 12, green 19 and blue
            // 38.
            const quint32 alpha = 40 + quint32(x * 37 % 216);
            in[x] = alpha << 24 | (alpha * quint32(x % 7) / 6) << 16 | (alpha * quint32(x % 5) / 4) << 8
                | (alpha * quint32(x % 3) / 2);
        }
        const std::vector<double> wide(values.cbegin(), values.cend());
        std::vector<quint32> expected(in.size());
        revealRow(row.rule, in.data(), expected.data(), wide.data(), width);
        // A pixel that is never written keeps this fill and fails the comparison. Its red, 0x34,
        // is above its alpha, 0x12, so it cannot be a correct premultiplied result.
        std::vector<quint32> actual(in.size(), 0x12345678u);
        // The values are not sorted, so the lowest and highest have to be searched for.
        const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
        revealStoredRow(row.rule, bounds, in.data(), actual.data(), values.data(), width, *low, *high);
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(actual[size_t(x)], expected[size_t(x)]) << "value " << values[size_t(x)];
        EXPECT_NE(expected, in) << "the front crosses the row";

        // Rows wholly on one side of the front: each slice of the row as a row of its own.
        for (int from = 0; from + 16 <= width; from += 16) {
            // A slice passes its own narrower range, so one wholly before or behind the front can
            // be settled from low and high alone. The rule works pixel by pixel, which is why the
            // long row's result serves as the reference. A tail of fewer than 16 values is left
            // out.
            const auto [sliceLow, sliceHigh] = std::minmax_element(values.cbegin() + from, values.cbegin() + from + 16);
            std::vector<quint32> slice(16, 0x12345678u);
            revealStoredRow(
                row.rule, bounds, in.data() + from, slice.data(), values.data() + from, 16, *sliceLow, *sliceHigh);
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(slice[size_t(x)], expected[size_t(from + x)]) << "value " << values[size_t(from + x)];
        }
    }
}
