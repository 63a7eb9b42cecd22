/*
 * Finds the cuts between adjoining clips and edits the transition records stored on them. A record
 * lies in the visual settings of the clip that starts at the cut and names the clip that ends
 * there. `findSeam` measures a cut, and `withSeamTransition` fills a new record from it.
 * `withTransitionDuration` starts from the project's own seam list instead, which gives it the
 * target, lane and maximum. Both edits return a changed copy and leave the given project as it
 * was.
 */
#include "editor/Resources/SeamTransitionEdit.h"

#include "model/ProjectTime.h"
#include "model/SeamTransitions.h"

#include <QJsonArray>

#include <algorithm>

namespace tesk {

namespace {

const QString kSeamTransition = QStringLiteral("seamTransition");
constexpr qint64 kDefaultSeamMs = 1000;
constexpr qint64 kShortestSeamMs = 2;

// Passes the larger time first, so a cut counts as equally far on either side of the wanted time.
qint64 distance(qint64 a, qint64 b)
{
    return a >= b ? subTime(a, b) : subTime(b, a);
}

int clipIndex(const Project& project, const QString& id)
{
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        if (project.clips.at(i).id == id)
            return int(i);
    }
    return -1;
}

} // namespace

QVariantMap SeamSpot::toMap() const
{
    return {{QStringLiteral("left"), left}, {QStringLiteral("target"), target}, {QStringLiteral("time"), time},
        {QStringLiteral("lane"), lane}, {QStringLiteral("duration"), duration}, {QStringLiteral("maximum"), maximum}};
}

std::optional<SeamSpot> findSeam(
    const Project& project, int lane, qint64 time, qint64 tolerance, const ClipBusyTest& busy)
{
    if (lane < 0 || lane >= project.videoLaneCount || tolerance < 0 || project.track(false, lane).locked)
        return std::nullopt;
    const QList<qint64> starts = clipStarts(project);
    // An empty `busy` function is allowed and holds no clip back.
    const auto usable
        = [&](const Clip& clip) { return clip.lane == lane && !clip.adjustmentLayer() && !(busy && busy(clip.id)); };
    std::optional<SeamSpot> found;
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        const Clip& target = project.clips.at(i);
        const qint64 start = starts.at(i);
        const qint64 d = distance(start, time);
        if (d > tolerance || !usable(target))
            continue;
        for (qsizetype j = 0; j < project.clips.size(); ++j) {
            const Clip& left = project.clips.at(j);
            // The left clip must end on the very start of the target; a gap or an overlap of 1 ms
            // makes no seam.
            if (j == i || !usable(left) || addTime(starts.at(j), left.length()) != start)
                continue;
            const qint64 maximum = seamMaximum(left.length(), target.length());
            if (maximum < kShortestSeamMs)
                continue;
            // A new transition gets 1000 ms where the cut allows it: a maximum of 3000 gives 1000,
            // one of 600 gives 600.
            found = SeamSpot{left.id, target.id, start, lane, std::min(maximum, kDefaultSeamMs), maximum};
            // Narrowing the tolerance to the distance found keeps the nearest seam. For time 1150
            // and tolerance 500, a cut at 1000 leaves 150, so a later cut at 1400, 250 away, is
            // passed over. The test above lets an equal distance through.
            tolerance = d;
        }
    }
    return found;
}

QVariantList seamTransitionList(const Project& project, const std::function<QString(const QString&)>& label)
{
    QVariantList list;
    const QJsonArray entries = project.seamTransitions();
    list.reserve(entries.size());
    for (const QJsonValue& value : entries) {
        QVariantMap entry = value.toObject().toVariantMap();
        const QString named = label ? label(entry.value(QStringLiteral("resourceId")).toString()) : QString();
        if (!named.isEmpty())
            entry.insert(QStringLiteral("name"), named);
        list.append(entry);
    }
    return list;
}

std::optional<Project> withTransitionDuration(
    const Project& project, const QString& id, qint64 duration, const ClipBusyTest& busy)
{
    const QJsonArray entries = project.seamTransitions();
    const auto entry = std::find_if(entries.cbegin(), entries.cend(),
        [&](const QJsonValue& value) { return value.toObject().value(QStringLiteral("id")).toString() == id; });
    if (entry == entries.cend())
        return std::nullopt;
    const QJsonObject seam = entry->toObject();
    const QString target = seam.value(QStringLiteral("target")).toString();
    // The lane and both clips come from the listed seam, since the stored record does not hold its
    // target or lane.
    if (project.track(false, seam.value(QStringLiteral("lane")).toInt()).locked
        || (busy && (busy(target) || busy(seam.value(QStringLiteral("left")).toString()))))
        return std::nullopt;
    Project changed = project;
    const int index = clipIndex(changed, target);
    if (index < 0)
        return std::nullopt;
    QJsonObject& visual = changed.clips[index].transform.visual;
    if (duration < 1) {
        visual.remove(kSeamTransition);
    } else {
        const qint64 maximum = qint64(seam.value(QStringLiteral("maximum")).toDouble());
        QJsonObject record = visual.value(kSeamTransition).toObject();
        // The inner `max` keeps the upper bound from falling below the lower one, which
        // `std::clamp` requires. With a maximum of 800, a duration of 5000 becomes 800 and one of
        // 1 becomes 2.
        record.insert(
            QStringLiteral("duration"), std::clamp(duration, kShortestSeamMs, std::max(maximum, kShortestSeamMs)));
        visual.insert(kSeamTransition, record);
    }
    return changed;
}

std::optional<Project> withSeamTransition(const Project& project, const QString& clipId,
    const TransitionResource& resource, const ClipBusyTest& busy, QString* recordId)
{
    const int index = clipIndex(project, clipId);
    if (index < 0)
        return std::nullopt;
    const Clip& clip = project.clips.at(index);
    // Tolerance 0 accepts only a cut at the clip's own start. Another clip may start at that
    // moment on the lane, hence the check of the target below.
    const std::optional<SeamSpot> seam = findSeam(project, clip.lane, project.startOf(index), 0, busy);
    if (!seam || seam->target != clipId)
        return std::nullopt;
    const QString id = newId();
    const QJsonObject record{{QStringLiteral("id"), id}, {QStringLiteral("left"), seam->left},
        {QStringLiteral("duration"), seam->duration}, {QStringLiteral("name"), resource.name},
        {QStringLiteral("style"), resource.style}, {QStringLiteral("resourceId"), resource.resourceId},
        {QStringLiteral("resourceVersion"), resource.resourceVersion}};
    Project changed = project;
    changed.clips[index].transform.visual.insert(kSeamTransition, record);
    if (recordId)
        *recordId = id;
    return changed;
}

} // namespace tesk
