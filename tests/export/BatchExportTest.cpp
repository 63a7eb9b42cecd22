/*
 * Drives ExportJob through batch exports of a short red clip with one subtitle cue, and checks the
 * files left behind, the messages reported and the progress on the way. Each test attaches an
 * ExportJobSpy before it starts the job, so refusals made inside startBatch are recorded as well
 * as later events. A refused request returns false at once; one that fails while running has
 * already returned true and reports through the spy once the event loop turns. The directory
 * listing includes hidden files, so a leftover partial file would show too.
 */
#include "ExportJobSpy.h"
#include "TestFiles.h"
#include "VideoTestSupport.h"
#include "export/ExportJob.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// GoogleTest builds a new fixture for each test, so a test may change `project` or fill `out`
// without touching the next one.
class BatchExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        red = colourVideo(QStringLiteral("red"), 2);
        // A missing file also has size 0. A fatal failure here keeps the test body from running,
        // so a source that could not be made is not mistaken for an export failure.
        ASSERT_TRUE(QFileInfo(red).size() > 0);
        project = redCanvas(red);
        TextClip cue;
        cue.id = QStringLiteral("cue");
        cue.text = QStringLiteral("hello");
        cue.enabled = true;
        // The cue ends at 100 + 500 = 600 ms, which the expected files spell 00:00:00.600 in
        // WebVTT and 00:00:00,600 in SubRip.
        cue.startMs = 100;
        cue.durationMs = 500;
        cue.fontSize = 48;
        project.textTracks = {TrackState{}};
        project.texts << cue;
    }

    QString in(const QString& name) const { return QDir(out.path()).filePath(name); }
    // QDir sorts by name by default, so expected lists are alphabetical and say nothing about the
    // order of writing.
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    QString red;
    Project project;
    QTemporaryDir out;
};

// No event loop runs between each call and its checks, so the refusal and its single message must
// come from within startBatch.
TEST_F(BatchExportTest, BaseNamesFormatsAndTargetsAreCheckedBeforeAnythingStarts)
{
    const QString place = QStringLiteral("请检查导出文件名称和保存位置");
    const QString kind = QStringLiteral("请选择有效的导出类型和格式");
    const QString tooLong = QStringLiteral("导出文件名称过长，请缩短后重试。");
    const QVariantMap video{{QStringLiteral("video"), true}};
    struct Row {
        const char* reason;
        QString baseName;
        QVariantMap options;
        QString message;
    };
    // The length rows sit just past their limits: 161 characters against 160, and 84 × 3 + 4 = 256
    // bytes against 255.
    const Row rows[] = {
        {"trailingDot", QStringLiteral("clip."), video, place},
        {"trailingSpace", QStringLiteral("clip "), video, place},
        {"dot", QStringLiteral("."), video, place},
        {"dotDot", QStringLiteral(".."), video, place},
        {"blank", QStringLiteral("   "), video, place},
        {"tooLong", QString(161, QLatin1Char('a')), video, tooLong},
        // 84 characters of three bytes each and ".mp4" pass the file system's 255 bytes though
        // not 160 characters.
        {"tooLongInBytes", QString(84, QChar(0x4E2D)), video, tooLong},
        {"aHundredChineseCharacters", QString(100, QChar(0x4E2D)), video, tooLong},
        {"colon", QStringLiteral("a:b"), video, place},
        {"controlCharacter", QStringLiteral("a\tb"), video, place},
        {"formatsAreCaseSensitive", QStringLiteral("clip"),
            {{QStringLiteral("video"), true}, {QStringLiteral("videoFormat"), QStringLiteral("MP4")}}, kind},
        {"nothingChosen", QStringLiteral("clip"), {}, kind},
        {"noCueForSubtitles", QStringLiteral("clip"),
            {{QStringLiteral("subtitle"), true}, {QStringLiteral("video"), true}},
            QStringLiteral("时间线中没有可导出的字幕")},
    };
    for (const Row& row : rows) {
        // Each row gets its own copy, because one of them disables the cue.
        Project asked = project;
        // The label also selects the setup: if it is renamed in the table alone, the cue stays
        // enabled and the expected message no longer fits.
        if (QString::fromUtf8(row.reason) == QLatin1String("noCueForSubtitles"))
            asked.texts[0].enabled = false;
        ExportJob job;
        ExportJobSpy spy(job);
        EXPECT_FALSE(job.startBatch(asked, out.path(), row.baseName, exportRequestOf(row.options))) << row.reason;
        EXPECT_EQ(spy.failures, QStringList{row.message}) << row.reason;
        EXPECT_FALSE(job.batchActive()) << row.reason;
    }

    // Only the subtitle's target is taken; taken.mp4 is free. The whole batch is still refused,
    // and the listing proves that no video was written first.
    writeFile(in(QStringLiteral("taken.srt")), "old");
    ExportJob job;
    ExportJobSpy spy(job);
    EXPECT_FALSE(job.startBatch(project, out.path(), QStringLiteral("taken"),
        exportRequestOf({{QStringLiteral("video"), true}, {QStringLiteral("subtitle"), true}})));
    EXPECT_EQ(spy.failures, QStringList{QStringLiteral("目标文件已存在，请选择新的文件名。")});
    EXPECT_EQ(files(), QStringList{QStringLiteral("taken.srt")});
}

TEST_F(BatchExportTest, OutputsRunInQueueOrderAndTheBarRunsOnceAcrossThem)
{
    // Nine characters and 150 more make 159, just inside the limit of 160. The leading spaces must
    // survive into the file names, unlike a trailing one, which is refused.
    const QString base = QStringLiteral("  spaced ") + QString(150, QLatin1Char('b'));
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startBatch(project, out.path(), base,
        exportRequestOf({{QStringLiteral("video"), true}, {QStringLiteral("audio"), true},
            {QStringLiteral("audioFormat"), QStringLiteral("wav")}, {QStringLiteral("subtitle"), true},
            {QStringLiteral("subtitleFormat"), QStringLiteral("vtt")}})));
    EXPECT_EQ(job.totalOutputs(), 3);
    ASSERT_TRUE(spy.waitForEnd(120000));
    // The streamed text is evaluated only when the assertion fails, so first() is not called on an
    // empty list.
    ASSERT_TRUE(spy.failures.isEmpty()) << spy.failures.first().toStdString();
    // Completion is reported once for the whole batch, with the path of its last output. The
    // request cannot set that order, since a QVariantMap is sorted by key.
    EXPECT_EQ(spy.completedPaths, QStringList{in(base + QStringLiteral(".vtt"))});
    EXPECT_EQ(files(),
        (QStringList{base + QStringLiteral(".mp4"), base + QStringLiteral(".vtt"), base + QStringLiteral(".wav")}));
    EXPECT_EQ(readFile(in(base + QStringLiteral(".vtt"))),
        QByteArray("WEBVTT\n\n1\n00:00:00.100 --> 00:00:00.600\nhello\n\n"));
    // Never backwards, a third and two thirds passed on the way, one at the end.
    for (qsizetype i = 1; i < spy.progressSeen.size(); ++i)
        EXPECT_GE(spy.progressSeen.at(i) + 1e-9, spy.progressSeen.at(i - 1)) << i;
    // Three equal shares put the boundaries at 1/3 and 2/3. The lookup compares doubles exactly,
    // and either boundary satisfies it.
    EXPECT_TRUE(spy.progressSeen.contains(1.0 / 3.0) || spy.progressSeen.contains(2.0 / 3.0));
    EXPECT_DOUBLE_EQ(spy.progressSeen.last(), 1.0);
    EXPECT_FALSE(job.batchActive());
}

TEST_F(BatchExportTest, AFailingOutputEndsTheBatchAndKeepsWhatWasWritten)
{
    // The missing sound is noticed only when the audio output's turn comes, so startBatch still
    // accepts the request and the video is finished first.
    project.assets[0].hasAudio = false;
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startBatch(project, out.path(), QStringLiteral("cut"),
        exportRequestOf(
            {{QStringLiteral("video"), true}, {QStringLiteral("audio"), true}, {QStringLiteral("subtitle"), true}})));
    ASSERT_TRUE(spy.waitForEnd(120000));
    EXPECT_EQ(spy.failures, QStringList{QStringLiteral("时间线中没有可听音频")});
    EXPECT_TRUE(spy.completedPaths.isEmpty());
    // Leaves time for an output wrongly started after the failure to write its file; cut.srt must
    // not appear.
    QTest::qWait(100);
    EXPECT_EQ(files(), QStringList{QStringLiteral("cut.mp4")});
    EXPECT_FALSE(job.batchActive());
    EXPECT_FALSE(job.running());
}

TEST_F(BatchExportTest, ASubtitleOnlyBatchWritesOnTheNextTurnOfTheEventLoop)
{
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startBatch(
        project, out.path(), QStringLiteral("cues"), exportRequestOf({{QStringLiteral("subtitle"), true}})));
    // The job counts as running before anything is on disk; a writer called directly from
    // startBatch would fail the next check.
    EXPECT_TRUE(job.running());
    EXPECT_TRUE(files().isEmpty());
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.completedPaths, QStringList{in(QStringLiteral("cues.srt"))});
    EXPECT_EQ(readFile(in(QStringLiteral("cues.srt"))), QByteArray("1\n00:00:00,100 --> 00:00:00,600\nhello\n\n"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("cues.srt")});
}

TEST_F(BatchExportTest, AGifTakesItsOwnHeightAndRate)
{
    ExportJob job;
    ExportJobSpy spy(job);
    // The height and rate given here belong to the video output, and the GIF must not pick them
    // up: it comes out 480 high at 15 frames per second.
    ASSERT_TRUE(job.startBatch(project, out.path(), QStringLiteral("loop"),
        exportRequestOf(
            {{QStringLiteral("gif"), true}, {QStringLiteral("videoHeight"), 720}, {QStringLiteral("frameRate"), 30}})));
    ASSERT_TRUE(spy.waitForEnd(120000));
    ASSERT_TRUE(spy.failures.isEmpty()) << spy.failures.first().toStdString();
    const QJsonObject video
        = probe(in(QStringLiteral("loop.gif"))).value(QLatin1String("streams")).toArray().at(0).toObject();
    EXPECT_EQ(video.value(QLatin1String("height")).toInt(), 480);
    EXPECT_EQ(video.value(QLatin1String("width")).toInt(), 640);
    // One second at 15 frames per second (GIF delays are centiseconds, so the rate reads unevenly).
    const QJsonObject counted = probe(in(QStringLiteral("loop.gif")), {QStringLiteral("-count_frames")})
                                    .value(QLatin1String("streams"))
                                    .toArray()
                                    .at(0)
                                    .toObject();
    // This count comes from decoding the file, so uneven delays do not disturb it. ffprobe writes
    // it as a JSON string, hence toString.
    EXPECT_EQ(counted.value(QLatin1String("nb_read_frames")).toString(), QStringLiteral("15"));
}

// A strip of a canvas scaled to the GIF's height is wider than a GIF may be: said before the
// video before it is written, and by a GIF export of its own before it starts.
TEST_F(BatchExportTest, AGifLargerThanTheFormatHoldsIsRefusedBeforeAnythingIsWritten)
{
    // Scaled to a height of 480, this canvas would be 8192 × 480 / 2 = 1,966,080 pixels wide,
    // while GIF stores each dimension in 16 bits, at most 65,535.
    project.canvasWidth = 8192;
    project.canvasHeight = 2;
    // The project itself is valid, so the refusals below come from the GIF's size and not from the
    // canvas.
    ASSERT_TRUE(project.valid());
    const QString refusal = QStringLiteral("GIF 画面过大，请降低 GIF 分辨率或改变画布比例。");
    {
        ExportJob job;
        ExportJobSpy spy(job);
        EXPECT_FALSE(job.startBatch(project, out.path(), QStringLiteral("strip"),
            exportRequestOf({{QStringLiteral("video"), true}, {QStringLiteral("gif"), true}})));
        EXPECT_EQ(spy.failures, QStringList{refusal});
        EXPECT_FALSE(job.batchActive());
    }
    {
        ExportJob job;
        ExportJobSpy spy(job);
        ExportRequest request;
        // A GIF exported on its own takes its height from the video settings, so 480 leads to the
        // same excessive width.
        request.video.height = 480;
        EXPECT_FALSE(job.start(project, in(QStringLiteral("strip.gif")), request));
        EXPECT_EQ(spy.failures, QStringList{refusal});
    }
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
}

TEST_F(BatchExportTest, ACancelBeforeThePostedSubtitleWriterLeavesNothing)
{
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.startBatch(
        project, out.path(), QStringLiteral("cues"), exportRequestOf({{QStringLiteral("subtitle"), true}})));
    // The writer is only queued at this point. The wait then gives the queue its turn, so a writer
    // that ignored the cancel would leave cues.srt behind.
    job.cancel();
    QTest::qWait(100);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(spy.completedPaths.isEmpty());
}

} // namespace
