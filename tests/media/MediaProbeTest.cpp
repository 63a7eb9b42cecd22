/*
 * Feeds sample media files through a MediaProbe and checks the single report that comes back: an
 * asset with its thumbnail, or an error message. Most tests call a probe helper, which listens to
 * both signals before it starts the prober, runs the event loop until something arrives and hands
 * back an Outcome. Tests about the timing of reports, such as a restart or a cancel, put signal
 * spies on the prober instead. An event loop has to turn for reports that are not sent from inside
 * start.
 */
#include "media/MediaProbe.h"
#include "MediaFixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

// Counts reports instead of storing flags, so that one report and two can be told apart; the other
// fields hold the last one received.
struct Outcome {
    int completions = 0;
    int failures = 0;
    Asset asset;
    QString thumbnail;
    QString message;
};

// Runs one probe to its end and keeps listening a little longer, so a second
// report would be seen.
Outcome probe(MediaProbe& prober, const QString& path, const QString& id = QStringLiteral("asset-1"))
{
    Outcome outcome;
    // The lambdas write into a local variable by reference and have no context object, so the
    // connections last until they are cut or the prober dies. They are made before start because
    // some failures are reported during that call.
    const auto onCompleted
        = QObject::connect(&prober, &MediaProbe::completed, [&outcome](const Asset& asset, const QString& thumbnail) {
              ++outcome.completions;
              outcome.asset = asset;
              outcome.thumbnail = thumbnail;
          });
    const auto onFailed = QObject::connect(&prober, &MediaProbe::failed, [&outcome](const QString& message) {
        ++outcome.failures;
        outcome.message = message;
    });
    prober.start(path, id);
    // The condition is tested before any waiting, so a report already made inside start ends this
    // at once. After 60 seconds without one both counts stay 0, and the callers' checks of the
    // counts fail.
    const bool reported = QTest::qWaitFor([&outcome] { return outcome.completions + outcome.failures > 0; }, 60000);
    Q_UNUSED(reported);
    QTest::qWait(150);
    // A caller may use the prober again, and a connection left behind would write into an outcome
    // that no longer exists.
    QObject::disconnect(onCompleted);
    QObject::disconnect(onFailed);
    return outcome;
}

Outcome probe(const QString& path)
{
    MediaProbe prober;
    return probe(prober, path);
}

TEST(MediaProbe, VideoWithSoundReportsItsStreams)
{
    const QString path = MediaFixtures::videoWithSound();
    ASSERT_FALSE(path.isEmpty());
    const Outcome outcome = probe(path);
    ASSERT_EQ(outcome.completions, 1) << outcome.message.toStdString();
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(outcome.asset.id, QStringLiteral("asset-1"));
    EXPECT_EQ(outcome.asset.path, path);
    EXPECT_NEAR(static_cast<double>(outcome.asset.durationMs), 1000.0, 120.0);
    EXPECT_TRUE(outcome.asset.hasAudio);
    EXPECT_FALSE(outcome.asset.audioOnly);
    EXPECT_FALSE(outcome.asset.stillImage);
    EXPECT_EQ(outcome.asset.width, 320);
    EXPECT_EQ(outcome.asset.height, 240);
    EXPECT_NEAR(outcome.asset.frameRate, 25.0, 0.01);
    ASSERT_FALSE(outcome.thumbnail.isEmpty());
    EXPECT_TRUE(outcome.thumbnail.startsWith(MediaProbe::thumbnailFolder() + QLatin1Char('/')));
    const QImage thumbnail(outcome.thumbnail);
    // The 320x240 picture is scaled by 0.75 with its 4:3 shape kept; the height of 180 is the
    // limit that decides here.
    EXPECT_EQ(thumbnail.size(), QSize(240, 180));
}

TEST(MediaProbe, SilentVideoHasNoSoundAndItsOwnFrameRate)
{
    const QString path = MediaFixtures::silentVideo();
    ASSERT_FALSE(path.isEmpty());
    const Outcome outcome = probe(path);
    ASSERT_EQ(outcome.completions, 1) << outcome.message.toStdString();
    EXPECT_FALSE(outcome.asset.hasAudio);
    EXPECT_FALSE(outcome.asset.audioOnly);
    EXPECT_NEAR(outcome.asset.frameRate, 24.0, 0.01);
    EXPECT_EQ(outcome.asset.width, 320);
    EXPECT_GT(outcome.asset.durationMs, 0);
}

TEST(MediaProbe, WavIsAudioWithoutPicture)
{
    const QString path = MediaFixtures::wav();
    ASSERT_FALSE(path.isEmpty());
    const Outcome outcome = probe(path);
    ASSERT_EQ(outcome.completions, 1) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.asset.audioOnly);
    EXPECT_TRUE(outcome.asset.hasAudio);
    EXPECT_FALSE(outcome.asset.stillImage);
    EXPECT_EQ(outcome.asset.width, 0);
    EXPECT_EQ(outcome.asset.height, 0);
    // Sound has no frame rate of its own; the asset then carries 30, as a still image does.
    EXPECT_DOUBLE_EQ(outcome.asset.frameRate, 30.0);
    EXPECT_NEAR(static_cast<double>(outcome.asset.durationMs), 1000.0, 120.0);
    EXPECT_TRUE(outcome.thumbnail.isEmpty());
    // No audio-only copy is made for a plain WAV; the MP3 with a cover further down does get one.
    EXPECT_FALSE(QFileInfo::exists(MediaProbe::audioPreviewPath(path)));
}

TEST(MediaProbe, ImageIsAStillOfFiveSeconds)
{
    const QString path = MediaFixtures::png();
    ASSERT_FALSE(path.isEmpty());
    const Outcome outcome = probe(path);
    ASSERT_EQ(outcome.completions, 1) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.asset.stillImage);
    EXPECT_EQ(outcome.asset.durationMs, 5000);
    EXPECT_EQ(outcome.asset.width, 640);
    EXPECT_EQ(outcome.asset.height, 360);
    EXPECT_FALSE(outcome.asset.hasAudio);
    EXPECT_DOUBLE_EQ(outcome.asset.frameRate, 30.0);
    EXPECT_EQ(QImage(outcome.thumbnail).size(), QSize(320, 180));
}

TEST(MediaProbe, SmallImageKeepsItsOwnSizeAsThumbnail)
{
    const QString path = MediaFixtures::folder() + QStringLiteral("/small.png");
    // Smaller than 320x180 on both sides; scaling it up would give 320x160.
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(path));
    const Outcome outcome = probe(path);
    ASSERT_EQ(outcome.completions, 1);
    EXPECT_EQ(QImage(outcome.thumbnail).size(), QSize(200, 100));
}

TEST(MediaProbe, OrientationTagTurnsTheSize)
{
    const QString path = MediaFixtures::folder() + QStringLiteral("/turned.jpg");
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(photo.save(&buffer, "JPEG"));
    }
    // An EXIF block whose orientation tag (6) turns the picture by 90 degrees.
    const QByteArray exif = QByteArray::fromHex("ffe10022457869660000"
                                                "49492a0008000000"
                                                "0100"
                                                "120103000100000006000000"
                                                "00000000");
    // Offset 2 lies just behind the two-byte start marker that opens a JPEG stream, where the
    // metadata segments belong.
    jpeg.insert(2, exif);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    // Makes sure the image reader sees the tag; otherwise a mistake in the test data would look
    // like a failure of the probe.
    QImageReader check(path);
    ASSERT_TRUE(check.transformation().testFlag(QImageIOHandler::TransformationRotate90));
    const Outcome outcome = probe(path);
    ASSERT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.asset.width, 300);
    EXPECT_EQ(outcome.asset.height, 400);
    // The thumbnail follows the turned size: 300x400 scaled by 180/400 = 0.45 gives 135x180.
    EXPECT_EQ(QImage(outcome.thumbnail).size(), QSize(135, 180));
}

TEST(MediaProbe, OversizedImageIsRefusedAtOnce)
{
    const QString path = MediaFixtures::folder() + QStringLiteral("/wide.png");
    // Has 80,000 pixels, fewer than the accepted 640x360 image, so a limit on the pixel count
    // alone would not refuse it. One bit per pixel keeps it small in memory.
    QImage wide(40000, 2, QImage::Format_Mono);
    wide.fill(0);
    ASSERT_TRUE(wide.save(path));
    MediaProbe prober;
    QSignalSpy failed(&prober, &MediaProbe::failed);
    QSignalSpy completed(&prober, &MediaProbe::completed);
    prober.start(path, QStringLiteral("wide"));
    // Image failures are reported from inside start.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("图片尺寸不受支持。"));
    QTest::qWait(100);
    EXPECT_EQ(completed.count(), 0);
}

struct Refusal {
    const char* name;
    // A function pointer, so the sample is asked for when the test runs and not while the
    // parameters are being registered.
    QString (*file)();
    const char* prefix;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal;
// without it a failure shows the raw bytes of the struct.
void PrintTo(const Refusal& value, std::ostream* out)
{
    *out << value.name;
}

class MediaProbeRefusal : public ::testing::TestWithParam<Refusal> { };

TEST_P(MediaProbeRefusal, FailsOnceWithTheMessage)
{
    const QString path = GetParam().file();
    ASSERT_FALSE(path.isEmpty());
    const Outcome outcome = probe(path);
    EXPECT_EQ(outcome.completions, 0);
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_TRUE(outcome.message.startsWith(QString::fromUtf8(GetParam().prefix) + path))
        << outcome.message.toStdString();
}

QString missingFile()
{
    return MediaFixtures::folder() + QStringLiteral("/nothing-here.mp4");
}
QString aFolder()
{
    return MediaFixtures::folder();
}

INSTANTIATE_TEST_SUITE_P(Files, MediaProbeRefusal,
    ::testing::Values(Refusal{"truncated", &MediaFixtures::truncated, "无法读取素材："},
        Refusal{"text", &MediaFixtures::textAsMp4, "无法读取素材："},
        Refusal{"missing", &missingFile, "无法读取素材："}, Refusal{"folder", &aFolder, "无法读取素材："}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// New project folders are named in Chinese with a space: the player, the image
// reader and both ffmpeg steps of an audio file (cover, audio-only copy) get such paths.
struct NonAsciiFile {
    const char* name;
    QString (*file)();
    bool audioOnly;
    bool stillImage;
    // Compared with the asset's width and height. The MP3 row expects 640x360 although it is
    // audio, where the WAV reports 0x0.
    QSize size;
};

void PrintTo(const NonAsciiFile& value, std::ostream* out)
{
    *out << value.name;
}

class MediaProbeNonAscii : public ::testing::TestWithParam<NonAsciiFile> { };

TEST_P(MediaProbeNonAscii, CompletesWithThumbnail)
{
    const NonAsciiFile row = GetParam();
    const QString path = row.file();
    ASSERT_FALSE(path.isEmpty());
    // Without the special folder name in the path the test would pass without trying what it is
    // for.
    ASSERT_TRUE(path.contains(MediaFixtures::nonAsciiFolderName()));
    const Outcome outcome = probe(path);
    ASSERT_EQ(outcome.completions, 1) << outcome.message.toStdString();
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(outcome.asset.path, path);
    EXPECT_EQ(outcome.asset.audioOnly, row.audioOnly);
    EXPECT_EQ(outcome.asset.stillImage, row.stillImage);
    EXPECT_EQ(QSize(outcome.asset.width, outcome.asset.height), row.size);
    EXPECT_GT(outcome.asset.durationMs, 0);
    ASSERT_FALSE(outcome.thumbnail.isEmpty());
    EXPECT_FALSE(QImage(outcome.thumbnail).isNull());
    // The size is 0 for a missing file too, so this checks both that the audio-only copy exists
    // and that it has content by the time the completion is reported.
    if (row.audioOnly) {
        EXPECT_GT(QFileInfo(MediaProbe::audioPreviewPath(path)).size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MediaProbeNonAscii,
    ::testing::Values(NonAsciiFile{"video", &MediaFixtures::nonAsciiVideo, false, false, QSize(320, 240)},
        NonAsciiFile{"image", &MediaFixtures::nonAsciiPng, false, true, QSize(640, 360)},
        NonAsciiFile{"mp3WithCover", &MediaFixtures::nonAsciiMp3WithCover, true, false, QSize(640, 360)}),
    [](const ::testing::TestParamInfo<NonAsciiFile>& info) { return std::string(info.param.name); });

// An image completes through the event loop and not inside start, so the first result is still
// pending when the second start comes. It must be dropped: one report, with the second id.
TEST(MediaProbe, RestartDropsAQueuedCompletion)
{
    const QString first = MediaFixtures::png();
    const QString second = MediaFixtures::folder() + QStringLiteral("/second.png");
    QImage other(64, 32, QImage::Format_RGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(second));
    MediaProbe prober;
    QSignalSpy completed(&prober, &MediaProbe::completed);
    prober.start(first, QStringLiteral("first"));
    prober.start(second, QStringLiteral("second"));
    ASSERT_TRUE(completed.wait(5000));
    QTest::qWait(100);
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).value<Asset>().id, QStringLiteral("second"));
}

// Covers an image whose completion is still queued and a video still being loaded; neither may
// report after cancel.
TEST(MediaProbe, CancelDropsEverything)
{
    MediaProbe prober;
    QSignalSpy completed(&prober, &MediaProbe::completed);
    QSignalSpy failed(&prober, &MediaProbe::failed);
    const QString image = MediaFixtures::png();
    const QString video = MediaFixtures::videoWithSound();
    prober.start(image, QStringLiteral("image"));
    prober.cancel();
    // Cancel while the player is still loading: a small clip can finish loading in a few
    // milliseconds, so no event-loop turn may pass between the start and the cancel.
    prober.start(video, QStringLiteral("video"));
    prober.cancel();
    QTest::qWait(1500);
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(failed.count(), 0);
}

TEST(MediaProbe, SameProbeServesFilesOneAfterAnother)
{
    MediaProbe prober;
    const Outcome video = probe(prober, MediaFixtures::silentVideo(), QStringLiteral("v"));
    const Outcome image = probe(prober, MediaFixtures::png(), QStringLiteral("i"));
    const Outcome audio = probe(prober, MediaFixtures::wav(), QStringLiteral("a"));
    EXPECT_EQ(video.completions, 1);
    EXPECT_EQ(video.asset.id, QStringLiteral("v"));
    EXPECT_EQ(image.completions, 1);
    EXPECT_TRUE(image.asset.stillImage);
    EXPECT_EQ(audio.completions, 1);
    EXPECT_TRUE(audio.asset.audioOnly);
}

// The path is worked out from the source file and its present state, without a probe having run.
// The same state gives the same path, while a changed file gets a new one, so an old copy is not
// taken for the current content.
TEST(MediaProbe, AudioPreviewPathFollowsTheFileVersion)
{
    const QString path = MediaFixtures::wav();
    const QString before = MediaProbe::audioPreviewPath(path);
    EXPECT_TRUE(before.endsWith(QStringLiteral(".mka")));
    EXPECT_TRUE(before.contains(QStringLiteral("/audio-preview/")));
    EXPECT_EQ(before, MediaProbe::audioPreviewPath(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray(16, '\0'));
    file.close();
    EXPECT_NE(before, MediaProbe::audioPreviewPath(path));
}

} // namespace
} // namespace tesk
