#include "platform/ProcessPriority.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cerrno>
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

constexpr int schedIdlePolicy = 5;

} // namespace

TEST(ProcessPriority, ChildStartsWithTheAskedNicenessAndPolicy)
{
    errno = 0;
    const int ownNiceness = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    struct Row {
        const char* name;
        ProcessPriority priority;
        int niceness;
        bool idlePolicy;
    };
    const Row rows[] = {
        {"below normal lowers the niceness only", ProcessPriority::BelowNormal, std::max(ownNiceness, 10), false},
        {"idle takes the lowest niceness and the idle scheduler", ProcessPriority::Idle, 19, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList fields = childStatFields(row.priority);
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
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

#endif
