/*
 * Checks the bookkeeping of a sound mix that is rendered piece by piece: which stretch to render
 * next and how much may already be read. Stretches are ranges of frames with the end left out,
 * while reading counts in bytes.
 */
#include "media/audio/MixCoverage.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(MixCoverage, TheNextStretchStartsWhereTheOutputWantsToPlay)
{
    struct Row {
        const char* name;
        QList<MixFrames> rendered;
        qint64 wanted;
        std::optional<MixFrames> next;
    };
    // A head of at most 100 frames is used when the wanted position lies in a gap; any other
    // stretch fills a whole gap.
    const qint64 total = 1000;
    const qint64 head = 100;
    const Row rows[] = {
        {"nothing yet: a short head from the play position", {}, 300, MixFrames{300, 400}},
        {"nothing yet, near the end: the head stops at the end", {}, 950, MixFrames{950, 1000}},
        {"head done: on to the end", {{300, 400}}, 300, MixFrames{400, 1000}},
        {"after the play position all done: what lies before", {{300, 1000}}, 300, MixFrames{0, 300}},
        {"a seek into a gap: a head from there", {{0, 200}, {600, 1000}}, 450, MixFrames{450, 550}},
        {"a seek into what is there: the next gap after it", {{0, 200}, {600, 700}}, 650, MixFrames{700, 1000}},
        {"a seek into the last stretch: the gap before", {{0, 200}, {600, 1000}}, 800, MixFrames{200, 600}},
        {"all done", {{0, 1000}}, 500, std::nullopt},
        {"a position past the end counts as the end", {{0, 500}}, 5000, MixFrames{500, 1000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nextMixWindow(row.rendered, total, row.wanted, head), row.next);
    }
}

TEST(MixCoverage, MergesWhatIsRenderedAndLetsOnlyThatBeRead)
{
    MixCoverage coverage(1000, 4);
    coverage.add({500, 600});
    coverage.add({0, 100});
    coverage.add({600, 700});
    EXPECT_EQ(coverage.rendered(), (QList<MixFrames>{{0, 100}, {500, 700}}));
    EXPECT_FALSE(coverage.complete());
    // With 4 bytes per frame, the rendered frames 0 to 100 give 400 bytes; the read stops at the
    // gap however much is asked for.
    EXPECT_EQ(coverage.readableBytes(0, 10000), 400);
    EXPECT_EQ(coverage.readableBytes(520 * 4, 10000), 180 * 4);
    EXPECT_EQ(coverage.readableBytes(520 * 4, 16), 16);
    EXPECT_EQ(coverage.readableBytes(100 * 4, 10000), 0) << "not rendered yet";
    // Closes the gap between 100 and 500; the stretch after it is cut at the total of 1000.
    coverage.add({50, 550});
    coverage.add({700, 5000});
    EXPECT_TRUE(coverage.complete());
    EXPECT_EQ(coverage.rendered(), (QList<MixFrames>{{0, 1000}}));

    const quint64 before = coverage.wishes();
    // A wish for 2000 is held to the total, and the count of wishes goes up by one.
    coverage.want(2000);
    EXPECT_EQ(coverage.wanted(), 1000);
    EXPECT_EQ(coverage.wishes(), before + 1);
}

} // namespace
} // namespace tesk
