/*
 * Drives PeopleWorkers against a fake editor and checks what comes back through the host
 * interface. Vision jobs go to run() with a line of JSON for a worker process, whose replies
 * return as host callbacks. Matte jobs take a thread through startMatteJob, begin when the host
 * pumps its operations, and hand their result to applyMatteJob, which commits it, completes it
 * unchanged or ends it with a reason. The host's operation registry is the shared state that tells
 * whether a job is still wanted. Starts, replies and thread endings arrive through the event loop,
 * so those tests spin it with QTest::qWaitFor before they look at the records.
 */
#include "editor/People/PeopleWorkers.h"
#include "EditorTestSupport.h"
#include "FakeVisionRoot.h"
#include "editor/Operations/ClipOperationRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace tesk {

// Puts a process of the test's own in a worker's place, working on `op`.
class PeopleWorkersProbe {
public:
    // Fills the slot directly, without run(), so the release tests need no vision service. The
    // caller still owns the process and must keep it alive for as long as the slot may be used.
    static void place(PeopleWorkers& workers, bool portrait, QProcess* process, std::shared_ptr<ClipOperation> op)
    {
        workers.worker(portrait).process = process;
        workers.worker(portrait).operation = std::move(op);
    }
};

} // namespace tesk

using namespace tesk;

namespace {

// An editor that keeps its operations in a registry of its own, starts every waiting one when
// asked to pump, and records what the workers and matte jobs hand back.
class FakePeopleHost : public PeopleWorkersHost {
public:
    ClipOperationRegistry operations;
    QString shownFolder;
    // Two clips let one job work on clip-0 while a second operation keeps clip-1 busy.
    Project project = projectWithClips(2);
    QList<Project> commits;
    QList<EditCommit> commitsHow;
    QStringList completed;
    QList<QString> stages;
    // Left empty, this stands for a selection that has no matte to draw.
    std::optional<MatteOverlayInputs> matteInputs;

    const Project& peopleProject() const override { return project; }
    std::shared_ptr<ClipOperation> peopleBeginOperation(
        const QString& clipId, const QString& kind, const QString& name) override
    {
        // A clip carries one operation at a time: asking again for a busy clip gives null and
        // leaves the registry as it was.
        if (operations.busy(project.timelineId, clipId))
            return nullptr;
        auto op = ClipOperationRegistry::prepare(project, {}, clipId, false, kind, name);
        if (op)
            operations.add(op);
        return op;
    }
    void peopleCompleteOperation(const std::shared_ptr<ClipOperation>& op, bool) override
    {
        // Only an operation that was still registered is recorded, so a job that was cancelled or
        // has already ended does not show up as completed.
        if (operations.remove(op))
            completed.append(op->key);
    }
    void peoplePumpOperations() override
    {
        for (const auto& op : operations.values()) {
            // The exchange empties op->start before the call, so pumping again, even from inside
            // start(), cannot start the same job twice. The local copy keeps the function alive
            // while it runs.
            if (const std::function<void()> start = std::exchange(op->start, nullptr))
                start();
        }
    }
    bool peoplePreservesBusyClips(const Project& candidate, const QString& exemptKey) const override
    {
        return operations.preserves(candidate, exemptKey);
    }
    bool peopleCommit(Project candidate, const EditCommit& how) override
    {
        // The copy is recorded before the move below gives the candidate's contents to project.
        commits.append(candidate);
        commitsHow.append(how);
        project = std::move(candidate);
        // The fake accepts every commit, so a refusal seen in a test comes from a check made
        // before this call.
        return true;
    }
    std::optional<MatteOverlayInputs> peopleMatteInputs(const QString&) const override { return matteInputs; }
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
        // Progress and stage are appended together and only for an accepted update, so the two
        // lists stay in step and tests can compare them whole.
        if (operations.update(op, stage, value)) {
            progress.append(value);
            stages.append(stage);
        }
    }
    void peopleFinishOperation(const std::shared_ptr<ClipOperation>& op, const QString& message, bool) override
    {
        if (operations.remove(op))
            endings.append(message);
    }
    void peopleAnalysisDone(const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait) override
    {
        // The result of the removal is ignored and done grows in any case, so a second or unwanted
        // result would be visible to the tests.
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
    // The token also serves as the second part of the key, so jobs with different tokens get
    // different keys without needing clips in the project.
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
        // End of input makes cat exit on its own; the wait then reaps it before the QProcess is
        // destroyed.
        process.closeWriteChannel();
        process.waitForFinished();
    }
    QByteArray told()
    {
        // Blocks for at most 5 seconds, so a cancel that was never written shows as an empty
        // result and not as a hang.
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
    // The other slot gets a job but no process. If release() cleared by kind alone or cleared both
    // slots, the last expectation would fail.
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
    // The released job is held by no slot, so the cancel has to find its worker by the job's kind,
    // and the current job must not be dropped with it.
    people.release(operation("peopleAnalysis", "queued"));
    EXPECT_TRUE(worker.told().contains("queued"));
    EXPECT_EQ(people.job(false), current.get());
}

TEST(VisionWorkerRelease, OtherKindsAndStoppedWorkersAreLeftAlone)
{
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = operation("smartCutout", "job");
    // The job sits in the people slot, but its kind belongs to neither vision worker, so release()
    // must leave the slot as it is.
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
    // stopped is destroyed before people, because it was declared later. Emptying the slot keeps
    // people from holding a pointer to a process that is gone.
    PeopleWorkersProbe::place(people, false, nullptr, nullptr);
}

// Builds the script of a fake worker: run holds the replies to a single job in the order they are
// sent, and track holds the lines for tracking, which belong to no job.
QJsonObject script(std::initializer_list<QJsonObject> run, const QJsonArray& track = {})
{
    QJsonArray replies;
    for (const QJsonObject& reply : run)
        replies.append(reply);
    return {{"runs", QJsonArray{replies}}, {"track", track}};
}

// Compact JSON has no line breaks of its own, so the newline added at the end marks exactly one
// request.
QByteArray runLine(const ClipOperation& op, const QString& output)
{
    return QJsonDocument(QJsonObject{{"action", "run"}, {"token", op.token}, {"output", output}})
               .toJson(QJsonDocument::Compact)
        + '\n';
}

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so the long time
// is spent only by a test that fails.
constexpr int kWaitMs = 30000;

TEST(PeopleWorkers, AJobsRepliesReachTheHostAndOthersRepliesDoNot)
{
    test::FakeVisionRoot vision;
    // The stranger's reply comes first and is a full ending. If tokens were not compared, the job
    // would finish with /elsewhere before its own progress was read. $token and $output take the
    // values of the request, so the last reply names /out/a.
    vision.script(QStringLiteral("analyze"),
        script({QJsonObject{{"token", "someone-else"}, {"done", true}, {"directory", "/elsewhere"}},
            QJsonObject{{"token", "$token"}, {"progress", 0.5}},
            QJsonObject{{"token", "$token"}, {"done", true}, {"directory", "$output"}}}));
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = operation("peopleAnalysis", "job-1");
    // run() is given an operation that did not pass through peopleBeginOperation, so the test
    // registers it; otherwise the host would treat it as a job that has gone.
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
    // The $await entry holds the worker between preview and result until the test releases "go",
    // so the preview can be observed while the job is certain to be unfinished.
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
    // The fake host only records the result and does not call release(), so the test makes that
    // call itself.
    EXPECT_TRUE(host.done.first().portrait);
    // The host's ending of the job lets the preview go.
    people.release(op);
    EXPECT_TRUE(people.portraitPreviews().isEmpty());
}

TEST(PeopleWorkers, TrackingCountsOnlyForTheFolderTheHostShows)
{
    test::FakeVisionRoot vision;
    // The update for the other folder is sent first. If it counted too, the revision would reach 2
    // once the update for /out/shown arrived.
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
    // The wait above may succeed on the first increment, so a little more time is given for a
    // wrong second one to arrive.
    QTest::qWait(100);
    EXPECT_EQ(people.trackingRevision(), 1);
}

// A worker that ends, or whose output runs on without a line end until the editor ends it once
// the line passes its bound, ends its job with the worker's last words.
TEST(PeopleWorkers, AWorkerThatEndsOrIsEndedEndsItsJobWithItsLastWords)
{
    struct Row {
        const char* reason;
        QJsonObject end;
    };
    // The first row ends the worker from its own side. The second asks for 3 * 1024 * 1024 =
    // 3145728 of output without a line end, so there the editor has to end it.
    const Row rows[] = {
        {"exits", QJsonObject{{"$exit", 3}}},
        {"lineNeverEnds", QJsonObject{{"$flood", 3 * 1024 * 1024}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        test::FakeVisionRoot vision;
        // The error text is sent before the end, so it is there to be quoted. "never" is not
        // released, so a worker that survived its end entry would stay up and the wait for an
        // ending would fail.
        vision.script(QStringLiteral("analyze"),
            script(
                {QJsonObject{{"$stderr", "out of memory"}, {"$times", 1}}, row.end, QJsonObject{{"$await", "never"}}}));
        FakePeopleHost host;
        PeopleWorkers people(host);
        const auto op = operation("peopleAnalysis", "job-1");
        host.operations.add(op);

        ASSERT_TRUE(people.run(op, false, runLine(*op, QStringLiteral("/out/a"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.endings.isEmpty(); }, kWaitMs));
        // The message is a fixed text followed by what the worker wrote to standard error, and it
        // is the same for both rows.
        EXPECT_EQ(host.endings.first(), QStringLiteral("人物识别进程已停止：out of memory"));
        EXPECT_TRUE(host.done.isEmpty());
        EXPECT_EQ(people.job(false), nullptr);
    }
}

TEST(PeopleWorkers, WithoutTheServiceNoWorkerStartsAndNoJobIsTaken)
{
    test::FakeVisionRoot vision(test::FakeVisionRoot::Parts{false, true, true});
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = operation("peopleAnalysis", "job-1");
    host.operations.add(op);

    // The refusal is told by the return value, and the slot stays empty, so a later job would not
    // find the worker taken.
    EXPECT_FALSE(people.run(op, false, runLine(*op, QStringLiteral("/out/a"))));
    EXPECT_TRUE(people.findChildren<QProcess*>().isEmpty()) << "no worker started";
    EXPECT_EQ(people.job(false), nullptr);
}

// ---- Matte jobs ----

// A matte job's thread: reports half its work, then waits to be let go (or interrupted).
struct HeldThread {
    // Both values cross threads: the test sets go and the job reads it, while the job sets
    // progress and the test's thread reads it. Hence the atomics.
    std::atomic<bool> go{false};
    std::atomic<double> progress{0.0};
    // Returns a thread that is not started yet. Its function uses this object, so the HeldThread
    // must outlive the run.
    QThread* create()
    {
        return QThread::create([this] {
            progress.store(0.5);
            // The interruption check lets the thread end even when go is never set, which the stop
            // test depends on.
            while (!go.load() && !QThread::currentThread()->isInterruptionRequested())
                QThread::msleep(2);
        });
    }
};

// Marks the cut-out of clip `index` applied, as a job's result would change it.
QString markApplied(Project& project, int index)
{
    project.clips[index].transform.visual.insert(QStringLiteral("cutoutApplied"), true);
    // An empty string means the edit went through; any text would be the reason for refusing it.
    return {};
}

QString markFirst(Project& project)
{
    return markApplied(project, 0);
}

TEST(PeopleMatteJobs, AJobReportsItsProgressAndItsResultIsOneCommitBesidePlayback)
{
    FakePeopleHost host;
    PeopleWorkers people(host);
    QSignalSpy applied(&people, &PeopleWorkers::matteApplied);
    const auto op = host.peopleBeginOperation(QStringLiteral("clip-0"), "maskTracking", "mask");
    ASSERT_TRUE(op);
    HeldThread work;
    QThread* thread = work.create();
    bool ran = false;
    // The job gets an unstarted thread, a function that reads its progress and a function to call
    // once the thread is done. Both capture locals by reference, so the test waits for ran before
    // it returns.
    people.startMatteJob(
        op, thread, QStringLiteral("track"), [&work] { return work.progress.load(); },
        [&] { ran = people.applyMatteJob(op, markFirst, QStringLiteral("refused"), true); });
    // Started by the host's scheduler on the next turn, at 0, then read every 100 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.progress.contains(0.5); }, kWaitMs));
    // The list begins with the 0 reported at the start; the 0.5 stored by the thread comes from a
    // later reading.
    EXPECT_EQ(host.progress.first(), 0.0);
    EXPECT_EQ(host.stages.first(), QStringLiteral("track"));
    EXPECT_TRUE(host.commits.isEmpty());

    // Only now can the thread finish, so the check above that nothing was committed really covers
    // a running job.
    work.go.store(true);
    // If the result was refused instead, the printed endings give the reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, kWaitMs)) << host.endings.join(", ").toStdString();
    EXPECT_EQ(host.completed, QStringList{op->key});
    ASSERT_EQ(host.commits.size(), 1);
    EXPECT_TRUE(host.project.clips.at(0).transform.visual.value(QStringLiteral("cutoutApplied")).toBool());
    // The commit must not stop playback, and its announcement is left to the caller, matching the
    // single matteApplied signal checked below.
    EXPECT_EQ(host.commitsHow.first().playback, EditCommit::Playback::KeepPlaying);
    EXPECT_EQ(host.commitsHow.first().announce, EditCommit::Announce::Caller);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_TRUE(applied.first().first().toBool());
}

TEST(PeopleMatteJobs, AJobWithoutProgressShowsItsStageIndeterminate)
{
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = host.peopleBeginOperation(QStringLiteral("clip-0"), "smartCutout", "smart");
    HeldThread work;
    // Let go before it starts, the thread runs straight through to its end.
    work.go.store(true);
    bool ran = false;
    people.startMatteJob(op, work.create(), QStringLiteral("find"), {}, [&] { ran = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, kWaitMs));
    // Without a progress function the stage is reported once, with -1 as its value. The 0.5 that
    // the thread stores must not appear, since nobody was given a way to read it.
    EXPECT_EQ(host.progress, QList<double>{-1.0});
}

TEST(PeopleMatteJobs, ACancelledJobsResultIsNeverApplied)
{
    FakePeopleHost host;
    PeopleWorkers people(host);
    const auto op = host.peopleBeginOperation(QStringLiteral("clip-0"), "maskTracking", "mask");
    HeldThread work;
    QThread* thread = work.create();
    // The QPointer turns null when the thread object is deleted, which the raw pointer could not
    // show.
    const QPointer<QThread> watched = thread;
    bool ran = false;
    people.startMatteJob(op, thread, QStringLiteral("track"), {}, [&] { ran = true; });
    // The first report proves that the job has started. Cancelling earlier would only test a job
    // that never ran.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.progress.isEmpty(); }, kWaitMs));
    // Taking the operation out of the registry is the cancel. It comes before go is set, so the
    // thread cannot finish while the job still counts as wanted.
    host.operations.remove(op);
    work.go.store(true);
    // The finished thread is let go without its result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, kWaitMs));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(host.commits.isEmpty());
}

TEST(PeopleMatteJobs, StoppingInterruptsAndWaitsForRunningJobs)
{
    FakePeopleHost host;
    // Held by pointer so that it can be destroyed at a chosen point, while host and work still
    // exist.
    auto people = std::make_unique<PeopleWorkers>(host);
    const auto op = host.peopleBeginOperation(QStringLiteral("clip-0"), "maskTracking", "mask");
    HeldThread work;
    QThread* thread = work.create();
    people->startMatteJob(op, thread, QStringLiteral("track"), {}, [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->isRunning(); }, kWaitMs));
    // go stays false here, so only an interruption request can end the thread, and stop() must
    // also wait until it has ended. The next line still reads the thread, so stop() must not have
    // deleted it.
    people->stop();
    EXPECT_TRUE(thread->isFinished()) << "the job never outlives the editor";
    people.reset();
}

// One way for a result to be refused. edit is the change handed to applyMatteJob, and ending is
// the UTF-8 message the host must receive.
struct MatteApplyCase {
    const char* name;
    // Sets up the host and the operation before the result is applied.
    std::function<void(FakePeopleHost&, ClipOperation&)> arrange;
    std::function<QString(Project&)> edit;
    const char* ending;
};

// GoogleTest prints a parameter with this operator; without it a failure would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const MatteApplyCase& c)
{
    return out << c.name;
}

class PeopleMatteApply : public ::testing::TestWithParam<MatteApplyCase> { };

TEST_P(PeopleMatteApply, ARefusedResultEndsTheJobWithItsReasonAndChangesNothing)
{
    FakePeopleHost host;
    PeopleWorkers people(host);
    QSignalSpy applied(&people, &PeopleWorkers::matteApplied);
    const auto op = host.peopleBeginOperation(QStringLiteral("clip-0"), "maskTracking", "mask");
    ASSERT_TRUE(op);
    // Runs after the operation exists, because a case may alter it or begin another one beside it.
    GetParam().arrange(host, *op);
    // Copied after arrange, so the comparison at the end sees only what applyMatteJob itself
    // changed.
    const Project before = host.project;
    EXPECT_FALSE(people.applyMatteJob(op, GetParam().edit, QStringLiteral("refused"), true));
    ASSERT_EQ(host.endings.size(), 1);
    EXPECT_EQ(host.endings.first(), QString::fromUtf8(GetParam().ending));
    EXPECT_TRUE(host.commits.isEmpty());
    EXPECT_TRUE(host.completed.isEmpty());
    EXPECT_EQ(host.project, before);
    EXPECT_EQ(applied.count(), 0);
}

// The first two cases end with their own reason: a timeline id that is not in the project, and the
// text returned by the edit. In the other two the edit succeeds but its result is not acceptable,
// so the "refused" text passed by the caller is used. One changes clip-1 while an operation is
// registered on it, the other points clip-0 at an asset the project lacks.
INSTANTIATE_TEST_SUITE_P(Refusals, PeopleMatteApply,
    ::testing::Values(
        MatteApplyCase{"timeline gone", [](FakePeopleHost&, ClipOperation& op) { op.timelineId = "deleted"; },
            markFirst, "原时间线已不存在"},
        MatteApplyCase{"edit says why", [](FakePeopleHost&, ClipOperation&) {},
            [](Project&) { return QStringLiteral("mask gone"); }, "mask gone"},
        MatteApplyCase{"another busy clip changed",
            [](FakePeopleHost& host, ClipOperation&) {
                // The registry keeps this operation, so the returned pointer can be dropped and
                // clip-1 stays busy.
                host.peopleBeginOperation(QStringLiteral("clip-1"), "smartCutout", "smart");
            },
            [](Project& project) { return markApplied(project, 1); }, "refused"},
        MatteApplyCase{"invalid result", [](FakePeopleHost&, ClipOperation&) {},
            [](Project& project) {
                project.clips[0].assetId = QStringLiteral("missing");
                return QString();
            },
            "refused"}),
    [](const ::testing::TestParamInfo<MatteApplyCase>& info) {
        // Test names may not contain spaces, so "timeline gone" becomes timeline_gone.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST(PeopleMatteJobs, AnUnchangedResultEndsTheJobWithoutAnUndoPoint)
{
    FakePeopleHost host;
    PeopleWorkers people(host);
    QSignalSpy applied(&people, &PeopleWorkers::matteApplied);
    const auto op = host.peopleBeginOperation(QStringLiteral("clip-0"), "cutoutTracking", "follow");
    // The edit gives no reason to refuse but changes nothing. True therefore means that the result
    // was not refused, not that something was committed: the job completes with no commit and no
    // signal.
    EXPECT_TRUE(people.applyMatteJob(
        op, [](Project&) { return QString(); }, QStringLiteral("refused"), false));
    EXPECT_EQ(host.completed, QStringList{op->key});
    EXPECT_TRUE(host.commits.isEmpty());
    EXPECT_EQ(applied.count(), 0);
}

// ---- The matte editor's overlay ----

TEST(PeopleMatteOverlay, DrawnFromTheHostsInputsOncePerChange)
{
    FakePeopleHost host;
    PeopleWorkers people(host);
    EXPECT_TRUE(people.cutoutBounds().isEmpty()) << "no single clip, no overlay";
    EXPECT_TRUE(people.matteDraft(QStringLiteral("cutout")).isEmpty());

    MatteOverlayInputs inputs;
    inputs.size = QSize(512, 288);
    inputs.strokes = QJsonArray{
        QJsonObject{{"referenceTime", 0}, {"points", QJsonArray{QJsonArray{0.25, 0.5}, QJsonArray{0.75, 0.5}}},
            {"size", 10}, {"erase", false}, {"smart", false}}};
    // Nothing announces the new inputs, so the overlay has to ask the host again on each call to
    // notice them.
    host.matteInputs = inputs;
    const QVariantMap bounds = people.cutoutBounds();
    ASSERT_FALSE(bounds.isEmpty());
    // The stroke runs across the middle half.
    EXPECT_NEAR(bounds.value("x").toDouble(), 0.25, 0.03);
    // Bounds are fractions of the frame. The points run from x 0.25 to 0.75, so the width is about
    // 0.75 - 0.25 = 0.5. The tolerances leave room for the thickness of the stroke and for
    // rounding to pixels: at 512 pixels across, 0.03 is about 15 pixels and 0.06 about 31.
    EXPECT_NEAR(bounds.value("width").toDouble(), 0.5, 0.06);
    EXPECT_TRUE(people.matteDraft(QStringLiteral("cutout")).startsWith(QStringLiteral("data:image/png;base64,")));
    // The bounds and the draft image were both read since the inputs were set, yet they share one
    // computation. The earlier calls without inputs did not count as one.
    EXPECT_EQ(people.matteOverlay().computations(), 1U) << "unchanged inputs draw nothing anew";

    // The selection went: the overlay is empty.
    host.matteInputs.reset();
    // The cached drawing must not outlive its inputs: with none from the host, the result is empty
    // again and not the last one drawn.
    EXPECT_TRUE(people.cutoutBounds().isEmpty());
    EXPECT_TRUE(people.matteDraft(QStringLiteral("cutout")).isEmpty());
}

} // namespace
