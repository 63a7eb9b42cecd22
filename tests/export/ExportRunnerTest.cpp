/*
 * Checks audio export from start to end, with a shell script in ffmpeg's place, and the pure
 * helpers that read its progress lines and word its failures. The fixture builds a project with
 * one music clip and a fresh folder for the target. A runner test sets up the fake program first,
 * then the job, and usually a spy before the start so that early signals are recorded. The script
 * body decides what the job sees: progress on standard output, errors on standard error, bytes in
 * the output file and the exit code. What is left in the folder is checked along with the signals.
 */
#include "AudioTestSupport.h"
#include "ExportJobSpy.h"
#include "FakeFfmpeg.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// Output arrives in chunks that may end inside a number. The "25" stays in the buffer until "0000"
// completes it as 250000; read at once it would give a wrong time. The blank and the carriage
// return before the line feed are trimmed.
TEST(ExportProgressLines, KeepsAnUnterminatedLineForTheNextChunk)
{
    QByteArray buffer("frame=1\nout_time_us=25");
    EXPECT_EQ(takeCompleteLines(buffer), (QList<QByteArray>{"frame=1"}));
    EXPECT_EQ(buffer, QByteArray("out_time_us=25"));
    buffer += "0000 \r\nprogress=continue\n";
    EXPECT_EQ(takeCompleteLines(buffer), (QList<QByteArray>{"out_time_us=250000", "progress=continue"}));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(ExportProgressLines, ReadsOnlyOutTimeAsAFractionBelowOne)
{
    struct Row {
        const char* reason;
        QByteArray line;
        qint64 durationMs;
        std::optional<double> fraction;
    };
    // Microseconds are measured against a duration in milliseconds: 250000 of 1000 ms is 0.25. An
    // out_time_us line yields a number even when it cannot be read, while other keys yield no
    // value, so they leave the progress alone. Five seconds of one would be 5.0 and is held at
    // 0.99, because 1.0 is kept for a finished export.
    const Row rows[] = {
        {"quarter", "out_time_us=250000", 1000, 0.25},
        {"notANumber", "out_time_us=N/A", 1000, 0.0},
        {"beyondTheEndStopsShortOfOne", "out_time_us=5000000", 1000, 0.99},
        {"negative", "out_time_us=-5", 1000, 0.0},
        {"zeroDuration", "out_time_us=0", 0, 0.0},
        {"otherKey", "out_time_ms=250000", 1000, std::nullopt},
        {"speedLine", "speed=1.5x", 1000, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(progressOfLine(row.line, row.durationMs), row.fraction) << row.reason;
}

TEST(ExportProgressLines, BatchShareRunsOnceAcrossTheBatch)
{
    // The index counts from zero: a quarter through item 2 of 4 is (2 + 0.25) / 4 = 0.5625.
    // Outside a batch, or with a count of zero, the item's own fraction is passed through, which
    // also avoids dividing by zero.
    EXPECT_DOUBLE_EQ(batchProgress(0.5, false, 1, 3), 0.5);
    EXPECT_DOUBLE_EQ(batchProgress(0.5, true, 1, 3), 0.5);
    EXPECT_DOUBLE_EQ(batchProgress(0.25, true, 2, 4), 0.5625);
    EXPECT_DOUBLE_EQ(batchProgress(0.5, true, 0, 0), 0.5);
}

// A failure names what the user can act on in a sentence of its own, and the file by the name the
// user chose: the hidden file the run wrote into is no name of theirs.
TEST(ExportFailureMessage, ACauseTheUserCanMendLeadsAndTheTargetReplacesTheHiddenName)
{
    const QString temp = QStringLiteral("/films/.tesk-1a2b.mp4");
    const QString target = QStringLiteral("/films/trip.mp4");
    struct Row {
        const char* reason;
        QString tail;
        QString expected;
    };
    // ffmpeg may print the hidden file with its folder or as a bare name, and both forms are
    // replaced by the matching form of the target. A full disk or quota drops the tail altogether;
    // the other known causes keep it below their sentence. The path of a source file such as
    // /m/a.mp4 stays as it is.
    const Row rows[] = {
        {"a full disk is its sentence alone",
            "[out#0/mp4] Error opening output /films/.tesk-1a2b.mp4: No space left on device",
            "导出失败：\n导出位置所在磁盘空间不足，请清理后重试。"},
        {"so is a full quota", "[mp4 @ 0x1] Error writing packet: Disk quota exceeded\nConversion failed!",
            "导出失败：\n导出位置所在磁盘空间不足，请清理后重试。"},
        {"a read-only place", "/films/.tesk-1a2b.mp4: Read-only file system",
            "导出失败：\n导出位置只读，请另选一个文件夹。\n/films/trip.mp4: Read-only file system"},
        {"no right to write", "Could not open '.tesk-1a2b.mp4': Permission denied",
            "导出失败：\n没有写入导出位置的权限，请另选一个文件夹。\nCould not open 'trip.mp4': Permission denied"},
        {"a broken source", "/m/a.mp4: Invalid data found when processing input",
            "导出失败：\n有素材文件已损坏或无法读取。\n/m/a.mp4: Invalid data found when processing input"},
        {"nothing known stays the tail alone", "first\nlast words", "导出失败：\nfirst\nlast words"},
        {"no words at all", "", "导出失败：\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(exportFailureMessage(row.tail, temp, target), row.expected) << row.reason;
}

class ExportRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tone is written outside the folder of the target, since the tests expect to find
        // nothing there but what an export leaves.
        const QString tone = constantWav(QStringLiteral("level-half.wav"), 0.5, 6);
        ASSERT_FALSE(tone.isEmpty());
        project.positioned = true;
        project.assets << soundAsset(QStringLiteral("tone"), QFileInfo(tone).absoluteFilePath(), true, 6000);
        // The clip takes 1000 ms of a 6000 ms asset. The exported length is therefore 1000 ms, and
        // the progress values in the tests below depend on it.
        MusicClip clip = musicClip(QStringLiteral("tone"), 0, 1000, 0);
        clip.id = QStringLiteral("m1");
        project.music << clip;
        target = QDir(out.path()).filePath(QStringLiteral("mix.wav"));
    }

    // Hidden files are listed too, because the run writes into a name that starts with a dot and a
    // plain listing would miss it.
    QStringList leftovers() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    Project project;
    QTemporaryDir out;
    QString target;
};

TEST_F(ExportRunnerTest, ProgressFollowsTheLinesAndReachesOneOnlyAfterTheRename)
{
    // The pause splits one number over two writes, so the job has to join chunks as well as parse
    // lines. The file only needs some content, as its format is not looked at here.
    FakeFfmpeg ffmpeg("printf 'out_time_us=25'; sleep 0.2; printf '0000\\nout_time_us=N/A\\n'; "
                      "printf 'out_time_us=750000\\nout_time_us=9000000\\n'; printf 'RIFF' > \"$out\"");
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startAudio(project, target, {}));
    EXPECT_TRUE(job.running());
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.completedPaths, QStringList{target});
    // The values follow the lines as they come and may fall back: N/A gives 0 between 0.25 and
    // 0.75. Nine seconds of a one second export stop at 0.99, and 1.0 comes with completion.
    EXPECT_EQ(spy.progressSeen, (QList<double>{0, 0.25, 0, 0.75, 0.99, 1.0}));
    EXPECT_DOUBLE_EQ(job.progress(), 1.0);
    EXPECT_FALSE(job.running());
    EXPECT_EQ(readFile(target), QByteArray("RIFF"));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("mix.wav")});
}

TEST_F(ExportRunnerTest, AnEmptyOutputIsAFailureWithTheErrorTail)
{
    // The script ends with exit code 0, so the empty file alone makes this a failure.
    FakeFfmpeg ffmpeg(": > \"$out\"; printf 'first\\nlast words' >&2");
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startAudio(project, target, {}));
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.failures, QStringList{QStringLiteral("导出失败：\nfirst\nlast words")});
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_LT(job.progress(), 1.0);
}

TEST_F(ExportRunnerTest, AFullDiskSaysSoInItsOwnSentenceAlone)
{
    // printf puts the real hidden path into the message. Neither of the two error lines may reach
    // the user, since the sentence about the full disk stands alone.
    FakeFfmpeg ffmpeg("printf 'Error writing %s: No space left on device\\n[aost#0:0/pcm_s16le] Error submitting a "
                      "packet to the muxer: No space left on device' \"$out\" >&2; exit 1");
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startAudio(project, target, {}));
    ASSERT_TRUE(spy.waitForEnd());
    ASSERT_EQ(spy.failures.size(), 1);
    EXPECT_EQ(spy.failures.first(), QStringLiteral("导出失败：\n导出位置所在磁盘空间不足，请清理后重试。"));
}

TEST_F(ExportRunnerTest, AFailedRunReportsOnlyTheLast4096BytesOfErrors)
{
    // 20000 bytes of errors: the tail kept while running is bounded, the message shows its end.
    FakeFfmpeg ffmpeg("head -c 20000 /dev/zero | tr '\\0' 'a' >&2; printf 'END' >&2; exit 1");
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startAudio(project, target, {}));
    ASSERT_TRUE(spy.waitForEnd());
    ASSERT_EQ(spy.failures.size(), 1);
    const QString prefix = QStringLiteral("导出失败：\n");
    ASSERT_TRUE(spy.failures.first().startsWith(prefix));
    // The tail is 4093 times "a" and the three letters of END. The text is plain ASCII, so
    // characters and bytes count the same.
    EXPECT_EQ(spy.failures.first().size(), prefix.size() + 4096);
    EXPECT_TRUE(spy.failures.first().endsWith(QStringLiteral("aaaEND")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ExportRunnerTest, ATargetCreatedDuringTheRunIsNeverReplaced)
{
    FakeFfmpeg ffmpeg("printf 'ours' > \"$out\"");
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startAudio(project, target, {}));
    // The file appears after the start was accepted, so the clash can only show when the finished
    // output is to take the target's name. The user's file wins, and the hidden output is removed.
    writeFile(target, "theirs");
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.failures, QStringList{QStringLiteral("无法保存导出文件，目标可能已存在或无写入权限。")});
    EXPECT_EQ(readFile(target), QByteArray("theirs"));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("mix.wav")});
}

TEST_F(ExportRunnerTest, AProgramThatCannotStartFailsAndLeavesNothing)
{
    ScopedEnvironment ffmpeg("TESK_FFMPEG", QDir(out.path()).filePath(QStringLiteral("no-such-ffmpeg")).toLocal8Bit());
    ExportJob job;
    ExportJobSpy spy(job);
    // The start still returns true; that the program is missing is reported later through the
    // failure signal. The words after the prefix depend on the system, so just their presence is
    // checked.
    ASSERT_TRUE(job.startAudio(project, target, {}));
    ASSERT_TRUE(spy.waitForEnd());
    ASSERT_EQ(spy.failures.size(), 1);
    EXPECT_TRUE(spy.failures.first().startsWith(QStringLiteral("无法启动 FFmpeg：")));
    EXPECT_GT(spy.failures.first().size(), QStringLiteral("无法启动 FFmpeg：").size());
    EXPECT_FALSE(job.running());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(ExportRunnerTest, CancelEndsAfterTheProcessWithNoTemporaryFileAndNoRetry)
{
    // exec puts sleep in the place of the shell, so that killing the process ends the sleep too.
    // As a child of the shell it could live on and hold the output pipes open.
    FakeFfmpeg ffmpeg("printf 'partial' > \"$out\"; exec sleep 30");
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startAudio(project, target, {}));
    // The script writes one file here; the second is the job's own. Both have to be gone after the
    // cancel. The minute is an upper limit, not a fixed wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftovers().size() == 2; }, 60000)) << leftovers().join(' ').toStdString();
    job.cancel();
    EXPECT_EQ(spy.cancellations, 0); // only once the process has ended
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.cancellations, 1);
    EXPECT_TRUE(spy.failures.isEmpty());
    EXPECT_FALSE(job.running());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    // One start means that the cancelled run was not taken for a failure worth another try.
    EXPECT_EQ(ffmpeg.startCount(), 1);
}

TEST_F(ExportRunnerTest, ASecondStartWhileRunningIsRefusedSilently)
{
    FakeFfmpeg ffmpeg("exec sleep 30");
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startAudio(project, target, {}));
    // The refusal is told by the return value alone. The first run goes on and has to be
    // cancelled, or the test would wait for its sleep.
    EXPECT_FALSE(job.startAudio(project, QDir(out.path()).filePath(QStringLiteral("other.wav")), {}));
    EXPECT_TRUE(spy.failures.isEmpty());
    job.cancel();
    ASSERT_TRUE(spy.waitForEnd());
}

TEST_F(ExportRunnerTest, DestroyingTheJobKillsFfmpegAndRemovesItsFiles)
{
    FakeFfmpeg ffmpeg("printf 'partial' > \"$out\"; exec sleep 30");
    {
        // The job dies at the end of this block while ffmpeg still runs. No events are processed
        // before the folder is checked, so the destructor itself must have removed the files by
        // the time it returns.
        ExportJob job;
        ASSERT_TRUE(job.startAudio(project, target, {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return leftovers().size() == 2; }, 60000));
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

} // namespace
