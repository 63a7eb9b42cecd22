/*
 * Runs batches of thumbnail and waveform requests through loadTimelineSamples() and checks the
 * delivered images, the decoder runs and the files left in the cache folder. frames() builds
 * picture requests, load() runs a batch and gathers its deliveries and counts, and
 * ScriptedAnimations plays the renderer for code animations. Expected pictures are worked out from
 * the fixtures, such as the grey ramp whose brightness tells the frame number. frames() numbers
 * its keys from zero in each call, so two calls that share a cache folder also share keys.
 */
#include "media/strip/TimelineMediaJob.h"
#include "TimelineFixtures.h"
#include "media/strip/TimelineMedia.h"
#include "platform/FfmpegLocator.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;
using testing::TimelineFixtures;

// requests[i] belongs to images[i]. Both lists keep the order of arrival, which for overlapping
// waveform windows need not be the order of the requests.
struct Delivered {
    QList<TimelineSampleRequest> requests;
    QList<QImage> images;
};

struct JobRun {
    Delivered delivered;
    TimelineSampleBatch batch;
};

// A caller that passes no flag gets a fresh one that stays down; passing one lets a test start
// with it raised. The null before animations means there is no store for unwritten pictures, so
// the batch writes its files itself instead of leaving them to a later one.
JobRun load(const QList<TimelineSampleRequest>& requests, const QString& cacheDir, bool playback = false,
    const QString& ffmpeg = platform::ffmpegExecutable(), TimelineCancelFlag cancel = {},
    const CodeAnimationFrameSource* animations = nullptr)
{
    if (!cancel)
        cancel = std::make_shared<std::atomic_bool>(false);
    JobRun run;
    run.batch = loadTimelineSamples(
        requests, cacheDir, ffmpeg, cancel,
        [&](const TimelineSampleRequest& request, const QImage& image) {
            run.delivered.requests.append(request);
            run.delivered.images.append(image);
        },
        playback, nullptr, animations);
    return run;
}

// Each key is the request's position padded to 64 digits and says nothing about file or time. A
// batch from another call can therefore meet the same cache entry; give it a folder of its own
// unless that is wanted.
QList<TimelineSampleRequest> frames(const QString& path, const QList<qint64>& times)
{
    const TimelineSampleRequest source = TimelineMedia::request(path, 0, 0, false);
    QList<TimelineSampleRequest> requests;
    for (qint64 time : times) {
        TimelineSampleRequest request = TimelineMedia::sample(source, time, 0, false);
        // Requests at one time share a key; the job must still answer each.
        request.key = QString::number(requests.size()).rightJustified(64, QLatin1Char('0'));
        requests.append(request);
    }
    return requests;
}

int centreRed(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2).red();
}

int cacheFiles(const QString& dir)
{
    return int(QDir(dir).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files).size());
}

TEST(TimelineSampleJob, MatchesDecodedFramesToRequestsInOrder)
{
    const QString ramp = TimelineFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    QTemporaryDir cache;
    // 10 fps: each time lies 50 ms before a frame, so frame n + 1 is the first at or after it.
    const JobRun run = load(frames(ramp, {150, 450, 450, 850, 5000}), cache.path());
    ASSERT_EQ(run.delivered.images.size(), 5);
    // The first frame at or after 150 ms is frame 2 at 200 ms, and 450 gives frame 5 at 500 ms.
    // One decoded frame answers one request, so the repeat at 450 takes frame 6, and 850 then
    // gives frame 9.
    const int expectedFrames[] = {2, 5, 6, 9};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QImage& image = run.delivered.images.at(i);
        ASSERT_EQ(image.size(), QSize(192, 116));
        EXPECT_EQ(run.delivered.requests.at(i).time, frames(ramp, {150, 450, 450, 850}).at(i).time);
        // One frame raises the red level by 7 * 255 / 219, about 8.15, so a tolerance of 3 still
        // tells a frame from its neighbours.
        EXPECT_NEAR(centreRed(image), TimelineFixtures::greyLevel(expectedFrames[i]), 3)
            << "the second request at 450 ms gets the next frame";
        // 320×240 fitted into 192×116 leaves black bars at the sides.
        EXPECT_EQ(image.pixelColor(2, 58), QColor(Qt::black));
    }
    EXPECT_TRUE(run.delivered.images.at(4).isNull()) << "past the end of the clip";
    EXPECT_EQ(run.batch.decoderRuns, 1);
    // Five requests but four files: the null picture past the end is delivered and not stored.
    EXPECT_EQ(run.batch.filesWritten, 4);
    EXPECT_EQ(cacheFiles(cache.path()), 4);
}

// Long batches seek once and decode through several key-frame intervals; short ones seek to
// each of their first frames. Both must pick the same pictures of a moving, inter-coded clip.
TEST(TimelineSampleJob, ALargeBatchGivesTheThumbnailsOfSmallBatches)
{
    // At 10 fps, -g 10 allows at most one second between key frames, so the 6 s clip has several
    // intervals, and a batch that seeks wrongly would pick a different picture.
    const QString clip = testing::fixtures_detail::made(QStringLiteral("moving-pattern.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=10:duration=6"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"),
            QStringLiteral("10"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    ASSERT_FALSE(clip.isEmpty());
    QList<qint64> times;
    // 30, 220 and so on up to 5730 makes 31 requests.
    for (qint64 t = 30; t < 5800; t += 190)
        times.append(t);
    const QList<TimelineSampleRequest> requests = frames(clip, times);

    QTemporaryDir largeCache;
    TimelinePendingSamples unwritten;
    const auto cancel = std::make_shared<std::atomic_bool>(false);
    QList<QImage> large;
    // Given a store for unwritten pictures, the batch delivers its images and returns without
    // writing them. The store has to live until a later batch takes them over.
    const TimelineSampleBatch batch = loadTimelineSamples(
        requests, largeCache.path(), platform::ffmpegExecutable(), cancel,
        [&](const TimelineSampleRequest&, const QImage& image) { large.append(image); }, false, &unwritten);
    EXPECT_EQ(batch.decoderRuns, 1);
    EXPECT_EQ(batch.filesWritten, 0) << "the pictures wait for the next batch";
    EXPECT_EQ(batch.samplesLeft, times.size());
    EXPECT_EQ(cacheFiles(largeCache.path()), 0);

    QList<QImage> small;
    QTemporaryDir smallCache;
    // Batches of four can share one folder because the keys were numbered across the whole list.
    // The last batch holds the remaining three: 31 = 7 * 4 + 3.
    for (qsizetype first = 0; first < requests.size(); first += 4)
        small += load(requests.mid(first, 4), smallCache.path()).delivered.images;

    ASSERT_EQ(large.size(), requests.size());
    ASSERT_EQ(small.size(), requests.size());
    for (qsizetype i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(times.at(i));
        ASSERT_FALSE(large.at(i).isNull());
        // Compared pixel for pixel, with no tolerance, which works because both sides were just
        // decoded and not read back from a JPEG.
        EXPECT_EQ(large.at(i), small.at(i));
    }

    // The next batch writes what the large one left, even when it is itself cancelled.
    cancel->store(true);
    // The flag is raised by now, so the request for 100 ms adds nothing; the files written are the
    // 31 pictures held in unwritten.
    const TimelineSampleBatch next = loadTimelineSamples(
        frames(clip, {100}), largeCache.path(), platform::ffmpegExecutable(), cancel, {}, false, &unwritten);
    EXPECT_EQ(next.filesWritten, times.size());
    EXPECT_TRUE(unwritten.isEmpty());
    EXPECT_EQ(cacheFiles(largeCache.path()), times.size());
}

TEST(TimelineSampleJob, ServesARepeatedBatchFromTheDiskCacheWithoutADecoder)
{
    const QString ramp = TimelineFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    QTemporaryDir cache;
    const QList<TimelineSampleRequest> requests = frames(ramp, {150, 1450});
    // The first load has to decode, or the zero decoder runs below would prove nothing about the
    // cache.
    ASSERT_EQ(load(requests, cache.path()).batch.decoderRuns, 1);
    const JobRun again = load(requests, cache.path());
    EXPECT_EQ(again.batch.decoderRuns, 0);
    EXPECT_EQ(again.batch.filesWritten, 0);
    ASSERT_EQ(again.delivered.images.size(), 2);
    // A picture read back from a JPEG is less exact, so the tolerance is 6 instead of 3, still
    // below the 8.15 between neighbouring frames. 1450 ms gives frame 15 at 1500 ms, with a red
    // level of 122.
    EXPECT_NEAR(centreRed(again.delivered.images.at(0)), TimelineFixtures::greyLevel(2), 6) << "JPEG keeps the level";
    EXPECT_NEAR(centreRed(again.delivered.images.at(1)), TimelineFixtures::greyLevel(15), 6);
}

TEST(TimelineSampleJob, AnEmptyBatchDoesNothing)
{
    QTemporaryDir cache;
    const JobRun run = load({}, cache.path());
    EXPECT_EQ(run.batch.decoderRuns, 0);
    EXPECT_EQ(run.batch.filesWritten, 0);
    EXPECT_TRUE(run.delivered.images.isEmpty());
}

TEST(TimelineSampleJob, WithoutFfmpegMediaSamplesAreNullButStillsStillWork)
{
    const QString ramp = TimelineFixtures::greyRamp();
    const QString png = MediaFixtures::png();
    ASSERT_FALSE(ramp.isEmpty());
    ASSERT_FALSE(png.isEmpty());
    QTemporaryDir cache;
    const JobRun video = load(frames(ramp, {0, 100}), cache.path(), false, QString());
    ASSERT_EQ(video.delivered.images.size(), 2);
    EXPECT_TRUE(video.delivered.images.at(0).isNull());
    EXPECT_TRUE(video.delivered.images.at(1).isNull());
    EXPECT_EQ(video.batch.decoderRuns, 0);
    EXPECT_EQ(cacheFiles(cache.path()), 0) << "null images are never cached";

    // Same folder and, as a first request, the same key as the video sample at 0 ms. The still
    // comes out right because that sample's null result was not stored under the key.
    const JobRun still = load(frames(png, {0}), cache.path(), false, QString());
    ASSERT_EQ(still.delivered.images.size(), 1);
    const QImage thumbnail = still.delivered.images.first();
    ASSERT_EQ(thumbnail.size(), QSize(192, 116));
    // 640×360 fits as 192×108: four black rows above and below.
    EXPECT_EQ(thumbnail.pixelColor(96, 1), QColor(Qt::black));
    EXPECT_NE(thumbnail.pixelColor(96, 58), QColor(Qt::black));
    EXPECT_EQ(still.batch.decoderRuns, 0);
    EXPECT_EQ(still.batch.filesWritten, 1);
}

TEST(TimelineSampleJob, TurnsPhotosAsTheirMetadataSays)
{
    const QString jpeg = TimelineFixtures::rotatedJpeg();
    ASSERT_FALSE(jpeg.isEmpty());
    QTemporaryDir cache;
    const JobRun run = load(frames(jpeg, {0}), cache.path(), false, QString());
    ASSERT_EQ(run.delivered.images.size(), 1);
    const QImage thumbnail = run.delivered.images.first();
    // Shown 32×64, fitted to 58×116 in the middle: red on top, blue below, black at the sides.
    EXPECT_EQ(thumbnail.pixelColor(20, 58), QColor(Qt::black));
    // The upright picture is 58 px wide and starts at (192 - 58) / 2 = 67, so x = 20 and x = 172
    // lie in the bars. Read without its orientation it would fill 192×96, and both points would be
    // coloured.
    EXPECT_EQ(thumbnail.pixelColor(172, 58), QColor(Qt::black));
    const QColor top = thumbnail.pixelColor(96, 20);
    const QColor bottom = thumbnail.pixelColor(96, 96);
    // The limits are wide because JPEG encoding shifts colours a little.
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
}

TEST(TimelineSampleJob, ReducesASineToItsPeaks)
{
    const QString sine = TimelineFixtures::halfScaleSine();
    ASSERT_FALSE(sine.isEmpty());
    QTemporaryDir cache;
    const TimelineSampleRequest source = TimelineMedia::request(sine, 0, 0, true);
    // The windows from 1000 to 2000 and from 1500 to 2500 overlap, and the one at 500 has no
    // length and lies inside the first, so one stream of sound has to feed several strips at once.
    const QList<TimelineSampleRequest> requests{TimelineMedia::sample(source, 0, 1000, true),
        TimelineMedia::sample(source, 500, 0, true), TimelineMedia::sample(source, 1000, 1000, true),
        TimelineMedia::sample(source, 1500, 1000, true)};
    const JobRun run = load(requests, cache.path());
    ASSERT_EQ(run.delivered.images.size(), 4);
    const auto stripAt = [&](qint64 time) {
        for (qsizetype i = 0; i < run.delivered.requests.size(); ++i)
            if (run.delivered.requests.at(i).time == time)
                return run.delivered.images.at(i);
        // A fatal assertion returns without a value, which a lambda that returns an image can't
        // do, so the failure is recorded and a null image goes back.
        ADD_FAILURE() << "no strip at " << time;
        return QImage();
    };
    EXPECT_EQ(run.delivered.requests.last().time, 1500)
        << "the stream never passes the end of the last window: it leaves after the decoder ends";
    const QImage full = stripAt(0);
    ASSERT_EQ(full.size(), QSize(192, 24));
    // A half-scale peak is 11·√0.5 ≈ 7.8 either side of the middle row.
    for (int x : {0, 50, 191}) {
        // Each of the 192 columns covers about 5.2 ms, more than two periods of 440 Hz, so each
        // column reaches the peak. Rows 5 and 19 also prove the square root: on a linear scale the
        // peak would reach 11 * 0.5 = 5.5 rows and leave both clear.
        SCOPED_TRACE(x);
        EXPECT_GT(qAlpha(full.pixel(x, 5)), 0);
        EXPECT_GT(qAlpha(full.pixel(x, 19)), 0);
        EXPECT_EQ(qAlpha(full.pixel(x, 2)), 0);
        EXPECT_EQ(qAlpha(full.pixel(x, 22)), 0);
    }
    const QImage point = stripAt(500);
    ASSERT_FALSE(point.isNull()) << "a length-0 window covers one value";
    const QImage lastHalf = stripAt(1500);
    ASSERT_FALSE(lastHalf.isNull()) << "the sound ends half way through, but values arrived";
    // Column 10 stands for 1500 + 10 * 1000 / 192, about 1552 ms, and column 180 for about 2437
    // ms, past the end of the sound.
    EXPECT_GT(qAlpha(lastHalf.pixel(10, 6)), 0);
    EXPECT_EQ(qAlpha(lastHalf.pixel(180, 6)), 0) << "no sound after 2 s";
    EXPECT_EQ(run.batch.filesWritten, 4);
}

TEST(TimelineSampleJob, BuildsLightDecoderCommandsOnlyForLocalFiles)
{
    const TimelineSampleRequest source = TimelineMedia::request(QStringLiteral("/media/a.mp4"), 0, 0, false);
    const QList<TimelineSampleRequest> misses{TimelineMedia::sample(source, 1000, 0, false),
        TimelineMedia::sample(source, 1500, 0, false), TimelineMedia::sample(source, 3000, 0, false)};
    const QStringList idle = timelineFrameArguments(QStringLiteral("/media/a.mp4"), misses, false);
    const QStringList playing = timelineFrameArguments(QStringLiteral("/media/a.mp4"), misses, true);
    const QStringList head{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error"), QStringLiteral("-threads")};
    EXPECT_EQ(idle.mid(0, 5), head);
    EXPECT_EQ(idle.at(5), QStringLiteral("2"));
    EXPECT_EQ(playing.at(5), QStringLiteral("1")) << "one decoding thread during playback";
    EXPECT_EQ(idle.mid(6, 2), (QStringList{QStringLiteral("-ss"), QStringLiteral("1.000")}));
    const qsizetype input = idle.indexOf(QStringLiteral("-i"));
    // indexOf() gives -1 when -i is absent, and the slice below starts two places before it. The
    // whitelist has to stand before -i because ffmpeg applies options to the file that follows
    // them.
    ASSERT_GT(input, 1);
    EXPECT_EQ(idle.mid(input - 2, 4),
        (QStringList{QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"),
            QStringLiteral("/media/a.mp4")}));
    // Times count from the seek point, so 1000, 1500 and 3000 become 0.000, 0.500 and 2.000.
    // selected_n is the number of frames passed so far and picks the next threshold; each pass
    // moves it on, which is why two equal times take two successive frames. After the third frame
    // the threshold is 1e20, which no frame reaches.
    EXPECT_EQ(idle.at(idle.indexOf(QStringLiteral("-vf")) + 1),
        QStringLiteral("select='gte(t,if(eq(selected_n,0),0.000,if(eq(selected_n,1),0.500,"
                       "if(eq(selected_n,2),2.000,1e20))))',scale=192:116:force_original_aspect_ratio=decrease,"
                       "pad=192:116:(ow-iw)/2:(oh-ih)/2:color=black"));
    EXPECT_EQ(idle.at(idle.indexOf(QStringLiteral("-frames:v")) + 1), QStringLiteral("3"));
    EXPECT_EQ(idle.last(), QStringLiteral("pipe:1"));

    // The second window ends at 4500, inside the first, which ends at 6000. The duration has to
    // run to the latest end, 6000 - 2000 = 4 s, and not to the end of the last window.
    const QList<TimelineSampleRequest> waves{
        TimelineMedia::sample(source, 2000, 4000, true), TimelineMedia::sample(source, 4000, 500, true)};
    const QStringList wave = timelineWaveArguments(QStringLiteral("/media/a.mp4"), waves);
    EXPECT_EQ(wave.mid(4, 6),
        (QStringList{QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-ss"), QStringLiteral("2.000"),
            QStringLiteral("-t"), QStringLiteral("4.000")}));
    EXPECT_EQ(wave.mid(10, 4),
        (QStringList{QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"),
            QStringLiteral("/media/a.mp4")}));
    // Raw samples carry no header, so whatever reads the pipe must already know this rate, channel
    // count and sample format; they have to change together.
    EXPECT_EQ(wave.mid(wave.size() - 9),
        (QStringList{QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("16000"),
            QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-f"), QStringLiteral("s16le"),
            QStringLiteral("pipe:1")}));
    // A window without length still asks for 1 ms of sound, in line with the sine test, where such
    // a window yields a strip.
    const QStringList point
        = timelineWaveArguments(QStringLiteral("/media/a.mp4"), {TimelineMedia::sample(source, 0, 0, true)});
    EXPECT_EQ(point.at(point.indexOf(QStringLiteral("-t")) + 1), QStringLiteral("0.001"));
}

TEST(TimelineSampleJob, CancellingWhileFfmpegRunsWritesNoFile)
{
    const QString ramp = TimelineFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    QTemporaryDir cache;
    const TimelineCancelFlag cancel = std::make_shared<std::atomic_bool>(false);
    int delivered = 0;
    // Four requests lie at the start and one near the end, so the last is still far ahead when the
    // first picture raises the flag. How many arrive before the job stops depends on timing, hence
    // the range checks on the count.
    const QList<TimelineSampleRequest> requests = frames(ramp, {0, 100, 200, 300, 2900});
    const TimelineSampleBatch batch = loadTimelineSamples(
        requests, cache.path(), platform::ffmpegExecutable(), cancel,
        [&](const TimelineSampleRequest&, const QImage&) {
            ++delivered;
            cancel->store(true);
        },
        false);
    EXPECT_EQ(batch.decoderRuns, 1);
    EXPECT_GE(delivered, 1);
    EXPECT_LT(delivered, requests.size()) << "the misses left at the cancel are not delivered";
    // Even pictures that were already delivered stay out of the cache after a cancel.
    EXPECT_EQ(batch.filesWritten, 0);
    EXPECT_EQ(cacheFiles(cache.path()), 0);

    // The flag is still up from the run above. Nothing is delivered, not even null images, unlike
    // a batch that merely fails to decode.
    const JobRun early = load(requests, cache.path(), false, platform::ffmpegExecutable(), cancel);
    EXPECT_TRUE(early.delivered.images.isEmpty()) << "a raised flag stops the batch before anything";
    EXPECT_EQ(early.batch.decoderRuns, 0);
}

TEST(TimelineSampleJob, NeverOpensTheNetworkForAPlaylistOrAUrl)
{
    // With a real listener on a free local port, an attempt to connect can be observed. Null
    // images alone would not show it, since an address that does not answer gives them too.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(listener.serverPort());
    const QString playlist = MediaFixtures::folder() + QStringLiteral("/remote.m3u8");
    {
        // The block closes the file, and so flushes it, before a batch reads it.
        QFile file(playlist);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n%1segment.ts\n#EXT-X-ENDLIST\n")
                       .arg(base)
                       .toUtf8());
    }
    QTemporaryDir cache;
    // A local playlist can name a remote segment, so checking that the path is local is not enough
    // here; the file-only protocol whitelist is what keeps ffmpeg from following the address.
    const JobRun fromPlaylist = load(frames(playlist, {0}), cache.path());
    const JobRun fromUrl = load(frames(base + QStringLiteral("clip.mp4"), {0}), cache.path());
    TimelineSampleRequest waveFromUrl = TimelineMedia::request(base + QStringLiteral("clip.mp4"), 0, 1000, true);
    const JobRun wave = load({waveFromUrl}, cache.path());
    ASSERT_EQ(fromPlaylist.delivered.images.size(), 1);
    ASSERT_EQ(fromUrl.delivered.images.size(), 1);
    ASSERT_EQ(wave.delivered.images.size(), 1);
    EXPECT_TRUE(fromPlaylist.delivered.images.first().isNull());
    EXPECT_TRUE(fromUrl.delivered.images.first().isNull());
    EXPECT_TRUE(wave.delivered.images.first().isNull());
    EXPECT_EQ(fromUrl.batch.decoderRuns, 0) << "a URL is no local file and never reaches ffmpeg";
    // A connection made during the loads would wait in the listener's queue and show up here, and
    // the 200 ms leave time for a late one.
    EXPECT_FALSE(listener.waitForNewConnection(200));
    EXPECT_FALSE(listener.hasPendingConnections());
}

// The key is one character repeated to 64, so samples that share a cache folder need different
// characters.
TimelineSampleRequest animationSample(const QString& key, qint64 time)
{
    TimelineSampleRequest request;
    request.key = key.repeated(64);
    request.animation = QJsonObject{{QStringLiteral("source"), QStringLiteral("<Scene/>")}};
    request.canvas = QSize(1920, 1080);
    request.time = time;
    request.duration = 3000;
    return request;
}

// Draws every thumbnail in one colour (red, or none at `failAt`), counting its renderers and
// what they were asked.
class ScriptedAnimations : public CodeAnimationFrameSource {
public:
    struct Asked {
        QSize canvas;
        QSize size;
        qint64 time = 0;
        qint64 duration = 0;
    };
    // The default of -1 matches none of the sample times, so no thumbnail fails.
    explicit ScriptedAnimations(qint64 failAt = -1)
        : m_failAt(failAt)
    {
    }
    // The method is const, hence the mutable records. The returned object refers back to this one,
    // which must outlive it. backgroundOnly starts true and a single call without background
    // clears it for good, so it means something just when opened is above 0.
    std::unique_ptr<CodeAnimationFrames> open(bool background) const override
    {
        ++opened;
        backgroundOnly = backgroundOnly && background;
        return std::make_unique<Frames>(*this);
    }
    mutable int opened = 0;
    mutable bool backgroundOnly = true;
    mutable QList<Asked> asked;

private:
    class Frames : public CodeAnimationFrames {
    public:
        explicit Frames(const ScriptedAnimations& owner)
            : m_owner(owner)
        {
        }
        // Notes the call before deciding, so a failing time still counts as asked. The picture
        // keeps the canvas's shape and may be smaller than size: 1920×1080 in 192×116 gives
        // 192×108, which leaves the black padding to the job.
        QImage thumbnail(const QJsonObject&, QSize canvas, QSize size, qint64 time, qint64 duration,
            const std::atomic_bool*) override
        {
            m_owner.asked.append({canvas, size, time, duration});
            if (time == m_owner.m_failAt)
                return {};
            QImage picture(canvas.scaled(size, Qt::KeepAspectRatio), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::red);
            return picture;
        }
        QImage frame(const QJsonObject&, QSize, qint64, qint64, int, const std::atomic_bool*) override { return {}; }
        QString error() const override { return {}; }

    private:
        const ScriptedAnimations& m_owner;
    };
    qint64 m_failAt;
};

TEST(TimelineSampleJob, CodeAnimationSamplesAreNullWithoutARenderer)
{
    QTemporaryDir cache;
    // No animation source is passed, so nothing can draw the sample; it is still answered, with a
    // null image.
    const JobRun run = load({animationSample(QStringLiteral("e"), 0)}, cache.path(), false, QString());
    ASSERT_EQ(run.delivered.images.size(), 1);
    EXPECT_TRUE(run.delivered.images.first().isNull());
    EXPECT_EQ(cacheFiles(cache.path()), 0);
}

TEST(TimelineSampleJob, OneRendererDrawsABatchOfCodeAnimationThumbnails)
{
    QTemporaryDir cache;
    const ScriptedAnimations animations(1500);
    // The middle sample is the one that fails, which shows that the same renderer goes on with the
    // rest of the batch.
    const QList<TimelineSampleRequest> batch{animationSample(QStringLiteral("a"), 500),
        animationSample(QStringLiteral("b"), 1500), animationSample(QStringLiteral("c"), 2500)};
    const JobRun run = load(batch, cache.path(), false, QString(), {}, &animations);
    EXPECT_EQ(animations.opened, 1);
    EXPECT_TRUE(animations.backgroundOnly) << "thumbnails give way to the editor";
    // Opening the renderer counts as a decoder run, although ffmpeg takes no part.
    EXPECT_EQ(run.batch.decoderRuns, 1);
    ASSERT_EQ(run.delivered.images.size(), 3);
    const QImage& first = run.delivered.images.at(0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(timelineThumbnailWidth, timelineThumbnailHeight));
    EXPECT_EQ(first.pixelColor(96, 58), QColor(Qt::red));
    EXPECT_EQ(first.pixelColor(96, 1), QColor(Qt::black)) << "the 16:9 picture is centred on black";
    EXPECT_TRUE(run.delivered.images.at(1).isNull()) << "a thumbnail that did not come stays empty";
    EXPECT_FALSE(run.delivered.images.at(2).isNull());
    ASSERT_EQ(animations.asked.size(), 3);
    EXPECT_EQ(animations.asked.at(0).canvas, QSize(1920, 1080));
    EXPECT_EQ(animations.asked.at(0).size, QSize(timelineThumbnailWidth, timelineThumbnailHeight));
    EXPECT_EQ(animations.asked.at(2).time, 2500);
    EXPECT_EQ(animations.asked.at(2).duration, 3000);
    EXPECT_EQ(cacheFiles(cache.path()), 2) << "what was drawn is cached";

    // The cache answers next time without a renderer.
    const JobRun again = load(batch, cache.path(), false, QString(), {}, &animations);
    // The 1500 ms thumbnail came back null and was not stored, so repeating the whole batch opens
    // one more renderer for it, while 500 and 2500 have their files.
    EXPECT_EQ(animations.opened, 2);
    EXPECT_FALSE(again.delivered.images.at(0).isNull());
}

} // namespace
} // namespace tesk
