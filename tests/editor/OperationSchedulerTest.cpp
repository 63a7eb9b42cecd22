/*
 * Drives OperationScheduler::pump over a hand-filled registry and checks which operations it
 * starts, in what order, and when it asks for a beat poll. Bench::add builds a ClipOperation that
 * holds a chosen worker or start callback, and Bench::pump runs one pass with a fresh context. The
 * callbacks write clip ids into one shared list, so comparing that list shows order, omissions and
 * extra starts together. The table rows cover a single pass each; the separate tests below cover
 * what carries over from one pass to the next.
 */
#include "EditorTestSupport.h"

#include "editor/Operations/OperationScheduler.h"
#include "services/NarrationClient.h"
#include "services/SeparationClient.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

using Operation = std::shared_ptr<ClipOperation>;

// What an operation holds when the scheduler looks at it.
enum class Holds { Nothing, Start, Process, Narration, Separation, RunningThread, PeopleWorker, PortraitWorker };

// One operation of a table row; the test body turns the two literals into QStrings and hands holds
// to Bench::add, which decides what is attached to the record.
struct PlannedOperation {
    const char* clipId;
    const char* kind;
    Holds holds;
};

struct ScheduleCase {
    const char* name;
    std::vector<PlannedOperation> operations;
    // The clip ids whose operation was started, in start order.
    std::vector<const char*> started;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ScheduleCase& c)
{
    return out << c.name;
}

// Registers the operations, holding real workers where a row says so, and records starts.
struct Bench {
    // Parent of the processes and clients that add and pump create. It is declared first and
    // therefore destroyed last, so those objects outlive the registry's records that point at
    // them.
    QObject owner;
    ClipOperationRegistry registry;
    // The operations the people and the portrait worker hold.
    Operation peopleJob;
    // Holding the record here keeps it alive independently of the registry; pump passes the bare
    // pointer on, and an empty pointer tells the scheduler that the worker is free.
    Operation portraitJob;
    OperationScheduler scheduler;
    // Filled from two places: the start callbacks made in add, and the startSeparation callback
    // that pump puts in the context.
    QStringList started;
    // Owns the threads; a record gets just the plain pointer, and the destructor has to end them
    // before this vector goes.
    std::vector<std::unique_ptr<QThread>> threads;

    Operation add(
        const QString& clipId, const QString& kind, Holds holds, const QString& timelineId = QStringLiteral("main"))
    {
        auto op = std::make_shared<ClipOperation>();
        op->clipId = clipId;
        op->timelineId = timelineId;
        // The key joins timeline and clip, and pump goes through a group in key order. With one
        // timeline the clip ids decide: "c", "a", "b" registered in that order are considered as
        // "a", "b", "c".
        op->key = ClipOperationRegistry::keyOf(timelineId, clipId);
        op->kind = kind;
        switch (holds) {
        case Holds::Nothing:
            break;
        case Holds::Start:
            // The record is captured as a raw pointer because a shared one stored in its own start
            // would keep the record alive for good. clipId is captured by value, as the reference
            // passed to add may be gone when the callback runs.
            op->start = [this, clipId, raw = op.get()] {
                // The record's start is already empty when it runs.
                EXPECT_FALSE(bool(raw->start));
                started.append(clipId);
            };
            break;
        case Holds::Process:
            // The process is not launched. Holding one is enough for the scheduler to count the
            // slot as taken, as the stem extraction rows show.
            op->process = new QProcess(&owner);
            break;
        case Holds::Narration:
            op->narration = new NarrationClient(&owner);
            break;
        case Holds::Separation:
            op->separation = new SeparationClient(&owner);
            break;
        case Holds::RunningThread: {
            threads.push_back(std::make_unique<QThread>());
            // This worker has to be really running: QThread's default run() sits in an event loop,
            // so the thread stays alive until the destructor calls quit().
            threads.back()->start();
            op->thread = threads.back().get();
            break;
        }
        case Holds::PeopleWorker:
            // Nothing is set on the record itself. The scheduler can learn that it is at the
            // worker just from the context's peopleJob.
            peopleJob = op;
            break;
        case Holds::PortraitWorker:
            portraitJob = op;
            break;
        }
        registry.add(op);
        return op;
    }

    // Runs one pass as if timelineId were the timeline on screen. The result is true when the
    // caller should start a beat poll, which happens if a beat curve of another timeline waits and
    // no poll is pending.
    bool pump(const QString& timelineId = QStringLiteral("main"))
    {
        OperationScheduler::Context context;
        context.timelineId = timelineId;
        context.peopleJob = peopleJob.get();
        context.portraitJob = portraitJob.get();
        // Separations carry no start callback of their own, so the scheduler starts them through
        // this one. It attaches a client to the record, which makes the operation count as running
        // from then on.
        context.startSeparation = [this](const Operation& op) {
            op->separation = new SeparationClient(&owner);
            started.append(op->clipId);
        };
        return scheduler.pump(registry, context);
    }

    // Destroying a QThread that still runs aborts the program, so each one is told to leave its
    // loop and waited for before the members are destroyed.
    ~Bench()
    {
        for (auto& thread : threads) {
            thread->quit();
            thread->wait();
        }
    }
};

class SchedulerLimits : public ::testing::TestWithParam<ScheduleCase> { };

// No row has a beat curve from another timeline, so pump must answer false throughout. The lists
// are compared whole, which fails on a wrong order as well as on a start too many.
TEST_P(SchedulerLimits, StartWhatFitsInKeyOrder)
{
    Bench bench;
    for (const PlannedOperation& planned : GetParam().operations)
        bench.add(QString::fromLatin1(planned.clipId), QString::fromLatin1(planned.kind), planned.holds);
    EXPECT_FALSE(bench.pump());
    QStringList expected;
    for (const char* id : GetParam().started)
        expected.append(QString::fromLatin1(id));
    EXPECT_EQ(bench.started, expected);
}

// The rows fix these limits: two separations, two narrations, two stem extractions, one vision job
// and one visual pass. Held clients count whatever the kind says: "z" is an extractStem holding a
// narration client, so of two waiting "tts" just "a" fits. In the last row key order alone would
// give a to f; the expected e, d, c, b, a, f shows that group order comes before key order.
INSTANTIATE_TEST_SUITE_P(Groups, SchedulerLimits,
    ::testing::Values(
        // Keys, not registration order, decide who goes first.
        ScheduleCase{"two separations at a time",
            {{"c", "vocals", Holds::Nothing}, {"a", "vocals", Holds::Nothing}, {"b", "instrumental", Holds::Nothing}},
            {"a", "b"}},
        ScheduleCase{"a voice conversion takes a separation slot",
            {{"z", "clone", Holds::Separation}, {"a", "vocals", Holds::Nothing}, {"b", "instrumental", Holds::Nothing}},
            {"a"}},
        ScheduleCase{"a separation holding its client is not started again", {{"a", "vocals", Holds::Separation}}, {}},
        ScheduleCase{"narration is limited by the narration clients held",
            {{"z", "extractStem", Holds::Narration}, {"a", "tts", Holds::Start}, {"b", "tts", Holds::Start}}, {"a"}},
        ScheduleCase{"two stem extractions at a time",
            {{"a", "extractStem", Holds::Start}, {"b", "extractStem", Holds::Start},
                {"c", "extractStem", Holds::Start}},
            {"a", "b"}},
        ScheduleCase{"a running stem extraction takes a slot",
            {{"a", "extractStem", Holds::Process}, {"b", "extractStem", Holds::Start},
                {"c", "extractStem", Holds::Start}},
            {"b"}},
        ScheduleCase{"the vision workers share one slot",
            {{"b", "maskTracking", Holds::Start}, {"a", "smartCutout", Holds::Start},
                {"c", "peopleAnalysis", Holds::Start}},
            {"a"}},
        ScheduleCase{"a people analysis at the worker holds the slot",
            {{"z", "peopleAnalysis", Holds::PeopleWorker}, {"a", "smartCutout", Holds::Start},
                {"b", "maskTracking", Holds::Start}},
            {}},
        ScheduleCase{"a people analysis with its process holds the slot",
            {{"z", "peopleAnalysis", Holds::Process}, {"a", "cutoutTracking", Holds::Start}}, {}},
        ScheduleCase{"portrait matting at the worker holds the slot",
            {{"z", "portraitMatting", Holds::PortraitWorker}, {"a", "peopleAnalysis", Holds::Start}}, {}},
        ScheduleCase{"a running tracking thread holds the slot",
            {{"z", "maskTracking", Holds::RunningThread}, {"a", "portraitMatting", Holds::Start}}, {}},
        ScheduleCase{"a process of another kind does not hold the vision slot",
            {{"z", "visualProcessing", Holds::Process}, {"a", "smartCutout", Holds::Start}}, {"a"}},
        ScheduleCase{"one visual processing pass at a time",
            {{"a", "visualProcessing", Holds::Start}, {"b", "visualProcessing", Holds::Start}}, {"a"}},
        ScheduleCase{"a running pass holds the visual slot",
            {{"a", "visualProcessing", Holds::Process}, {"b", "visualProcessing", Holds::Start}}, {}},
        ScheduleCase{"kinds outside the groups never start",
            {{"a", "export", Holds::Start}, {"b", "lut", Holds::Start}, {"c", "beatAnalysis", Holds::Start},
                {"d", "clone", Holds::Start}, {"e", "subtitle", Holds::Start}},
            {}},
        // Each group counts from its own start: a full vision slot leaves the others free.
        ScheduleCase{"groups run in their fixed order",
            {{"a", "visualProcessing", Holds::Start}, {"b", "maskTracking", Holds::Start},
                {"c", "beatReady", Holds::Start}, {"d", "tts", Holds::Start}, {"e", "extractStem", Holds::Start},
                {"f", "vocals", Holds::Nothing}},
            {"e", "d", "c", "b", "a", "f"}}));

TEST(OperationScheduler, AStartRunsOnceAndOnlyWhileRegistered)
{
    Bench bench;
    const Operation first = bench.add(QStringLiteral("a"), QStringLiteral("tts"), Holds::Start);
    const Operation second = bench.add(QStringLiteral("b"), QStringLiteral("tts"), Holds::Start);
    const Operation third = bench.add(QStringLiteral("c"), QStringLiteral("tts"), Holds::Start);
    // The local pointer keeps "b" and its start callback alive, so being absent from the registry
    // is what has to stop it from starting.
    bench.registry.remove(second);
    bench.pump();
    // A started operation counts whether or not it got a worker going.
    EXPECT_EQ(bench.started, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    // Neither started operation holds a client, so the narration slots look free in the second
    // pass. The emptied start is what prevents a repeat.
    EXPECT_FALSE(bool(first->start));
    bench.pump();
    EXPECT_EQ(bench.started.size(), 2);
}

TEST(OperationScheduler, AFreedSlotGoesToTheNextWaitingOperation)
{
    Bench bench;
    const Operation running = bench.add(QStringLiteral("a"), QStringLiteral("peopleAnalysis"), Holds::PeopleWorker);
    bench.add(QStringLiteral("c"), QStringLiteral("maskTracking"), Holds::Start);
    bench.add(QStringLiteral("b"), QStringLiteral("smartCutout"), Holds::Start);
    bench.pump();
    EXPECT_TRUE(bench.started.isEmpty());
    // Both steps are needed to free the slot: the context must stop naming the record as the
    // people worker's job, and the registry must drop it.
    bench.peopleJob.reset();
    bench.registry.remove(running);
    bench.pump();
    // "b" sorts first; the mask tracking still waits.
    EXPECT_EQ(bench.started, QStringList{QStringLiteral("b")});
}

TEST(OperationScheduler, ABeatCurveWaitsForItsTimelineWithOnePollAtATime)
{
    Bench bench;
    const Operation beat
        = bench.add(QStringLiteral("a"), QStringLiteral("beatReady"), Holds::Start, QStringLiteral("main"));
    EXPECT_TRUE(bench.pump(QStringLiteral("second")));
    EXPECT_TRUE(bench.scheduler.beatApplyPollPending());
    EXPECT_TRUE(bench.started.isEmpty());
    // While the poll is pending no second one is asked for.
    EXPECT_FALSE(bench.pump(QStringLiteral("second")));
    // The poll ran out: the next pass renews it while the curve still waits.
    bench.scheduler.beatApplyPollElapsed();
    EXPECT_FALSE(bench.scheduler.beatApplyPollPending());
    EXPECT_TRUE(bench.pump(QStringLiteral("second")));

    // With the poll cleared first, the pass on "main" has to start the curve without requesting
    // another poll, so pending must still be false afterwards.
    bench.scheduler.beatApplyPollElapsed();
    EXPECT_FALSE(bench.pump(QStringLiteral("main")));
    EXPECT_EQ(bench.started, QStringList{QStringLiteral("a")});
    EXPECT_FALSE(bench.scheduler.beatApplyPollPending());
    // Nothing waits any more: no poll.
    EXPECT_FALSE(bench.pump(QStringLiteral("second")));
    EXPECT_FALSE(bool(beat->start));
}

TEST(OperationScheduler, BeatCurvesOfTheCurrentTimelineHaveNoLimit)
{
    Bench bench;
    // Three in one pass is more than the one or two that the other groups allow.
    for (const char* id : {"a", "b", "c"})
        bench.add(QString::fromLatin1(id), QStringLiteral("beatReady"), Holds::Start);
    EXPECT_FALSE(bench.pump());
    EXPECT_EQ(bench.started.size(), 3);
    EXPECT_FALSE(bench.scheduler.beatApplyPollPending());
}

TEST(OperationScheduler, AStartThatEndsAnotherOperationDoesNotStartIt)
{
    Bench bench;
    const Operation second = bench.add(QStringLiteral("b"), QStringLiteral("beatReady"), Holds::Start);
    const Operation first = bench.add(QStringLiteral("a"), QStringLiteral("beatReady"), Holds::Nothing);
    // Set after add, which works because the registry shares the record. "a" sorts first, so "b"
    // leaves the registry in the middle of the pass that would have started it; the captured
    // pointer keeps its record alive, and this callback records nothing itself.
    first->start = [&bench, second] { bench.registry.remove(second); };
    bench.pump();
    EXPECT_TRUE(bench.started.isEmpty());
}

} // namespace
