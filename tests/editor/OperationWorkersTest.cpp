/*
 * Checks how an operation's workers are stopped and released, using real processes, threads and
 * service clients. stopOperationWorkers ends processes, clients and probes, releaseOperationThread
 * deals with a thread, and removeOperationOutputs deletes results as a separate step. Objects are
 * let go through Qt's deferred deletion, so the tests deliver those events by hand and then see
 * the operation's pointers turn null by themselves.
 */
#include "editor/Operations/OperationWorkers.h"

#include "../services/SpeechTestSupport.h"
#include "media/MediaProbe.h"
#include "services/NarrationClient.h"
#include "services/SeparationClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Creates a small file and returns its path; the content reaches the disk when the local QFile is
// closed on return. EXPECT is used because GoogleTest's ASSERT needs a function returning void.
QString writeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("partial");
    return path;
}

// Deferred deletions wait for an event loop, which these tests do not run. This delivers the
// pending ones of the current thread at once, for whichever object they belong to.
void deleteLater()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(OperationWorkers, AKilledProcessTakesItsPartialFilesAndItsSignals)
{
    QTemporaryDir dir;
    QObject owner;
    ClipOperation op;
    auto* process = new QProcess(&owner);
    const QString partial = writeFile(dir, QStringLiteral("partial.mp4"));
    const QString output = writeFile(dir, QStringLiteral("output.mp4"));
    // The empty path stands for a file that was not set, and stopping has to cope with it.
    op.partialFiles = {partial, QString()};
    op.outputs = {output};
    int finishedSeen = 0;
    QObject::connect(process, &QProcess::finished, &owner, [&finishedSeen] { ++finishedSeen; });
    process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(process->waitForStarted());
    op.process = process;

    stopOperationWorkers(op, &owner);
    // The pointer is still valid, as deletion is deferred. NotRunning at this point means that the
    // process had ended by the time the call returned, not merely been asked to.
    EXPECT_EQ(process->state(), QProcess::NotRunning);
    EXPECT_FALSE(QFile::exists(partial));
    // Outputs are the caller's to keep or delete.
    EXPECT_TRUE(QFile::exists(output));
    // Killing a process makes it emit finished, so zero shows that its signals were cut off before
    // the kill.
    EXPECT_EQ(finishedSeen, 0);
    deleteLater();
    EXPECT_TRUE(op.process.isNull());

    removeOperationOutputs(op);
    EXPECT_FALSE(QFile::exists(output));
}

TEST(OperationWorkers, ServiceClientsAndProbesAreCancelledAndDeleted)
{
    QObject owner;
    ClipOperation op;
    op.narration = new NarrationClient(&owner);
    op.separation = new SeparationClient(&owner);
    op.probe = new MediaProbe(&owner);
    int changes = 0;
    QObject::connect(op.separation.data(), &SeparationClient::changed, &owner, [&changes] { ++changes; });
    stopOperationWorkers(op, &owner);
    ASSERT_FALSE(op.separation.isNull());
    // Emitted by hand on the client that is still waiting for deletion: a remaining connection
    // would raise the counter.
    emit op.separation->changed();
    EXPECT_EQ(changes, 0);
    deleteLater();
    EXPECT_TRUE(op.narration.isNull());
    EXPECT_TRUE(op.separation.isNull());
    EXPECT_TRUE(op.probe.isNull());
    // Nothing held: nothing to do.
    stopOperationWorkers(op, &owner);
}

// A narration client cancelled in the middle of its job, owned by `owner` as the editor's speech
// jobs own theirs.
class CancelledNarration : public test::SpeechServiceTest {
protected:
    // Counts network managers parented directly to the application. The test compares the count
    // before and after, so managers from elsewhere do not disturb it.
    static qsizetype applicationManagers()
    {
        return QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly).size();
    }

    // The operation's client, its music request in flight and then stopped.
    QPointer<NarrationClient> stoppedClient(ClipOperation& op, QObject* owner)
    {
        // The server leaves the request unanswered, so the stop further down hits a job that is
        // certainly in flight.
        server.on("POST", "/v1/music", test::hanging());
        auto* client = new NarrationClient(owner);
        op.narration = client;
        EXPECT_TRUE(client->startMusic({}, {}, {}, path(QStringLiteral("music.wav"))));
        EXPECT_TRUE(waitForRequest("POST", QStringLiteral("/v1/music")));
        // Read before the stop, because the test that matches the cancellation's address does so
        // after the client is deleted.
        requestId = client->requestId();
        stopOperationWorkers(op, owner);
        return client;
    }

    QString requestId;
};

TEST_F(CancelledNarration, GoesWithItsOwnerWithoutAnEventLoop)
{
    const qsizetype managers = applicationManagers();
    // Held by pointer so that the test can end the owner at a chosen moment, with no deferred
    // deletion delivered in between.
    auto owner = std::make_unique<QObject>();
    ClipOperation op;
    const QPointer<NarrationClient> client = stoppedClient(op, owner.get());
    ASSERT_FALSE(requestId.isEmpty());
    owner.reset();
    EXPECT_TRUE(client.isNull());
    EXPECT_TRUE(op.narration.isNull());
    // Nothing the job started is left to an event loop that may never run again.
    EXPECT_EQ(applicationManagers(), managers) << "the cancellation request outlives the owner";
}

TEST_F(CancelledNarration, StillTellsTheServiceWhileItsOwnerLives)
{
    QObject owner;
    ClipOperation op;
    const QPointer<NarrationClient> client = stoppedClient(op, &owner);
    deleteLater();
    EXPECT_TRUE(client.isNull());
    // The client is already gone when this is awaited, so the DELETE has to be carried by an
    // object under the owner that outlasts the client.
    EXPECT_TRUE(waitForRequest("DELETE", QStringLiteral("/v1/requests/") + requestId));
    // Answered, the request lets itself go.
    EXPECT_TRUE(test::waitUntil([&owner] { return owner.findChildren<QNetworkAccessManager*>().isEmpty(); }));
}

TEST(OperationWorkers, ARunningThreadIsOnlyAskedToStop)
{
    QThread running;
    running.start();
    ClipOperation op;
    op.thread = &running;
    releaseOperationThread(op);
    // QThread's default loop ignores an interruption request, so the thread still runs here and
    // the operation must keep its pointer to it.
    EXPECT_TRUE(running.isInterruptionRequested());
    EXPECT_EQ(op.thread.data(), &running);
    running.quit();
    running.wait();

    // One that no longer runs is deleted.
    auto* idle = new QThread;
    op.thread = idle;
    releaseOperationThread(op);
    EXPECT_TRUE(op.thread.isNull());
    // The operation forgot the thread at once, but the object lives until deferred deletions are
    // delivered, so it can still be watched from here.
    QPointer<QThread> watch = idle;
    deleteLater();
    EXPECT_TRUE(watch.isNull());
}

} // namespace
