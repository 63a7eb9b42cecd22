/*
 * Runs limitSoftwareRasterThreads() with LP_NUM_THREADS first unset, then already set, and
 * compares what the variable holds afterwards.
 */
#include "platform/SoftwareRasterThreads.h"

#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tesk::platform;

namespace {

// The cap reaches Mesa through its own variable, and a count the user chose stays.
TEST(SoftwareRasterThreads, CapsMesasThreadsUnlessTheUserChose)
{
    const QByteArray before = qgetenv("LP_NUM_THREADS");
    qunsetenv("LP_NUM_THREADS");
    limitSoftwareRasterThreads();
    // An unset or non-numeric variable reads as 0, so the lower bound below also catches a call
    // that wrote nothing.
    const int cap = qEnvironmentVariableIntValue("LP_NUM_THREADS");
    EXPECT_GE(cap, 1);
    EXPECT_LE(cap, kSoftwareRasterThreads);
    EXPECT_LE(cap, std::max(1, QThread::idealThreadCount())) << "no more threads than cores";

    qputenv("LP_NUM_THREADS", "12");
    limitSoftwareRasterThreads();
    EXPECT_EQ(qgetenv("LP_NUM_THREADS"), QByteArray("12"));

    // Null means the variable was unset, which differs from set but empty; EXPECT failures don't
    // return early, so this restore still runs.
    if (before.isNull())
        qunsetenv("LP_NUM_THREADS");
    else
        qputenv("LP_NUM_THREADS", before);
}

} // namespace
