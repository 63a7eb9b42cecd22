#include "ToolRun.h"
#include "model/settings/MediaRange.h"
#include "model/settings/Speed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// Whether a tool run succeeded; a failure fails the test with what the tool wrote.
bool ran(const ToolRun& run)
{
    if (!run.succeeded())
        ADD_FAILURE() << "the tool failed: " << run.errors.toStdString();
    return run.succeeded();
}

double probedDuration(const QString& file)
{
    const ToolRun run
        = runFfprobe({"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file});
    if (!ran(run))
        return -1;
    return run.output.trimmed().toDouble();
}

// The filter texts must drive a real ffmpeg: the curve retimes picture and
// sound to the map's output length. The texts go through a script file, as
// callers must hand them over.
TEST(MediaRangeFfmpeg, CurveRetimesATestClip)
{
    if (platform::ffmpegExecutable().isEmpty())
        GTEST_SKIP() << "ffmpeg not found";
    ASSERT_FALSE(ffprobeProgram().isEmpty());
    const QDir scratch(qEnvironmentVariable("TESK_TEST_TMP", QDir::tempPath()));
    const QString source = scratch.filePath("source.mkv");
    ASSERT_TRUE(ran(runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25:duration=2", "-f",
        "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "mpeg4", "-c:a", "pcm_s16le",
        "-shortest", source})));

    QJsonObject timing{{"preset", "flashOut"}, {"nodes", speedPreset("flashOut")}, {"pitchFollow", true},
        {"live", true}, {"sourceIn", 0}, {"sourceOut", 2000}};
    const int64_t outputMs = speedDuration(2000, timing); // 1313 ms
    const MediaRange range = mediaRange(0, outputMs, false, timing);
    ASSERT_NEAR(double(range.durationMs), 2000, 2);
    ASSERT_FALSE(range.reversed);

    const QString script = scratch.filePath("graph.txt");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[0:v]" + range.videoFilter + "null[v];[0:a]" + range.audioFilter + "anull[a]").toUtf8());
    }
    const QString video = scratch.filePath("video.mkv");
    const QString audio = scratch.filePath("audio.wav");
    ASSERT_TRUE(ran(runFfmpeg({"-v", "error", "-y", "-protocol_whitelist", "file", "-ss", "0", "-t", "2", "-i", source,
        "-filter_complex_script", script, "-map", "[v]", "-c:v", "mpeg4", video, "-map", "[a]", "-c:a", "pcm_s16le",
        audio})));

    const double expected = double(outputMs) / 1000;
    EXPECT_NEAR(probedDuration(video), expected, 0.1);
    EXPECT_NEAR(probedDuration(audio), expected, 0.1);
}

} // namespace
