/*
 * Drives PaintRequests through the life of a frame and checks which paint a finished frame
 * delivers. Paints come in through accept; while wantsPicture holds, frameStarted ties the due
 * paint to a frame, and frameFinished hands that paint back or frameRefused makes it due again.
 * Live paints replace one another while they wait, whereas a capture is answered once per request.
 * The table covers which paints are accepted, the later tests failed, refused, overlapping and
 * dropped frames.
 */
#include "codehost/PaintRequests.h"

#include <gtest/gtest.h>
#include <vector>

namespace tesk::codehost {
namespace {

// Arguments of one accept call, in their order. A capture whose request is below highest is stale:
// request 3 with highest 5 brings nothing. Live paints are measured against the ones accepted
// before, so request 3 passes with highest 0.
struct Event {
    qint64 request;
    bool capture;
    qint64 time;
    qint64 highest;
};

// What the frames after these events deliver, one frame at a time until none is due.
std::vector<PaintDelivery> deliveries(PaintRequests& paints)
{
    std::vector<PaintDelivery> delivered;
    // The bound of ten ends the loop if a paint stays due for ever, so the test fails on a wrong
    // list instead of hanging.
    while (paints.wantsPicture() && delivered.size() < 10) {
        paints.frameStarted();
        // The dereference relies on the frame started just before: with none in flight,
        // frameFinished returns an empty optional.
        delivered.push_back(*paints.frameFinished(true));
    }
    return delivered;
}

TEST(PaintRequests, AcceptedEventsBringOnePictureEachAndStaleOnesNone)
{
    const struct {
        const char* why;
        std::vector<Event> events;
        std::vector<PaintDelivery> delivered;
    } rows[] = {
        {"a live paint", {{3, false, 1500, 0}}, {{false, 3, 1500}}},
        {"the latest live paint before a frame wins", {{3, false, 10, 0}, {4, false, 20, 0}}, {{false, 4, 20}}},
        {"an older paint is stale", {{3, false, 10, 0}, {2, false, 20, 0}}, {{false, 3, 10}}},
        {"the same request again is accepted", {{3, false, 10, 0}, {3, false, 30, 0}}, {{false, 3, 30}}},
        {"a capture below the newest request is stale", {{3, true, 10, 5}}, {}},
        {"a stale capture keeps the live paint due", {{6, false, 1, 5}, {6, true, 2, 7}}, {{false, 6, 1}}},
        {"two captures of one request take one screenshot", {{5, true, 1, 5}, {5, true, 2, 5}}, {{true, 5, 1}}},
        {"a capture replaces the live paint due", {{5, false, 1, 5}, {5, true, 2, 5}}, {{true, 5, 2}}},
        {"a capture due goes before a later live paint", {{5, true, 1, 5}, {6, false, 2, 6}},
            {{true, 5, 1}, {false, 6, 2}}},
    };
    for (const auto& row : rows) {
        // Fresh for each row, because accepted requests and captures already taken influence later
        // accept calls.
        PaintRequests paints;
        for (const Event& event : row.events)
            paints.accept(event.request, event.capture, event.time, event.highest);
        EXPECT_EQ(deliveries(paints), row.delivered) << row.why;
    }
}

TEST(PaintRequests, AFrameWithoutPictureAsksAgainForALivePaintButNotForACapture)
{
    PaintRequests paints;
    paints.accept(2, false, 40, 0);
    paints.frameStarted();
    // False means the frame ended without a picture. The delivery still names its paint, and paint
    // 2 is due once more.
    EXPECT_EQ(paints.frameFinished(false), (PaintDelivery{false, 2, 40}));
    EXPECT_EQ(deliveries(paints), (std::vector<PaintDelivery>{{false, 2, 40}})) << "the live paint is asked again";

    paints.accept(3, true, 50, 3);
    paints.frameStarted();
    EXPECT_EQ(paints.frameFinished(false), (PaintDelivery{true, 3, 50}));
    EXPECT_FALSE(paints.wantsPicture()) << "a capture is not asked again";
    // Request 3 used up its screenshot although its frame brought no picture, so the later time 60
    // changes nothing.
    paints.accept(3, true, 60, 3);
    EXPECT_FALSE(paints.wantsPicture()) << "one screenshot per request";
    EXPECT_FALSE(paints.frameFinished(true)) << "no frame in flight";

    paints.accept(4, true, 70, 4);
    paints.frameStarted();
    // Takes back the frame just started, so no frameFinished follows for it; the capture stays
    // due, unlike after the failed frame above.
    paints.frameRefused();
    EXPECT_EQ(deliveries(paints), (std::vector<PaintDelivery>{{true, 4, 70}})) << "a refused frame asks again";
}

// A busy browser takes a second frame while the first is in flight; each picture goes to the
// paint its own frame was asked for.
TEST(PaintRequests, FramesInFlightTogetherDeliverTheirOwnPaintsInOrder)
{
    PaintRequests paints;
    paints.accept(8, true, 80, 8);
    paints.frameStarted();
    // The capture of request 8 is already in flight, so this live paint waits for a frame of its
    // own instead of replacing it.
    paints.accept(8, false, 82, 8);
    ASSERT_TRUE(paints.wantsPicture());
    paints.frameStarted();
    EXPECT_EQ(paints.frameFinished(true), (PaintDelivery{true, 8, 80})) << "the capture is not lost";
    EXPECT_EQ(paints.frameFinished(true), (PaintDelivery{false, 8, 82}));
    EXPECT_FALSE(paints.frameFinished(true)) << "no frame in flight";

    // The browser refuses the second frame: only that one is due again.
    paints.accept(9, false, 90, 9);
    paints.frameStarted();
    paints.accept(10, false, 100, 10);
    paints.frameStarted();
    // Hits the frame started last, the one for 10; the frame for 9 stays in flight and finishes
    // next.
    paints.frameRefused();
    EXPECT_EQ(paints.frameFinished(true), (PaintDelivery{false, 9, 90}));
    EXPECT_EQ(deliveries(paints), (std::vector<PaintDelivery>{{false, 10, 100}}));
}

TEST(PaintRequests, ALivePictureTheBlockDidNotTakeIsDueAgainUnlessANewerPaintIs)
{
    PaintRequests paints;
    paints.accept(5, false, 10, 0);
    paints.frameStarted();
    const std::optional<PaintDelivery> dropped = paints.frameFinished(true);
    ASSERT_TRUE(dropped);
    paints.liveDropped(*dropped);
    EXPECT_EQ(deliveries(paints), (std::vector<PaintDelivery>{{false, 5, 10}}));

    paints.accept(6, false, 20, 0);
    paints.frameStarted();
    const std::optional<PaintDelivery> older = paints.frameFinished(true);
    // Paint 7 arrives between the delivery of 6 and its drop. Putting 6 back now would overwrite a
    // newer paint, so the drop must leave 7 alone.
    paints.accept(7, false, 30, 0);
    paints.liveDropped(*older);
    EXPECT_EQ(deliveries(paints), (std::vector<PaintDelivery>{{false, 7, 30}})) << "the newer paint stands";

    paints.liveDropped(PaintDelivery{true, 8, 40});
    EXPECT_FALSE(paints.wantsPicture()) << "a capture has its own wait";
}

} // namespace
} // namespace tesk::codehost
