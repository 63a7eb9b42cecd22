/*
 * Checks the text form of audio device ids, and how Preferences lists, stores and finds devices.
 * The lists are compared with those Qt reports for the machine, so no device name is fixed and the
 * tests also run where there are no devices. Choices live in QSettings, which the static lookups
 * read without a Preferences object, so the fixture clears them before each of its tests.
 */
#include "app/AudioDevices.h"
#include "app/Preferences.h"
#include "app/UiLanguage.h"

#include <QMediaDevices>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

class AudioDevices : public ::testing::Test {
protected:
    // A choice left by one test would otherwise decide which device the next one gets.
    void SetUp() override { QSettings().clear(); }
};

// The raw id is a QByteArray because it may hold a zero byte, which would cut short a plain C
// string.
struct IdCase {
    QByteArray bytes;
    const char* text;
};

class AudioDeviceIds : public ::testing::TestWithParam<IdCase> { };

// Checks both directions against a fixed text, since a round trip alone would also pass with
// another alphabet.
TEST_P(AudioDeviceIds, RoundTripThroughStandardBase64)
{
    const IdCase& c = GetParam();
    const QString text = audioDeviceIdText(c.bytes);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
    EXPECT_EQ(audioDeviceIdBytes(text.toLatin1()), c.bytes);
}

// The bytes fb ff must give +/8=, which has both characters that the URL-safe alphabet replaces,
// and padding. Lengths are passed where needed: the last id has a zero byte inside, and without
// its 27 it would end there.
INSTANTIATE_TEST_SUITE_P(Ids, AudioDeviceIds,
    ::testing::Values(IdCase{QByteArray(), ""}, IdCase{QByteArray("\xfb\xff", 2), "+/8="},
        IdCase{QByteArray("\xfb\xef\xbe", 3), "++++"}, IdCase{QByteArray("a", 1), "YQ=="},
        IdCase{QByteArray("alsa_output.pci-0000_00_1f.3.analog-stereo"),
            "YWxzYV9vdXRwdXQucGNpLTAwMDBfMDBfMWYuMy5hbmFsb2ctc3RlcmVv"},
        IdCase{QByteArray("{0.0.0.00000000}.{6f2c-\x00-x}", 27), "ezAuMC4wLjAwMDAwMDAwfS57NmYyYy0ALXh9"}));

// The list has one row more than there are devices, the system default at the front. An ASSERT in
// here leaves only this helper, and the calling test goes on.
void expectListMatches(const QVariantList& list, const QList<QAudioDevice>& devices)
{
    ASSERT_EQ(list.size(), devices.size() + 1);
    const QVariantMap first = list.first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")), QVariant(QString()));
    EXPECT_EQ(
        first.value(QStringLiteral("name")).toString(), UiLanguage::instance()->text(QStringLiteral("跟随系统默认")));
    for (int i = 0; i < devices.size(); ++i) {
        // Device i is in row i + 1: with two devices the list has three rows, and the second
        // device is in the last.
        const QVariantMap entry = list.at(i + 1).toMap();
        EXPECT_EQ(audioDeviceIdBytes(entry.value(QStringLiteral("id")).toString().toLatin1()), devices.at(i).id());
        EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), devices.at(i).description());
    }
}

TEST_F(AudioDevices, ListsStartWithTheSystemDefault)
{
    Preferences preferences;
    expectListMatches(preferences.outputs(), QMediaDevices::audioOutputs());
    expectListMatches(preferences.inputs(), QMediaDevices::audioInputs());
}

TEST_F(AudioDevices, AbsentOrUnsetDevicesFallBackToTheDefault)
{
    EXPECT_EQ(Preferences::outputDevice(), QMediaDevices::defaultAudioOutput());
    EXPECT_EQ(Preferences::inputDevice(), QMediaDevices::defaultAudioInput());

    // A device that is unplugged keeps its stored choice but plays through the default.
    const QString gone = audioDeviceIdText("unplugged-headset");
    // Written straight to the settings, as if chosen in an earlier run. The text is a well-formed
    // id that fits no device, so the lookup has to fall back.
    QSettings().setValue(QStringLiteral("preferences/audioOutput"), gone);
    QSettings().setValue(QStringLiteral("preferences/audioInput"), gone);
    EXPECT_EQ(Preferences::outputDevice(), QMediaDevices::defaultAudioOutput());
    EXPECT_EQ(Preferences::inputDevice(), QMediaDevices::defaultAudioInput());
    // The fallback does not overwrite the choice, so the device can be used again once it is back.
    EXPECT_EQ(Preferences().values().value(QStringLiteral("audioOutput")).toString(), gone);
}

TEST_F(AudioDevices, EveryListedDeviceCanBeChosenAndFoundAgain)
{
    Preferences preferences;
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    for (const QAudioDevice& device : outputs) {
        // The loop does nothing on a machine without outputs. Otherwise each device is stored as
        // text and looked up again by its id.
        ASSERT_TRUE(preferences.setValue(QStringLiteral("audioOutput"), audioDeviceIdText(device.id())));
        EXPECT_EQ(Preferences::outputDevice().id(), device.id());
    }
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice& device : inputs) {
        ASSERT_TRUE(preferences.setValue(QStringLiteral("audioInput"), audioDeviceIdText(device.id())));
        EXPECT_EQ(Preferences::inputDevice().id(), device.id());
    }
    // Clears the choice made last in the loop, after which the lookup must give the default again.
    ASSERT_TRUE(preferences.setValue(QStringLiteral("audioOutput"), QString()));
    EXPECT_EQ(Preferences::outputDevice(), QMediaDevices::defaultAudioOutput());
}

TEST_F(AudioDevices, LanguageChangeReannouncesTheLists)
{
    Preferences preferences;
    QSignalSpy devices(&preferences, &Preferences::devicesChanged);
    QSignalSpy changed(&preferences, &Preferences::changed);
    QSignalSpy themes(&preferences, &Preferences::themesChanged);
    UiLanguage* language = UiLanguage::instance();
    // The language object is shared by the whole process, so its value is kept here and put back
    // at the end.
    const QString before = language->language();
    // Picks a language that differs from the current one, so that there is a real change to
    // announce: "en" becomes "de", and anything else becomes "en".
    language->setLanguage(before == QLatin1String("en") ? QStringLiteral("de") : QStringLiteral("en"));
    EXPECT_EQ(devices.count(), 1);
    // The theme names follow the language too; the stored values do not.
    EXPECT_EQ(themes.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    // The name of the default row is translated, so the list must now show it in the new language.
    expectListMatches(preferences.outputs(), QMediaDevices::audioOutputs());
    language->setLanguage(before);
}

} // namespace
