#include "editor/People/PeopleWorkers.h"
#include "FakeVisionRoot.h"
#include "editor/Operations/ClipOperationRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {

// Puts a process of the test's own in a worker's place, working on `op`.
class PeopleWorkersProbe {
public:
    static void place(PeopleWorkers& workers, bool portrait, QProcess* process, std::shared_ptr<ClipOperation> op)
    {
        workers.worker(portrait).process = process;
        workers.worker(portrait).operation = std::move(op);
    }
};

} // namespace tesk

using namespace tesk;

namespace {

// An editor that keeps its operations in a registry of its own and records what the workers
// hand back.
class FakePeopleHost : public PeopleWorkersHost {
public:
    ClipOperationRegistry operations;
    QString shownFolder;
    struct Done {
        QString key;
        QString directory;
        bool portrait = false;
    };
    QList<Done> done;
    QStringList endings;
    QList<double> progress;

    bool peopleOperationRegistered(const std::shared_ptr<ClipOperation>& op) const override
    {
        return operations.registered(op);
    }
    void peopleUpdateOperation(const std::shared_ptr<ClipOperation>& op, const QString& stage, double value) override
    {
        if (operations.update(op, stage, value))
            progress.append(value);
    }
    void peopleFinishOperation(const std::shared_ptr<ClipOperation>& op, const QString& message, bool) override
    {
        if (operations.remove(op))
            endings.append(message);
    }
    void peopleAnalysisDone(const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait) override
    {
        operations.remove(op);
        done.append({op->key, directory, portrait});
    }
    bool peopleTrackingShown(const QString& directory) const override { return directory == shownFolder; }
};

std::shared_ptr<ClipOperation> operation(const char* kind, const char* token)
{
    auto op = std::make_shared<ClipOperation>();
    op->kind = QString::fromLatin1(kind);
    op->token = QString::fromLatin1(token);
    op->key = ClipOperationRegistry::keyOf(QStringLiteral("main"), op->token);
    return op;
}

// A worker that echoes what it is told.
struct EchoWorker {
    QProcess process;
    EchoWorker()
    {
        process.start(QStringLiteral("cat"), {});
        EXPECT_TRUE(process.waitForStarted());
    }
    ~EchoWorker()
    {
        process.closeWriteChannel();
        process.waitForFinished();
    }
    QByteArray told()
    {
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
    FakePeopleHost host;
    PeopleWorkers people(host);
    const bool portrait = GetParam().atPortraitWorker;
    const auto op = operation(GetParam().kind, "job-1");
    const auto other = operation(GetParam().kind, "job-2");
    PeopleWorkersProbe::place(people, portrait, &worker.process, op);
    PeopleWorkersProbe::place(people, !portrait, nullptr, other);
    people.release(op);
    EXPECT_EQ(worker.told(),
        QByteArray(R"({"action":"cancel","token":"job-1"})"
                   "\n"));
    EXPECT_EQ(people.job(portrait), nullptr);
    // The other worker keeps its job.
    EXPECT_EQ(people.job(!portrait), other.get());
}

INSTANTIATE_TEST_SUITE_P(Kinds, VisionWorkerRelease,
    ::testing::Values(ReleaseCase{"portrait matting", "portraitMatting", true},
        ReleaseCase{"people analysis", "peopleAnalysis", false}));

TEST(VisionWorkerRelease, ANotCurrentJobIsCancelledButTheWorkerKeepsItsOwn)
{
    EchoWorker worker;
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto current = operation("peopleAnalysis", "current");
    PeopleWorkersProbe::place(people, false, &worker.process, current);
    people.release(operation("peopleAnalysis", "queued"));
    EXPECT_TRUE(worker.told().contains("queued"));
    EXPECT_EQ(people.job(false), current.get());
}

TEST(VisionWorkerRelease, OtherKindsAndStoppedWorkersAreLeftAlone)
{
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = operation("smartCutout", "job");
    PeopleWorkersProbe::place(people, false, nullptr, op);
    people.release(op);
    EXPECT_EQ(people.job(false), op.get());

    // No worker running: nothing is written, the job is still released.
    const auto analysis = operation("peopleAnalysis", "job");
    QProcess stopped;
    PeopleWorkersProbe::place(people, false, &stopped, analysis);
    people.release(analysis);
    EXPECT_EQ(people.job(false), nullptr);
    people.release(nullptr);
    PeopleWorkersProbe::place(people, false, nullptr, nullptr);
}

QJsonObject script(std::initializer_list<QJsonObject> run, const QJsonArray& track = {})
{
    QJsonArray replies;
    for (const QJsonObject& reply : run)
        replies.append(reply);
    return {{"runs", QJsonArray{replies}}, {"track", track}};
}

QByteArray runLine(const ClipOperation& op, const QString& output)
{
    return QJsonDocument(QJsonObject{{"action", "run"}, {"token", op.token}, {"output", output}})
               .toJson(QJsonDocument::Compact)
        + '\n';
}

constexpr int kWaitMs = 30000;

TEST(PeopleWorkers, AJobsRepliesReachTheHostAndOthersRepliesDoNot)
{
    test::FakeVisionRoot vision;
    vision.script(QStringLiteral("analyze"),
        script({QJsonObject{{"token", "someone-else"}, {"done", true}, {"directory", "/elsewhere"}},
            QJsonObject{{"token", "$token"}, {"progress", 0.5}},
            QJsonObject{{"token", "$token"}, {"done", true}, {"directory", "$output"}}}));
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = operation("peopleAnalysis", "job-1");
    host.operations.add(op);

    ASSERT_TRUE(people.run(op, false, runLine(*op, QStringLiteral("/out/a"))));
    EXPECT_EQ(people.job(false), op.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.done.isEmpty(); }, kWaitMs));
    ASSERT_EQ(host.done.size(), 1);
    EXPECT_EQ(host.done.first().directory, QStringLiteral("/out/a"));
    EXPECT_FALSE(host.done.first().portrait);
    EXPECT_EQ(host.progress, QList<double>{0.5});
    EXPECT_TRUE(host.endings.isEmpty());
    EXPECT_EQ(people.job(false), nullptr) << "the worker is free for the next job";
}

TEST(PeopleWorkers, PortraitPreviewsLiveWhileTheirJobRuns)
{
    test::FakeVisionRoot vision;
    vision.script(QStringLiteral("portrait"),
        script({QJsonObject{{"token", "$token"}, {"previewReady", true}, {"directory", "$output/p"}},
            QJsonObject{{"$await", "go"}},
            QJsonObject{{"token", "$token"}, {"done", true}, {"directory", "$output"}}}));
    FakePeopleHost host;
    PeopleWorkers people(host);
    QSignalSpy previews(&people, &PeopleWorkers::previewsChanged);
    const auto op = operation("portraitMatting", "job-1");
    host.operations.add(op);

    ASSERT_TRUE(people.run(op, true, runLine(*op, QStringLiteral("/out/b"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !people.portraitPreviews().isEmpty(); }, kWaitMs));
    EXPECT_EQ(people.portraitPreviews().value(op->key), QStringLiteral("/out/b/p"));
    EXPECT_GE(previews.count(), 1);

    vision.release(QStringLiteral("go"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.done.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(host.done.first().portrait);
    // The host's ending of the job lets the preview go.
    people.release(op);
    EXPECT_TRUE(people.portraitPreviews().isEmpty());
}

TEST(PeopleWorkers, TrackingCountsOnlyForTheFolderTheHostShows)
{
    test::FakeVisionRoot vision;
    vision.script(QStringLiteral("analyze"),
        script({},
            QJsonArray{QJsonObject{{"trackingUpdated", true}, {"directory", "/out/other"}},
                QJsonObject{{"trackingUpdated", true}, {"directory", "/out/shown"}}}));
    FakePeopleHost host;
    host.shownFolder = QStringLiteral("/out/shown");
    PeopleWorkers people(host);
    QSignalSpy tracking(&people, &PeopleWorkers::trackingChanged);

    people.continueTracking(QByteArray(R"({"action":"track","output":"/out/shown"})"
                                       "\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return people.trackingRevision() == 1; }, kWaitMs));
    EXPECT_EQ(tracking.count(), 1);
    QTest::qWait(100);
    EXPECT_EQ(people.trackingRevision(), 1);
}

TEST(PeopleWorkers, AWorkerThatEndsEndsItsJobWithItsLastWords)
{
    test::FakeVisionRoot vision;
    vision.script(QStringLiteral("analyze"),
        script({QJsonObject{{"$stderr", "out of memory"}, {"$times", 1}}, QJsonObject{{"$exit", 3}}}));
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = operation("peopleAnalysis", "job-1");
    host.operations.add(op);

    ASSERT_TRUE(people.run(op, false, runLine(*op, QStringLiteral("/out/a"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.endings.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(host.endings.first().contains(QStringLiteral("out of memory")));
    EXPECT_TRUE(host.done.isEmpty());
    EXPECT_EQ(people.job(false), nullptr);
}

TEST(PeopleWorkers, WithoutTheServiceNoWorkerStartsAndNoJobIsTaken)
{
    test::FakeVisionRoot vision(test::FakeVisionRoot::Parts{false, true, true});
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = operation("peopleAnalysis", "job-1");
    host.operations.add(op);

    EXPECT_FALSE(people.run(op, false, runLine(*op, QStringLiteral("/out/a"))));
    EXPECT_EQ(people.process(false), nullptr);
    EXPECT_EQ(people.job(false), nullptr);
}

} // namespace
