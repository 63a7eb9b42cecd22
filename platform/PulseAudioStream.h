#pragma once

#include "platform/AudioRenderStream.h"

#include <QByteArray>

namespace tesk::platform {

// A render stream on the PulseAudio server this process reaches through the usual client
// settings (PipeWire's Pulse server answers the same way): on the sink named `sinkName`, else
// on the server's default sink. Never starts a sound server of its own: without one, start()
// fails with OpenError.
std::unique_ptr<AudioRenderStream> createPulseAudioStream(const QByteArray& sinkName, const QAudioFormat& format);

} // namespace tesk::platform
