/*
 * Runs real export jobs against a scripted ffmpeg to see what happens when the editor dies during
 * an export, and when ffmpeg ends cleanly after too few frames. For the first, the test program
 * starts a second copy of itself as the editor. An environment variable tells the copy which part
 * to play, and a pid file in a shared temporary folder tells the parent which process to watch.
 */
#include "AudioTestSupport.h"
#include "ExportJobSpy.h"
#include "FakeFfmpeg.h"
#include "TestFiles.h"
#include "TestProject.h"
#include "VideoTestSupport.h"
#include "export/ExportJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// Set in the copy of this test program that plays the editor: the folder of the ffmpeg's pid file.
const char* const kChildFolder = "TESK_TEST_EXPORT_CHILD";

// True while the process runs; a zombie has ended.
bool running(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The program name stands in parentheses and may hold spaces or a ')' of its own, so the state
    // letter is counted from the last one: in "42 (a) b) S 1" it is the S two characters on. Empty
    // content gives -1 and counts as ended.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() && stat.at(close + 2) != 'Z';
}

// The editor's part: starts an export whose ffmpeg runs until it is killed, then waits to be killed.
void exportUntilKilled(const QString& folder)
{
    const QString tone = constantWav(QStringLiteral("tone.wav"), 0.5, 1);
    ASSERT_FALSE(tone.isEmpty());
    Project project;
    project.positioned = true;
    project.assets << Asset(
        test::TestAsset(QStringLiteral("tone"), QFileInfo(tone).absoluteFilePath()).sound().lasting(1000).rate(30));
    project.music << musicClip(QStringLiteral("tone"), 0, 1000, 0);
    const QString pidFile = QDir(folder).filePath(QStringLiteral("ffmpeg.pid"));
    // The shell writes its pid to a side file and renames it, so the parent never reads half a
    // number. The exec keeps that pid for the sleep, which makes it the process to watch.
    FakeFfmpeg ffmpeg("echo $$ > '" + pidFile.toLocal8Bit() + ".part'; mv '" + pidFile.toLocal8Bit() + ".part' '"
        + pidFile.toLocal8Bit() + "'; exec sleep 600");
    ExportJob job;
    ASSERT_TRUE(job.startAudio(project, QDir(folder).filePath(QStringLiteral("mix.wav")), {}));
    // Runs the event loop until the test kills this process.
    EXPECT_FALSE(QTest::qWaitFor([] { return false; }, 600000));
}

TEST(ExportChildren, NoFfmpegOutlivesTheEditorItRunsFor)
{
    // The copy must return before the rows below, or it would start further copies in turn.
    if (qEnvironmentVariableIsSet(kChildFolder)) {
        exportUntilKilled(qEnvironmentVariable(kChildFolder));
        return;
    }
    struct Row {
        const char* reason;
        int signal;
    };
    // SIGKILL cannot be caught, so in that row no code of the editor gets a chance to stop ffmpeg.
    const Row rows[] = {
        {"killed outright", SIGKILL},
        {"asked to end", SIGTERM},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        QTemporaryDir folder;
        QProcess editor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildFolder), folder.path());
        editor.setProcessEnvironment(environment);
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ExportChildren.NoFfmpegOutlivesTheEditorItRunsFor")});
        const QString pidFile = QDir(folder.path()).filePath(QStringLiteral("ffmpeg.pid"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pidFile); }, 60000)) << "the export started";
        const qint64 ffmpeg = readFile(pidFile).trimmed().toLongLong();
        ASSERT_GT(ffmpeg, 0);
        // Without this, an ffmpeg that had ended by itself would pass the check after the kill.
        ASSERT_TRUE(running(ffmpeg));

        ::kill(pid_t(editor.processId()), row.signal);
        ASSERT_TRUE(editor.waitForFinished(30000));
        // The kernel ends the child with its parent; the bound only absorbs a loaded machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !running(ffmpeg); }, 60000)) << "ffmpeg ended with the editor";
        // After a failed check the sleep would otherwise linger for up to 600 seconds.
        if (running(ffmpeg))
            ::kill(pid_t(ffmpeg), SIGKILL);
    }
}

TEST(ExportOutcome, AVideoShorterThanTheTimelineIsAFailureThoughFfmpegEndedCleanly)
{
    const QString red = colourVideo(QStringLiteral("red"), 2);
    ASSERT_FALSE(red.isEmpty());
    Project project;
    project.canvasWidth = 320;
    project.canvasHeight = 240;
    project.canvasFrameRate = 30;
    project.assets << videoAsset(QStringLiteral("red"), red, 2000);
    project.clips << mainClip(QStringLiteral("red"), 0, 2000, -1);
    struct Row {
        const char* reason;
        QByteArray progress;
        // Whether the job must announce completion: 59 of 60 frames still does, 22 does not, and a
        // report without a frame count is not held against the length.
        bool completes;
    };
    // Two seconds at 30 frames a second are 60 frames.
    const Row rows[] = {
        {"every frame", "frame=60", true},
        {"one frame short is rounding", "frame=59", true},
        {"a source cut off during the export", "frame=22", false},
        {"no frame count reported", "out_time_us=2000000", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        QTemporaryDir out;
        const QString target = QDir(out.path()).filePath(QStringLiteral("trip.mp4"));
        // Each row writes the same few bytes and reports the same clean end, so the progress line
        // alone decides the outcome.
        FakeFfmpeg ffmpeg("printf '" + row.progress + "\\nprogress=end\\n'; printf 'video' > \"$out\"");
        ExportJob job;
        // Connected before the start, so that no early signal is missed.
        ExportJobSpy spy(job);
        ASSERT_TRUE(job.start(project, target, {}));
        ASSERT_TRUE(spy.waitForEnd());
        if (row.completes) {
            // Comparing the whole list also catches a completion announced twice.
            EXPECT_EQ(spy.completedPaths, QStringList{target});
            continue;
        }
        ASSERT_EQ(spy.failures.size(), 1);
        EXPECT_TRUE(spy.failures.first().startsWith(QStringLiteral("导出失败：\n")))
            << spy.failures.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        // Hidden files count too, so a partial file under a dotted name would show.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "nothing is left behind";
    }
}

} // namespace
