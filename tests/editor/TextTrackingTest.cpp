/*
 * Checks the tracking analysis at three depths: the mapping from source pixels to the canvas, the
 * ffmpeg arguments and filters for decoding, and whole runs of analyze. The runs use a video whose
 * patch moves by a known formula, so patchAt gives the true position and expectFollowed can
 * measure the samples against it. Retimed and reversed clips reuse that check with another
 * function from clip time to source time. Refusals come back as text in the result; an interrupted
 * run comes back with neither text nor samples.
 */
#include "editor/Text/TextTracking.h"
#include "../support/ScopedEnvironment.h"
#include "../support/TestProject.h"
#include "../support/ToolRun.h"
#include "model/settings/Speed.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineF>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tesk {
namespace {

using tracking::analyze;
using tracking::mapping;
using tracking::Result;

// In the runs the picture and the canvas both have this size, so one source pixel is one canvas
// pixel and shifts compare directly with patchAt.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr qint64 kLengthMs = 3000;

// Where the patch's top-left corner is at source time `seconds`: it moves right and down.
QPointF patchAt(double seconds)
{
    // Must agree with the overlay expression in movingPatch, as the tests take it for the truth.
    // At 1.5 s it gives (160, 110).
    return {100 + 40 * seconds, 80 + 20 * seconds};
}

// Three seconds of a 64 × 64 test pattern moving over a flat grey picture as patchAt says.
QString movingPatch(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("patch.mkv"));
    // FFV1 is lossless, so no coding error adds to the measured one.
    const test::ToolRun run = test::runTool(platform::ffmpegExecutable(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=0x505050:s=320x240:r=30:d=3"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=s=64x64:r=30:d=3"), QStringLiteral("-filter_complex"),
            QStringLiteral("[0][1]overlay=x='100+40*t':y='80+20*t':shortest=1"), QStringLiteral("-c:v"),
            QStringLiteral("ffv1"), path});
    EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
    return path;
}

Asset patchAsset(const QString& path)
{
    return test::TestAsset(QStringLiteral("patch"), path).lasting(kLengthMs).picture(kWidth, kHeight).rate(30);
}

TextClip title(qint64 start, qint64 duration)
{
    TextClip text;
    text.id = QStringLiteral("title");
    text.text = QStringLiteral("跟着走");
    text.startMs = start;
    text.durationMs = duration;
    text.enabled = true;
    return text;
}

// The canvas region around the patch at source time `seconds`, on a canvas the asset's size.
QRectF regionAt(double seconds)
{
    // At 1.5 s this is x = 160 / 320 = 0.5 and y = 110 / 240, about 0.458, with a width of 0.2.
    const QPointF corner = patchAt(seconds);
    return {corner.x() / kWidth, corner.y() / kHeight, 64.0 / kWidth, 64.0 / kHeight};
}

// Parallel lists: one index is the same sample in all three.
struct Samples {
    QList<qint64> times;
    QList<QPointF> shifts;
    QList<double> sizes;
};

Samples samplesOf(const Result& result)
{
    Samples samples;
    for (const QJsonValue& value : result.samples) {
        const QJsonArray sample = value.toArray();
        // A sample is time, x shift, y shift and size, in that order.
        EXPECT_EQ(sample.size(), 4);
        samples.times.append(sample.at(0).toInteger());
        samples.shifts.append({sample.at(1).toDouble(), sample.at(2).toDouble()});
        samples.sizes.append(sample.at(3).toDouble());
    }
    return samples;
}

// A patch fixture made once for the suite.
class TextTrackingRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        source = movingPatch(*folder);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static inline QTemporaryDir* folder = nullptr;
    static inline QString source;
};

// A 640 × 360 picture fits the 1920 × 1080 canvas at factor 3. In the quarter turn the top-left
// corner lies (-960, -540) from the centre; turned clockwise that is (540, -960), which from (960,
// 540) lands on (1500, -420).
TEST(TextTrackingMapping, MapsSourcePixelsOntoTheCanvasAndBack)
{
    const Asset asset = test::TestAsset(QStringLiteral("a"), QStringLiteral("/a.mp4")).picture(640, 360);
    const auto transformed = [](const std::function<void(ClipTransform&)>& edit) {
        Clip clip = makeClip(QStringLiteral("a"), 500, 4500);
        edit(clip.transform);
        return clip;
    };
    const struct {
        const char* why;
        Clip clip;
        qint64 time;
        // Where the source's top-left and top-right corners land on a 1920 × 1080 canvas.
        QPointF topLeft;
        QPointF topRight;
    } rows[] = {
        {"fitted and centred", transformed([](ClipTransform&) {}), 0, {0, 0}, {1920, 0}},
        {"moved", transformed([](ClipTransform& t) { t.x = 100, t.y = -50; }), 0, {100, -50}, {2020, -50}},
        {"mirrored", transformed([](ClipTransform& t) { t.mirror = true; }), 0, {1920, 0}, {0, 0}},
        {"a quarter turn", transformed([](ClipTransform& t) { t.rotation = 90; }), 0, {1500, -420}, {1500, 1500}},
        {"scale keyframed, halfway", transformed([](ClipTransform& t) {
             // Keys are in source time: the clip begins at 500, so clip time 1000 is source time
             // 1500, halfway between the keys, and the scale is 2. The picture is then 3840 × 2160
             // around (960, 540), with its left edge at 960 - 1920 = -960.
             t.visual.insert(QStringLiteral("keys"),
                 QJsonObject{{QStringLiteral("scaleX"),
                                 QJsonArray{QJsonObject{{"time", 500}, {"value", 1}},
                                     QJsonObject{{"time", 2500}, {"value", 3}}}},
                     {QStringLiteral("scaleY"),
                         QJsonArray{
                             QJsonObject{{"time", 500}, {"value", 1}}, QJsonObject{{"time", 2500}, {"value", 3}}}}});
         }),
            1000, {-960, -540}, {2880, -540}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const QTransform t = mapping(asset, row.clip, row.time, 1920, 1080);
        const QPointF topLeft = t.map(QPointF(0, 0));
        const QPointF topRight = t.map(QPointF(640, 0));
        EXPECT_NEAR(topLeft.x(), row.topLeft.x(), 1e-6);
        EXPECT_NEAR(topLeft.y(), row.topLeft.y(), 1e-6);
        EXPECT_NEAR(topRight.x(), row.topRight.x(), 1e-6);
        EXPECT_NEAR(topRight.y(), row.topRight.y(), 1e-6);
        bool invertible = false;
        const QTransform back = t.inverted(&invertible);
        ASSERT_TRUE(invertible);
        for (const QPointF p : {QPointF(0, 0), QPointF(123.5, 300), QPointF(640, 360)}) {
            const QPointF again = back.map(t.map(p));
            EXPECT_NEAR(again.x(), p.x(), 1e-6);
            EXPECT_NEAR(again.y(), p.y(), 1e-6);
        }
    }
}

TEST(TextTrackingDecoder, JoinsTheRetimingFilterWithSingleCommasAndShrinksBeforeReversing)
{
    const Asset asset = test::TestAsset(QStringLiteral("a"), QStringLiteral("/a.mp4")).picture(1920, 1080).rate(25);
    Clip clip = makeClip(QStringLiteral("a"), 0, 2000);
    const TextClip text = title(0, 2000);

    const tracking::Decoder plain = tracking::decoder(asset, clip, 0, text, 1000, tracking::Both);
    EXPECT_EQ(plain.span.size, QSize(224, 126));
    EXPECT_EQ(plain.span.rate, 25.0);
    // After the trim, setpts makes the times restart at zero. Frames that fps drops are never
    // scaled, as scale comes after it.
    EXPECT_EQ(plain.span.filter(),
        QStringLiteral("trim=start=0.000:end=2.000,setpts=PTS-STARTPTS,fps=25.00000000,"
                       "scale=224:126:flags=area,format=gray"));

    clip.timing = speedDefaults();
    // 4000 ms of source at rate 2 fill the clip's 2000 ms.
    clip.timing.insert(QStringLiteral("live"), true);
    clip.timing.insert(QStringLiteral("sourceIn"), 0);
    clip.timing.insert(QStringLiteral("sourceOut"), 4000);
    clip.timing.insert(QStringLiteral("rate"), 2);
    clip.reversed = true;
    const tracking::Decoder retimed = tracking::decoder(asset, clip, 0, text, 1000, tracking::Both);
    // An empty piece among the joined filters would show up as a double comma.
    EXPECT_FALSE(retimed.span.filter().contains(QStringLiteral(",,"))) << retimed.span.filter().toStdString();
    // The reverse filter holds the whole stretch in memory. A grey frame of 224 × 126 takes 28,224
    // bytes, where one of 1920 × 1080 would take about two million.
    EXPECT_TRUE(
        retimed.span.filter().startsWith(QStringLiteral("scale=224:126:flags=area,format=gray,reverse,setpts=")))
        << retimed.span.filter().toStdString();
    // With fps last, the rate counts frames after the retiming.
    EXPECT_TRUE(retimed.span.filter().endsWith(QStringLiteral("fps=25.00000000")))
        << retimed.span.filter().toStdString();

    platform::FrameSpan span = retimed.span;
    span.path = QStringLiteral("/a.mp4");
    const QStringList arguments = span.arguments(QStringLiteral("/f"));
    const qsizetype input = arguments.indexOf(QStringLiteral("-i"));
    ASSERT_GT(input, 1);
    // An ffmpeg input option applies to the input that follows it, so the whitelist has to stand
    // before -i.
    EXPECT_EQ(arguments.mid(input - 2, 3), (QStringList{"-protocol_whitelist", "file", "-i"}));
    const qsizetype script = arguments.indexOf(QStringLiteral("-filter_script:v"));
    ASSERT_GT(script, input) << "the script filters the decoded frames";
    EXPECT_EQ(arguments.value(script + 1), QStringLiteral("/f"));
    EXPECT_FALSE(arguments.contains(QStringLiteral("-vf")));
}

TEST(TextTrackingDecoder, CapsTheFrameRateSoThatARunStaysNearItsFrameBudget)
{
    const Asset asset = test::TestAsset(QStringLiteral("a"), QStringLiteral("/a.mp4")).picture(640, 480).rate(60);
    const Clip clip = makeClip(QStringLiteral("a"), 0, 100000);
    // The expected rate here is the lower of 30 and 508000 divided by the text's length in ms. For
    // 10 s that would be 50.8, so 30 holds; for 60 s it is about 8.47, which makes some 508
    // frames. The clip's own 100 s do not count.
    EXPECT_EQ(tracking::decoder(asset, clip, 0, title(0, 10000), 0, tracking::Both).span.rate, 30.0);
    EXPECT_NEAR(
        tracking::decoder(asset, clip, 0, title(0, 60000), 0, tracking::Both).span.rate, 508000.0 / 60000, 1e-9);
    Asset unknown = asset;
    // NaN compares false with any number, so an ordinary limit could let it through; the expected
    // fallback is 30.
    unknown.frameRate = std::nan("");
    EXPECT_EQ(tracking::decoder(unknown, clip, 0, title(0, 1000), 0, tracking::Both).span.rate, 30.0);
}

TEST_F(TextTrackingRun, RefusesWhatCannotBeTracked)
{
    const Asset asset = patchAsset(source);
    const Clip clip = makeClip(QStringLiteral("patch"), 0, kLengthMs);
    Clip flattened = clip;
    flattened.transform.scaleY = 0;
    const QString ffmpeg = platform::ffmpegExecutable();
    // At playhead 2999 nothing lies later, since that is the last time a sample may have. The
    // sliver starts at 0.999, so 0.001 × 320 = 0.32 pixels of it are on the picture.
    const struct {
        const char* why;
        Asset asset;
        Clip clip;
        qint64 playhead;
        QRectF rect;
        int direction;
        QString ffmpeg;
        QString error;
    } rows[] = {
        {"a span of one millisecond later", asset, clip, kLengthMs - 1, regionAt(1.5), tracking::Later, ffmpeg,
            QStringLiteral("当前方向没有可跟踪的画面")},
        {"too few lines",
            test::TestAsset(QStringLiteral("patch"), source).lasting(kLengthMs).picture(2000, 40).rate(30), clip, 1500,
            regionAt(1.5), tracking::Both, ffmpeg, QStringLiteral("素材分辨率不足以跟踪")},
        {"a region off the picture", asset, clip, 1500, QRectF(0, 0, 1, 1).translated(1.2, 0), tracking::Both, ffmpeg,
            QStringLiteral("请在视频画面内选择跟踪区域")},
        {"a sliver at the edge", asset, clip, 1500, QRectF(0.999, 0.2, 0.2, 0.2), tracking::Both, ffmpeg,
            QStringLiteral("请在视频画面内选择跟踪区域")},
        {"a picture squashed flat", asset, flattened, 1500, regionAt(1.5), tracking::Both, ffmpeg,
            QStringLiteral("跟踪对象的画面变换无效")},
        {"no ffmpeg", asset, clip, 1500, regionAt(1.5), tracking::Both, QStringLiteral("/nonexistent/ffmpeg"),
            QStringLiteral("无法启动跟踪解码器")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        Result result;
        analyze(result, row.ffmpeg, row.asset, row.clip, 0, title(0, kLengthMs), row.playhead, row.rect, row.direction,
            kWidth, kHeight);
        EXPECT_EQ(result.error, row.error);
        EXPECT_TRUE(result.samples.isEmpty());
    }
}

// Runs the analysis of `clip` from `playhead` and checks every sample against the patch's true
// motion: `sourceSeconds` gives the source time shown at a clip time.
void expectFollowed(const QString& source, const Clip& clip, qint64 playhead, int direction,
    const std::function<double(qint64)>& sourceSeconds)
{
    const Asset asset = patchAsset(source);
    // The text covers exactly the clip's stretch, so text time and clip time are the same.
    const TextClip text = title(0, clip.outMs - clip.inMs);
    Result result;
    analyze(result, platform::ffmpegExecutable(), asset, clip, 0, text, playhead, regionAt(sourceSeconds(playhead)),
        direction, kWidth, kHeight);
    // A failed ASSERT leaves just this helper; the calling test goes on, for example with its next
    // direction.
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const Samples samples = samplesOf(result);
    ASSERT_GT(samples.times.size(), 10);
    // Shifts are measured from the playhead, so it must be a sample itself.
    EXPECT_TRUE(samples.times.contains(playhead));
    const QPointF reference = patchAt(sourceSeconds(playhead));
    double worst = 0;
    for (qsizetype i = 0; i < samples.times.size(); ++i) {
        const qint64 t = samples.times.at(i);
        // The -1 lets the first sample be at 0; after that the times must rise strictly.
        EXPECT_GT(t, i > 0 ? samples.times.at(i - 1) : -1);
        EXPECT_LE(t, text.durationMs - 1);
        EXPECT_GE(t, direction == tracking::Later ? playhead : 0);
        EXPECT_LE(t, direction == tracking::Earlier ? playhead : text.durationMs);
        // In a clip at normal speed with the playhead at 1500 ms, the patch should have moved by
        // (20, 10) at 2000 ms.
        const QPointF truth = patchAt(sourceSeconds(t)) - reference;
        worst = std::max(worst, QLineF(samples.shifts.at(i), truth).length());
        EXPECT_NEAR(samples.sizes.at(i), 1.0, 0.05);
    }
    EXPECT_LT(worst, 2.5) << "the farthest sample is off by " << worst << " pixels";
    // The text's anchor (centred, 88 % down) as seen from the region's centre at the playhead.
    const QPointF centre = reference + QPointF(32, 32);
    // With source time 1.5 s at the playhead, the centre is (192, 142), so the offsets are 160 -
    // 192 = -32 and 211.2 - 142 = 69.2.
    EXPECT_NEAR(result.offsetX, 0.5 * kWidth - centre.x(), 1.5);
    EXPECT_NEAR(result.offsetY, 0.88 * kHeight - centre.y(), 1.5);
    // The analysis itself stops at 0.99 and does not report the last step to 1.
    EXPECT_DOUBLE_EQ(result.progress.load(), 0.99);
}

TEST_F(TextTrackingRun, FollowsTheMovingPatchInEveryDirection)
{
    const Clip clip = makeClip(QStringLiteral("patch"), 0, kLengthMs);
    const auto same = [](qint64 t) { return t / 1000.0; };
    for (const int direction : {tracking::Both, tracking::Later, tracking::Earlier}) {
        SCOPED_TRACE(direction);
        expectFollowed(source, clip, 1500, direction, same);
    }
}

TEST_F(TextTrackingRun, FollowsTheMovingPatchOfARetimedClip)
{
    Clip fast = makeClip(QStringLiteral("patch"), 0, 1500);
    fast.timing = speedDefaults();
    fast.timing.insert(QStringLiteral("live"), true);
    fast.timing.insert(QStringLiteral("sourceIn"), 0);
    fast.timing.insert(QStringLiteral("sourceOut"), kLengthMs);
    fast.timing.insert(QStringLiteral("rate"), 2);
    // Rate 2 halves 3000 ms to 1500, which has to match the out point given to makeClip.
    ASSERT_EQ(speedDuration(kLengthMs, fast.timing), 1500);
    // Clip time 700 shows source time 1400, and in clip time the patch moves right at 80 pixels a
    // second.
    expectFollowed(source, fast, 700, tracking::Both,
        [&fast](qint64 t) { return speedSourceTime(kLengthMs, fast.timing, double(t)) / 1000.0; });
}

TEST_F(TextTrackingRun, FollowsTheMovingPatchOfAReversedClip)
{
    Clip backwards = makeClip(QStringLiteral("patch"), 0, kLengthMs);
    backwards.reversed = true;
    // Clip time 1200 shows source time 1800, and samples after the playhead move left and up.
    expectFollowed(source, backwards, 1200, tracking::Both, [](qint64 t) { return (kLengthMs - t) / 1000.0; });
}

TEST_F(TextTrackingRun, AnInterruptedRunEndsWithoutAResultOrALeftoverFile)
{
    QTemporaryDir tools;
    // A decoder that never delivers anything: only the interruption can end the run.
    const QString stall = tools.filePath(QStringLiteral("stall"));
    {
        // The enclosing block closes the script before it is run, as Linux refuses to execute a
        // file that is open for writing.
        QFile file(stall);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // With exec, sleep takes the shell's place, so killing the process leaves no child behind.
        file.write("#!/bin/sh\nexec sleep 600\n");
    }
    ASSERT_TRUE(QFile::setPermissions(stall, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTemporaryDir temporary;
    // Qt takes its temporary folder from TMPDIR on Unix, so a file that the run leaves behind ends
    // up here. The script lies in another folder and does not count.
    const test::ScopedEnvironment scratch("TMPDIR", temporary.path().toLocal8Bit());
    for (const QString& ffmpeg : {stall, platform::ffmpegExecutable()}) {
        SCOPED_TRACE(ffmpeg.toStdString());
        Result result;
        std::atomic<bool> reading = false;
        QThread* worker = QThread::create([&] {
            reading = true;
            analyze(result, ffmpeg, patchAsset(source), makeClip(QStringLiteral("patch"), 0, kLengthMs), 0,
                title(0, kLengthMs), 1500, regionAt(1.5), tracking::Both, kWidth, kHeight);
        });
        worker->start();
        // Waits until the worker has begun, so that the interruption reaches a running thread.
        while (!reading)
            QThread::yieldCurrentThread();
        worker->requestInterruption();
        worker->wait();
        delete worker;
        EXPECT_TRUE(result.samples.isEmpty());
        // An interruption is not a failure, so it must not leave an error text.
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

} // namespace
} // namespace tesk
