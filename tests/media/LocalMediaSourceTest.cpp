/*
 * Checks against a real `QMediaPlayer` that local files are opened through a `QFile` device owned
 * by the player, and that the device goes away on a new source, a close or a refusal.
 * `openLocalMedia` reports at once whether the path was accepted, while loading goes on
 * asynchronously, so tests check `opened` first and then wait with `Watched::loaded`. Files still
 * held are counted as `QFile` children of the player.
 */
#include "media/LocalMediaSource.h"
#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMediaPlayer>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace tesk {
namespace {

using testing::MediaFixtures;

// Runs pending deferred deletions first, since a file released with `deleteLater` stays a child
// until the event loop handles it and would be counted as open.
int openedFiles(QMediaPlayer& player)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(player.findChildren<QFile*>().size());
}

// A player with a sink that keeps the start of the newest frame.
struct Watched {
    QMediaPlayer player;
    QVideoSink sink;
    qint64 newestStartUs = -1;
    QString error;

    // The lambdas capture `this`, so the object has to stay where it was built. Invalid frames are
    // skipped, so `newestStartUs` stays -1 until a real picture arrives and keeps the last real
    // start afterwards.
    Watched()
    {
        player.setVideoSink(&sink);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &player, [this](const QVideoFrame& frame) {
            if (frame.isValid())
                newestStartUs = frame.startTime();
        });
        QObject::connect(&player, &QMediaPlayer::errorOccurred, &player,
            [this](QMediaPlayer::Error, const QString& text) { error = text; });
    }

    // Spins the event loop for up to 60 s, but an error ends the wait early and makes the result
    // false. Buffered counts too, because the player may already be past the loaded state when it
    // is polled.
    bool loaded()
    {
        return QTest::qWaitFor(
                   [this] {
                       return !error.isEmpty() || player.mediaStatus() == QMediaPlayer::LoadedMedia
                           || player.mediaStatus() == QMediaPlayer::BufferedMedia;
                   },
                   60000)
            && error.isEmpty();
    }
};

TEST(LocalMediaSource, NonAsciiFolderLoadsSeeksAndReportsItsDuration)
{
    const QString path = MediaFixtures::nonAsciiVideo();
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(path.contains(MediaFixtures::nonAsciiFolderName()));
    Watched watched;
    const LocalMediaOpen opened = openLocalMedia(watched.player, path);
    ASSERT_TRUE(opened.opened) << opened.error.toStdString();
    ASSERT_TRUE(watched.loaded()) << watched.error.toStdString();
    // The clip lasts 1 s; 80 ms allows two frames at 25 fps.
    EXPECT_NEAR(static_cast<double>(watched.player.duration()), 1000.0, 80.0);
    EXPECT_TRUE(watched.player.isSeekable());
    EXPECT_TRUE(watched.player.hasVideo());
    EXPECT_TRUE(watched.player.hasAudio());

    // Pausing a loaded player shows its first picture without running on. That frame starts within
    // the first 40 ms, the length of one frame.
    watched.player.pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.newestStartUs >= 0; }, 60000));
    EXPECT_LT(watched.newestStartUs, 40000);

    // A seek forward lands on the frame covering the new position.
    watched.player.setPosition(600);
    watched.player.play();
    // Frames are 40 ms long, so the wait accepts one frame before position 600. Playback runs
    // until the pause, hence the upper bound two frames after it, 680000 µs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.newestStartUs >= 560000; }, 60000));
    watched.player.pause();
    EXPECT_LE(watched.newestStartUs, 680000);
    EXPECT_TRUE(watched.error.isEmpty()) << watched.error.toStdString();
}

TEST(LocalMediaSource, ANewSourceReleasesTheOldFileAndCloseReleasesAll)
{
    const QString first = MediaFixtures::nonAsciiVideo();
    const QString second = MediaFixtures::silentVideo();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    Watched watched;
    ASSERT_TRUE(openLocalMedia(watched.player, first).opened);
    ASSERT_TRUE(watched.loaded());
    EXPECT_EQ(openedFiles(watched.player), 1);
    ASSERT_TRUE(openLocalMedia(watched.player, second).opened);
    // Counted before the second file has loaded: the old file has to be let go by the switch
    // itself, not by a later status change.
    EXPECT_EQ(openedFiles(watched.player), 1);
    ASSERT_TRUE(watched.loaded()) << watched.error.toStdString();
    // The second clip is silent, so a missing audio track shows that the player really moved on
    // from the first one.
    EXPECT_FALSE(watched.player.hasAudio());
    const auto* device = qobject_cast<const QFile*>(watched.player.sourceDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->fileName(), QFileInfo(second).absoluteFilePath());

    closeLocalMedia(watched.player);
    EXPECT_EQ(openedFiles(watched.player), 0);
    EXPECT_EQ(watched.player.sourceDevice(), nullptr);
    EXPECT_TRUE(watched.player.source().isEmpty());
}

// Holds a function, not a string, so that a path needing the fixture folder or a pipe is made when
// the test runs and not while the table is registered.
struct Refused {
    const char* name;
    QString (*path)();
};

void PrintTo(const Refused& value, std::ostream* out)
{
    *out << value.name;
}

class LocalMediaSourceRefusal : public ::testing::TestWithParam<Refused> { };

QString emptyPath()
{
    return {};
}
QString missingPath()
{
    return MediaFixtures::folder() + QStringLiteral("/缺少 的.mp4");
}
QString folderPath()
{
    return MediaFixtures::folder();
}
// The URL is taken as a plain path, so it is refused whether or not the file it points to exists.
QString urlPath()
{
    return QStringLiteral("file:///etc/hostname");
}
// Opening a pipe for reading can block until a writer appears, so the refusal has to come from the
// file type. `mkfifo` fails on an existing name, hence the removal first. Off Unix nothing is
// created here.
QString pipePath()
{
    const QString path = MediaFixtures::folder() + QStringLiteral("/管道.mp4");
#ifdef Q_OS_UNIX
    QFile::remove(path);
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
#endif
    return path;
}

// Each refusal leaves the player without a source, even one it had before.
TEST_P(LocalMediaSourceRefusal, LeavesThePlayerEmpty)
{
    Watched watched;
    // Gives the player a valid file first; otherwise the empty state checked below would hold even
    // if a refusal touched nothing.
    ASSERT_TRUE(openLocalMedia(watched.player, MediaFixtures::silentVideo()).opened);
    const LocalMediaOpen opened = openLocalMedia(watched.player, GetParam().path());
    EXPECT_FALSE(opened.opened);
    // All the refusals share one message, whether the path is empty, missing or of the wrong kind.
    EXPECT_EQ(opened.error, QStringLiteral("文件不存在或不是普通文件。"));
    EXPECT_EQ(watched.player.sourceDevice(), nullptr);
    EXPECT_TRUE(watched.player.source().isEmpty());
    EXPECT_EQ(openedFiles(watched.player), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, LocalMediaSourceRefusal,
    ::testing::Values(Refused{"empty", &emptyPath}, Refused{"missing", &missingPath}, Refused{"folder", &folderPath},
        Refused{"url", &urlPath}, Refused{"namedPipe", &pipePath}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tesk
