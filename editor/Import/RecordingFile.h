#pragma once

#include <QAudioFormat>
#include <QString>

namespace tesk {

// Microphone recordings: uncompressed PCM in a WAV file, mono at 48 kHz,
// kept in the "recordings" folder beside the project file.
inline constexpr int kRecordingSampleRate = 48000;
inline constexpr int kRecordingChannels = 1;

// 16-bit integer samples at the rate and channel count above.
QAudioFormat recordingFormat();
QString recordingsFolder(const QString& projectFile);
// "recording-" + a fresh id + ".wav"; never the name of an earlier recording.
QString recordingFileName();

} // namespace tesk
