/*
 * Checks what PeopleState::releaseOperation does to a vision job and to the worker it belongs to.
 * Each test fills the public worker and operation fields by hand, releases an operation, then
 * reads the fields back. The worker is a child process running cat, so every byte written to it
 * returns on its output and can be compared.
 */
#include "editor/People/PeopleState.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Each call makes a new object, so the pointer comparisons in the tests tell apart two jobs of the
// same kind.
std::shared_ptr<ClipOperation> operation(const char* kind, const char* token)
{
    auto op = std::make_shared<ClipOperation>();
    op->kind = QString::fromLatin1(kind);
    op->token = QString::fromLatin1(token);
    return op;
}

// A worker that echoes what it is told.
struct EchoWorker {
    QProcess process;
    EchoWorker()
    {
        process.start(QStringLiteral("cat"), {});
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(process.waitForStarted());
    }
    ~EchoWorker()
    {
        // cat exits at end of input, so closing the channel comes before the wait, which would
        // otherwise run into its timeout.
        process.closeWriteChannel();
        process.waitForFinished();
    }
    QByteArray told()
    {
        // No event loop runs here, so the output has to be waited for. After 5 seconds of silence
        // the result is empty and the comparison fails instead of hanging.
        process.waitForReadyRead(5000);
        return process.readAll();
    }
};

struct ReleaseCase {
    const char* name;
    const char* kind;
    bool atPortraitWorker; // else at the people worker
};

std::ostream& operator<<(std::ostream& out, const ReleaseCase& c)
{
    return out << c.name;
}

class VisionWorkerRelease : public ::testing::TestWithParam<ReleaseCase> { };

TEST_P(VisionWorkerRelease, TellsTheWorkerAndFreesIt)
{
    EchoWorker worker;
    PeopleState people;
    const auto op = operation(GetParam().kind, "job-1");
    const auto other = operation(GetParam().kind, "job-2");
    // Both slots hold a job, so clearing the wrong one, or both, is noticed.
    if (GetParam().atPortraitWorker) {
        people.portraitWorker = &worker.process;
        people.portraitOperation = op;
        people.peopleOperation = other;
    } else {
        people.peopleWorker = &worker.process;
        people.peopleOperation = op;
        people.portraitOperation = other;
    }
    people.releaseOperation(op);
    EXPECT_EQ(worker.told(),
        QByteArray(R"({"action":"cancel","token":"job-1"})"
                   "\n"));
    EXPECT_EQ(GetParam().atPortraitWorker ? people.portraitOperation : people.peopleOperation, nullptr);
    // The other worker keeps its job.
    EXPECT_EQ(GetParam().atPortraitWorker ? people.peopleOperation : people.portraitOperation, other);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VisionWorkerRelease,
    ::testing::Values(ReleaseCase{"portrait matting", "portraitMatting", true},
        ReleaseCase{"people analysis", "peopleAnalysis", false}));

TEST(VisionWorkerRelease, ANotCurrentJobIsCancelledButTheWorkerKeepsItsOwn)
{
    EchoWorker worker;
    PeopleState people;
    people.peopleWorker = &worker.process;
    const auto current = operation("peopleAnalysis", "current");
    people.peopleOperation = current;
    // This operation is in neither slot, yet its cancel must reach the people worker.
    people.releaseOperation(operation("peopleAnalysis", "queued"));
    EXPECT_TRUE(worker.told().contains("queued"));
    EXPECT_EQ(people.peopleOperation, current);
}

TEST(VisionWorkerRelease, OtherKindsAndStoppedWorkersAreLeftAlone)
{
    PeopleState people;
    const auto op = operation("smartCutout", "job");
    people.peopleOperation = op;
    people.releaseOperation(op);
    EXPECT_EQ(people.peopleOperation, op);

    // No worker running: nothing is written, the job is still released.
    const auto analysis = operation("peopleAnalysis", "job");
    people.peopleOperation = analysis;
    QProcess stopped;
    people.peopleWorker = &stopped;
    people.releaseOperation(analysis);
    EXPECT_EQ(people.peopleOperation, nullptr);
    // A null operation must be accepted; returning from the call is the whole check.
    people.releaseOperation(nullptr);
}

} // namespace
