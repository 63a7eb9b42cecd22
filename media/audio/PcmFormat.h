#pragma once

#include <QAudioFormat>
#include <QtGlobal>

namespace tesk {

// Bytes of one sample: UInt8 1, Int16 2, Int32 4, Float 4, anything else 0.
int pcmBytesPerSample(const QAudioFormat& format);
int pcmBytesPerFrame(const QAudioFormat& format);
// Two mix formats are the same when sample format, channel count and rate are.
bool samePcmFormat(const QAudioFormat& a, const QAudioFormat& b);
// Microseconds of `bytes` of audio, counted in whole frames (integer arithmetic).
qint64 pcmMicroseconds(const QAudioFormat& format, qint64 bytes);
// Byte offset of timeline time `ms` in a mix's data, never below 0.
qint64 pcmOffsetOfTime(const QAudioFormat& format, qint64 ms);
// The byte that is silence: 0x80 for unsigned 8-bit samples, else 0.
char pcmSilenceByte(const QAudioFormat& format);

} // namespace tesk
