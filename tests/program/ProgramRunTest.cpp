#include "../media/MediaFixtures.h"
#include "PulseNullSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// The program under test, passed on the command line as --program=<path>.
QString program()
{
    for (const QString& argument : QCoreApplication::arguments()) {
        if (argument.startsWith(QStringLiteral("--program=")))
            return argument.mid(10);
    }
    return {};
}

struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

// One run's own homes, so settings never leak from one run into the next.
class RunHome {
public:
    RunHome()
        : m_dir(qEnvironmentVariable("TESK_TEST_TMP") + QStringLiteral("/run-XXXXXX"))
    {
        for (const char* name : {"config", "cache", "data", "home", "work", "projects", "account", "update"})
            QDir().mkpath(path(QString::fromLatin1(name)));
    }

    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("TESK_PROJECT_HOME"), path(QStringLiteral("projects")));
        env.insert(QStringLiteral("TESK_ACCOUNT_HOME"), path(QStringLiteral("account")));
        env.insert(QStringLiteral("TESK_UPDATE_HOME"), path(QStringLiteral("update")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.remove(QStringLiteral("TESK_VISION_ROOT"));
        // The project window shows pictures from the start (the logo, the language's flag), and
        // Qt's software scene graph keeps their textures past the end of the process: a leak check
        // would fail every run for that alone. The program's own code is leak-checked in process
        // by the unit and window tests.
        const QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0") : sanitizer + QStringLiteral(":detect_leaks=0"));
        return env;
    }

    QString settingsFile() const { return path(QStringLiteral("config/Tesk/Tesk.conf")); }

private:
    QTemporaryDir m_dir;
};

RunResult run(const QStringList& arguments, const QProcessEnvironment& env, const QString& workDir)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program(), arguments);
    RunResult result;
    result.finished = process.waitForStarted(30000) && process.waitForFinished(60000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

RunResult run(const QStringList& arguments)
{
    RunHome home;
    return run(arguments, home.environment(), home.path(QStringLiteral("work")));
}

// The editor window starts at the default timeline zoom, 80 pixels per second.
const QString kEmptyViewport
    = QStringLiteral("Subtitle viewport: 0 source captions, 0 displayed items, scale 80.000\n");

TEST(ProgramOptions, SelfTestRunsEndWithTheirCodes)
{
    ASSERT_TRUE(QFileInfo(program()).isExecutable()) << "run with --program=<path of tesk>";
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        QStringList present;
        QStringList absent;
    };
    const QList<Case> cases = {
        {"empty start passes", {}, 0, {kEmptyViewport}, {QStringLiteral("Codex auto connection")}},
        {"closing the editor without a project", {QStringLiteral("--close-editor")}, 4, {},
            {QStringLiteral("Subtitle viewport")}},
        {"closing the project window quits", {QStringLiteral("--close-browser")}, 0, {},
            {QStringLiteral("Subtitle viewport")}},
        {"screenshot into a missing folder", {QStringLiteral("--screenshot"), QStringLiteral("/nonexistent/dir/a.png")},
            2, {kEmptyViewport}, {}},
        {"hand-off child with an unknown id", {QStringLiteral("--update-child"), QStringLiteral("no-such-id")}, 8, {},
            {QStringLiteral("Subtitle viewport")}},
        {"self-test options without the self-test are ignored", {QStringLiteral("--close-editor=1")}, 0,
            {kEmptyViewport}, {}},
    };
    for (const Case& c : cases) {
        const RunResult result = run(QStringList{QStringLiteral("--smoke-test")} + c.arguments);
        ASSERT_TRUE(result.finished) << c.name;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.errors.toStdString();
        for (const QString& text : c.present)
            EXPECT_TRUE(result.errors.contains(text)) << c.name << ": " << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(result.errors.contains(text)) << c.name << ": " << text.toStdString();
    }
}

// Options whose feature is not built answer through their "not ready" path, so a run
// on a project with clips fails where the option says it must.
TEST(ProgramOptions, UnbuiltFeaturesFailWhereTheOptionRequiresThem)
{
    struct Case {
        const char* name;
        const char* fixture;
        QStringList arguments;
        int exitCode;
        QStringList present;
        QStringList absent;
    };
    const QList<Case> cases = {
        {"timeline frames are required once the project has clips", "base.tesk", {QStringLiteral("--wait-timeline")}, 5,
            {QStringLiteral("Timeline samples: 0 frames, 0 waveforms\n")}, {}},
        {"a project without clips never fails on frames", "default.tesk", {QStringLiteral("--wait-timeline")}, 0,
            {QStringLiteral("Timeline samples: 0 frames, 0 waveforms\n")}, {}},
        {"playback without an audio output fails", "base.tesk", {QStringLiteral("--play-timeline")}, 6,
            {QStringLiteral("Playback output: 0 bytes, 0 starts")}, {QStringLiteral("Timeline playback: not ready")}},
        {"the demonstration transform is applied", "base.tesk",
            {QStringLiteral("--select-clip"), QStringLiteral("--demo-transform")}, 0, {},
            {QStringLiteral("Clip transform: not ready")}},
    };
    for (const Case& c : cases) {
        RunHome home;
        const QString project = home.path(QStringLiteral("work/clips.tesk"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESK_TEST_DATA "/projects/") + QString::fromLatin1(c.fixture), project));
        const QProcessEnvironment env = home.environment();
        const RunResult result
            = run(QStringList{QStringLiteral("--smoke-test"), QStringLiteral("--project"), project} + c.arguments, env,
                home.path(QStringLiteral("work")));
        ASSERT_TRUE(result.finished) << c.name;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.errors.toStdString();
        for (const QString& text : c.present)
            EXPECT_TRUE(result.errors.contains(text)) << c.name << ": " << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(result.errors.contains(text)) << c.name << ": " << text.toStdString();
    }
}

// The options that set up a picture for scripts/screenshot reach what they drive (a method
// that is not there says so on the error output) and leave the run's code alone.
TEST(ProgramOptions, PictureOptionsReachTheirWindowsAndPass)
{
    const QList<QStringList> cases = {
        {QStringLiteral("--player-fullscreen")},
        {QStringLiteral("--export-dialog")},
        {QStringLiteral("--folder-dialog")},
        {QStringLiteral("--open-dialog")},
        {QStringLiteral("--caption-hover")},
        {QStringLiteral("--select-clip"), QStringLiteral("--select-all-clips")},
        {QStringLiteral("--select-music")},
    };
    for (const QStringList& arguments : cases) {
        const std::string name = arguments.join(QLatin1Char(' ')).toStdString();
        RunHome home;
        const QString project = home.path(QStringLiteral("work/clips.tesk"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESK_TEST_DATA "/projects/base.tesk"), project));
        const RunResult result
            = run(QStringList{QStringLiteral("--smoke-test"), QStringLiteral("--project"), project} + arguments,
                home.environment(), home.path(QStringLiteral("work")));
        ASSERT_TRUE(result.finished) << name;
        EXPECT_EQ(result.exitCode, 0) << name << "\n" << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains(QStringLiteral("No such method"))) << name;
    }
}

// The self-test's viewport line counts the text clips of the opened project, cues among them, and
// the timeline's rows for them.
TEST(ProgramOptions, TheSubtitleViewportCountsTheProjectsTextClips)
{
    RunHome home;
    const QString project = home.path(QStringLiteral("work/cues.tesk"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESK_TEST_DATA "/projects/cues.tesk"), project));
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    const RunResult result = run(
        {QStringLiteral("--smoke-test"), QStringLiteral("--project"), project}, env, home.path(QStringLiteral("work")));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Subtitle viewport: 3 source captions, 3 displayed items")))
        << result.errors.toStdString();
}

// `--play-timeline` plays the project's sound and reports what the output wrote: into a sound
// server's null sink it passes, with no sound server it fails with its own exit code.
TEST(ProgramOptions, PlaysTheTimelineIntoTheSoundServer)
{
    const QString clip = QStringLiteral("play-timeline.mp4");
    ASSERT_TRUE(tesk::testing::MediaFixtures::make(clip,
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=160x120:rate=25:duration=10"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-shortest")}));
    const struct {
        const char* name;
        bool server;
        int exitCode;
    } rows[] = {
        {"intoANullSink", true, 0},
        {"withoutASoundServer", false, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RunHome home;
        // A project folder named like a new project's: Chinese characters and a space.
        const QString folder = home.path(QStringLiteral("work/") + tesk::testing::MediaFixtures::nonAsciiFolderName());
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Media")));
        const QString project = folder + QStringLiteral("/clips.tesk");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESK_TEST_DATA "/projects/base.tesk"), project));
        ASSERT_TRUE(QFile::copy(
            tesk::testing::MediaFixtures::folder() + QLatin1Char('/') + clip, folder + QStringLiteral("/Media/a.mp4")));

        QProcessEnvironment env = home.environment();
        tesk::test::PulseNullSink sound;
        if (row.server) {
            ASSERT_TRUE(sound.start()) << sound.errorText().toStdString();
            const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
            const QProcessEnvironment pulse = sound.environment();
            for (const QString& key : pulse.keys()) {
                if (!system.contains(key) || system.value(key) != pulse.value(key))
                    env.insert(key, pulse.value(key));
            }
        } else {
            env.insert(
                QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + home.path(QStringLiteral("no-server")));
        }
        const RunResult result = run(
            {QStringLiteral("--smoke-test"), QStringLiteral("--project"), project, QStringLiteral("--play-timeline")},
            env, home.path(QStringLiteral("work")));
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QStringLiteral("Playback output: "))) << result.errors.toStdString();
        EXPECT_EQ(result.errors.contains(QStringLiteral("Playback output: 0 bytes")), !row.server)
            << result.errors.toStdString();
    }
}

// A project whose media exist: every clip and music clip gets its strip item on the timeline,
// and the strips bring frames within the wait.
TEST(ProgramOptions, WaitTimelineFindsOneClipVisualPerClip)
{
    // The fixture project's clip and music clip take 4 s and 2 s of their files.
    using tesk::testing::MediaFixtures;
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("timeline/a.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=4"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=4"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-shortest")}));
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("timeline/song.mp3"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=3")}));
    RunHome home;
    const QString work = home.path(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/Media")));
    for (const char* name : {"a.mp4", "song.mp3"}) {
        ASSERT_TRUE(QFile::copy(MediaFixtures::folder() + QStringLiteral("/timeline/") + QLatin1String(name),
            work + QStringLiteral("/Media/") + QLatin1String(name)));
    }
    const QString project = work + QStringLiteral("/clips.tesk");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESK_TEST_DATA "/projects/base.tesk"), project));
    const QProcessEnvironment env = home.environment();
    const RunResult result
        = run({QStringLiteral("--smoke-test"), QStringLiteral("--project"), project, QStringLiteral("--wait-timeline")},
            env, work);
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Timeline clip visuals: 2 for 2 clips\n")))
        << result.errors.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
}

namespace {

// A run that makes a new project from a short clip given on the command line.
RunResult mediaRun(const QStringList& arguments)
{
    const QString clip = tesk::testing::MediaFixtures::videoWithSound();
    EXPECT_FALSE(clip.isEmpty());
    RunHome home;
    return run(QStringList{QStringLiteral("--smoke-test"), QStringLiteral("--media"), clip} + arguments,
        home.environment(), home.path(QStringLiteral("work")));
}

} // namespace

// Qt Multimedia's ffmpeg back end lists its codecs and searches for a hardware decoder, and
// libav reports every hardware device it cannot open, on every probe and decoder; none of that
// reaches the program's standard error.
TEST(ProgramOptions, PrintsOnlyItsOwnOutputWhileProbingMedia)
{
    const RunResult result = mediaRun({});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Subtitle viewport")));
    for (const char* backEndText : {">>>> listing codecs", "Checking HW", "HW accelerat", "hw context",
             "Cannot load libcuda", "Could not dynamically load CUDA", "VDPAU device creation"})
        EXPECT_FALSE(result.errors.contains(QLatin1String(backEndText))) << backEndText;
}

// A new project made from the command line shows the frame at its playhead, as an opened one does.
TEST(ProgramOptions, ANewProjectFromTheCommandLineShowsItsFirstFrame)
{
    const RunResult result = mediaRun({QStringLiteral("--wait-monitor")});
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Monitor frame: shown\n"))) << result.errors.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
}

TEST(ProgramWindowSize, OnlyAValidFirstSizeResizesTheWindows)
{
    struct Case {
        QStringList sizes;
        QSize expected;
    };
    // The parsing itself is covered by the unit tests; these runs check that the first value
    // reaches both windows and that a refused one leaves them alone.
    const QSize unchanged(1180, 780);
    const QList<Case> cases = {
        {{QStringLiteral("480x420")}, QSize(480, 420)},
        {{QStringLiteral("479x800")}, unchanged},
        {{QStringLiteral("900x700"), QStringLiteral("1000x800")}, QSize(900, 700)},
    };
    for (const Case& c : cases) {
        RunHome home;
        const QString shot = home.path(QStringLiteral("shot.png"));
        QStringList arguments{QStringLiteral("--smoke-test"), QStringLiteral("--screenshot"), shot};
        for (const QString& size : c.sizes)
            arguments << QStringLiteral("--window-size") << size;
        const RunResult result = run(arguments, home.environment(), home.path(QStringLiteral("work")));
        const std::string name = c.sizes.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(result.finished) << name;
        EXPECT_EQ(result.exitCode, 0) << name << "\n" << result.errors.toStdString();
        EXPECT_EQ(QImage(shot).size(), c.expected) << name;
    }
}

TEST(ProgramVisionRoot, FindsStoresOrLeavesTheVisionFolder)
{
    struct Case {
        const char* name;
        bool workFolderHasService;
        std::optional<QString> variable; // TESK_VISION_ROOT, when set
        bool staleStoredValue;
        bool expectStored;
    };
    const QList<Case> cases = {
        {"found below the working folder", true, std::nullopt, false, true},
        {"an empty variable counts as unset", true, QString(), true, true},
        {"a set variable is used as is", true, QStringLiteral("/somewhere/else"), false, false},
        {"nothing to find", false, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        RunHome home;
        const QString work = home.path(QStringLiteral("work"));
        const QString service = work + QStringLiteral("/services/vision");
        if (c.workFolderHasService) {
            ASSERT_TRUE(QDir().mkpath(service));
            QFile script(service + QStringLiteral("/analyze.py"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        }
        if (c.staleStoredValue) {
            // A stored folder whose script has gone is skipped.
            QSettings stored(home.settingsFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("runtime/visionRoot"), home.path(QStringLiteral("data")));
        }
        QProcessEnvironment env = home.environment();
        if (c.variable)
            env.insert(QStringLiteral("TESK_VISION_ROOT"), *c.variable);
        const RunResult result = run({QStringLiteral("--smoke-test")}, env, work);
        ASSERT_TRUE(result.finished) << c.name;
        EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.errors.toStdString();
        QSettings settings(home.settingsFile(), QSettings::IniFormat);
        const QString stored = settings.value(QStringLiteral("runtime/visionRoot")).toString();
        if (c.expectStored)
            EXPECT_EQ(stored, QDir(service).absolutePath()) << c.name;
        else
            EXPECT_TRUE(stored.isEmpty()) << c.name << ": " << stored.toStdString();
    }
}

// The agent panel shown in a new project connects by itself: with the stand-in CLI answering the
// handshake the report finds the agent connected.
TEST(ProgramAgent, ShownPanelConnectsTheAgent)
{
    RunHome home;
    const QString script = home.path(QStringLiteral("agent-script.txt"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("@until initialize\n{\"id\":1,\"result\":{}}\n"
               "@until config/read\n{\"id\":4,\"result\":{\"config\":{}}}\n"
               "@until account/read\n{\"id\":5,\"result\":{\"account\":{\"type\":\"chatgpt\"}}}\n"
               "@until model/list\n{\"id\":6,\"result\":{\"data\":[{\"id\":\"m1\",\"model\":\"gpt-a\"}]}}\n"
               "@until thread/start\n{\"id\":2,\"result\":{\"thread\":{\"id\":\"th-1\"}}}\n");
    file.close();
    {
        QSettings settings(home.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("agent/codexPath"), QStringLiteral(TESK_FAKE_AGENT));
    }
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("FAKE_AGENT_SCRIPT"), script);
    const RunResult result
        = run({QStringLiteral("--smoke-test"), QStringLiteral("--show-agent")}, env, home.path(QStringLiteral("work")));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Codex auto connection: ready\n")))
        << result.errors.toStdString();
}

// The windows follow the open project: a new project switches to the editor window, an opened
// one too, and closing the editor window goes back to the project window.
TEST(ProgramProjectWindows, FollowTheOpenProject)
{
    RunHome home;
    const QString work = home.path(QStringLiteral("work"));
    const QProcessEnvironment env = home.environment();
    // Showing the agent panel makes a new project first; no agent is connected in tests.
    const RunResult created = run({QStringLiteral("--smoke-test"), QStringLiteral("--show-agent")}, env, work);
    ASSERT_TRUE(created.finished);
    EXPECT_EQ(created.exitCode, 7) << created.errors.toStdString();
    EXPECT_TRUE(created.errors.contains(QStringLiteral("Codex auto connection: not ready\n")));
    EXPECT_FALSE(created.errors.contains(QStringLiteral("Subtitle viewport")));

    QStringList projects;
    QDirIterator found(
        home.path(QStringLiteral("projects")), {QStringLiteral("*.tesk")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        projects << found.next();
    ASSERT_EQ(projects.size(), 1);

    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
    };
    const QList<Case> cases = {
        {"an opened project shows the editor window", {QStringLiteral("--project"), projects.first()}, 0},
        {"closing the editor window returns to the project window",
            {QStringLiteral("--project"), projects.first(), QStringLiteral("--close-editor")}, 0},
        {"a project that cannot be opened keeps the project window",
            {QStringLiteral("--project"), home.path(QStringLiteral("missing.tesk"))}, 0},
#ifndef Q_OS_WIN
        {"a named pipe in a project's place neither hangs nor opens",
            {QStringLiteral("--project"), home.path(QStringLiteral("pipe.tesk"))}, 0},
#endif
    };
#ifndef Q_OS_WIN
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path(QStringLiteral("pipe.tesk"))).constData(), 0600), 0);
#endif
    for (const Case& c : cases) {
        const RunResult result = run(QStringList{QStringLiteral("--smoke-test")} + c.arguments, env, work);
        ASSERT_TRUE(result.finished) << c.name;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(kEmptyViewport)) << c.name;
    }
}

// A normal start shows the splash while the release check runs (against a service that is
// not there), then goes on to the main window and keeps running.
TEST(ProgramStartupWindow, ShowsTheSplashAndStaysUp)
{
    RunHome home;
    const QString shot = home.path(QStringLiteral("splash.png"));
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setWorkingDirectory(home.path(QStringLiteral("work")));
    process.start(program(), {QStringLiteral("--startup-screenshot"), shot});
    ASSERT_TRUE(process.waitForStarted(30000));
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(shot) && process.state() == QProcess::Running && waited.elapsed() < 60000)
        process.waitForFinished(100);
    // Give the splash time to hand over to the main window before looking at the process.
    process.waitForFinished(2000);
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(5000);
    EXPECT_TRUE(running) << process.readAllStandardError().constData();
    EXPECT_EQ(QImage(shot).size(), QSize(640, 406));
}

// The splash once the release check is over, in a left-to-right and a right-to-left language:
// its progress bar stands full, filled from the reading side.
TEST(ProgramStartupWindow, TheFullBarIsFilledInEitherDirection)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        RunHome home;
        QDir().mkpath(QFileInfo(home.settingsFile()).absolutePath());
        QFile settings(home.settingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QByteArray("[ui]\nlanguage=") + language + "\n");
        settings.close();
        const QString shot = home.path(QStringLiteral("splash.png"));
        const RunResult result = run({QStringLiteral("--smoke-test"), QStringLiteral("--check-updates"),
                                         QStringLiteral("--startup-screenshot"), shot},
            home.environment(), home.path(QStringLiteral("work")));
        ASSERT_TRUE(result.finished);
        const QImage picture(shot);
        ASSERT_EQ(picture.size(), QSize(640, 406)) << result.errors.toStdString();
        // The bar's middle row, between its rounded ends: the fill is bright green, the track
        // a dark blue-grey.
        int filled = 0;
        const int from = 30;
        const int to = 610;
        for (int x = from; x < to; ++x) {
            const QColor colour = picture.pixelColor(x, 371);
            if (colour.green() > 150 && colour.green() > colour.red())
                ++filled;
        }
        EXPECT_EQ(filled, to - from);
    }
}

#ifdef Q_OS_LINUX
// How many threads of the process carry the name; -1 once it is gone.
int threadsNamed(qint64 pid, const QByteArray& name)
{
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (!tasks.exists())
        return -1;
    int count = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

// Every QML engine loads its files on a thread of its own. The splash's engine is needed only
// until the main window is up; after the hand-over one engine is left, and it stays that way.
TEST(ProgramStartupWindow, TheSplashsEngineGoesOnceTheMainWindowIsUp)
{
    RunHome home;
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setWorkingDirectory(home.path(QStringLiteral("work")));
    process.start(program(), QStringList{});
    ASSERT_TRUE(process.waitForStarted(30000));
    const QByteArray loader("QQmlThread");
    QElapsedTimer waited;
    waited.start();
    bool bothLoaded = false;
    int left = -1;
    while (process.state() == QProcess::Running && waited.elapsed() < 60000) {
        const int now = threadsNamed(process.processId(), loader);
        bothLoaded = bothLoaded || now == 2;
        if (bothLoaded && now == 1) {
            left = now;
            break;
        }
        QThread::msleep(5);
    }
    // Nothing makes a second engine again while the program idles.
    QThread::msleep(1500);
    const int later = process.state() == QProcess::Running ? threadsNamed(process.processId(), loader) : -1;
    process.kill();
    process.waitForFinished(5000);
    EXPECT_TRUE(bothLoaded) << "the splash and the main window never had an engine each";
    EXPECT_EQ(left, 1) << process.readAllStandardError().constData();
    EXPECT_EQ(later, 1);
}
#endif

} // namespace
