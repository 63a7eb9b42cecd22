#pragma once

#include <QString>

namespace tesk::platform {

// A work folder in the system temporary folder is named by its kind's prefix and the id of the
// editor process that made it ("tesk-bake-4711-…"), so that the start-up sweep can tell the
// folders of an editor that was killed from those of one that still runs.

// The system temporary folder, "/", the prefix, this process's id and "-": the unique end is the
// caller's (a QTemporaryDir's "XXXXXX", a UUID).
QString ownedTempFolderStem(const char* prefix);

// The process id in a folder name that ownedTempFolderStem made with `prefix`, or 0 when
// `name` is not such a name.
qint64 tempFolderOwner(const QString& name, const char* prefix);

} // namespace tesk::platform
