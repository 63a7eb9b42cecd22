#pragma once

#include <QStringList>

namespace tesk::platform {

// The install folders of the packaged desktop apps of one package family (Windows' Store
// packages), in the order the system lists them. Other systems have no such packages and
// answer an empty list; so does a system whose package functions are missing or misbehave.
QStringList appPackageFolders(const QString& familyName);

} // namespace tesk::platform
