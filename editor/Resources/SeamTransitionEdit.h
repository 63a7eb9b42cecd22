#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tesk {

// Whether a background operation holds the clip with this id.
using ClipBusyTest = std::function<bool(const QString& clipId)>;

// The cut where clip `left` ends and clip `target` starts on one video lane, with the longest
// transition it allows and the one a new transition gets.
struct SeamSpot {
    QString left;
    QString target;
    qint64 time = 0;
    int lane = 0;
    qint64 duration = 0;
    qint64 maximum = 0;

    // The seam map of the interface: "left", "target", "time", "lane", "duration", "maximum".
    QVariantMap toMap() const;
};

// The seam on `lane` nearest to `time`, at most `tolerance` away: a clip that ends exactly where
// another begins, neither an adjustment layer nor busy, on an unlocked lane, allowing at least
// 2 ms. On a tie the later clip in list order wins. None for bad arguments.
std::optional<SeamSpot> findSeam(
    const Project& project, int lane, qint64 time, qint64 tolerance, const ClipBusyTest& busy);

// The listed seam transitions (the project's, in clip order) as interface maps, each name
// replaced by the label `label` gives for its resource id when that is not empty.
QVariantList seamTransitionList(const Project& project, const std::function<QString(const QString&)>& label);

// `project` with the transition `id` set to `duration` (clamped from 2 to its seam's maximum), or
// without it for a duration below 1. None when no listed transition has the id, its lane is
// locked, or either of its clips is busy.
std::optional<Project> withTransitionDuration(
    const Project& project, const QString& id, qint64 duration, const ClipBusyTest& busy);

// What a transition resource puts on a seam: its display name, its style and its identity.
struct TransitionResource {
    QString name;
    QString style;
    QJsonValue resourceId;
    QJsonValue resourceVersion;
};

// `project` with a new transition of `resource` on the seam where clip `clipId` starts, replacing
// one there; the new record's id in `recordId`. None when no clip has the id or no seam starts
// exactly at it.
std::optional<Project> withSeamTransition(const Project& project, const QString& clipId,
    const TransitionResource& resource, const ClipBusyTest& busy, QString* recordId);

} // namespace tesk
