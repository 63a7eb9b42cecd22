/*
 * Runs `trackCutout` on a clip whose motion is known beforehand and checks the motions it returns,
 * the strokes it rewrites, its progress reports and its cleaning up. The fixture has the real
 * decoder build a short video of a textured square that moves as `squareAt` says, so tracked
 * points can be compared with computed ones. For failures and cancelling, a shell script takes the
 * decoder's place through `TESK_FFMPEG`, which must be set before `platform::ffmpegExecutable()`
 * is asked. Geometry, rate and signature are checked separately without decoding.
 */
#include "render/CutoutTracker.h"

#include "platform/FfmpegLocator.h"
#include "render/CutoutStrokes.h"
#include "render/CutoutWarp.h"

#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "TrackingPictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>

using namespace tesk;
using namespace tesk::testing;

namespace {

// The frame is small enough for the tracker to keep its size, so one decoded grey frame is 320 *
// 240 = 76800 bytes.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kSide = 64;

// Where the textured square's top-left corner is at a source time: from (80, 80) it moves two
// pixels to the right and one down in every frame of 40 ms.
QPointF squareAt(qint64 ms)
{
    // At 400 ms this gives (100, 90), at 1000 ms (130, 105) and at 2000 ms (180, 130), so the 64
    // pixel square stays within the frame throughout.
    return {80 + 2.0 * double(ms) / 40.0, 80 + double(ms) / 40.0};
}

QJsonArray point(double x, double y)
{
    // Takes pixels and stores fractions of the frame; `pixelsOf` goes the other way.
    return QJsonArray{x / kWidth, y / kHeight};
}

// A stroke across the middle of the square as it stands at `referenceMs`.
QJsonObject strokeOverSquare(qint64 referenceMs, bool erase = false)
{
    // Size 10 is a 24 pixel brush on this frame. With its ends 14 pixels from the square's sides,
    // the stroke stays on the texture and off the plain grey.
    const QPointF at = squareAt(referenceMs);
    QJsonObject stroke{
        {"points", QJsonArray{point(at.x() + 14, at.y() + 32), point(at.x() + 50, at.y() + 32)}},
        {"size", 10},
        {"erase", erase},
        {"smart", false},
    };
    // A negative argument leaves the key out, so the stroke takes the reference time given to
    // `trackCutout`.
    if (referenceMs >= 0)
        stroke.insert("referenceTime", referenceMs);
    return stroke;
}

class CutoutTracker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without its folder.
        ASSERT_TRUE(m_folder.isValid());
        // The tracker's own temporary folder goes here, so the test can see it is removed.
        QDir().mkpath(temporaries());
        m_tmp = std::make_unique<test::ScopedEnvironment>("TMPDIR", temporaries().toUtf8());
    }

    QString temporaries() const { return m_folder.filePath("tmp"); }
    QStringList leftovers() const { return QDir(temporaries()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Two seconds at 25 frames per second of the textured square sliding over grey.
    Asset clipAsset()
    {
        const QString texture = m_folder.filePath("texture.png");
        const TexturedSquare square(QSize(kSide, kSide), QRectF(0, 0, kSide, kSide), 21);
        const QByteArray bytes = square.frame({});
        // The picture only points into `bytes`, which must outlive it, and the row length is given
        // because the rows have no padding. `copy()` makes a picture with its own pixels for
        // saving.
        QImage picture(
            reinterpret_cast<const uchar*>(bytes.constData()), kSide, kSide, kSide, QImage::Format_Grayscale8);
        EXPECT_TRUE(picture.copy().save(texture));
        const QString path = m_folder.filePath("square.mkv");
        // Frame n is shown at 40n ms, so the overlay expressions agree with `squareAt`. The looped
        // texture never ends by itself; `shortest=1` stops with the two second background. Full
        // chroma resolution lets the square sit on odd pixels, and the lossless codec keeps the
        // texture as drawn.
        const test::ToolRun run = test::runFfmpeg({"-v", "error", "-f", "lavfi", "-i",
            QString("color=c=gray:s=%1x%2:r=25:d=2").arg(kWidth).arg(kHeight), "-loop", "1", "-framerate", "25", "-i",
            texture, "-filter_complex", "[0][1]overlay=x='80+2*n':y='80+n':shortest=1:format=yuv444,format=yuv444p",
            "-c:v", "ffv1", "-y", path});
        EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
        Asset asset;
        // The id matches the `assetId` that `rangeClip` sets.
        asset.id = "square";
        asset.path = path;
        asset.durationMs = 2000;
        asset.width = kWidth;
        asset.height = kHeight;
        asset.frameRate = 25;
        return asset;
    }

    // A stand-in decoder: a shell script run through TESK_FFMPEG.
    QString fakeDecoder(const QByteArray& body)
    {
        // Each call overwrites the same script, so only the latest body is in force within a test.
        const QString path = m_folder.filePath("fake-ffmpeg");
        test::writeFile(path, "#!/bin/sh\n" + body + "\n");
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QString folderPath(const QString& name) const { return m_folder.filePath(name); }

    // Members are destroyed in reverse order, so `m_tmp` goes before the folder it points at is
    // removed.
    QTemporaryDir m_folder;
    std::unique_ptr<test::ScopedEnvironment> m_tmp;
};

Clip rangeClip(qint64 inMs, qint64 outMs)
{
    Clip clip;
    clip.id = "clip";
    clip.assetId = "square";
    // The end is not part of the range: 400 to 2000 at 40 ms a frame gives 40 frames, the last at
    // 1960.
    clip.inMs = inMs;
    clip.outMs = outMs;
    return clip;
}

QPointF pixelsOf(const QJsonValue& value)
{
    const QJsonArray p = value.toArray();
    return {p.at(0).toDouble() * kWidth, p.at(1).toDouble() * kHeight};
}

// The box of an alpha picture's pixels of 128 or more.
QRect coveredBox(const QImage& alpha)
{
    // Starts as a null rectangle, which takes on the first covered pixel when united with it and
    // is returned as it is if nothing is covered.
    QRect box;
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x) {
            if (alpha.constScanLine(y)[x] >= 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool processGone(qint64 pid)
{
    // Signal 0 sends nothing and only asks whether the process exists. A child that ended but was
    // not waited for still exists, so this also requires it to be reaped. The test for a positive
    // number matters because unreadable text turns into 0, which `kill` takes as the caller's own
    // process group.
    return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

const auto never = [] { return false; };
const auto ignore = [](double) {};

TEST_F(CutoutTracker, FollowsTheSquareOverTheClipsRange)
{
    const Asset asset = clipAsset();
    const Clip clip = rangeClip(400, 2000);
    // Two strokes name 1000 ms themselves; the third has no time and takes the 1000 passed below.
    // An erasing stroke joins the group like the others.
    QJsonArray strokes{strokeOverSquare(1000), strokeOverSquare(1000, true), strokeOverSquare(-1)};
    QList<double> reports;
    QString error;
    // `strokes` is changed in place: each entry receives its reference time and the id of its
    // motion.
    const QJsonObject record = trackCutout(
        platform::ffmpegExecutable(), asset, clip, 1000, strokes, never, [&](double p) { reports.append(p); }, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    // The three strokes share one reference time and so one motion.
    ASSERT_EQ(record.keys(), QStringList{"1000"});
    // The motion's id is the reference time written as text, the same as the key in the record.
    for (const QJsonValue& stroke : strokes) {
        EXPECT_EQ(stroke["referenceTime"].toInteger(), 1000);
        EXPECT_EQ(stroke["motionId"].toString(), "1000");
    }
    const QJsonObject motion = record["1000"].toObject();
    const QJsonArray base = motion["base"].toArray();
    const QJsonArray frames = motion["frames"].toArray();
    ASSERT_EQ(base.size(), 9);
    ASSERT_EQ(frames.size(), 40); // 1.6 s at 25 frames per second
    for (qsizetype k = 0; k < frames.size(); ++k) {
        // Times are those of the source and not of the clip, so the first is 400 and not 0.
        EXPECT_EQ(frames[k]["time"].toInteger(), 400 + 40 * k) << k;
        EXPECT_EQ(frames[k]["points"].toArray().size(), 9) << k;
    }
    EXPECT_EQ(frames[15]["points"].toArray(), base); // the frame at 1000 ms

    // The box's centre moves with the square, to within a pixel and a half.
    const QPointF centre = pixelsOf(base[4]);
    // Point 4 is the middle of the nine. The frames lie on both sides of the reference at index
    // 15, so tracking backwards and forwards is covered. Frame 0, for one, should be 30 pixels
    // left of and 15 above the base.
    for (const qsizetype k : {qsizetype(0), qsizetype(8), qsizetype(30), qsizetype(39)}) {
        const qint64 time = frames[k]["time"].toInteger();
        const QPointF want = centre + squareAt(time) - squareAt(1000);
        const QPointF got = pixelsOf(frames[k]["points"].toArray()[4]);
        EXPECT_LT(std::hypot(got.x() - want.x(), got.y() - want.y()), 1.5) << "frame " << k;
    }

    // The strokes' coverage, warped by the motion, moves with the square.
    QImage blank(kWidth, kHeight, QImage::Format_RGB32);
    blank.fill(Qt::white);
    CutoutStrokeCaches strokeCaches;
    // An empty tracking record and a time of -1 give the alpha as drawn at the reference time,
    // which is then warped by hand.
    const QImage coverage = cutoutCoverage(
        blank, readCutoutStrokes(QJsonArray{strokeOverSquare(1000)}, strokeCaches), CutoutTracking(), -1, strokeCaches);
    // From (130, 105) back to (100, 90): a shift of (-30, -15).
    const QPoint shift = (squareAt(400) - squareAt(1000)).toPoint();
    const QRect want = coveredBox(coverage).translated(shift);
    const QRect got = coveredBox(warpCutoutMask(coverage, readCutoutMotion(motion), 400));
    EXPECT_LE(std::abs(got.left() - want.left()), 2) << got.left() << " " << want.left();
    EXPECT_LE(std::abs(got.right() - want.right()), 2) << got.right() << " " << want.right();
    EXPECT_LE(std::abs(got.top() - want.top()), 2) << got.top() << " " << want.top();
    EXPECT_LE(std::abs(got.bottom() - want.bottom()), 2) << got.bottom() << " " << want.bottom();

    ASSERT_FALSE(reports.isEmpty());
    // Equal neighbours are allowed; progress may pause but must not go back.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_GT(reports.last(), 0.9);
    // The last report need not be exactly 1.
    EXPECT_LE(reports.last(), 1.0);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(CutoutTracker, ReferenceTimesAreClampedIntoTheRange)
{
    const Asset asset = clipAsset();
    // The end is excluded, so reference times may run from 400 to 1199.
    const Clip clip = rangeClip(400, 1200);
    // The points are placed for 1199, the time that 5000 is clamped to, so the stroke lies on the
    // square in the frame it is tied to.
    QJsonObject late = strokeOverSquare(1199);
    late.insert("referenceTime", 5000);
    // A stroke without points covers nothing: its group gets no motion.
    const QJsonObject empty{{"points", QJsonArray()}, {"size", 10}, {"erase", false}, {"referenceTime", 800}};
    // Both negative arguments leave the time out. They take the 100 passed below, which is raised
    // to the start at 400, and so share one motion.
    QJsonArray strokes{strokeOverSquare(-500), late, strokeOverSquare(-1), empty};
    QString error;
    const QJsonObject record
        = trackCutout(platform::ffmpegExecutable(), asset, clip, 100, strokes, never, ignore, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const qint64 want[] = {400, 1199, 400, 800};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strokes.at(i)["referenceTime"].toInteger(), want[i]) << i;
        EXPECT_EQ(strokes.at(i)["motionId"].toString(), QString::number(want[i])) << i;
    }
    // Keys come sorted as text, which puts "1199" before "400". There is no "800", although the
    // stroke without points was given that id.
    EXPECT_EQ(record.keys(), (QStringList{"1199", "400"}));
    // The last frame of the range holds the base of the motion drawn on it.
    const QJsonObject lateMotion = record["1199"].toObject();
    const QJsonArray frames = lateMotion["frames"].toArray();
    // 800 ms make 20 frames, the last at 1160 ms; the reference 1199 lies after it and still
    // belongs to it.
    ASSERT_EQ(frames.size(), 20);
    EXPECT_EQ(frames.last()["points"].toArray(), lateMotion["base"].toArray());
    EXPECT_EQ(record["400"]["frames"].toArray().first()["points"].toArray(), record["400"]["base"].toArray());
}

TEST(CutoutTrackingGeometry, SizeAndRateFollowTheAsset)
{
    const struct {
        const char* why;
        int width;
        int height;
        double rate;
        QSize size;
        double tracked;
    } rows[] = {
        {"4K fits into 512", 3840, 2160, 25, {512, 288}, 25},
        {"1080p portrait", 1080, 1920, 30, {288, 512}, 30},
        {"small sources are kept", 320, 240, 29.97, {320, 240}, 29.97},
        {"tiny sources grow to 24", 20, 10, 60, {24, 24}, 60},
        {"fast sources decode at 120", 640, 360, 240, {512, 288}, 120},
        {"a rate that is not a number", 640, 360, std::nan(""), {512, 288}, 120},
        {"no rate at all", 640, 360, 0, {512, 288}, 120},
    };
    for (const auto& row : rows) {
        Asset asset;
        asset.width = row.width;
        asset.height = row.height;
        asset.frameRate = row.rate;
        // The longer side is brought down to 512 and the other follows: 640 x 360 divided by 1.25
        // is 512 x 288. The lower limit acts on each side by itself, so 20 x 10 becomes a square
        // of 24.
        EXPECT_EQ(cutoutTrackingSize(asset), row.size) << row.why;
        // 120 is both the upper limit and the rate used when the asset gives no usable one.
        EXPECT_DOUBLE_EQ(cutoutTrackingRate(asset), row.tracked) << row.why;
    }
}

TEST_F(CutoutTracker, TheDecoderIsToldTheRangeSizeAndRate)
{
    Asset asset = clipAsset();
    // The size and rate are only claimed here. The script never opens the video, so they serve to
    // show what the arguments are derived from: 512 x 288 at 120.
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 240;
    const QString arguments = folderPath("arguments.txt");
    // `"$@"` keeps each argument whole and prints it on a line of its own. The exit code 1 then
    // ends the run once the arguments are written down.
    test::ScopedEnvironment decoder(
        "TESK_FFMPEG", fakeDecoder("printf '%s\\n' \"$@\" > '" + arguments.toUtf8() + "'\nexit 1").toUtf8());
    QJsonArray strokes{strokeOverSquare(1000)};
    const QJsonArray before = strokes;
    QString error;
    EXPECT_TRUE(
        trackCutout(platform::ffmpegExecutable(), asset, rangeClip(1500, 3250), 0, strokes, never, ignore, error)
            .isEmpty());
    EXPECT_EQ(error, "抠像跟随画面读取失败");
    EXPECT_EQ(strokes, before);
    const QStringList given = QString::fromUtf8(test::readFile(arguments)).split('\n', Qt::SkipEmptyParts);
    // `-t` takes a length and not an end: 3250 - 1500 ms is 1.750 seconds, counted from the `-ss`
    // position 1.500.
    EXPECT_EQ(given,
        (QStringList{"-v", "error", "-nostdin", "-threads", "1", "-filter_threads", "1", "-ss", "1.500",
            "-protocol_whitelist", "file", "-i", QFileInfo(asset.path).absoluteFilePath(), "-t", "1.750", "-map",
            "0:v:0", "-an", "-vf", "fps=120.00000000,scale=512:288:flags=area,format=gray", "-pix_fmt", "gray", "-c:v",
            "rawvideo", "-f", "rawvideo", "pipe:1"}));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(CutoutTracker, DecoderFailuresSayWhyAndLeaveTheStrokes)
{
    const Asset asset = clipAsset();
    // The first script delivers one whole frame of 76800 bytes before failing, so the exit code
    // must count even when pixels arrived. The next two end normally with less than a frame.
    const struct {
        const char* why;
        QByteArray script; // empty: a program that cannot start
        const char* error;
    } rows[] = {
        {"the decoder fails", "head -c 76800 /dev/zero\nexit 3", "抠像跟随画面读取失败"},
        {"the decoder gives no frame", "exit 0", "抠像跟随的画面数量无效"},
        {"the decoder gives less than a frame", "head -c 1000 /dev/zero", "抠像跟随的画面数量无效"},
        {"the decoder cannot start", QByteArray(), "无法启动抠像跟随分析"},
    };
    for (const auto& row : rows) {
        // Nothing is ever written under this name, so starting it fails.
        QString program = folderPath("missing-ffmpeg");
        if (!row.script.isEmpty())
            program = fakeDecoder(row.script);
        test::ScopedEnvironment decoder("TESK_FFMPEG", program.toUtf8());
        QJsonArray strokes{strokeOverSquare(1000), strokeOverSquare(-1)};
        const QJsonArray before = strokes;
        QString error;
        EXPECT_TRUE(
            trackCutout(platform::ffmpegExecutable(), asset, rangeClip(0, 2000), 0, strokes, never, ignore, error)
                .isEmpty())
            << row.why;
        EXPECT_EQ(error, QString::fromUtf8(row.error)) << row.why;
        // The second stroke has no reference time; after a failure it must not have been given
        // one.
        EXPECT_EQ(strokes, before) << row.why;
        EXPECT_TRUE(leftovers().isEmpty()) << row.why;
    }
}

TEST_F(CutoutTracker, AFolderAsSourceIsRefusedBeforeAnyDecoding)
{
    Asset asset;
    // `SetUp` created this folder, so the path exists but is not a file.
    asset.path = folderPath("tmp");
    asset.width = kWidth;
    asset.height = kHeight;
    asset.frameRate = 25;
    const QString started = folderPath("started");
    test::ScopedEnvironment decoder("TESK_FFMPEG", fakeDecoder("touch '" + started.toUtf8() + "'").toUtf8());
    QJsonArray strokes{strokeOverSquare(1000)};
    const QJsonArray before = strokes;
    QString error;
    EXPECT_TRUE(trackCutout(platform::ffmpegExecutable(), asset, rangeClip(0, 2000), 0, strokes, never, ignore, error)
                    .isEmpty());
    EXPECT_EQ(error, "抠像跟随画面读取失败");
    EXPECT_EQ(strokes, before);
    // The script would create this file as soon as it ran, so its absence shows that the decoder
    // was not started.
    EXPECT_FALSE(QFileInfo::exists(started));
}

TEST_F(CutoutTracker, CancellingWhileDecodingKillsTheDecoder)
{
    const Asset asset = clipAsset();
    const QString pidFile = folderPath("decoder.pid");
    // `exec` lets `sleep` take over the shell's process, so the number written down stays valid.
    // 100000 bytes are one full frame and part of a second: enough for a progress report, after
    // which the decoder goes quiet with its output open.
    test::ScopedEnvironment decoder("TESK_FFMPEG",
        fakeDecoder("echo $$ > '" + pidFile.toUtf8() + "'\nhead -c 100000 /dev/zero\nexec sleep 60").toUtf8());
    QJsonArray strokes{strokeOverSquare(1000)};
    const QJsonArray before = strokes;
    double reported = 0;
    QString error;
    // The first report makes the cancel question answer yes, so cancelling happens while the
    // decoder is still asleep.
    const QJsonObject record = trackCutout(
        platform::ffmpegExecutable(), asset, rangeClip(0, 2000), 0, strokes, [&] { return reported > 0; },
        [&](double p) { reported = p; }, error);
    EXPECT_TRUE(record.isEmpty());
    // An empty record with an empty error means cancelled; a failure would carry a message.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(strokes, before);
    EXPECT_GT(reported, 0.0);
    EXPECT_LT(reported, 0.45);
    // The process must be gone when `trackCutout` returns, long before its 60 seconds are over.
    EXPECT_TRUE(processGone(test::readFile(pidFile).trimmed().toLongLong()));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(CutoutTracker, CancellingWhileTrackingGivesNothingBack)
{
    const Asset asset = clipAsset();
    QJsonArray strokes{strokeOverSquare(1000)};
    double reported = 0;
    QString error;
    // Waiting for more than half of the progress puts the cancelling after decoding, in the
    // tracking itself.
    const QJsonObject record = trackCutout(
        platform::ffmpegExecutable(), asset, rangeClip(0, 2000), 0, strokes, [&] { return reported > 0.5; },
        [&](double p) { reported = p; }, error);
    EXPECT_TRUE(record.isEmpty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GT(reported, 0.5);
    // The run stopped early and did not go through to the end.
    EXPECT_LT(reported, 0.9);
    // The strokes were grouped before the tracking began; the caller drops them with the result.
    EXPECT_EQ(strokes.at(0)["motionId"].toString(), "1000");
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST(CutoutTrackingSignature, DigestsTheInputsWithoutMotionIds)
{
    // The stroke carries a `motionId`, which must not show up in the text that is hashed below.
    QJsonArray strokes{QJsonObject{{"referenceTime", 1000}, {"size", 10}, {"motionId", "1000"}}};
    const QString signature = cutoutTrackingSignature("/media/a.mp4", 99, 123, 400, 2000, strokes);
    // The hash covers compact JSON with its keys in alphabetical order, so the order in which they
    // are inserted does not matter. The algorithm's name is part of it: changing that name changes
    // every signature.
    const QByteArray text = R"({"algorithm":"subpixel-flow-v3-appearance","in":400,"modified":123,"out":2000,)"
                            R"("size":99,"source":"/media/a.mp4","strokes":[{"referenceTime":1000,"size":10}]})";
    EXPECT_EQ(signature, QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));

    // `trackCutout` writes the motion id into the strokes, so counting it would make the signature
    // depend on the tracking's own result.
    QJsonArray renamed{QJsonObject{{"referenceTime", 1000}, {"size", 10}, {"motionId", "other"}}};
    EXPECT_EQ(cutoutTrackingSignature("/media/a.mp4", 99, 123, 400, 2000, renamed), signature);
    // A moved reference time, a changed file time and a changed end of the range must each give
    // another signature.
    const QJsonArray moved{QJsonObject{{"referenceTime", 1040}, {"size", 10}}};
    EXPECT_NE(cutoutTrackingSignature("/media/a.mp4", 99, 123, 400, 2000, moved), signature);
    EXPECT_NE(cutoutTrackingSignature("/media/a.mp4", 99, 124, 400, 2000, strokes), signature);
    EXPECT_NE(cutoutTrackingSignature("/media/a.mp4", 99, 123, 400, 2001, strokes), signature);
}

} // namespace
