#include "platform/MediaDecoderThreads.h"

#include <QThread>
#include <algorithm>

#ifdef TESK_HAVE_AVUTIL
extern "C" {
#include <libavutil/cpu.h>
}
#endif

namespace tesk::platform {

void limitMediaDecoderThreads()
{
    // The libavutil that Qt's back end loads is the system's, the one linked here.
#ifdef TESK_HAVE_AVUTIL
    av_cpu_force_count(std::max(1, std::min(kMediaDecoderCores, QThread::idealThreadCount())));
#endif
}

int mediaDecoderCores()
{
#ifdef TESK_HAVE_AVUTIL
    return av_cpu_count();
#else
    return QThread::idealThreadCount();
#endif
}

} // namespace tesk::platform
