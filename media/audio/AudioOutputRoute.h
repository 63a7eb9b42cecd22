#pragma once

#include "platform/AudioRenderStream.h"

#include <QAudioFormat>
#include <QByteArray>
#include <memory>

namespace tesk::platform {
class NullAudioRecord;
}

namespace tesk {

// Where timeline playback sounds: the output the user chose and how a stream opens on it.
// Asked on the GUI thread (the format to mix in) and on the output thread (everything else).
class AudioOutputRoute {
public:
    virtual ~AudioOutputRoute() = default;
    // The chosen output's preferred format; invalid when there is no output.
    virtual QAudioFormat preferredFormat() const = 0;
    // Identity of the chosen output; empty when there is none.
    virtual QByteArray outputId() const = 0;
    virtual bool supports(const QAudioFormat& format) const = 0;
    virtual std::unique_ptr<platform::AudioRenderStream> open(const QAudioFormat& format) = 0;
};

// The output of the preferences on this platform's sound system.
std::shared_ptr<AudioOutputRoute> systemAudioRoute();

// An output without sound that plays in real time into `record`: 16-bit stereo 48 kHz unless
// another format is given.
std::shared_ptr<AudioOutputRoute> nullAudioRoute(
    std::shared_ptr<platform::NullAudioRecord> record, const QAudioFormat& preferred = {});

} // namespace tesk
