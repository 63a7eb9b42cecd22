#pragma once

#include <QAudioFormat>

namespace tesk::test {

// 48 kHz stereo 16-bit, the format the audio tests play.
inline QAudioFormat stereo16()
{
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(2);
    format.setSampleRate(48000);
    return format;
}

} // namespace tesk::test
