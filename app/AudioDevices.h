#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace tesk {

// The text form in which a device is stored in audioOutput / audioInput: the
// platform's id bytes in standard Base64, as Latin-1 text.
QString audioDeviceIdText(const QByteArray& id);
QByteArray audioDeviceIdBytes(const QByteArray& text);

// The devices the settings panel offers, as {id, name} maps: the system
// default (empty id, translated name) first, then the platform's devices.
QVariantList audioDeviceList(bool input);

// The device stored under audioInput (input) or audioOutput, or the platform's
// default when the stored one is not present (or nothing is stored). Keeps no
// state, so any thread may ask.
QAudioDevice chosenAudioDevice(bool input);

// ffmpeg's name of the raw sample layout of a format: s32le, f32le, u8, else s16le.
QString rawPcmFormat(const QAudioFormat& format);

} // namespace tesk
