/*
 * The platform name is fixed at compile time; every non-Windows build answers "linux".
 */
#include "platform/PlatformInfo.h"

namespace tesk::platform {

QString releasePlatformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

} // namespace tesk::platform
