#pragma once

#include <QString>

namespace tesk::platform {

// The platform name that release services and manifests use: "windows" or "linux".
QString releasePlatformName();

} // namespace tesk::platform
