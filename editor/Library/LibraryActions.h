#pragma once

#include "model/Project.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <optional>

namespace tesk {

// The verbs of the library's one entry point, matched exactly, in this order.
enum class LibraryVerb {
    Reveal,
    Delete,
    ClearUnused,
    NewTimeline,
    MoveToFolder,
    RenameFolder,
    DeleteFolder,
    Folder,
    FolderFromSelection,
    Rename,
    Relink,
    RestoreSource,
    Unknown,
};
LibraryVerb libraryVerb(const QString& action);

// Longest name of a library asset, in UTF-16 code units after trimming.
inline constexpr int kMaxLibraryNameLength = 120;

// The asset indices a library action acts on: whole numbers within the asset list, each once, in
// the order first seen; anything else is dropped.
QList<int> libraryIndices(const QVariantList& indices, qsizetype assetCount);
// Every entry of `indices` as an asset index, in order; nothing when one is not a whole number
// within the asset list.
std::optional<QList<int>> everyAssetIndex(const QVariantList& indices, qsizetype assetCount);

// Names asset `index` of `project` `value`, trimmed and cut to the longest name; false (and no
// change) for a name that is empty once trimmed.
bool renameAsset(Project* project, int index, const QString& value);

// The assets clearing unused media removes: those the user brought in that no timeline and no
// compound places and that no placed asset was made from. Generated media never count.
QSet<QString> unusedAssetIds(const Project& project);

// The file a relink names: the local path of a file URL, else the text as it is. Empty unless it
// is an existing regular local file; else its absolute path.
QString relinkFile(const QString& value);

// What relinking one asset holds while its new file is probed.
struct RelinkRequest {
    int index = -1;
    // The asset as it was when the probe started.
    Asset before;
    // The LUT's keys leave the asset's entry too: its original file comes back.
    bool restoreSource = false;
};

enum class RelinkOutcome {
    Relinked,
    // The asset list changed under the probe: nothing is written to another asset.
    AssetGone,
    // A picture where there was none, a still for a video, sound gone or gained.
    KindChanged,
    // A clip on some timeline reaches past the new media's end.
    TooShort,
};

// `current` with the asset of `request` taking the probed media in `*result`. Clips keep their
// ranges and settings, the asset keeps whether the editor made it.
RelinkOutcome relinkedProject(
    const Project& current, const RelinkRequest& request, const Asset& probed, Project* result);

} // namespace tesk
