#pragma once

#include <QLoggingCategory>

namespace tesk::platform {

// Qt Multimedia's ffmpeg back end writes its codec listing and its search for a
// hardware decoder ("Checking HW context: ...") as plain debug messages at every
// probe, so what the program prints would not be its own. Our own output never goes
// through qDebug. Set where the program and the tests start, before any media
// object exists; QT_LOGGING_RULES still overrides these rules when debugging.
// (libav's own "[AVHWDeviceContext @ ...]" lines bypass Qt's logging.)
inline void applyLoggingRules()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\nqt.multimedia.ffmpeg*.debug=false"));
}

} // namespace tesk::platform
