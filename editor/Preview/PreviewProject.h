#pragma once

#include "editor/Timeline/EdgeTrim.h"
#include "model/Project.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tesk {

// How deep compound clips nest in every preview flattening.
inline constexpr int kPreviewNestingDepth = 8;

// The provisional trim of one main-track clip the monitor shows while its handle is dragged; none
// while no trim preview is active or the plan is refused or trims audio.
std::optional<TrimPlan> trimPreviewFrom(bool active, const TrimPlan& plan);

// The file preview code opens for an asset (a ready proxy, else the asset's own path).
using PreviewMediaPath = std::function<QString(const Asset&)>;

// The project every preview draws from, cached per value of the (trim-adjusted) project.
struct PreviewCache {
    // The trim-adjusted copy previewProject was built from: the cache key.
    Project previewSource;
    Project previewProject;
    bool previewCacheValid = false;
    // The project compoundPreviewMap was built from.
    Project compoundSource;
    bool compoundCacheValid = false;
    // Compound clip id -> list of part maps.
    QVariantMap compoundPreviewMap;
    // Whether the clips and library last asked about need no flattening: every preview request
    // asks, and the answer only changes with them.
    QList<Clip> plainClips;
    QJsonObject plainLibrary;
    bool plainKnown = false;
    bool plain = false;
    // The compound assets of `virtualLibrary`: most edits leave the library, and a look-up in it
    // per clip costs more than one in this set.
    QJsonObject virtualLibrary;
    QSet<QString> virtualIds;
    bool virtualKnown = false;
};

// The current project itself when nothing needs flattening (no trim preview, compound clips,
// seams or proxies); else the cached flattened copy, rebuilt only when the project value changed.
const Project& previewProjectFor(PreviewCache& cache, const Project& current, const std::optional<TrimPlan>& trim,
    bool noProxies, const PreviewMediaPath& mediaPath);

// The flattened preview of `source` with every asset path replaced by its preview media path.
Project flattenedPreview(const Project& source, const PreviewMediaPath& mediaPath);

// The next still image on the main track of `shown`: the visible clip starting within 2 s after
// `reference` whose asset is a still image; an empty URL when there is none.
QUrl upcomingStill(const Project& shown, qint64 reference);

// For every main-track clip whose asset is a compound: the media parts of the compound's whole
// content (12 keys each), by clip id. Cached per project value.
const QVariantMap& compoundPreviewsFor(PreviewCache& cache, const Project& current);

} // namespace tesk
