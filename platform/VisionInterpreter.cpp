/*
 * Appends the virtual environment's interpreter path for the platform being compiled to the given
 * root.
 */
#include "platform/VisionInterpreter.h"

namespace tesk::platform {

QString visionInterpreter(const QString& visionRoot)
{
#ifdef Q_OS_WIN
    return visionRoot + QStringLiteral("/.venv/Scripts/python.exe");
#else
    return visionRoot + QStringLiteral("/.venv/bin/python");
#endif
}

} // namespace tesk::platform
