#pragma once

#include "editor/Resources/SeamTransitionEdit.h"
#include "model/Project.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// The thirteen kinds of library item a library request may name, in their fixed order.
const QStringList& libraryKinds();

// True for the kinds placed as text clips on a text lane: "sticker", "local-sticker", "graphic",
// "local-text", "new-text" and "textpreset".
bool textKind(const QString& kind);

// The track kind ("video", "filter" or "adjustment", as Clip::trackKind names them) a layer kind
// lands on: "code-animation" is video, "filter" a filter layer, the rest adjustment layers.
QString libraryTrackKind(const QString& kind);

// Where a new text or layer item lands from a display row: the row (for a layer, clamped to the
// rows of the tracks and the place below them) and whether a new track is inserted there.
struct LibraryLanding {
    int row = 0;
    bool inserting = false;
};

// The lane rules a drop plan and the commit it leads to share. False when the plan refuses the
// row: a locked text lane, or a locked video lane for any layer kind but "filter".
bool libraryTextLanding(
    const Project& project, const QString& kind, qint64 time, bool insertion, LibraryLanding& landing);
bool libraryLayerLanding(const Project& project, const QString& kind, qint64 time, bool insertion,
    const QList<TrackRef>& tracks, LibraryLanding& landing);

// What the drop plan reads of the editor besides the project.
struct LibraryDropContext {
    bool editing = false;
    bool busy = false;
    bool recording = false;
    qint64 playhead = 0;
    ClipBusyTest clipBusy;
};

// Where a library item dragged over the timeline would land, from the drop area's request
// ("kind", "time", "hitTime", "target", "row", "insertion", "seamTolerance", "name"): a new text
// or layer clip on a row (a new track inserted there, or an existing lane), an existing clip it
// applies to, or the seam a transition goes on. Refusals are the map {valid: false}; nothing is
// changed.
QVariantMap planLibraryDrop(const Project& project, const QVariantMap& request, const LibraryDropContext& context);

} // namespace tesk
