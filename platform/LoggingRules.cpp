#include "platform/LoggingRules.h"

#include <QLoggingCategory>
#include <QtGlobal>

#ifdef TESK_HAVE_AVUTIL
extern "C" {
#include <libavutil/log.h>
}
#endif

namespace tesk::platform {

void applyLoggingRules()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\nqt.multimedia.ffmpeg*.debug=false"));
    // The failed hardware devices are logged as errors, for every decoder opened, though the
    // decoder goes on in software; only what ends the process stays. The level is the one of
    // the libavutil that Qt's back end loads: both come from the system's ffmpeg.
#ifdef TESK_HAVE_AVUTIL
    if (qEnvironmentVariable("TESK_FFMPEG_LOG") != QLatin1String("1"))
        av_log_set_level(AV_LOG_FATAL);
#endif
}

} // namespace tesk::platform
