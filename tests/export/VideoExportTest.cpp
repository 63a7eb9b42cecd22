/*
 * Runs ExportJob from start() to its end signal and judges the result by the file it leaves and
 * the signals it sends. Some tests encode with the real ffmpeg and read the output back through
 * probe() and videoFrame(); others put a FakeFfmpeg shell script in its place, so that timing and
 * exit codes can be chosen. The path is the same in both: a Project and an ExportRequest go into
 * start(), an ExportJobSpy connected beforehand collects the messages, and waitForEnd() runs until
 * the job is over. Exports go to a temporary folder that belongs to one test, so a plain listing
 * of it shows leftovers.
 */
#include "ExportJobSpy.h"
#include "FakeFfmpeg.h"
#include "VideoTestSupport.h"
#include "export/ExportJob.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

class VideoExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        red = colourVideo(QStringLiteral("red"), 2);
        blue = colourVideo(QStringLiteral("blue"), 2);
        // A fatal failure in SetUp() keeps the test body from running, so a missing source shows
        // up here and not as a puzzling export error.
        ASSERT_TRUE(QFileInfo(red).size() > 0 && QFileInfo(blue).size() > 0);
        ASSERT_FALSE(ffprobeProgram().isEmpty());
    }

    // One second of red, then one second of blue, end to end on a 320×240 canvas at 30 fps.
    Project twoClips() const
    {
        // The third asset value is the length in milliseconds and has to match the two seconds
        // that SetUp() renders.
        Project project = exportCanvas();
        project.assets << videoAsset(QStringLiteral("red"), red, 2000)
                       << videoAsset(QStringLiteral("blue"), blue, 2000);
        // The trims are 500 to 1500 ms and 0 to 1000 ms, 1000 ms each. Laid end to end they give
        // 2000 ms, or 60 frames at 30 fps: frame 15 (0.5 s) is red and frame 45 (1.5 s) is blue.
        project.clips << mainClip(QStringLiteral("red"), 500, 1500, -1)
                      << mainClip(QStringLiteral("blue"), 0, 1000, -1);
        return project;
    }

    QString in(const QString& name) const { return QDir(out.path()).filePath(name); }
    // Hidden files are listed too, so a leftover under a dot name would also be noticed.
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    // Runs the export to its end; the failure message, or empty on success.
    QString exportTo(const Project& project, const QString& target, const QVariantMap& options = {})
    {
        ExportJob job;
        // The spy must be connected before start(), because a refusal is reported while start() is
        // still running.
        ExportJobSpy spy(job);
        if (!job.start(project, target, exportRequestOf(options)))
            return spy.failures.value(0, QStringLiteral("refused without a message"));
        // The wait is limited to two minutes so that a hung encoder fails the test with its own
        // text instead of blocking the run.
        if (!spy.waitForEnd(120000))
            return QStringLiteral("no end");
        // value(0) on an empty list gives an empty string, which is how success is told from
        // failure.
        return spy.failures.value(0);
    }

    static QColor centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

    static int frameCount(const QString& path)
    {
        // -count_frames makes ffprobe decode the stream and count what comes out, so the number
        // doesn't rest on what the container header claims. ffprobe writes the count as a JSON
        // string, hence toString() before toInt(); a missing stream or field ends up as 0.
        const QJsonObject info
            = probe(path, {QStringLiteral("-count_frames"), QStringLiteral("-select_streams"), QStringLiteral("v:0")});
        return info.value(QLatin1String("streams"))
            .toArray()
            .at(0)
            .toObject()
            .value(QLatin1String("nb_read_frames"))
            .toString()
            .toInt();
    }

    QString red;
    QString blue;
    QTemporaryDir out;
};

void expectNear(const QColor& colour, int r, int g, int b, const char* where)
{
    // H.264 is lossy and the colours pass through YUV, so a channel may be off by up to 12: a red
    // of 243 still counts as 255.
    EXPECT_NEAR(colour.red(), r, 12) << where;
    EXPECT_NEAR(colour.green(), g, 12) << where;
    EXPECT_NEAR(colour.blue(), b, 12) << where;
}

TEST_F(VideoExportTest, TwoClipMp4HoldsPictureSoundFramesAndMoovFirstAndLeavesNothingElse)
{
    const QString target = in(QStringLiteral("cut.mp4"));
    ASSERT_EQ(exportTo(twoClips(), target), QString());

    const QJsonObject info = probe(target);
    const QJsonArray streams = info.value(QLatin1String("streams")).toArray();
    // The later lookups rely on this order: picture at index 0, sound at index 1.
    ASSERT_EQ(streams.size(), 2);
    const QJsonObject video = streams.at(0).toObject();
    const QJsonObject audio = streams.at(1).toObject();
    EXPECT_EQ(video.value(QLatin1String("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QLatin1String("width")).toInt(), 320);
    EXPECT_EQ(video.value(QLatin1String("height")).toInt(), 240);
    EXPECT_EQ(video.value(QLatin1String("r_frame_rate")).toString(), QStringLiteral("30/1"));
    EXPECT_EQ(audio.value(QLatin1String("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(audio.value(QLatin1String("sample_rate")).toString(), QStringLiteral("48000"));
    // ffprobe reports the duration as text. The margin of 0.05 s leaves room for the sound, which
    // AAC stores in blocks of fixed length and so need not end exactly at 2.0 s.
    EXPECT_NEAR(info.value(QLatin1String("format")).toObject().value(QLatin1String("duration")).toString().toDouble(),
        2.0, 0.05);
    EXPECT_EQ(frameCount(target), 60);

    // The box names are searched in the raw bytes. With the moov index ahead of the mdat media
    // data, a player can start before it has read the whole file.
    const QByteArray bytes = readFile(target);
    ASSERT_GT(bytes.indexOf("mdat"), 0);
    EXPECT_LT(bytes.indexOf("moov"), bytes.indexOf("mdat"));

    expectNear(centre(videoFrame(target, 15, 320, 240)), 255, 0, 0, "first clip");
    expectNear(centre(videoFrame(target, 45, 320, 240)), 0, 0, 255, "second clip");
    EXPECT_EQ(files(), QStringList{QStringLiteral("cut.mp4")});

    // The same target a second time: the finished file now blocks the export, and the refusal adds
    // nothing to the folder.
    EXPECT_EQ(exportTo(twoClips(), target), QStringLiteral("目标文件已存在，请选择新的文件名。"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("cut.mp4")});
}

TEST_F(VideoExportTest, ADisabledClipKeepsItsStretchInBlack)
{
    Project project = twoClips();
    // The second clip covers 1 s to 2 s. Disabling it must not shorten the result, so the count
    // stays at 60 and frame 45 shows the empty black canvas.
    project.clips[1].enabled = false;
    const QString target = in(QStringLiteral("disabled.mkv"));
    ASSERT_EQ(exportTo(project, target), QString());
    EXPECT_EQ(frameCount(target), 60);
    expectNear(centre(videoFrame(target, 15, 320, 240)), 255, 0, 0, "shown clip");
    expectNear(centre(videoFrame(target, 45, 320, 240)), 0, 0, 0, "disabled clip");
    EXPECT_EQ(files(), QStringList{QStringLiteral("disabled.mkv")});
}

TEST_F(VideoExportTest, GifHasTheScaledSizeTheRateAnEndlessLoopAndNoSound)
{
    // The capital extension checks that the format is recognised whatever its case.
    const QString target = in(QStringLiteral("Loop.GIF"));
    ASSERT_EQ(exportTo(twoClips(), target, {{QStringLiteral("videoHeight"), 360}, {QStringLiteral("frameRate"), 25}}),
        QString());
    const QJsonArray streams = probe(target).value(QLatin1String("streams")).toArray();
    ASSERT_EQ(streams.size(), 1);
    const QJsonObject video = streams.at(0).toObject();
    EXPECT_EQ(video.value(QLatin1String("codec_name")).toString(), QStringLiteral("gif"));
    // The width follows from the canvas shape: 320 × 360 / 240 = 480. The frame count further down
    // follows from the rate in the same way: 2 s × 25 = 50.
    EXPECT_EQ(video.value(QLatin1String("width")).toInt(), 480);
    EXPECT_EQ(video.value(QLatin1String("height")).toInt(), 360);
    EXPECT_EQ(video.value(QLatin1String("avg_frame_rate")).toString(), QStringLiteral("25/1"));
    EXPECT_EQ(frameCount(target), 50);
    // The application extension with loop count 0: play for ever.
    EXPECT_GE(readFile(target).indexOf(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 16)), 0);
}

TEST_F(VideoExportTest, RefusalsComeInTheirOrderWithTheirMessages)
{
    const QString invalid = QStringLiteral("导出配置无效");
    const QString format = QStringLiteral("请选择有效的导出目录和格式。");
    struct Row {
        const char* reason;
        QVariantMap options;
        QString target;
        QString message;
    };
    const QString mp4 = in(QStringLiteral("a.mp4"));
    // A row spoils one thing and leaves the rest of the request usable, so its message can be put
    // down to that one value. Several values sit just past a limit, such as 121 for the rate and
    // 200001 for the bitrate.
    const Row rows[] = {
        {"rateZero", {{QStringLiteral("frameRate"), 0}}, mp4, invalid},
        {"rateNaN", {{QStringLiteral("frameRate"), qQNaN()}}, mp4, invalid},
        {"rateAbove120", {{QStringLiteral("frameRate"), 121}}, mp4, invalid},
        {"heightNotListed", {{QStringLiteral("videoHeight"), 1000}}, mp4, invalid},
        {"negativeBitrate", {{QStringLiteral("videoBitrate"), -1}}, mp4, invalid},
        {"bitrateTooHigh", {{QStringLiteral("videoBitrate"), 200001}}, mp4, invalid},
        {"otherCodec", {{QStringLiteral("videoCodec"), QStringLiteral("vp9")}}, mp4, invalid},
        {"audioRateNotListed", {{QStringLiteral("videoAudioRate"), 11025}}, mp4, invalid},
        {"audioBitrateAboveTheRate",
            {{QStringLiteral("videoAudioRate"), 22050}, {QStringLiteral("videoAudioBitrate"), 512}}, mp4, invalid},
        {"webm", {}, in(QStringLiteral("a.webm")), format},
        {"missingFolder", {}, in(QStringLiteral("missing/a.mp4")), format},
        {"sourceUnderItsOwnName", {}, red, QStringLiteral("目标文件已存在，请选择新的文件名。")},
    };
    for (const Row& row : rows) {
        // A new job and spy per row keep one refusal's message out of the next row's list.
        ExportJob job;
        ExportJobSpy spy(job);
        EXPECT_FALSE(job.start(twoClips(), row.target, exportRequestOf(row.options))) << row.reason;
        // The message is compared without running the event loop, so it has to arrive before
        // start() returns.
        EXPECT_EQ(spy.failures, QStringList{row.message}) << row.reason;
        EXPECT_FALSE(job.running()) << row.reason;
    }
    EXPECT_TRUE(files().isEmpty());

    Project empty = twoClips();
    empty.clips.clear();
    // This job is started twice, which also shows that a refusal leaves it ready for another
    // start().
    ExportJob job;
    ExportJobSpy spy(job);
    EXPECT_FALSE(job.start(empty, mp4, {}));
    EXPECT_EQ(spy.failures, QStringList{QStringLiteral("请先加载有效视频，并在时间线上保留至少一个片段。")});

    Project missing = twoClips();
    missing.assets[1].path = in(QStringLiteral("gone.mp4"));
    // The first message is dropped so that the list holds just the answer to the second start().
    spy.failures.clear();
    EXPECT_FALSE(job.start(missing, mp4, {}));
    EXPECT_EQ(spy.failures, QStringList{QStringLiteral("找不到素材：") + in(QStringLiteral("gone.mp4"))});
}

TEST_F(VideoExportTest, TheAudioBitrateMayReachTwelveTimesTheRate)
{
    // The script writes one byte and succeeds, so the outcome depends on the option check and not
    // on an encoder. Twelve times 22050 is 264600, so 256 thousand bits per second fits below it,
    // while the 512 in the refusal table does not.
    FakeFfmpeg ffmpeg("printf 'x' > \"$out\"");
    ExportJob job;
    ExportJobSpy spy(job);
    EXPECT_TRUE(job.start(twoClips(), in(QStringLiteral("Clip.MP4")),
        exportRequestOf({{QStringLiteral("videoAudioRate"), 22050}, {QStringLiteral("videoAudioBitrate"), 256}})));
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.completedPaths, QStringList{in(QStringLiteral("Clip.MP4"))});
}

TEST_F(VideoExportTest, ASecondStartWhileOneRunsIsRefusedSilently)
{
    // The one-second sleep keeps the first export running while the second start() is tried.
    FakeFfmpeg ffmpeg("sleep 1; printf 'x' > \"$out\"");
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(twoClips(), in(QStringLiteral("one.mp4")), {}));
    EXPECT_FALSE(job.start(twoClips(), in(QStringLiteral("two.mp4")), {}));
    EXPECT_TRUE(spy.failures.isEmpty());
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.completedPaths, QStringList{in(QStringLiteral("one.mp4"))});
}

// The hardware encoder fails; the one retry runs the software command and succeeds.
TEST_F(VideoExportTest, AFailingHardwareEncoderIsRetriedInSoftware)
{
    const QString log = in(QStringLiteral("arguments.log"));
    // The script appends its arguments as one line per run, then exits with 1 if they name
    // h264_qsv, before writing any output. A run without that name writes a byte and succeeds.
    FakeFfmpeg ffmpeg(
        "echo \"$*\" >> '" + log.toLocal8Bit() + "'\ncase \"$*\" in *h264_qsv*) exit 1;; esac\nprintf 'x' > \"$out\"");
    ExportRequest request;
    request.encoder = {true, QStringLiteral("h264_qsv")};
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(twoClips(), in(QStringLiteral("hw.mp4")), request));
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.completedPaths, QStringList{in(QStringLiteral("hw.mp4"))});
    EXPECT_EQ(ffmpeg.startCount(), 2);
    const QList<QByteArray> runs = readFile(log).split('\n');
    // The newline after the last run leaves an empty entry at the end of the split list, so the
    // size is checked as a minimum.
    ASSERT_GE(runs.size(), 2);
    EXPECT_TRUE(runs.at(0).contains("-c:v h264_qsv -global_quality 18 -c:a aac"));
    // The quality option has to change with the encoder: -global_quality for the hardware run,
    // -crf for the software one.
    EXPECT_FALSE(runs.at(0).contains("-crf"));
    EXPECT_TRUE(runs.at(1).contains("-c:v libx264 -threads 4 -preset veryfast -crf 20 -c:a aac"));
}

TEST_F(VideoExportTest, CancelDuringEncodingLeavesNoFile)
{
    Project project = twoClips();
    // Long enough that the cancel lands while ffmpeg encodes.
    for (int i = 0; i < 40; ++i)
        project.clips << mainClip(QStringLiteral("red"), 0, 2000, -1);
    ExportJob job;
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(project, in(QStringLiteral("long.mp4")), {}));
    // The appearance of a file in the target folder is the sign that ffmpeg has begun to write.
    // qWaitFor() keeps the event loop running, which the job needs to get that far.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files().isEmpty(); }, 60000));
    job.cancel();
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.cancellations, 1);
    EXPECT_TRUE(spy.failures.isEmpty());
    EXPECT_FALSE(job.running());
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

} // namespace
