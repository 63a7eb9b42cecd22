#pragma once

#include <QString>

namespace tesk::platform {

// The vision service's own interpreter inside its folder `visionRoot`: the virtual environment's
// ".venv/Scripts/python.exe" on Windows, ".venv/bin/python" elsewhere. Only the path: whether it
// exists is for the caller to check.
QString visionInterpreter(const QString& visionRoot);

} // namespace tesk::platform
