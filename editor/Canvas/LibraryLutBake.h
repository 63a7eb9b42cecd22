#pragma once

#include "editor/Timeline/ClipLutBake.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace tesk {

// How much of a failed bake's error output its message shows.
inline constexpr qsizetype kLutErrorTailBytes = 4096;

// A .cube pick the library bake takes: a local file named "….cube" in any case.
bool cubeFileName(const QUrl& lut);

// The files of one library bake in the media folder: the table's copy `id` + ".cube" and the
// baked media "lut-" + `id` + ".png" for a still, ".mp4" otherwise.
struct LibraryLutFiles {
    QString cubeName;
    QString cubePath;
    QString output;
};
LibraryLutFiles libraryLutFiles(const QString& mediaFolder, const QString& id, bool still);

// What the handlers of one running library bake hold, taken when ffmpeg starts.
struct LibraryLutBakeRun {
    QString assetId;
    LutOrigin origin;
    LibraryLutFiles files;
};

// The clip that the timeline's removal points back at its first source: every clip `clipId`
// plays the asset `sourceId` again, its retimed media too where it named the baked asset.
// False when the project has no asset `sourceId`.
bool pointClipAtLutSource(Project& project, const QString& clipId, const QString& bakedId, const QString& sourceId);

// Asset `assetId` of `project` takes the probed media of a finished library bake under its own
// id; its library entry remembers the first source, the table's copy and a display name.
// False when the project no longer holds the asset.
bool applyLibraryLutBake(
    Project& project, const QString& assetId, const Asset& probed, const LutOrigin& origin, const QString& cubePath);

} // namespace tesk
