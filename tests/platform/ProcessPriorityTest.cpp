/*
 * Starts real child processes and reads back from the kernel what they were given: niceness,
 * scheduling policy, the size of the input pipe, and whether a group dies with its leader or its
 * editor. The settings are put on a QProcess before start(), since they have to be in place when
 * the child is forked. childStatFields() and liveMembers() read /proc, and waitFor() polls for
 * changes that take a moment.
 */
#include "platform/ProcessPriority.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

using namespace tesk::platform;

#ifndef Q_OS_WIN

namespace {

// The child's own /proc/self/stat: field 19 is its niceness, field 41 its scheduling policy.
QStringList childStatFields(ProcessPriority priority)
{
    QProcess process;
    applyProcessPriority(process, priority);
    // Niceness and policy are inherited across fork and exec, so the answer is the same whether
    // the shell or the cat it runs is the process that reads its stat.
    process.start("sh", {"-c", "cat /proc/self/stat"});
    EXPECT_TRUE(process.waitForFinished(10000));
    const QString stat = QString::fromLatin1(process.readAllStandardOutput());
    // The command name sits in parentheses and may hold spaces: split after it.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        ADD_FAILURE() << "unreadable stat: " << stat.toStdString();
        return {};
    }
    // Fields from 3 on; index 0 here is field 3.
    return stat.mid(close + 2).split(' ', Qt::SkipEmptyParts);
}

// The kernel's number for SCHED_IDLE, as the stat field prints it.
constexpr int schedIdlePolicy = 5;

// The processes of process group `group` that have not ended: a zombie has, only its parent has
// not collected it yet.
QStringList liveMembers(qint64 group)
{
    QStringList members;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and the open, and folders of /proc that are no
        // processes have no such file.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString stat = QString::fromLatin1(file.readAll());
        // After the parenthesised name: state, parent, group.
        const QStringList fields = stat.mid(stat.lastIndexOf(u')') + 2).split(u' ');
        // A process that ends before the read leaves an empty text, which splits into a single
        // field; the size check keeps fields 0 and 2 from being read then.
        if (fields.size() > 2 && fields.at(0) != QLatin1String("Z") && fields.at(2).toLongLong() == group)
            members << pid;
    }
    return members;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    // The condition is tried before the deadline is looked at, so it is asked at least once, even
    // with 0 ms.
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

TEST(ProcessPriority, NothingAGroupChildStartedOutlivesTheEditorOrTheChild)
{
    struct Row {
        const char* name;
        bool killEditor;
    };
    const Row rows[] = {
        {"the editor is killed: the child by its death signal, what it started with it", true},
        {"the child is killed while the editor runs on", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stand-in CLI: a shell that starts two children of its own and waits for them.
        QProcess editor;
        // The helper plays the editor: it starts the given command and prints the leader's process
        // id as its first line. That id also names the process group.
        editor.start(QStringLiteral(TESK_GROUP_LEADER_HOST),
            {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("sleep 300 & sleep 300 & wait")});
        ASSERT_TRUE(editor.waitForReadyRead(30000));
        const qint64 leader = editor.readLine().trimmed().toLongLong();
        // The id must be positive, because kill() with 0 would signal the test's own process
        // group.
        ASSERT_GT(leader, 0);
        // The result is kept for later and not asserted here, so that the clean-up below runs in
        // either case. Three members are the shell and its two sleeps.
        const bool treeUp = waitFor([leader] { return liveMembers(leader).size() >= 3; }, 30000);
        if (row.killEditor)
            kill(pid_t(editor.processId()), SIGKILL);
        else
            kill(pid_t(leader), SIGKILL);
        // The sleeps last 300 s, so an empty group within 5 s means they were ended and did not
        // simply finish.
        const bool ended = waitFor([leader] { return liveMembers(leader).isEmpty(); }, 5000);
        // Whoever is left is listed before the next line kills the whole group, or the failure
        // message would have nothing to name.
        const QStringList left = liveMembers(leader);
        kill(-pid_t(leader), SIGKILL);
        editor.kill();
        editor.waitForFinished(10000);
        EXPECT_TRUE(treeUp) << "the shell and its two children ran";
        EXPECT_TRUE(ended) << "left running: " << left.join(u' ').toStdString();
    }
}

TEST(ProcessPriority, ChildStartsWithTheAskedNicenessAndPolicy)
{
    // getpriority() may rightly return -1, so only errno, cleared beforehand, tells a failure from
    // a niceness.
    errno = 0;
    const int ownNiceness = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    struct Row {
        const char* name;
        ProcessPriority priority;
        int niceness;
        bool idlePolicy;
    };
    // From an own niceness of 0 the child goes to 10; from 15 it stays at 15, since being lowered
    // in priority must not raise it.
    const Row rows[] = {
        {"below normal lowers the niceness only", ProcessPriority::BelowNormal, std::max(ownNiceness, 10), false},
        {"idle takes the lowest niceness and the idle scheduler", ProcessPriority::Idle, 19, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList fields = childStatFields(row.priority);
        // Field 41 sits at index 41 - 3 = 38, so at least 39 entries are needed.
        ASSERT_GE(fields.size(), 39);
        EXPECT_EQ(fields.at(19 - 3).toInt(), row.niceness);
        const int policy = fields.at(41 - 3).toInt();
        if (row.idlePolicy)
            EXPECT_EQ(policy, schedIdlePolicy);
        else
            EXPECT_NE(policy, schedIdlePolicy);
    }
}

TEST(ProcessPriority, AChildFedFramesGetsA1MiBInputPipeAndOthersASmallerOne)
{
    // F_GETPIPE_SZ on the child's standard input.
    const QString probe = QStringLiteral("import fcntl; print(fcntl.fcntl(0, 1032))");
    // `tie` runs before start(), because the child's standard input is made when it starts.
    const auto inputPipeBytes = [&probe](void (*tie)(QProcess&)) {
        QProcess process;
        tie(process);
        process.start("python3", {"-c", probe});
        EXPECT_TRUE(process.waitForFinished(60000));
        return process.readAllStandardOutput().trimmed().toInt();
    };
    EXPECT_EQ(inputPipeBytes(endWithEditorFedFrames), 1 << 20);
    EXPECT_LT(inputPipeBytes(endWithEditor), 1 << 20);
}

TEST(ProcessPriority, LeavesTheEditorsOwnPriorityAlone)
{
    errno = 0;
    const int before = getpriority(PRIO_PROCESS, 0);
    QProcess process;
    applyProcessPriority(process, ProcessPriority::Idle);
    process.start("true", {});
    ASSERT_TRUE(process.waitForFinished(10000));
    // The asked priority must take effect in the child only; set on this process, it would show
    // here as a niceness of 19 and the idle policy.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

#endif
