// Hosts started on the launcher's thread: what is asked while a host starts reaches it in order,
// a blocking wait takes the host at once, a failed start reports as a start on the renderer's own
// thread does, and no host outlives the renderer or the launcher that started it.
#include "codeanimation/CodeHostLauncher.h"
#include "FakeRuntime.h"
#include "codeanimation/CodeAnimationRenderer.h"
#include "codeanimation/SharedFrameReader.h"
#include "model/settings/CodeAnimation.h"
#include "platform/ProcessPriority.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace tesk {
namespace {

const QSize kCanvas(320, 180);

QJsonObject withPidFile()
{
    return QJsonObject{{QStringLiteral("pidFile"), true}};
}

// The id the stand-in host wrote as it started; 0 while there is none. Reads without running the
// event loop, so nothing the launcher posts is delivered meanwhile.
qint64 hostPid(const FakeRuntime& runtime, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QFile file(runtime.path() + QStringLiteral("/host.pid"));
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 pid = file.readAll().trimmed().toLongLong();
            if (pid > 0)
                return pid;
        }
        QThread::msleep(5);
    } while (clock.elapsed() < waitMs);
    return 0;
}

// One turn of this thread's event loop: the launches asked for during it leave for the launcher's
// thread at its end. The hosts they start are handed back only on a later turn.
void endTurn()
{
    QCoreApplication::processEvents();
}

TEST(LaunchedHost, LinesAskedWhileItStartsArriveInTheirOrder)
{
    FakeRuntime runtime;
    CodeHostLauncher launcher;
    CodeAnimationRenderer renderer(nullptr, launcher);
    const QJsonObject document = defaultCodeAnimation();
    renderer.request(document, kCanvas, 0, 3000);
    EXPECT_TRUE(renderer.hostRunning()) << "a host being started counts as running";
    EXPECT_EQ(renderer.canvas(), kCanvas);
    renderer.request(document, kCanvas, 500, 3000);
    renderer.action(emitting(QJsonArray{QJsonObject{{"event", "selected"}, {"id", "n1"}}}));

    const QList<QJsonObject> lines = runtime.waitForLines(3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).value(QStringLiteral("document")).toObject(), document);
    EXPECT_EQ(lines.at(0).value(QStringLiteral("request")).toInteger(), 1);
    EXPECT_EQ(lines.at(1), (QJsonObject{{"capture", false}, {"duration", 3000}, {"request", 2}, {"time", 500}}));
    EXPECT_EQ(lines.at(2).value(QStringLiteral("request")).toInteger(), 3);
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral("action")));
    // The host handed over from the launcher's thread is read on this one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.pageState().value("selected") == QJsonValue("n1"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.frameRequest() == 2; }, 10000));
    EXPECT_TRUE(renderer.error().isEmpty());
}

TEST(LaunchedHost, ABlockingWaitTakesTheHostFromTheLauncher)
{
    FakeRuntime runtime;
    CodeHostLauncher launcher;
    CodeAnimationRenderer renderer(nullptr, launcher);
    renderer.request(defaultCodeAnimation(), kCanvas, 250, 1000);
    // No turn of the event loop hands the host over before the wait.
    ASSERT_TRUE(renderer.waitForFrame(10000)) << renderer.error().toStdString();
    EXPECT_EQ(renderer.frameTime(), 250);
    EXPECT_EQ(renderer.frame().size(), kCanvas);
    EXPECT_EQ(runtime.lines().size(), 2);
}

// Once the host runs, the lines asked for during one turn of the event loop wait for its end,
// unless a blocking wait, a retirement or the renderer's end sends them first: each way the host
// reads them in the order asked, before anything that follows.
TEST(LaunchedHost, LinesOfOneTurnReachTheHostInTheirOrder)
{
    enum class End { Retire, Destroy };
    struct Row {
        const char* name;
        End end;
    };
    const Row rows[] = {{"retired", End::Retire}, {"destroyed", End::Destroy}};
    for (const Row& row : rows) {
        FakeRuntime runtime;
        CodeHostLauncher launcher;
        QPointer<CodeAnimationRenderer> renderer = new CodeAnimationRenderer(nullptr, launcher);
        const QJsonObject document = defaultCodeAnimation();
        renderer->request(document, kCanvas, 0, 3000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return renderer->frames() > 0; }, 60000)) << row.name;
        // The steps of one turn, then a wait that runs no event loop.
        renderer->request(document, kCanvas, 100, 3000);
        renderer->action(emitting(QJsonArray{QJsonObject{{"event", "selected"}, {"id", "n2"}}}));
        renderer->request(document, kCanvas, 200, 3000);
        ASSERT_TRUE(renderer->waitForFrame(60000)) << row.name << ": " << renderer->error().toStdString();
        EXPECT_EQ(renderer->frameTime(), 200) << row.name;
        // Asked for, and ended before the turn is over.
        renderer->request(document, kCanvas, 300, 3000);
        if (row.end == End::Retire) {
            renderer->retire();
            EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.isNull(); }, 60000)) << row.name;
        } else {
            delete renderer.data();
        }
        const QList<QJsonObject> lines = runtime.waitForLines(7);
        ASSERT_EQ(lines.size(), 7) << row.name;
        QList<qint64> times;
        for (qsizetype i = 0; i < 6; ++i)
            times << lines.at(i).value(QStringLiteral("time")).toInteger(-1);
        EXPECT_EQ(times, (QList<qint64>{0, 100, 100, 200, 200, 300})) << row.name;
        EXPECT_TRUE(lines.at(2).contains(QStringLiteral("action"))) << row.name;
        EXPECT_TRUE(lines.at(4).value(QStringLiteral("capture")).toBool()) << row.name;
        EXPECT_EQ(lines.at(6), (QJsonObject{{QStringLiteral("quit"), true}})) << row.name;
    }
}

// A start that fails on the launcher's thread says what a start on the renderer's thread says.
TEST(LaunchedHost, AHostThatCannotStartReportsAsAStartHereDoes)
{
    struct Row {
        const char* name;
        bool runtime;
    };
    const Row rows[] = {{"no runtime", false}, {"a host program that cannot run", true}};
    for (const Row& row : rows) {
        FakeRuntime runtime({}, false);
        if (row.runtime) {
            QFile host(runtime.path() + QStringLiteral("/tesk-code-host"));
            ASSERT_TRUE(host.open(QIODevice::WriteOnly));
            host.write("not a program");
            host.close();
            host.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        CodeAnimationRenderer here;
        here.request(defaultCodeAnimation(), kCanvas, 0, 1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !here.error().isEmpty(); }, 10000)) << row.name;

        CodeHostLauncher launcher;
        CodeAnimationRenderer launched(nullptr, launcher);
        QSignalSpy state(&launched, &CodeAnimationRenderer::stateChanged);
        launched.request(defaultCodeAnimation(), kCanvas, 0, 1000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !launched.error().isEmpty(); }, 10000)) << row.name;
        EXPECT_EQ(launched.error(), here.error()) << row.name;
        EXPECT_GE(state.count(), 1) << row.name;
        EXPECT_FALSE(launched.hostRunning()) << row.name;
        EXPECT_FALSE(runtime.started()) << row.name;
    }
}

// The launcher checks the document of a host's first line before it starts the host.
TEST(LaunchedHost, ADocumentNoHostCanDrawStartsNone)
{
    FakeRuntime runtime;
    CodeHostLauncher launcher;
    CodeAnimationRenderer renderer(nullptr, launcher);
    renderer.request(QJsonObject{{QStringLiteral("source"), 5}}, kCanvas, 0, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !renderer.error().isEmpty(); }, 10000));
    EXPECT_EQ(renderer.error(), QStringLiteral("代码动画必须使用 TESK TSX 文档"));
    EXPECT_FALSE(renderer.hostRunning());
    EXPECT_FALSE(runtime.started());
    renderer.request(defaultCodeAnimation(), kCanvas, 40, 1000);
    const QList<QJsonObject> lines = runtime.waitForLines(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0).value(QStringLiteral("document")).toObject(), defaultCodeAnimation());
    EXPECT_EQ(lines.at(0).value(QStringLiteral("time")).toInteger(), 40);
}

TEST(LaunchedHost, RetiredBeforeItsHostIsHandedOverItReadsTheQuitAndGoes)
{
    FakeRuntime runtime(withPidFile());
    CodeHostLauncher launcher;
    QPointer<CodeAnimationRenderer> renderer = new CodeAnimationRenderer(nullptr, launcher);
    renderer->request(defaultCodeAnimation(), kCanvas, 0, 1000);
    endTurn();
    // Started, and not handed over while the event loop has not run since.
    ASSERT_GT(hostPid(runtime, 10000), 0);
    renderer->retire();
    renderer->request(defaultCodeAnimation(), kCanvas, 700, 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.isNull(); }, 10000)) << "it goes with its host";
    const QList<QJsonObject> lines = runtime.lines();
    ASSERT_EQ(lines.size(), 2) << "nothing is taken after retiring";
    EXPECT_EQ(lines.at(0).value(QStringLiteral("time")).toInteger(), 0);
    EXPECT_EQ(lines.at(1), (QJsonObject{{QStringLiteral("quit"), true}}));
    const qint64 pid = hostPid(runtime, 0);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !platform::processRunning(pid); }, 10000));
}

// Retired as soon as it asked: a start not yet begun is forgotten, one under way ends as above.
TEST(LaunchedHost, RetiredAtOnceItLeavesNoHost)
{
    FakeRuntime runtime(withPidFile());
    CodeHostLauncher launcher;
    QPointer<CodeAnimationRenderer> renderer = new CodeAnimationRenderer(nullptr, launcher);
    renderer->request(defaultCodeAnimation(), kCanvas, 0, 1000);
    renderer->retire();
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.isNull(); }, 10000));
    if (const qint64 pid = hostPid(runtime, 0)) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !platform::processRunning(pid); }, 10000));
    }
    const QList<QJsonObject> lines = runtime.lines();
    EXPECT_TRUE(lines.isEmpty() || lines.last() == (QJsonObject{{QStringLiteral("quit"), true}}));
}

// Destroyed before the launcher handed its host over: a start under way is waited for and its
// host ended, one not yet begun never starts.
TEST(LaunchedHost, DestroyedWhileItStartsItLeavesNoHost)
{
    FakeRuntime runtime(withPidFile());
    auto launcher = std::make_unique<CodeHostLauncher>();
    auto renderer = std::make_unique<CodeAnimationRenderer>(nullptr, *launcher);
    renderer->request(defaultCodeAnimation(), kCanvas, 0, 1000);
    renderer.reset();
    launcher.reset();
    if (const qint64 pid = hostPid(runtime, 0))
        EXPECT_FALSE(platform::processRunning(pid)) << "a host that started has ended";
    else
        EXPECT_FALSE(runtime.started());
}

TEST(CodeHostLauncher, AHostNeverHandedOverEndsWithTheLauncher)
{
    FakeRuntime runtime(withPidFile());
    auto launcher = std::make_unique<CodeHostLauncher>();
    bool called = false;
    launcher->launch(HostLaunch{newFrameBlockName(), kCanvas, {}},
        [&](std::unique_ptr<QProcess>, const QString&) { called = true; });
    endTurn();
    const qint64 pid = hostPid(runtime, 10000);
    ASSERT_GT(pid, 0) << "the host started on the launcher's thread";
    EXPECT_TRUE(platform::processRunning(pid));
    launcher.reset();
    EXPECT_FALSE(platform::processRunning(pid)) << "ended and reaped with the launcher";
    EXPECT_FALSE(called);
}

TEST(CodeHostLauncher, AClaimedHostIsTheCallersAndItsCallbackNeverRuns)
{
    FakeRuntime runtime(withPidFile());
    CodeHostLauncher launcher;
    bool called = false;
    const quint64 ticket = launcher.launch(HostLaunch{newFrameBlockName(), kCanvas, {}},
        [&](std::unique_ptr<QProcess>, const QString&) { called = true; });
    endTurn();
    ASSERT_GT(hostPid(runtime, 10000), 0) << "begun, so the claim waits for it";
    QString error;
    std::unique_ptr<QProcess> host = launcher.claim(ticket, &error);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(host->thread(), QThread::currentThread()) << "handed to the claiming thread";
    EXPECT_EQ(host->state(), QProcess::Running);
    host->kill();
    EXPECT_TRUE(host->waitForFinished());
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// Work queued for the end of a turn runs once there, in the order first queued, however often it
// was queued; work taken back, before the turn ends or while its end runs, never runs.
TEST(CodeHostLauncher, WorkQueuedDuringATurnRunsOnceAtItsEnd)
{
    CodeHostLauncher launcher;
    QStringList ran;
    TurnEndWork later([&] { ran << QStringLiteral("later"); });
    TurnEndWork first([&] {
        ran << QStringLiteral("first");
        launcher.forget(later);
    });
    TurnEndWork second([&] { ran << QStringLiteral("second"); });
    TurnEndWork forgotten([&] { ran << QStringLiteral("forgotten"); });
    launcher.atTurnEnd(first);
    launcher.atTurnEnd(second);
    launcher.atTurnEnd(forgotten);
    launcher.atTurnEnd(first);
    launcher.atTurnEnd(later);
    launcher.atTurnEnd(second);
    launcher.forget(forgotten);
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the turn ends";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }, 60000));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // Queued again on a later turn, it runs again.
    launcher.atTurnEnd(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 60000));
    EXPECT_EQ(ran.last(), QStringLiteral("later"));
}

// A launch taken back in the turn it was asked in never reached the launcher's thread: dropping
// it always succeeds, a claim finds no host, and neither is ever started or called back.
TEST(CodeHostLauncher, ALaunchTakenBackInItsTurnNeverBegins)
{
    FakeRuntime runtime;
    CodeHostLauncher launcher;
    int called = 0;
    const auto count = [&](std::unique_ptr<QProcess>, const QString&) { ++called; };
    const quint64 dropped = launcher.launch(HostLaunch{newFrameBlockName(), kCanvas, {}}, count);
    const quint64 claimed = launcher.launch(HostLaunch{newFrameBlockName(), kCanvas, {}}, count);
    EXPECT_TRUE(launcher.drop(dropped));
    QString error;
    EXPECT_EQ(launcher.claim(claimed, &error), nullptr);
    EXPECT_TRUE(error.isEmpty());
    // Started in the order asked, the two before it would have been done and called back first.
    std::unique_ptr<QProcess> host;
    launcher.launch(HostLaunch{newFrameBlockName(), kCanvas, {}},
        [&](std::unique_ptr<QProcess> process, const QString&) { host = std::move(process); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return host != nullptr; }, 60000));
    EXPECT_EQ(called, 0);
    host->kill();
    EXPECT_TRUE(host->waitForFinished());
}

} // namespace
} // namespace tesk
