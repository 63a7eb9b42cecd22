#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

namespace tesk {

// Whether `path` is a RIFF or RF64 WAVE mix in `format` (channels, rate and bit depth of its
// "fmt " chunk); sets the byte offset and length of its "data" samples, in whole frames. An
// RF64 data size of 0xFFFFFFFF runs to the end of the file.
bool readPcm(const QString& path, const QAudioFormat& format, qint64* dataOffset, qint64* dataSize);

// The 44-byte header of a RIFF WAVE file whose "data" chunk holds `dataBytes` of PCM in
// `format` (integer samples; float samples are tagged as IEEE float).
QByteArray wavHeader(const QAudioFormat& format, quint32 dataBytes);

} // namespace tesk
