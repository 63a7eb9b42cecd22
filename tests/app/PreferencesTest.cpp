/*
 * Drives Preferences against a real QSettings store and checks four things about a setting:
 * whether setValue takes it, what values() reports, what lands in the store and which signals
 * fire. A parameterised table covers single writes, while the fixture tests follow one setting or
 * one life cycle through several steps. The store is shared between the tests, so both fixtures
 * clear it before a test builds its Preferences. Two tests also change the settings file directly,
 * because values read back from text arrive as strings and must regain their types.
 */
#include "app/Preferences.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVariantList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tesk;

namespace {

using tesk::test::writeFile;

// Reads the raw entry past Preferences, so a test can tell what was written from what values()
// derives. QSettings objects on the same file share their state within a process, so a write shows
// up here before it reaches the disk. An invalid QVariant means the key was not stored.
QVariant storedSetting(const QString& key)
{
    return QSettings().value(QStringLiteral("preferences/") + key);
}

// TESK_TEST_TMP must name a writable directory before the tests run; with it unset, "fresh" would
// become "/fresh".
QString scratch(const QString& name)
{
    return qEnvironmentVariable("TESK_TEST_TMP") + QLatin1Char('/') + name;
}

// Must be the file that a default-constructed QSettings uses, which on Linux holds when the
// organisation and application names are both Tesk. The tests that write or append to this file
// rely on the match.
QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tesk/Tesk.conf");
}

// One call of setValue and its expected outcome. The C++ type of value and of stored matters: the
// first picks the conversion under test, and the second is compared by type as well as by value.
struct WriteCase {
    // The bare name, without the "preferences/" group that storedSetting puts in front.
    const char* key;
    QVariant value;
    bool accepted;
    QVariant stored; // what values() reports afterwards, when accepted
};

// GoogleTest prints a failing parameter through this operator. The type name tells apart cases
// whose text looks alike, such as an empty string, an empty QVariant and a list, which all print
// as [].
std::ostream& operator<<(std::ostream& out, const WriteCase& c)
{
    // Null for an invalid QVariant, which must not be streamed as a C string.
    const char* type = c.value.typeName();
    return out << c.key << " = [" << c.value.toString().toStdString() << "] " << (type ? type : "invalid");
}

class SetValue : public ::testing::TestWithParam<WriteCase> {
protected:
    // The refusal branch expects no stored entry for the key, which holds only if nothing is left
    // from an earlier case.
    void SetUp() override { QSettings().clear(); }
};

// Each test starts from an empty settings store, also when the tests share a process.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
};

TEST_P(SetValue, AcceptsOrRefusesWithoutSideEffects)
{
    const WriteCase& c = GetParam();
    const QString key = QString::fromUtf8(c.key);
    Preferences preferences;
    // The whole map is kept, not just the entry under test, so a refused write that disturbs
    // another setting is noticed too.
    const QVariantMap before = preferences.values();
    QSignalSpy changed(&preferences, &Preferences::changed);

    EXPECT_EQ(preferences.setValue(key, c.value), c.accepted);
    if (c.accepted) {
        // Switching hardware encoding on also starts the encoder probe, which reports its start.
        const bool probes = key == QLatin1String("hardwareEncoding") && c.stored.toBool();
        // Writing the value a setting already has still counts as a change: previewQuality 0 is
        // the default, yet its case expects one signal.
        EXPECT_EQ(changed.count(), probes ? 2 : 1);
        const QVariant reported = preferences.values().value(key);
        EXPECT_EQ(reported, c.stored) << reported.toString().toStdString();
        // QVariant compares numbers across types, so int 24 equals double 24.0. For
        // horizontalScrollSpeed the case passes 24 and must get a double back, which the
        // comparison of values alone would not show.
        EXPECT_EQ(reported.typeId(), c.stored.typeId());
        EXPECT_EQ(storedSetting(key), c.stored);
    } else {
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(storedSetting(key).isValid());
        EXPECT_EQ(preferences.values(), before);
    }
}

const double infinity = std::numeric_limits<double>::infinity();

// Ranges are tested at both ends and just outside: fontPercent takes 80 and 130 but refuses 79 and
// 131. Numeric text is converted, and an integer setting takes 95.0 but refuses 100.5 instead of
// rounding it. Switches follow QVariant's conversion to bool, so "yes" is true while "false" and 0
// are false. defaultProxyHeight is a set of heights, so 600 is refused although it lies between
// 540 and 720. An empty string is valid for the audio devices but not for theme or cacheDirectory.
// Keys are case-sensitive, and unknown ones are refused.
INSTANTIATE_TEST_SUITE_P(EveryKey, SetValue,
    ::testing::Values(WriteCase{"fontPercent", 130, true, 130}, WriteCase{"fontPercent", 80, true, 80},
        WriteCase{"fontPercent", 131, false, {}}, WriteCase{"fontPercent", 79, false, {}},
        WriteCase{"fontPercent", 100.5, false, {}}, WriteCase{"fontPercent", QStringLiteral("90"), true, 90},
        WriteCase{"fontPercent", 95.0, true, 95}, WriteCase{"fontPercent", QStringLiteral("abc"), false, {}},
        WriteCase{"fontPercent", QVariant(), false, {}}, WriteCase{"fontPercent", QVariantList{100}, false, {}},
        WriteCase{"theme", QStringLiteral("ocean"), true, QStringLiteral("ocean")},
        WriteCase{"theme", QStringLiteral("cream"), true, QStringLiteral("cream")},
        WriteCase{"theme", QStringLiteral("Ocean"), false, {}}, WriteCase{"theme", QString(), false, {}},
        WriteCase{"theme", 3, false, {}}, WriteCase{"audioOutput", QString(), true, QString()},
        WriteCase{"audioOutput", QStringLiteral("Z29uZS1kZXZpY2U="), false, {}},
        WriteCase{"audioInput", QString(), true, QString()},
        WriteCase{"audioInput", QStringLiteral("Z29uZS1kZXZpY2U="), false, {}},
        WriteCase{"cacheDirectory", QString(), false, {}},
        WriteCase{"cacheDirectory", QStringLiteral("  \t"), false, {}}, WriteCase{"cacheLimitGB", 1, true, 1},
        WriteCase{"cacheLimitGB", 1024, true, 1024}, WriteCase{"cacheLimitGB", 0, false, {}},
        WriteCase{"cacheLimitGB", 1025, false, {}}, WriteCase{"cacheLimitGB", 2.5, false, {}},
        WriteCase{"autoClear", false, true, false}, WriteCase{"autoClear", QStringLiteral("false"), true, false},
        WriteCase{"autoClear", 0, true, false}, WriteCase{"autoClear", QStringLiteral("yes"), true, true},
        WriteCase{"cacheDays", 1, true, 1}, WriteCase{"cacheDays", 365, true, 365},
        WriteCase{"cacheDays", 0, false, {}}, WriteCase{"cacheDays", 366, false, {}},
        WriteCase{"hardwareEncoding", true, true, true}, WriteCase{"hardwareEncoding", false, true, false},
        WriteCase{"gpuUi", false, true, false}, WriteCase{"gpuUi", 1, true, true},
        WriteCase{"previewQuality", 0, true, 0}, WriteCase{"previewQuality", 3, true, 3},
        WriteCase{"previewQuality", -1, false, {}}, WriteCase{"previewQuality", 4, false, {}},
        WriteCase{"previewQuality", 1.5, false, {}}, WriteCase{"autosaveMinutes", 1, true, 1},
        WriteCase{"autosaveMinutes", 30, true, 30}, WriteCase{"autosaveMinutes", 0, false, {}},
        WriteCase{"autosaveMinutes", 31, false, {}}, WriteCase{"defaultProxyHeight", 360, true, 360},
        WriteCase{"defaultProxyHeight", 540, true, 540}, WriteCase{"defaultProxyHeight", 720.0, true, 720},
        WriteCase{"defaultProxyHeight", QStringLiteral("1080"), true, 1080},
        WriteCase{"defaultProxyHeight", 600, false, {}}, WriteCase{"defaultProxyHeight", 359, false, {}},
        WriteCase{"defaultProxyHeight", 1081, false, {}}, WriteCase{"waveformRatio", 0, true, 0},
        WriteCase{"waveformRatio", 100, true, 100}, WriteCase{"waveformRatio", 101, false, {}},
        WriteCase{"waveformRatio", -0.5, false, {}}, WriteCase{"horizontalScrollSpeed", 0.5, true, 0.5},
        WriteCase{"horizontalScrollSpeed", 24, true, 24.0},
        WriteCase{"horizontalScrollSpeed", QStringLiteral("12.5"), true, 12.5},
        WriteCase{"horizontalScrollSpeed", 0.49, false, {}}, WriteCase{"horizontalScrollSpeed", 24.01, false, {}},
        WriteCase{"horizontalScrollSpeed", infinity, false, {}},
        WriteCase{"horizontalScrollSpeed", std::nan(""), false, {}}, WriteCase{"verticalScrollSpeed", 0.25, true, 0.25},
        WriteCase{"verticalScrollSpeed", 8, true, 8.0}, WriteCase{"verticalScrollSpeed", 0.2, false, {}},
        WriteCase{"verticalScrollSpeed", 8.5, false, {}}, WriteCase{"trackHeightScale", 0.75, true, 0.75},
        WriteCase{"trackHeightScale", 1.8, true, 1.8}, WriteCase{"trackHeightScale", 0.74, false, {}},
        WriteCase{"trackHeightScale", 1.81, false, {}}, WriteCase{"timelineZoom", 0.000001, true, 0.000001},
        WriteCase{"timelineZoom", 480, true, 480.0}, WriteCase{"timelineZoom", 0, false, {}},
        WriteCase{"timelineZoom", 480.5, false, {}}, WriteCase{"timelineZoom", QStringLiteral("fast"), false, {}},
        WriteCase{"availableEncoder", QStringLiteral("h264_qsv"), false, {}},
        WriteCase{"preferences/fontPercent", 100, false, {}}, WriteCase{"FontPercent", 100, false, {}},
        WriteCase{"", 1, false, {}}));

TEST_F(PreferencesTest, FontScaleFollowsFontPercent)
{
    Preferences preferences;
    QSignalSpy scale(&preferences, &Preferences::fontScaleChanged);
    QSignalSpy changed(&preferences, &Preferences::changed);
    EXPECT_DOUBLE_EQ(preferences.fontScale(), 1.0);

    EXPECT_TRUE(preferences.setValue(QStringLiteral("fontPercent"), 100));
    // Rewriting the current 100 emits changed but not fontScaleChanged, which needs a scale that
    // really differs.
    EXPECT_EQ(scale.count(), 0);
    EXPECT_EQ(changed.count(), 1);

    EXPECT_TRUE(preferences.setValue(QStringLiteral("fontPercent"), 130));
    EXPECT_EQ(scale.count(), 1);
    // The scale is the percentage divided by 100, so 130 gives 1.3. The refused 131 below must
    // leave it there rather than clamp it.
    EXPECT_DOUBLE_EQ(preferences.fontScale(), 1.3);
    EXPECT_FALSE(preferences.setValue(QStringLiteral("fontPercent"), 131));
    EXPECT_DOUBLE_EQ(preferences.fontScale(), 1.3);
}

TEST_F(PreferencesTest, ThemeChangesAtOnce)
{
    Preferences preferences;
    EXPECT_EQ(preferences.theme(), QStringLiteral("tesk"));
    EXPECT_FALSE(preferences.setValue(QStringLiteral("theme"), QStringLiteral("Ocean")));
    EXPECT_EQ(preferences.theme(), QStringLiteral("tesk"));
    EXPECT_TRUE(preferences.setValue(QStringLiteral("theme"), QStringLiteral("ocean")));
    EXPECT_EQ(preferences.theme(), QStringLiteral("ocean"));
    // A second object, built while the first is still alive, sees the new theme because the choice
    // lives in the shared store and not in the object.
    EXPECT_EQ(Preferences().theme(), QStringLiteral("ocean"));
}

TEST_F(PreferencesTest, AudioDeviceSignals)
{
    Preferences preferences;
    const QVariantList outputs = preferences.outputs();
    // Stops the test here when the list is empty, since first() needs an element.
    ASSERT_FALSE(outputs.isEmpty());
    // The empty id stands for the system default and heads both lists, which is why an empty
    // string is a valid device setting.
    EXPECT_EQ(outputs.first().toMap().value(QStringLiteral("id")).toString(), QString());
    EXPECT_EQ(outputs.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("跟随系统默认"));
    EXPECT_EQ(preferences.inputs().first().toMap().value(QStringLiteral("id")).toString(), QString());

    QSignalSpy device(&preferences, &Preferences::audioDeviceChanged);
    EXPECT_TRUE(preferences.setValue(QStringLiteral("audioInput"), QString()));
    // Choosing an input stays silent on this signal. An output choice emits it even when the id
    // stays empty, as the next step shows.
    EXPECT_EQ(device.count(), 0);
    EXPECT_TRUE(preferences.setValue(QStringLiteral("audioOutput"), QString()));
    EXPECT_EQ(device.count(), 1);
    EXPECT_FALSE(preferences.setValue(QStringLiteral("audioOutput"), QStringLiteral("Z29uZQ==")));
    EXPECT_EQ(device.count(), 1);
}

TEST_F(PreferencesTest, CacheDirectoryIsCheckedMarkedAndStoredAbsolute)
{
    Preferences preferences;
    QSignalSpy moved(&preferences, &Preferences::cacheDirectoryChanged);
    const QString fresh = scratch(QStringLiteral("fresh"));

    // The folder does not need to exist beforehand. The path is cleaned before it is stored, so
    // "fresh/sub/../" ends up as "fresh", without the trailing slash.
    EXPECT_TRUE(preferences.setValue(QStringLiteral("cacheDirectory"), fresh + QStringLiteral("/sub/../")));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(storedSetting(QStringLiteral("cacheDirectory")).toString(), fresh);
    EXPECT_EQ(preferences.values().value(QStringLiteral("cacheDirectory")).toString(), fresh);
    // The marker lies in the TeskMediaCache folder below the chosen directory, not in the
    // directory itself. Its exact text is part of the contract, since the "owned" case below
    // writes the same bytes by hand.
    QFile marker(fresh + QStringLiteral("/TeskMediaCache/.owner"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QByteArray("TESK media cache"));
    // The marker's own 16 bytes do not show up in the reported cache size.
    EXPECT_EQ(preferences.values().value(QStringLiteral("cacheBytes")).toLongLong(), 0);

    // Someone else's non-empty folder is not taken over.
    const QString foreign = scratch(QStringLiteral("foreign"));
    writeFile(foreign + QStringLiteral("/TeskMediaCache/photo.jpg"), "x");
    // TeskMediaCache holds a file but no marker, so the folder counts as foreign. The refusal must
    // also leave no trace: no marker written, the old path still stored and no signal sent.
    EXPECT_FALSE(preferences.setValue(QStringLiteral("cacheDirectory"), foreign));
    EXPECT_FALSE(QFile::exists(foreign + QStringLiteral("/TeskMediaCache/.owner")));
    EXPECT_EQ(storedSetting(QStringLiteral("cacheDirectory")).toString(), fresh);
    EXPECT_EQ(moved.count(), 1);

    // A marked folder is adopted whatever it holds.
    const QString owned = scratch(QStringLiteral("owned"));
    writeFile(owned + QStringLiteral("/TeskMediaCache/.owner"), "TESK media cache");
    writeFile(owned + QStringLiteral("/TeskMediaCache/proxies/a.mp4"), "x");
    EXPECT_TRUE(preferences.setValue(QStringLiteral("cacheDirectory"), owned));
    // Adopting a folder keeps the cached files already in it.
    EXPECT_TRUE(QFile::exists(owned + QStringLiteral("/TeskMediaCache/proxies/a.mp4")));
    EXPECT_EQ(moved.count(), 2);

    // A folder that cannot be created is refused.
    writeFile(scratch(QStringLiteral("plainfile")), "x");
    // A regular file stands at this path, so no TeskMediaCache folder can be made below it.
    EXPECT_FALSE(preferences.setValue(QStringLiteral("cacheDirectory"), scratch(QStringLiteral("plainfile"))));
}

TEST_F(PreferencesTest, DefaultsAndDerivedEntries)
{
    Preferences preferences;
    const QVariantMap values = preferences.values();
    // These are the values for an empty store. The types are checked too, hence qint64 for
    // cacheBytes and 10.0 rather than 10 for a scroll speed. The last four entries describe the
    // current state rather than a choice of the user.
    const QVariantMap expected = {
        {"fontPercent", 100},
        {"theme", QStringLiteral("tesk")},
        {"audioOutput", QString()},
        {"audioInput", QString()},
        {"cacheDirectory", QStandardPaths::writableLocation(QStandardPaths::CacheLocation)},
        {"cacheLimitGB", 20},
        {"autoClear", true},
        {"cacheDays", 30},
        {"hardwareEncoding", false},
        {"gpuUi", true},
        {"previewQuality", 0},
        {"autosaveMinutes", 1},
        {"defaultProxyHeight", 720},
        {"waveformRatio", 40},
        {"horizontalScrollSpeed", 10.0},
        {"verticalScrollSpeed", 1.0},
        {"trackHeightScale", 1.0},
        {"timelineZoom", 80.0},
        {"cacheBytes", qint64(0)},
        {"encoder", QStringLiteral("libx264")},
        {"encoderProbing", false},
        {"gpuUiActive", true},
    };
    // Walks the expected entries rather than comparing whole maps, so a new entry in values() does
    // not fail the test, while a missing or retyped one does.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        EXPECT_EQ(values.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(values.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
    }

    // gpuUiActive follows this call, separately from the stored gpuUi setting.
    preferences.setGpuUiActive(false);
    EXPECT_FALSE(preferences.values().value(QStringLiteral("gpuUiActive")).toBool());
}

// Settings edited by other means come back typed and repaired where documented.
TEST_F(PreferencesTest, ValuesReadFromIniText)
{
    // The file is written before Preferences is built, so all its entries are first met as text.
    // The quotes around "a, b" are needed because QSettings reads an unquoted comma as a list
    // separator.
    writeFile(settingsFile(),
        "[preferences]\n"
        "fontPercent=200\n"
        "theme=foo\n"
        "cacheLimitGB=5000\n"
        "autoClear=false\n"
        "gpuUi=true\n"
        "previewQuality=2\n"
        "timelineZoom=1000\n"
        "horizontalScrollSpeed=abc\n"
        "verticalScrollSpeed=inf\n"
        "trackHeightScale=1.25\n"
        "audioOutput=\"a, b\"\n");
    Preferences preferences;
    // The stored 200 is limited to 130, giving 1.3. Reading repairs the value where setValue would
    // have refused it.
    EXPECT_DOUBLE_EQ(preferences.fontScale(), 1.3);
    // theme() falls back to the default for an unknown name, while values() below still reports
    // the stored "foo".
    EXPECT_EQ(preferences.theme(), QStringLiteral("tesk"));

    const QVariantMap values = preferences.values();
    // Repair differs by setting. fontPercent and timelineZoom are cut to their upper limits, 130
    // and 480. The unreadable "abc" becomes the lowest scroll speed, 0.5, and "inf" becomes the
    // default 1.0. cacheLimitGB is reported as stored, although setValue accepts no more than
    // 1024.
    const QVariantMap expected = {
        {"fontPercent", 130},
        {"theme", QStringLiteral("foo")},
        {"cacheLimitGB", 5000},
        {"autoClear", false},
        {"gpuUi", true},
        {"previewQuality", 2},
        {"timelineZoom", 480.0},
        {"horizontalScrollSpeed", 0.5},
        {"verticalScrollSpeed", 1.0},
        {"trackHeightScale", 1.25},
        {"audioOutput", QStringLiteral("a, b")},
    };
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        EXPECT_EQ(values.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(values.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
    }
}

TEST_F(PreferencesTest, ValuesSurviveARoundTripThroughTheStore)
{
    QVariantMap written;
    {
        Preferences preferences;
        // Each value differs from its default, so a setting lost on the way would come back as the
        // default and fail the comparison. A new setting added here needs a non-default value for
        // the same reason.
        const QVariantMap changes = {{"fontPercent", 110}, {"theme", QStringLiteral("ice")}, {"cacheLimitGB", 64},
            {"autoClear", false}, {"cacheDays", 7}, {"hardwareEncoding", true}, {"gpuUi", false}, {"previewQuality", 2},
            {"autosaveMinutes", 5}, {"defaultProxyHeight", 1080}, {"waveformRatio", 55}, {"horizontalScrollSpeed", 2.5},
            {"verticalScrollSpeed", 0.25}, {"trackHeightScale", 1.8}, {"timelineZoom", 0.125}};
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            ASSERT_TRUE(preferences.setValue(it.key(), it.value())) << it.key().toStdString();
        // The full map is kept, so settings not changed here, such as cacheDirectory, are compared
        // after reopening as well.
        written = preferences.values();
        written.remove(QStringLiteral("encoderProbing")); // the probe started above is still running
        // Puts the pending writes on disk before the file is appended to below; otherwise the
        // appended line and a later write could cross.
        QSettings().sync();
    }
    // Touch the file so that the store reads it back as text, as a new process would.
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // An empty line means nothing in the ini format but changes the file's size, which makes
    // QSettings parse it again.
    file.write("\n");
    file.close();
    // Guards the test's premise: the value was written as an int, so a string here proves that it
    // was read from the file and not taken from memory.
    ASSERT_EQ(storedSetting(QStringLiteral("fontPercent")).typeId(), QMetaType::QString);

    Preferences reopened;
    const QVariantMap values = reopened.values();
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        EXPECT_EQ(values.value(it.key()), it.value()) << it.key().toStdString();
        // With the store now holding strings, equal types show that values() converts each entry
        // back.
        EXPECT_EQ(values.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
    }
    EXPECT_EQ(reopened.theme(), QStringLiteral("ice"));
    EXPECT_DOUBLE_EQ(reopened.fontScale(), 1.1);
}

} // namespace
