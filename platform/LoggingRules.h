#pragma once

namespace tesk::platform {

// Qt Multimedia's ffmpeg back end writes its codec listing and its search for a
// hardware decoder ("Checking HW context: ...") as plain debug messages at every
// probe, and libav itself prints each failed hardware device ("Cannot load
// libcuda.so.1", "VDPAU device creation ... failed") to standard error past Qt's
// logging, so what the program prints would not be its own. Our own output never
// goes through qDebug. Set where the program and the tests start, before any media
// object exists; QT_LOGGING_RULES still overrides the Qt rules, and
// TESK_FFMPEG_LOG=1 keeps libav's own lines, when debugging.
void applyLoggingRules();

} // namespace tesk::platform
