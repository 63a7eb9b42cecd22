#include "media/ProxyMedia.h"
#include "MediaFixtures.h"
#include "TestProject.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

constexpr int patienceMs = 60000;

// Stands in for ffmpeg: writes the partial file it was given, reports half of the job done,
// notes each run in its log, and hangs (until killed) for sources whose name holds "hang".
class FakeConverter {
public:
    FakeConverter()
        : m_script(MediaFixtures::folder() + QStringLiteral("/fake-ffmpeg"))
        , m_log(m_script + QStringLiteral(".log"))
    {
        // The log is appended to by the script, so an old one has to go first or runs() would
        // count earlier tests too.
        QFile::remove(m_log);
        QFile file(m_script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The empty loop leaves the last argument in $last, which works because the output path
        // ends the command line. exec puts sleep in the shell's own process, so that a kill ends
        // it instead of leaving a child behind.
        file.write("#!/bin/sh\nfor last; do :; done\nprintf x > \"$last\"\necho run >> \"$0.log\"\n"
                   "echo out_time_us=500000\ncase \"$*\" in *hang*) exec sleep 30;; esac\nexit 0\n");
        file.close();
        // A newly written file isn't executable, so without this the process could not start.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        use(m_script);
    }
    // Clearing the variable lets a later test reach the real ffmpeg.
    ~FakeConverter() { qunsetenv("TESK_FFMPEG"); }
    static void use(const QString& program) { qputenv("TESK_FFMPEG", program.toUtf8()); }
    // The script writes one line per run, so the newlines are the count. No log means that it
    // never ran.
    int runs() const
    {
        QFile log(m_log);
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    }

private:
    QString m_script;
    QString m_log;
};

// The default length of 1000 ms fits the fake converter, whose report of 500000 microseconds is
// then exactly half.
Asset asset(const QString& id, const QString& path, qint64 durationMs = 1000)
{
    return test::TestAsset(id, path).lasting(durationMs);
}

// The folder is shared between tests and an existing file is overwritten, so give each test its
// own name. A name with "hang" in it also makes the fake converter hang.
QString scratchVideo(const QString& name)
{
    const QString path = MediaFixtures::folder() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not really a video, the fake converter does not care");
    return path;
}

// Yields an empty list as well when the proxies folder doesn't exist yet.
QStringList partialFiles(const QString& cacheRoot)
{
    return QDir(cacheRoot + QStringLiteral("/proxies")).entryList({QStringLiteral("*.partial.mp4")}, QDir::Files);
}

TEST(ProxySizes, NeverEnlargeAndKeepEvenSides)
{
    struct Row {
        const char* name;
        QSize source;
        int height;
        QSize proxy;
    };
    const Row rows[] = {
        {"full HD at 540", {1920, 1080}, 540, {960, 540}},
        {"UHD at 720", {3840, 2160}, 720, {1280, 720}},
        {"odd sides below the height are only made even", {1281, 721}, 1080, {1280, 720}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList arguments = proxyArguments(QStringLiteral("/in.mp4"), QStringLiteral("/out.mp4"), row.height);
        // Takes the real filter out of the command line and runs it on one generated frame, so the
        // size comes from ffmpeg's own evaluation of the expression.
        const QString filter = arguments.at(arguments.indexOf(QStringLiteral("-vf")) + 1);
        const QString picture = MediaFixtures::folder() + QStringLiteral("/proxy-size.png");
        const test::ToolRun run = test::runFfmpeg(
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=s=%1x%2:d=0.04").arg(row.source.width()).arg(row.source.height()),
                QStringLiteral("-vf"), filter, QStringLiteral("-frames:v"), QStringLiteral("1"), picture},
            patienceMs);
        // The rows share one output picture. Stopping here on a failed run keeps the previous
        // row's picture from being measured.
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(QImage(picture).size(), row.proxy);
    }
}

TEST(ProxyCommand, ReadsOnlyTheCheckedLocalFileAndReportsProgress)
{
    const QStringList arguments
        = proxyArguments(QStringLiteral("/media/in.mp4"), QStringLiteral("/p/x.partial.mp4"), 720);
    ASSERT_EQ(arguments.size(), 36);
    const qsizetype input = arguments.indexOf(QStringLiteral("-i"));
    // ffmpeg applies options to the input that follows them, so the whitelist has to stand before
    // -i to limit what that input may open.
    EXPECT_EQ(arguments.mid(input - 2, 4),
        (QStringList{QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"),
            QStringLiteral("/media/in.mp4")}));
    EXPECT_EQ(arguments.mid(arguments.size() - 3),
        (QStringList{QStringLiteral("-progress"), QStringLiteral("pipe:1"), QStringLiteral("/p/x.partial.mp4")}));

    struct Row {
        const char* name;
        QByteArray line;
        qint64 durationMs;
        std::optional<double> share;
    };
    // The report is in microseconds and the duration in milliseconds: 500000 / (1000 * 1000) is
    // 0.5, and 9000000 would be 9 but is cut to 1. A line without a time yields no value, which
    // differs from the 0 of a time not yet known.
    const Row rows[] = {
        {"half of a one-second job", "out_time_us=500000", 1000, 0.5},
        {"clamped past the end", "out_time_us=9000000", 1000, 1.0},
        {"an unknown duration moves to the end", "out_time_us=1200", 0, 1.0},
        {"not yet known", "out_time_us=N/A", 1000, 0.0},
        {"other lines", "frame=12", 1000, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(proxyProgressLine(row.line, row.durationMs), row.share);
    }
}

TEST(ProxyPlan, CountsOnlyVideosWithExistingFiles)
{
    Project project;
    // The sound, still and compound assets have existing files, so only their flags can rule them
    // out. The compound mark sits in the project's library entry and not in the asset.
    Asset sound = asset(QStringLiteral("a"), scratchVideo(QStringLiteral("sound.m4a")));
    sound.audioOnly = true;
    Asset still = asset(QStringLiteral("b"), scratchVideo(QStringLiteral("still.jpg")));
    still.stillImage = true;
    const Asset compound = asset(QStringLiteral("c"), scratchVideo(QStringLiteral("compound.mp4")));
    project.library.insert(QStringLiteral("c"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
    const Asset missing = asset(QStringLiteral("d"), MediaFixtures::folder() + QStringLiteral("/gone.mp4"));
    const Asset remote = asset(QStringLiteral("e"), QStringLiteral("http://127.0.0.1:9/clip.mp4"));
    project.assets = {sound, still, compound, missing, remote};
    for (const Asset& a : project.assets)
        EXPECT_FALSE(proxyEligible(project, a)) << a.id.toStdString();
    const Asset video = asset(QStringLiteral("f"), scratchVideo(QStringLiteral("video.mp4")));
    EXPECT_TRUE(proxyEligible(project, video));
}

TEST(ProxyPlan, NamesFollowTheSourceAndHeight)
{
    QTemporaryDir dir;
    const QString source = scratchVideo(QStringLiteral("named.mp4"));
    const QString at720 = proxyFilePath(dir.path(), source, 720);
    EXPECT_EQ(at720, proxyFilePath(dir.path(), source, 720));
    EXPECT_NE(at720, proxyFilePath(dir.path(), source, 540));
    EXPECT_TRUE(at720.endsWith(QStringLiteral(".mp4")));
    // The name is 64 characters followed by ".mp4".
    EXPECT_EQ(QFileInfo(at720).fileName().size(), 64 + 4);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    EXPECT_NE(at720, proxyFilePath(dir.path(), source, 720)) << "a rewritten source gets a new proxy";
}

// Member order matters: the process must exist before the object that refers to it, and the spy
// needs that object. In reverse order the cache folder outlives them and is removed after the
// process is gone.
struct ProxyRig {
    QTemporaryDir cache;
    QProcess process;
    ProxyMedia proxies{process};
    QSignalSpy completed{&proxies, &ProxyMedia::completed};
    Project project;

    // Returns true when the plan changed and false when the same one is asked for again. The
    // project is passed by address, so a test alters rig.project and plans anew.
    bool plan(bool enabled, int height = 720)
    {
        return proxies.plan(&project, QStringLiteral("/projects/a.tesk"), enabled, height, cache.path());
    }
};

TEST(ProxyJobs, ReuseExistingFilesWithoutAJob)
{
    const FakeConverter converter;
    ProxyRig rig;
    const QString source = scratchVideo(QStringLiteral("ready.mp4"));
    rig.project.assets = {asset(QStringLiteral("a"), source)};
    QDir().mkpath(rig.cache.filePath(QStringLiteral("proxies")));
    // The file is put under the very name the plan will look up, which is why source and height
    // must match those used below.
    const QString proxy = proxyFilePath(rig.cache.filePath(QStringLiteral("proxies")), source, 720);
    QFile ready(proxy);
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.write("proxy");
    ready.close();

    ASSERT_TRUE(rig.plan(true));
    EXPECT_FALSE(rig.plan(true)) << "an unchanged signature plans nothing";
    EXPECT_EQ(rig.proxies.total(), 1);
    EXPECT_EQ(rig.proxies.done(), 1);
    EXPECT_EQ(rig.proxies.progress(), 1.0);
    EXPECT_FALSE(rig.proxies.busy());
    EXPECT_EQ(rig.proxies.previewPath(source), proxy);
    EXPECT_EQ(rig.proxies.previewPath(QStringLiteral("/other.mp4")), QStringLiteral("/other.mp4"));
    // Runs the event loop for a moment so that a notice still queued would be counted.
    QTest::qWait(50);
    EXPECT_EQ(rig.completed.count(), 0) << "nothing was converted";
    QFile marker(rig.cache.filePath(QStringLiteral(".owner")));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QByteArrayLiteral("TESK media cache"));

    // Another height plans new names: the 720 file is not used at 540.
    ASSERT_TRUE(rig.plan(true, 540));
    EXPECT_EQ(rig.proxies.done(), 0);
    EXPECT_EQ(rig.proxies.previewPath(source), source);
}

TEST(ProxyJobs, ConvertOneAfterAnotherAndAnnounceTheEnd)
{
    const FakeConverter converter;
    ProxyRig rig;
    const QString first = scratchVideo(QStringLiteral("first.mp4"));
    const QString second = scratchVideo(QStringLiteral("second.mp4"));
    rig.project.assets = {asset(QStringLiteral("a"), first), asset(QStringLiteral("b"), second)};
    QList<double> progress;
    // Collects the progress at each change, since the values between start and end are gone by the
    // time the test can look.
    QObject::connect(&rig.proxies, &ProxyMedia::changed, [&] { progress.append(rig.proxies.progress()); });
    ASSERT_TRUE(rig.plan(true));
    EXPECT_TRUE(rig.proxies.busy());
    QTRY_COMPARE_WITH_TIMEOUT(rig.completed.count(), 1, patienceMs);
    EXPECT_EQ(rig.proxies.done(), 2);
    EXPECT_EQ(rig.proxies.files().size(), 2);
    EXPECT_TRUE(rig.proxies.error().isEmpty());
    // Progress is finished jobs plus the share of the running one, over the total: (0 + 0.5) / 2 =
    // 0.25, then (1 + 0.5) / 2 = 0.75.
    EXPECT_TRUE(progress.contains(0.25)) << "half of the first of two jobs";
    EXPECT_TRUE(progress.contains(0.75));
    QTRY_COMPARE_WITH_TIMEOUT(rig.proxies.progress(), 1.0, patienceMs);
    EXPECT_TRUE(QFileInfo(rig.proxies.previewPath(first)).size() > 0);
    EXPECT_TRUE(partialFiles(rig.cache.path()).isEmpty()) << "each partial file was moved into place";
}

TEST(ProxyJobs, SwitchingOffKillsTheJobAndRemovesItsPartialFile)
{
    const FakeConverter converter;
    ProxyRig rig;
    rig.project.assets = {asset(QStringLiteral("a"), scratchVideo(QStringLiteral("hang.mp4")))};
    ASSERT_TRUE(rig.plan(true));
    // The partial file shows that the script is really running; switching off sooner might only
    // meet a process that is still starting.
    QTRY_COMPARE_WITH_TIMEOUT(partialFiles(rig.cache.path()).size(), 1, patienceMs);
    EXPECT_FALSE(rig.proxies.partialFile().isEmpty());
    ASSERT_TRUE(rig.plan(false));
    // Checked without waiting: plan(false) has to end the process and remove its file before it
    // returns.
    EXPECT_EQ(rig.process.state(), QProcess::NotRunning);
    EXPECT_TRUE(partialFiles(rig.cache.path()).isEmpty());
    EXPECT_TRUE(rig.proxies.partialFile().isEmpty());
    EXPECT_TRUE(rig.proxies.files().isEmpty());
    EXPECT_EQ(rig.proxies.total(), 0);
    EXPECT_FALSE(rig.proxies.busy());
}

TEST(ProxyJobs, ANewPlanDuringAJobEndLeavesOneJobRunning)
{
    const FakeConverter converter;
    ProxyRig rig;
    rig.project.assets = {asset(QStringLiteral("a"), scratchVideo(QStringLiteral("quick.mp4")))};
    Project next;
    // The second job hangs on purpose, so that it is still running when the checks look at it.
    next.assets = {asset(QStringLiteral("b"), scratchVideo(QStringLiteral("hang-next.mp4")))};
    bool replanned = false;
    // The project changes while the first job's end is being announced: its continuation
    // is still queued when the new plan's job starts.
    QObject::connect(&rig.proxies, &ProxyMedia::previewFilesChanged, [&] {
        // The flag is set before planning because a new plan may emit this signal again and would
        // otherwise re-enter the handler.
        if (!replanned && rig.proxies.done() == 1) {
            replanned = true;
            rig.project = next;
            rig.plan(true);
        }
    });
    ASSERT_TRUE(rig.plan(true));
    QTRY_VERIFY_WITH_TIMEOUT(replanned, patienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(partialFiles(rig.cache.path()).size(), 1, patienceMs);
    // Gives the old run's queued continuation time to arrive. Had it acted, it would show as a
    // finished job, a second partial file or a completion notice.
    QTest::qWait(200);
    EXPECT_EQ(rig.process.state(), QProcess::Running) << "the new plan's job goes on";
    EXPECT_EQ(partialFiles(rig.cache.path()).size(), 1);
    EXPECT_EQ(rig.proxies.total(), 1);
    EXPECT_EQ(rig.proxies.done(), 0);
    EXPECT_EQ(rig.completed.count(), 0) << "the old run announces nothing";
}

TEST(ProxyJobs, AMissingFfmpegFailsEachJobWithItsMessage)
{
    FakeConverter::use(MediaFixtures::folder() + QStringLiteral("/no-such-ffmpeg"));
    ProxyRig rig;
    rig.project.assets = {asset(QStringLiteral("a"), scratchVideo(QStringLiteral("x.mp4"))),
        asset(QStringLiteral("b"), scratchVideo(QStringLiteral("y.mp4")))};
    ASSERT_TRUE(rig.plan(true));
    // A failed job counts as done too, so the queue moves on to the second asset instead of
    // stopping at the first.
    QTRY_COMPARE_WITH_TIMEOUT(rig.proxies.done(), 2, patienceMs);
    EXPECT_EQ(rig.proxies.error(), QString::fromUtf8(ProxyMedia::startFailure));
    EXPECT_TRUE(rig.proxies.files().isEmpty());
    EXPECT_TRUE(partialFiles(rig.cache.path()).isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(rig.completed.count(), 0) << "an error suppresses the completion notice";
    qunsetenv("TESK_FFMPEG");
}

TEST(ProxyJobs, ARealConversionKeepsSmallVideosAtTheirSize)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    ProxyRig rig;
    rig.project.assets = {asset(QStringLiteral("a"), video)};
    ASSERT_TRUE(rig.plan(true, 360));
    QTRY_COMPARE_WITH_TIMEOUT(rig.completed.count(), 1, patienceMs);
    const QString proxy = rig.proxies.previewPath(video);
    // The preview path falls back to the source when there is no proxy, so the two must differ
    // before the size means anything.
    ASSERT_NE(proxy, video);
    const QString frame = rig.cache.filePath(QStringLiteral("frame.png"));
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), proxy,
                                    QStringLiteral("-frames:v"), QStringLiteral("1"), frame},
        patienceMs)
                    .finished);
    EXPECT_EQ(QImage(frame).size(), QSize(320, 240)) << "never enlarged";
}

TEST(ProxyJobs, TwoAssetsOfOneSourceShareOneConversion)
{
    const FakeConverter converter;
    ProxyRig rig;
    const QString source = scratchVideo(QStringLiteral("twice.mp4"));
    rig.project.assets = {asset(QStringLiteral("a"), source), asset(QStringLiteral("b"), source)};
    ASSERT_TRUE(rig.plan(true));
    QTRY_COMPARE_WITH_TIMEOUT(rig.completed.count(), 1, patienceMs);
    // The total counts assets while files() counts sources: two assets, one file, one run of the
    // converter.
    EXPECT_EQ(rig.proxies.total(), 2);
    EXPECT_EQ(rig.proxies.done(), 2);
    EXPECT_TRUE(rig.proxies.error().isEmpty()) << "the second asset finds the file the first one made";
    EXPECT_EQ(rig.proxies.files().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.proxies.progress(), 1.0, patienceMs);
    EXPECT_EQ(converter.runs(), 1) << "one conversion for both assets";
    QTest::qWait(50);
    EXPECT_EQ(rig.completed.count(), 1) << "the end is announced once";
}

} // namespace
} // namespace tesk
