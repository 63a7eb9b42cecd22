/*
 * Runs TimelineMedia against small fixture files and checks which samples it makes, in what order,
 * and when it drops or repeats work. A test lists an owner's wishes with setRequests, then waits
 * on the available signal and on busy(), since the work ends asynchronously, and last looks at the
 * images and the files in the cache folder. Where a test needs a batch caught in the middle,
 * HangingWaveformDecoder takes the place of ffmpeg and leaves a marker file once its waveform run
 * has begun.
 */
#include "TimelineFixtures.h"
#include "media/strip/TimelineMedia.h"
#include "media/strip/TimelineSampleDiskCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;
using testing::TimelineFixtures;

// An upper bound, not a delay: the QTRY macros go on as soon as their condition holds, so only a
// failing test waits this long.
constexpr int patienceMs = 60000;

// Counts finished pictures by suffix, so a file under another suffix is left out. A folder that
// does not exist yet counts as 0.
int cacheFiles(const QString& dir)
{
    return int(QDir(dir).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files).size());
}

// An ffmpeg stand-in: waveform runs mark that they started and hang (until killed); frame
// runs fail at once. The scheduler looks the program up at every batch start.
class HangingWaveformDecoder {
public:
    HangingWaveformDecoder()
        : m_script(MediaFixtures::folder() + QStringLiteral("/hanging-ffmpeg"))
    {
        // Each instance uses the same script path, so a marker left by an earlier test would make
        // the next wait for a start succeed at once.
        QFile::remove(started());
        QFile file(m_script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The shell joins all arguments in "$*" and looks for s16le to tell waveform runs from the
        // rest. With exec, sleep takes over the shell's process, so killing the started program
        // ends the sleep too and leaves no child behind.
        file.write(QStringLiteral("#!/bin/sh\ncase \"$*\" in *s16le*) touch '%1'; exec sleep 30;; esac\nexit 1\n")
                       .arg(started())
                       .toUtf8());
        // Flushes the buffered script to disk before anything can run it.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_previous = qgetenv("TESK_FFMPEG");
        qputenv("TESK_FFMPEG", m_script.toUtf8());
    }
    ~HangingWaveformDecoder()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so either is
        // put back as unset.
        if (m_previous.isEmpty())
            qunsetenv("TESK_FFMPEG");
        else
            qputenv("TESK_FFMPEG", m_previous);
    }
    QString started() const { return m_script + QStringLiteral(".started"); }

private:
    QString m_script;
    QByteArray m_previous;
};

TEST(TimelineScheduler, MakesWantedSamplesAndAnnouncesEach)
{
    const QString ramp = TimelineFixtures::greyRamp();
    const QString sine = TimelineFixtures::halfScaleSine();
    ASSERT_FALSE(ramp.isEmpty());
    ASSERT_FALSE(sine.isEmpty());
    TimelineMedia media;
    QSignalSpy available(&media, &TimelineMedia::available);
    QObject strip;
    // Only a pattern, not wanted itself: sample() derives from it the requests for the same file
    // at 150 and 1450.
    const TimelineMedia::Request frames = TimelineMedia::request(ramp, 0, 0, false);
    const QList<TimelineMedia::Request> wanted{TimelineMedia::sample(frames, 150, 0, false),
        TimelineMedia::sample(frames, 1450, 0, false), TimelineMedia::request(sine, 0, 1000, true)};
    media.setRequests(&strip, wanted);
    // Listing the same wishes again must not double the work: three signals are expected, not six.
    media.setRequests(&strip, wanted);
    QTRY_COMPARE_WITH_TIMEOUT(available.count(), 3, patienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(!media.busy(), patienceMs);
    QStringList announced;
    for (const QList<QVariant>& signal : available)
        announced.append(signal.at(0).toString());
    EXPECT_EQ(announced.first(), wanted.at(0).key) << "thumbnails first, in time order";
    // Only the first place is fixed; the waveform may come anywhere after it.
    EXPECT_TRUE(announced.contains(wanted.at(2).key));
    for (const TimelineMedia::Request& request : wanted)
        EXPECT_FALSE(media.image(request.key).isNull());
    // From 1000, the thumbnail at 1450 is 450 away and the one at 150 is 850 away, so the later
    // one is nearest. Equal cache keys mean that both calls return the same shared image, not
    // merely equal pixels.
    EXPECT_EQ(media.nearestFrame(frames.sourceId, 1000, 500).cacheKey(), media.image(wanted.at(1).key).cacheKey());
    EXPECT_EQ(media.cachedWaves(wanted.at(2).sourceId, 0, 1000).size(), 1);
    // Waited for as well, because a file may reach the disk after its image has been announced.
    QTRY_COMPARE_WITH_TIMEOUT(cacheFiles(media.cacheRoot()), 3, patienceMs);

    // Wanted again after they are in memory: nothing more to do.
    QObject other;
    media.setRequests(&other, wanted);
    // Lets anything the call has queued run first; otherwise busy() could be false merely because
    // nothing had been handled yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(media.busy());
}

TEST(TimelineScheduler, KeepsASampleWhileAnyOwnerWantsIt)
{
    TimelineMedia media;
    // Keeps the request pending, so that busy() shows who still wants it and no decoding can
    // finish in between.
    media.setSuspended(true);
    const QString ramp = TimelineFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    const TimelineMedia::Request request = TimelineMedia::request(ramp, 150, 0, false);
    QObject first;
    auto second = std::make_unique<QObject>();
    // The request stands twice in one list. Clearing that list later has to release both, or the
    // last busy() check would fail.
    media.setRequests(&first, {request, request});
    media.setRequests(second.get(), {request});
    QCoreApplication::processEvents();
    EXPECT_TRUE(media.busy()) << "pending while suspended";

    QSignalSpy work(&media, &TimelineMedia::workChanged);
    // Differs from the first request in its path alone. That no workChanged follows shows that
    // wishes are compared by key.
    TimelineMedia::Request sameKey = request;
    sameKey.path = QStringLiteral("elsewhere.mp4");
    media.setRequests(&first, {sameKey});
    QCoreApplication::processEvents();
    EXPECT_EQ(work.count(), 0) << "the same wishes again cost nothing";

    media.setRequests(&first, {});
    QCoreApplication::processEvents();
    EXPECT_TRUE(media.busy()) << "the second owner still wants it";
    second.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(media.busy()) << "a destroyed owner releases its wishes";
    // The media stayed suspended throughout, so the sample was never made.
    EXPECT_TRUE(media.image(request.key).isNull());
}

TEST(TimelineScheduler, StartsNothingWhileSuspendedAndGoesOnAfterwards)
{
    const QString ramp = TimelineFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    TimelineMedia media;
    // Suspended before the wish is set, so that no batch can start in the gap between the two
    // calls.
    media.setSuspended(true);
    QSignalSpy available(&media, &TimelineMedia::available);
    QObject strip;
    const TimelineMedia::Request request = TimelineMedia::request(ramp, 150, 0, false);
    media.setRequests(&strip, {request});
    // A signal that must not come cannot be polled for, so a fixed wait gives a wrongly started
    // job time to show itself.
    QTest::qWait(300);
    EXPECT_EQ(available.count(), 0);
    EXPECT_EQ(cacheFiles(media.cacheRoot()), 0);
    media.setSuspended(false);
    QTRY_COMPARE_WITH_TIMEOUT(available.count(), 1, patienceMs);
    EXPECT_FALSE(media.image(request.key).isNull());
}

TEST(TimelineScheduler, CancelsARunningBatchNobodyWantsAnyMore)
{
    const QString sine = TimelineFixtures::halfScaleSine();
    ASSERT_FALSE(sine.isEmpty());
    // Declared before the media and so destroyed after it: TESK_FFMPEG keeps pointing at the
    // script as long as the media exists.
    const HangingWaveformDecoder decoder;
    TimelineMedia media;
    QSignalSpy available(&media, &TimelineMedia::available);
    QObject strip;
    media.setRequests(&strip, {TimelineMedia::request(sine, 0, 1000, true)});
    // The marker proves that the program is running, so the withdrawal below meets a running batch
    // and not a queued one.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(decoder.started()), patienceMs);
    ASSERT_TRUE(media.busy());
    // An empty list withdraws the owner's only wish. The wait after it is shorter than the
    // script's 30 second sleep, so the sleep running out cannot pass for a cancellation.
    media.setRequests(&strip, {});
    // Uncancelled, the hung run would end at its time limit and deliver a null strip.
    QTRY_VERIFY_WITH_TIMEOUT(!media.busy(), 20000);
    EXPECT_EQ(available.count(), 0) << "a cancelled batch delivers nothing";
}

TEST(TimelineScheduler, ThumbnailsCancelARunningWaveformBatch)
{
    const QString sine = TimelineFixtures::halfScaleSine();
    const QString ramp = TimelineFixtures::greyRamp();
    ASSERT_FALSE(sine.isEmpty());
    ASSERT_FALSE(ramp.isEmpty());
    const HangingWaveformDecoder decoder;
    TimelineMedia media;
    QSignalSpy available(&media, &TimelineMedia::available);
    // Two owners, because a new list replaces the owner's previous one: with a single owner the
    // thumbnail would withdraw the waveform.
    QObject waves;
    QObject thumbnails;
    const TimelineMedia::Request wave = TimelineMedia::request(sine, 0, 1000, true);
    media.setRequests(&waves, {wave});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(decoder.started()), patienceMs);
    // Removed so that its return shows a second start of the waveform run.
    QFile::remove(decoder.started());
    const TimelineMedia::Request thumbnail = TimelineMedia::request(ramp, 150, 0, false);
    media.setRequests(&thumbnails, {thumbnail});
    QTRY_COMPARE_WITH_TIMEOUT(available.count(), 1, 20000);
    EXPECT_EQ(available.first().at(0).toString(), thumbnail.key);
    // The waveform, still wanted, is queued again behind the thumbnail.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(decoder.started()), patienceMs);
    EXPECT_TRUE(media.busy());
}

TEST(TimelineScheduler, PlaybackCancelsTheRunningBatchAndIsNotBusyWhileWaiting)
{
    const QString sine = TimelineFixtures::halfScaleSine();
    ASSERT_FALSE(sine.isEmpty());
    const HangingWaveformDecoder decoder;
    TimelineMedia media;
    QSignalSpy available(&media, &TimelineMedia::available);
    QObject strip;
    media.setRequests(&strip, {TimelineMedia::request(sine, 0, 1000, true)});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(decoder.started()), patienceMs);
    QFile::remove(decoder.started());
    // Suspension alone leaves busy() true while a sample is pending, so it is playback that turns
    // it false below. It also keeps the sample from starting again once playback ends.
    media.setSuspended(true);
    media.setPlaybackActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(!media.busy(), 20000);
    EXPECT_EQ(available.count(), 0) << "the cancelled batch delivered nothing";
    media.setPlaybackActive(false);
    // Read without processing events: ending playback has to change busy() within the call.
    EXPECT_TRUE(media.busy()) << "its sample waits again";
}

TEST(TimelineScheduler, PrunesTheDiskCacheEverySixtyFourWrittenFiles)
{
    // Spelled out here because the folder must be full before the media is constructed.
    const QString root
        = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/timeline-v3");
    ASSERT_TRUE(QDir().mkpath(root));
    // A full cache of old files: the pruning at start leaves it whole.
    for (int i = 0; i < timelineCacheMostFiles; ++i) {
        QFile file(root + QStringLiteral("/old-%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte each, so that the limit on the number of files is reached and not the one on
        // size.
        file.write("x");
        // Written out first: a write at close would set the time to now.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000 + i), QFileDevice::FileModificationTime));
    }
    QList<TimelineMedia::Request> stills;
    for (int i = 0; i < 70; ++i) {
        // A path of its own for each still gives 70 different requests, enough to pass 64 writes
        // but not 128.
        const QString path = MediaFixtures::folder() + QStringLiteral("/still-%1.png").arg(i);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(QColor(i, 0, 0));
        ASSERT_TRUE(picture.save(path));
        stills.append(TimelineMedia::request(path, 0, 0, false));
    }
    TimelineMedia media;
    QSignalSpy available(&media, &TimelineMedia::available);
    QObject strip;
    media.setRequests(&strip, stills);
    QTRY_COMPARE_WITH_TIMEOUT(available.count(), 70, patienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(!media.busy(), patienceMs);
    // One pass after the 64th written file trimmed the folder back to the limit; the six
    // written since wait for the 128th.
    QTRY_COMPARE_WITH_TIMEOUT(cacheFiles(root), timelineCacheMostFiles + 6, patienceMs);
    // At the 64th write the folder holds 64 files too many, so old-0000 to old-0063 go, being the
    // oldest, and old-0064 is the first to stay.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/old-0000.jpg")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/old-0064.jpg")));
}

} // namespace
} // namespace tesk
