/*
 * Checks which ffmpeg program an export job picks, steering the choice through TESK_FFMPEG and
 * PATH, and that cancelling an idle job is silent. No export is started here.
 */
#include "ScopedEnvironment.h"
#include "export/ExportJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::ScopedEnvironment;

namespace {

TEST(ExportJobExecutable, UsesTheConfiguredProgramUnchecked)
{
    // No file needs to exist at this path: the setting comes back as it stands.
    ScopedEnvironment ffmpeg("TESK_FFMPEG", "/no/such/ffmpeg");
    EXPECT_EQ(ExportJob::executable(), QStringLiteral("/no/such/ffmpeg"));
}

TEST(ExportJobExecutable, SearchesThePathWhenNothingIsConfigured)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString program = QDir(bin.path()).filePath(QStringLiteral("ffmpeg"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // A path search passes over files that are not executable, so the script needs this bit.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ScopedEnvironment ffmpeg("TESK_FFMPEG", "");
    // With this folder as the whole PATH, an ffmpeg installed on the machine cannot be found
    // instead.
    ScopedEnvironment path("PATH", bin.path().toLocal8Bit());
    EXPECT_EQ(ExportJob::executable(), program);
}

TEST(ExportJobExecutable, IsEmptyWhenNoProgramIsFound)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ScopedEnvironment ffmpeg("TESK_FFMPEG", "");
    ScopedEnvironment path("PATH", empty.path().toLocal8Bit());
    EXPECT_EQ(ExportJob::executable(), QString());
}

TEST(ExportJobCancel, DoesNothingWithoutARunningExport)
{
    ExportJob job;
    // Both signals add to one count, so zero rules out either.
    int notices = 0;
    QObject::connect(&job, &ExportJob::changed, [&] { ++notices; });
    QObject::connect(&job, &ExportJob::cancelled, [&] { ++notices; });
    job.cancel();
    EXPECT_FALSE(job.running());
    EXPECT_EQ(notices, 0);
}

} // namespace
