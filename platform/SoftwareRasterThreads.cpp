/*
 * Writes a capped thread count into the process environment.
 */
#include "platform/SoftwareRasterThreads.h"

#include <QByteArray>
#include <QThread>
#include <QtGlobal>

#include <algorithm>

namespace tesk::platform {

void limitSoftwareRasterThreads()
{
    if (!qEnvironmentVariableIsEmpty("LP_NUM_THREADS"))
        return;
    // Two cores give 2 and sixteen give 4; the result never falls below 1.
    const int threads = std::max(1, std::min(kSoftwareRasterThreads, QThread::idealThreadCount()));
    qputenv("LP_NUM_THREADS", QByteArray::number(threads));
}

} // namespace tesk::platform
