/*
 * Drives the hardware encoder probe of Preferences against a shell script that takes the place of
 * ffmpeg. installFake writes the script and has to run before hardwareEncoding is switched on,
 * which starts the probe. The candidates are tried one process at a time, and the script logs each
 * call, so the tests can check which encoders ran and in what order. The outcome is read from
 * values(), from QSettings and from the candidate list, after the event loop has run until
 * encoderProbing is false. The scripts need a POSIX shell at /bin/sh.
 */
#include "app/Preferences.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

QString scratch(const QString& name)
{
    // These paths end up inside single quotes in a shell script, so TESK_TEST_TMP must not contain
    // a single quote.
    return qEnvironmentVariable("TESK_TEST_TMP") + QLatin1Char('/') + name;
}

// Runs the event loop until the condition holds; false when it never does.
bool waitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 60000);
}

QStringList lines(const QString& path)
{
    QFile file(path);
    // The script creates its logs on the first call, so a missing file means that nothing has run
    // yet.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QVariant storedEncoder()
{
    return QSettings().value(QStringLiteral("preferences/availableEncoder"));
}

// How the fake ffmpeg treats each encoder; anything not listed fails.
struct FakeFfmpeg {
    QStringList works;
    // Have to be ended by the probe timeout: left alone, the script would exit with status 0 after
    // 60 seconds, the same as a success.
    QStringList hangs;
    QStringList waitsForGate; // succeed once the gate file exists
};

class EncoderProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        QDir(scratch(QStringLiteral("probe"))).removeRecursively();
        QDir().mkpath(scratch(QStringLiteral("probe")));
    }
    // Keeps later tests in the same process from running this script.
    void TearDown() override { qunsetenv("TESK_FFMPEG"); }

    QString log() const { return scratch(QStringLiteral("probe/tested.log")); }
    QString arguments() const { return scratch(QStringLiteral("probe/arguments.log")); }
    QString gate() const { return scratch(QStringLiteral("probe/gate")); }

    // Writes a shell script standing in for ffmpeg and points TESK_FFMPEG at it.
    void installFake(const FakeFfmpeg& fake)
    {
        // Builds the alternatives of a shell case branch, such as h264_nvenc|h264_qsv. An empty
        // list would leave a bare closing bracket, a syntax error, so it becomes a word that no
        // encoder uses.
        const auto pattern = [](const QStringList& names) {
            return names.isEmpty() ? QStringLiteral("__none__") : names.join(QLatin1Char('|'));
        };
        // The encoder is the argument after -c:v. With exec, sleep takes the place of the shell,
        // so killing the started process ends the sleep as well. All placeholders are filled in
        // one pass, so a percent sign and digit inside a path are not expanded again.
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "printf '%s\\n' \"$*\" >> '%1'\n"
                                              "encoder=''; previous=''\n"
                                              "for argument in \"$@\"; do\n"
                                              "  [ \"$previous\" = '-c:v' ] && encoder=\"$argument\"\n"
                                              "  previous=\"$argument\"\n"
                                              "done\n"
                                              "echo \"$encoder\" >> '%2'\n"
                                              "case \"$encoder\" in\n"
                                              "  %3) exit 0 ;;\n"
                                              "  %4) exec sleep 60 ;;\n"
                                              "  %5) while [ ! -e '%6' ]; do sleep 0.02; done; exit 0 ;;\n"
                                              "esac\n"
                                              "echo \"Unknown encoder '$encoder'\" >&2\n"
                                              "exit 1\n")
                                   .arg(arguments(), log(), pattern(fake.works), pattern(fake.hangs),
                                       pattern(fake.waitsForGate), gate());
        const QString path = scratch(QStringLiteral("probe/ffmpeg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        // Closing flushes the script, and Linux can refuse to run a file that is still open for
        // writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TESK_FFMPEG", path.toUtf8());
    }

    static bool probing(const Preferences& preferences)
    {
        return preferences.values().value(QStringLiteral("encoderProbing")).toBool();
    }
    static QString encoder(const Preferences& preferences)
    {
        return preferences.values().value(QStringLiteral("encoder")).toString();
    }
};

struct ProbeCase {
    const char* name;
    FakeFfmpeg fake;
    QString expected;
    QStringList tested;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one from EncoderProbe.
class EncoderProbeTable : public EncoderProbe, public ::testing::WithParamInterface<ProbeCase> { };

TEST_P(EncoderProbeTable, SettlesOnTheFirstWorkingEncoder)
{
    const ProbeCase& c = GetParam();
    installFake(c.fake);
    Preferences preferences;
    // Milliseconds for each tested encoder, so HangsEverywhere takes about 900. A working script
    // has to answer within the same 300.
    preferences.setEncoderProbeTimeout(300);
    QSignalSpy changed(&preferences, &Preferences::changed);

    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    EXPECT_TRUE(probing(preferences));
    ASSERT_TRUE(waitUntil([&] { return !probing(preferences); }));
    EXPECT_EQ(encoder(preferences), c.expected);
    EXPECT_EQ(storedEncoder(), QVariant(c.expected));
    EXPECT_TRUE(preferences.encoderCandidates().isEmpty());
    EXPECT_EQ(lines(log()), c.tested);
    EXPECT_GE(changed.count(), 3); // probe start, the write itself, the result
}

// Listed in probe order. libx264 is the fallback when all three fail and is not tested itself.
const QString nvenc = QStringLiteral("h264_nvenc");
const QString qsv = QStringLiteral("h264_qsv");
const QString amf = QStringLiteral("h264_amf");

// In AHangIsKilled, nvenc is killed after 300 ms and counts as failed, then qsv exits with 0 and
// is chosen, so amf is never started.
INSTANTIATE_TEST_SUITE_P(Cases, EncoderProbeTable,
    ::testing::Values(ProbeCase{"OnlyTheThirdWorks", {{amf}, {}, {}}, amf, {nvenc, qsv, amf}},
        ProbeCase{"NoneWorks", {{}, {}, {}}, QStringLiteral("libx264"), {nvenc, qsv, amf}},
        ProbeCase{"TheFirstWorks", {{nvenc, qsv}, {}, {}}, nvenc, {nvenc}},
        ProbeCase{"AHangIsKilled", {{qsv}, {nvenc}, {}}, qsv, {nvenc, qsv}},
        ProbeCase{"HangsEverywhere", {{}, {nvenc, qsv, amf}, {}}, QStringLiteral("libx264"), {nvenc, qsv, amf}}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST_F(EncoderProbe, RunsOneFrameThroughTheCandidate)
{
    installFake({{nvenc}, {}, {}});
    Preferences preferences;
    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    ASSERT_TRUE(waitUntil([&] { return !probing(preferences); }));
    // A single line means a single call. The generated colour source and the null output need no
    // media files.
    EXPECT_EQ(lines(arguments()),
        QStringList{QStringLiteral(
            "-v error -nostdin -f lavfi -i color=s=128x128:r=1 -frames:v 1 -an -c:v h264_nvenc -f null -")});
}

TEST_F(EncoderProbe, MissingFfmpegStoresNothing)
{
    qputenv("TESK_FFMPEG", scratch(QStringLiteral("probe/absent/ffmpeg")).toUtf8());
    Preferences preferences;
    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    ASSERT_TRUE(waitUntil([&] { return !probing(preferences); }));
    EXPECT_TRUE(preferences.encoderCandidates().isEmpty());
    EXPECT_EQ(encoder(preferences), QStringLiteral("libx264"));
    // Nothing could be tested, so libx264 is reported but not stored. When ffmpeg runs and each
    // candidate fails, libx264 is stored as a result.
    EXPECT_FALSE(storedEncoder().isValid());
}

TEST_F(EncoderProbe, MissingFfmpegKeepsAnEarlierResult)
{
    installFake({{qsv}, {}, {}});
    Preferences preferences;
    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    ASSERT_TRUE(waitUntil([&] { return !probing(preferences); }));
    ASSERT_EQ(encoder(preferences), qsv);

    qputenv("TESK_FFMPEG", scratch(QStringLiteral("probe/absent/ffmpeg")).toUtf8());
    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    ASSERT_TRUE(waitUntil([&] { return !probing(preferences); }));
    // A run without ffmpeg says nothing about the encoders, so it must not replace the earlier qsv
    // with the fallback.
    EXPECT_EQ(encoder(preferences), qsv);
    EXPECT_EQ(storedEncoder(), QVariant(qsv));
}

TEST_F(EncoderProbe, SwitchingOffNeitherProbesNorForgets)
{
    installFake({{amf}, {}, {}});
    Preferences preferences;
    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    ASSERT_TRUE(waitUntil([&] { return !probing(preferences); }));
    const int tests = int(lines(log()).size());

    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), false));
    EXPECT_FALSE(probing(preferences));
    EXPECT_EQ(encoder(preferences), amf);
    // Still 3: nvenc, qsv and amf from the first run.
    EXPECT_EQ(lines(log()).size(), tests);
}

// Switching on again while a test runs starts no second process, and the
// result goes to the encoder that was actually tested.
TEST_F(EncoderProbe, RestartDuringATestCreditsTheTestedEncoder)
{
    installFake({{}, {}, {qsv}});
    Preferences preferences;
    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    // The script logs the encoder before it waits for the gate, so this entry shows that the qsv
    // test is running.
    ASSERT_TRUE(waitUntil([&] { return lines(log()) == QStringList{nvenc, qsv}; }));

    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    // Switching on again refills the whole list, even with nvenc already failed and qsv still
    // running.
    EXPECT_EQ(preferences.encoderCandidates(), (QStringList{nvenc, qsv, amf}));
    EXPECT_TRUE(probing(preferences));
    // Creates the gate file and closes it at once, which lets the waiting qsv script exit with 0.
    QFile(gate()).open(QIODevice::WriteOnly);

    ASSERT_TRUE(waitUntil([&] { return !probing(preferences); }));
    EXPECT_EQ(encoder(preferences), qsv);
    EXPECT_EQ(storedEncoder(), QVariant(qsv));
    EXPECT_EQ(lines(log()), (QStringList{nvenc, qsv}));
    EXPECT_TRUE(preferences.encoderCandidates().isEmpty());
}

// The kill timer belongs to the test it was armed for, so a hang is ended even
// after the candidate list was replaced behind it.
TEST_F(EncoderProbe, RestartDuringAHangStillKillsIt)
{
    installFake({{amf}, {qsv}, {}});
    Preferences preferences;
    preferences.setEncoderProbeTimeout(300);
    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
    ASSERT_TRUE(waitUntil([&] { return lines(log()) == QStringList{nvenc, qsv}; }));
    ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));

    ASSERT_TRUE(waitUntil([&] { return !probing(preferences); }));
    // The restart puts all three back on the list while qsv hangs. The timeout kills qsv and
    // strikes out that encoder, not the first in the list, so nvenc is tried a second time, qsv is
    // not, and amf succeeds.
    EXPECT_EQ(lines(log()), (QStringList{nvenc, qsv, nvenc, amf}));
    EXPECT_EQ(encoder(preferences), amf);
    EXPECT_EQ(storedEncoder(), QVariant(amf));
}

TEST_F(EncoderProbe, StartUpProbesWhenHardwareEncodingIsOn)
{
    installFake({{qsv}, {}, {}});
    QSettings().setValue(QStringLiteral("preferences/hardwareEncoding"), true);
    // Keeps the start-up cache sweep inside the scratch folder.
    QSettings().setValue(QStringLiteral("preferences/cacheDirectory"), scratch(QStringLiteral("probe/cache")));
    Preferences preferences;
    EXPECT_FALSE(probing(preferences)); // nothing before the first turn of the event loop
    EXPECT_TRUE(lines(log()).isEmpty());
    // Waiting for !probing alone would return at once, because the probe has not started yet.
    ASSERT_TRUE(waitUntil([&] { return encoder(preferences) == qsv && !probing(preferences); }));
    EXPECT_EQ(lines(log()), (QStringList{nvenc, qsv}));
}

TEST_F(EncoderProbe, DestructionEndsAHangingTest)
{
    installFake({{}, {nvenc}, {}});
    {
        Preferences preferences;
        ASSERT_TRUE(preferences.setValue(QStringLiteral("hardwareEncoding"), true));
        // Leaving the scope before the script has started would not test a running process.
        ASSERT_TRUE(waitUntil([&] { return !lines(log()).isEmpty(); }));
    }
    // A test cut short by destruction is no result, so not even the fallback is stored.
    EXPECT_FALSE(storedEncoder().isValid());
}

} // namespace
