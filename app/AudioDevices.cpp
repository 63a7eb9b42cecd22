/*
 * Lists the audio devices, finds the one stored in the settings and converts device ids to and
 * from their stored text. Both device getters of Preferences go through chosenAudioDevice, which
 * reads the settings and the platform's device list anew on each call, so a device plugged in or
 * removed shows at the next call.
 */
#include "app/AudioDevices.h"

#include "app/PreferenceKeys.h"
#include "app/Preferences.h"
#include "app/UiLanguage.h"

#include <QMediaDevices>
#include <QSettings>
#include <QVariantMap>

namespace tesk {

QString audioDeviceIdText(const QByteArray& id)
{
    // Base64 yields ASCII characters alone, so the Latin-1 conversion loses nothing: the bytes
    // "abc" become "YWJj".
    return QString::fromLatin1(id.toBase64());
}

QByteArray audioDeviceIdBytes(const QByteArray& text)
{
    return QByteArray::fromBase64(text);
}

QVariantList audioDeviceList(bool input)
{
    const QString systemDefault = QStringLiteral("跟随系统默认");
    // The empty id of this entry is what chosenAudioDevice reads as "no device stored".
    QVariantList list{
        QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), translated(systemDefault)}}};
    const QList<QAudioDevice> devices = input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
    for (const QAudioDevice& device : devices) {
        list.append(QVariantMap{
            {QStringLiteral("id"), audioDeviceIdText(device.id())}, {QStringLiteral("name"), device.description()}});
    }
    return list;
}

QAudioDevice chosenAudioDevice(bool input)
{
    const QString key = preferenceSettingsKey(input ? QStringLiteral("audioInput") : QStringLiteral("audioOutput"));
    const QByteArray stored = audioDeviceIdBytes(QSettings().value(key).toByteArray());
    if (!stored.isEmpty()) {
        const QList<QAudioDevice> devices = input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
        for (const QAudioDevice& device : devices) {
            // Compared as raw bytes, since descriptions need not be unique. A stored device that
            // is absent leaves the setting untouched, so it is chosen again once it is back.
            if (device.id() == stored)
                return device;
        }
    }
    return input ? QMediaDevices::defaultAudioInput() : QMediaDevices::defaultAudioOutput();
}

QAudioDevice Preferences::outputDevice()
{
    return chosenAudioDevice(false);
}

QAudioDevice Preferences::inputDevice()
{
    return chosenAudioDevice(true);
}

QString rawPcmFormat(const QAudioFormat& format)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::Int32:
        return QStringLiteral("s32le");
    case QAudioFormat::Float:
        return QStringLiteral("f32le");
    case QAudioFormat::UInt8:
        return QStringLiteral("u8");
    // Int16 ends here, and so does an unknown sample format.
    default:
        return QStringLiteral("s16le");
    }
}

} // namespace tesk
