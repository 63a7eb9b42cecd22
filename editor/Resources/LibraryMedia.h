#pragma once

#include "editor/Lists/ListedAssets.h"
#include "editor/Resources/ResourceState.h"
#include "editor/Selection/PlacementPlanner.h"
#include "model/Project.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace tesk {

// Where the editor stands when a media-library request completes.
struct LibraryMediaNow {
    bool editing = false;
    QString projectPath;
    QString timelineId;
    qint64 previewSerial = 0;
};

// A request completes only for the project and timeline it was made for and, when it is a
// preview, only while no newer preview replaced it.
bool libraryUseCurrent(const LibraryUse& use, const LibraryMediaNow& now);

// Takes every pending request for the item out of `pending`, in their request order.
QList<LibraryUse> takeLibraryUses(QList<LibraryUse>& pending, const QString& itemId, bool local);

// Drops every pending preview; insertions stay.
void dropLibraryPreviews(QList<LibraryUse>& pending);

// What the project's library entry of a media-library asset records of where it came from.
struct LibraryMediaOrigin {
    QString name;
    bool local = false;
    QString itemId;
    // Catalogue resources: the version and the definition's file of the selected manifest.
    QString resourceVersion;
    QString resourceFile;
};

// The index of the asset the item uses in `project`: an asset whose path equals the prepared
// one's exactly, else the prepared asset appended under a new id as a program-made asset. -1,
// with the project unchanged, when a new asset is needed and the project is full.
int libraryMediaAsset(Project& project, const Asset& prepared);

// Writes the asset's library entry (updated in place when it exists): its name and its origin.
void writeLibraryMediaEntry(Project& project, const QString& assetId, const LibraryMediaOrigin& origin);

// The automatic place of an insertion: the end of the timeline for a negative time; lane 0 for
// a sound-only asset and the primary video lane for anything else when the lane is -1.
struct LibraryMediaPlace {
    qint64 time = 0;
    int lane = 0;
};
LibraryMediaPlace libraryMediaPlace(const Project& project, const Asset& asset, qint64 time, int lane);

// Snapping of an item of `duration` dragged to `time` (negative counts as 0) at `scale` pixels
// per second: the item's start or end meets the nearest of the timeline start, the playhead,
// the markers and the clip edges within 8 pixels; the earliest point wins a tie. `guide` is the
// point met, -1 when none (or when snapping is off).
struct LibraryMediaSnap {
    qint64 time = 0;
    qint64 guide = -1;
};
LibraryMediaSnap snapLibraryMedia(const Project& project, qint64 playhead, qint64 time, qint64 duration, double scale);

// The plan of a media-library item dragged over the timeline: a trial copy of `project` with
// the prepared asset added under a new id, the drag time snapped, the placement planned without
// committing; every segment named `name`, with the snap's guide.
PlacementPlan libraryMediaPlan(const Project& project, Asset asset, qint64 playhead, qint64 time, int lane,
    double scale, const QString& name, const PlacementContext& context);

// The media-cache files the editor relies on beyond the proxies: every asset's file and, for an
// asset of a catalogue resource, the resource's cached manifest (`cacheManifest` of its id), then
// the picture of every graphic text clip (empty entries where there is none). Listed assets made
// from the project's assets and library give each asset's entry without a look-up in the library.
QStringList libraryCachePaths(const Project& project, const std::function<QString(const QString&)>& cacheManifest,
    const ListedAssets* listed = nullptr);

// The copy of a local resource `source` in the project folder: Resources/local under `id` with
// the source's suffix.
QString localResourceTarget(const QString& projectFolder, const QString& source, const QString& id);

// Copies a local resource, on a worker thread: only a regular local file, into `target`'s folder
// (made when missing, never through a link inside `projectFolder`), never over an existing file.
bool copyLocalResource(const QString& source, const QString& target, const QString& projectFolder);

} // namespace tesk
