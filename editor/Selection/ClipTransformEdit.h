#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace tesk {

// Reference frame the selection code evaluates transforms on.
inline constexpr double kTransformReferenceWidth = 1920.0;
inline constexpr double kTransformReferenceHeight = 1080.0;

// Shape and stroke lists as the interface reads them. Each thread keeps the
// last 8 conversions, so an unchanged list comes back as the same shared list.
QVariantList sharedMatteList(const QJsonArray& array);

// The inspector's view of a transform: its JSON form without the keyframes
// and tracking documents, shape and stroke lists converted once.
QVariantMap mapTransform(const ClipTransform& transform);

// The transform of main clip `index` in effect at timeline time `playhead`
// (source time clamped to the clip), or the default transform when the index
// names no clip.
ClipTransform transformAtPlayhead(const Project& project, int index, qint64 playhead);

// Keys of `other` whose values differ from `current` (or that `current`
// lacks), appended to `mixed` once each.
void addMixedKeys(const QVariantMap& current, const QVariantMap& other, QStringList& mixed);

// Exactly one key, switching stabilisation or motion blur off.
bool switchOffRequest(const QVariantMap& values);

// What the clip path needs beyond the project and the values.
struct ClipTransformRequest {
    QList<int> targets;
    QVariantMap values;
    qint64 playhead = 0;
    // The selection summary's videoOnly.
    bool videoOnly = false;
    bool switchOff = false;
};

// Outcome of an edit made on a copy. On refusal `error` (a toast) or
// `status` may hold the message; both empty means a silent refusal.
struct ClipTransformOutcome {
    bool accepted = false;
    QString error;
    QString status;
    bool assetChanged = false;
};

// The refusals that come before any change: locked lanes, compound clips
// and the video-only rule. Accepted when none applies.
ClipTransformOutcome clipTransformRefusal(const Project& project, const ClipTransformRequest& request);

// Checks and applies `request` to `project` (a copy): the refusals above,
// the per-clip writes, keyframes at the playhead and the deformation
// corners. The copy is only meaningful when the outcome is accepted.
ClipTransformOutcome editClipTransforms(Project& project, const ClipTransformRequest& request);

// Selected clips and text clips moved together: position, scale, rotation
// and opacity only.
bool editCombinedTransforms(
    Project& project, const QList<int>& clips, const QStringList& textIds, const QVariantMap& values, qint64 playhead);

} // namespace tesk
