/*
 * Keeps the content of a compound clip inside its library entry and answers questions about such
 * entries. An entry can carry the content itself under compoundSnapshot, or only name a stored
 * timeline under compoundTimeline; compoundState() reads both forms and prefers the snapshot.
 * migrateCompoundDrafts() turns the second form into the first: it copies the drafts into the
 * library, reopens a parent timeline if a draft was active, and then deletes the drafts from
 * otherTimelines. The copying has to come first, because the later steps discard the drafts.
 */
#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

namespace tesk {

namespace {

const QString kVirtualCompound = QStringLiteral("virtualCompound");
const QString kCompoundSnapshot = QStringLiteral("compoundSnapshot");
const QString kCompoundTimeline = QStringLiteral("compoundTimeline");
const QString kTimelineId = QStringLiteral("timelineId");

QString compoundTimelineOf(const QJsonObject& entry)
{
    const QJsonValue value = entry.value(kCompoundTimeline);
    return value.isString() ? value.toString() : QString();
}

// The first stored timeline (not itself a child draft) that places a compound
// clip of the draft `draftId`, or -1.
qsizetype parentOfDraft(const Project& project, const QString& draftId, const QSet<QString>& drafts)
{
    // draftId must not be empty: a clip of an ordinary asset yields an empty id below and would
    // match.
    for (qsizetype i = 0; i < project.otherTimelines.size(); ++i) {
        const QJsonObject& timeline = project.otherTimelines.at(i);
        if (drafts.contains(timeline.value(kTimelineId).toString())) {
            continue;
        }
        for (const QJsonValue& clip : timeline.value(QStringLiteral("clips")).toArray()) {
            const QString assetId = clip.toObject().value(QStringLiteral("assetId")).toString();
            if (compoundTimelineOf(project.library.value(assetId).toObject()) == draftId) {
                return i;
            }
        }
    }
    return -1;
}

} // namespace

bool virtualAssetEntry(const QJsonObject& entry)
{
    // Only a stored boolean true counts; a missing flag, 1 or "true" gives false.
    const QJsonValue flag = entry.value(kVirtualCompound);
    return flag.isBool() && flag.toBool();
}

bool Project::virtualAsset(const QString& assetId) const
{
    const QJsonValue entry = library.value(assetId);
    return entry.isObject() && virtualAssetEntry(entry.toObject());
}

bool Project::hasVirtualAssets() const
{
    for (const Clip& clip : clips) {
        if (virtualAsset(clip.assetId)) {
            return true;
        }
    }
    return false;
}

QJsonObject Project::compoundState(const QString& assetId) const
{
    const QJsonObject entry = library.value(assetId).toObject();
    const QJsonObject snapshot = entry.value(kCompoundSnapshot).toObject();
    if (!snapshot.isEmpty()) {
        return snapshot;
    }
    const QJsonValue draftId = entry.value(kCompoundTimeline);
    // Without this check a missing id would equal the missing timelineId of a stored timeline,
    // since two undefined values compare equal.
    if (draftId.isUndefined()) {
        return {};
    }
    for (const QJsonObject& timeline : otherTimelines) {
        if (timeline.value(kTimelineId) == draftId) {
            return timeline;
        }
    }
    return {};
}

void Project::migrateCompoundDrafts()
{
    QSet<QString> drafts;
    for (const Asset& item : assets) {
        QJsonObject entry = library.value(item.id).toObject();
        const QString draftId = compoundTimelineOf(entry);
        if (draftId.isEmpty()) {
            continue;
        }
        drafts.insert(draftId);
        for (const QJsonObject& timeline : otherTimelines) {
            if (timeline.value(kTimelineId).toString() == draftId) {
                entry.insert(kCompoundSnapshot, timeline);
            }
        }
        // The active timeline lives in the project's own fields, so its draft is captured from
        // them, replacing any copy taken from the stored list.
        if (timelineId == draftId) {
            entry.insert(kCompoundSnapshot, captureTimeline());
        }
        library.insert(item.id, entry);
    }

    // Saved with a child draft open: reopen the timeline that holds it. The
    // parent leaves the stored list only once it is active, so a refused
    // restore loses nothing.
    if (drafts.contains(timelineId) && !otherTimelines.isEmpty()) {
        // With no parent, or a refused restore, the draft simply stays the active timeline; its
        // content is already in the library by now.
        const qsizetype parent = parentOfDraft(*this, timelineId, drafts);
        if (parent >= 0) {
            const QJsonObject parentTimeline = otherTimelines.at(parent);
            QString error;
            if (restoreTimeline(parentTimeline, &error)) {
                otherTimelines.removeAt(parent);
            }
        }
    }

    if (!drafts.isEmpty()) {
        // Backwards, so a removal does not shift the indexes still to be visited.
        for (qsizetype i = otherTimelines.size() - 1; i >= 0; --i) {
            if (drafts.contains(otherTimelines.at(i).value(kTimelineId).toString())) {
                otherTimelines.removeAt(i);
            }
        }
    }

    // Cleared even when the project had no drafts.
    primaryTrackAudio = false;
}

} // namespace tesk
