#pragma once

#include "model/Project.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>
#include <optional>

namespace tesk {

// One queued request for a media-library item (a catalogue video or audio resource, or a user
// import when `local`): it completes when the resource client has the item ready as media, and
// only while the project, timeline and (for previews) preview serial it was made for still hold.
struct LibraryUse {
    QString itemId;
    QString projectPath;
    QString timelineId;
    bool local = false;
    bool preview = false;
    // Requested start and lane; -1 picks them automatically.
    qint64 time = -1;
    int lane = -1;
    // For previews, the preview serial when the request was made; 0 for insertions.
    qint64 previewSerial = 0;
};

// The media-library requests waiting for their item, in request order, and the counter that
// tells the one current preview from the ones a newer preview replaced.
struct LibraryMediaState {
    QList<LibraryUse> pending;
    qint64 previewSerial = 0;
};

// One application of a catalogue resource waiting for its download: it applies only to the
// project and timeline it was asked for.
struct ResourceUse {
    QString projectPath;
    QString timelineId;
    QString target;
    // Never negative once stored: a request for the playhead stores the playhead.
    qint64 time = 0;
    // The time as asked, -1 for the playhead: two requests are the same only when both asked
    // the same explicit time.
    qint64 askedTime = -1;
};

// The resource library's state in the controller: the selected seam transition (a transition
// record's id, never a clip id; not part of undo points) and the generation of library previews.
struct ResourceState {
    QString selectedTransition;
    // Advanced by every end of a library preview: requests stamped with an older one are stale.
    quint64 libraryPreviewGeneration = 0;
    // The project a library item is previewed in, while the preview shows.
    Project libraryPreview;
    bool libraryPreviewActive = false;
    LibraryMediaState libraryMedia;
    // Library requests queued behind the download of their resource, by resource id.
    QMap<QString, QList<QVariantMap>> pendingLibraryActions;
    // Resource applications queued behind their download, by resource id, in request order.
    QMap<QString, QList<ResourceUse>> pendingResourceUses;
    // While a selection fans out one sound preset: whether the whole batch removes it.
    std::optional<bool> batchResourceDisable;
    // A fan-out's decision for one resource and target ("id:target"), taken by the application
    // it was made for; dropped with the resource's pending uses when its download fails.
    QHash<QString, bool> resourceIntents;
    // The media-cache files in use, built when a sweep asks; dropped by every change of what
    // they are made of (the project, the proxies, the resources' selected manifests).
    std::optional<QStringList> cacheInUse;
};

} // namespace tesk
