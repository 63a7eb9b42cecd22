/*
 * Works out what a project looks like once a set of assets is gone, without changing the project
 * it is given. List indices become ids, the ids grow by the assets derived from them, and
 * withoutAssets builds the reduced copy from the final set. Snapshots of compounds and other
 * timelines are cleaned first, so one that fails to restore ends the work before the current
 * timeline is touched. discardedMediaPaths must be given the project from before the removal,
 * since it looks the ids up in the asset list.
 */
#include "editor/Library/AssetDeletion.h"

#include "editor/Selection/SelectionModel.h"
#include "editor/Timeline/ClipEdits.h"
#include "model/AssetsInUse.h"

#include <QJsonObject>
#include <QJsonValue>

namespace tesk {

namespace {

void removeClipsOf(Project& project, const QSet<QString>& ids)
{
    project.clips.removeIf([&ids](const Clip& clip) { return ids.contains(clip.assetId); });
    project.music.removeIf([&ids](const MusicClip& clip) { return ids.contains(clip.assetId); });
}

// A timeline snapshot without the clips of the removed assets.
struct CleanedTimeline {
    QJsonObject snapshot;
    // Some clip went; else `snapshot` is the one given, as stored.
    bool changed = false;
};

// `snapshot` restored into `scratch` (a copy of the project without other timelines), without the
// clips of `ids`, captured again; nothing when it does not restore. Every snapshot is restored,
// so that a damaged one refuses the deletion, but only a changed one is written anew.
std::optional<CleanedTimeline> cleanedTimeline(Project scratch, const QJsonObject& snapshot, const QSet<QString>& ids)
{
    QString error;
    if (!scratch.restoreTimeline(snapshot, &error))
        return std::nullopt;
    // Removal can only shrink the two lists, so an equal total proves that no clip went: 3 clips
    // and 2 music clips give 5, and 4 afterwards means a change.
    const qsizetype before = scratch.clips.size() + scratch.music.size();
    removeClipsOf(scratch, ids);
    if (scratch.clips.size() + scratch.music.size() == before)
        return CleanedTimeline{snapshot, false};
    scratch.clearEmptyTracks();
    return CleanedTimeline{scratch.captureTimeline(), true};
}

} // namespace

QSet<QString> assetIdsAt(const Project& project, const QVariantList& indices)
{
    QSet<QString> ids;
    for (const QVariant& entry : indices) {
        const std::optional<int> index = selectionIndex(entry);
        if (index && *index >= 0 && *index < project.assets.size())
            ids.insert(project.assets.at(*index).id);
    }
    return ids;
}

QSet<QString> withDerivedAssets(const Project& project, QSet<QString> ids)
{
    // Passes repeat until one adds nothing, because a derived asset may stand before its source in
    // the list. With the order C (from B), B (from A), A and the set {A}, the first pass adds B,
    // the second adds C and the third ends the loop. An empty set skips the loop.
    for (bool grew = !ids.isEmpty(); grew;) {
        grew = false;
        for (const Asset& asset : project.assets) {
            if (ids.contains(asset.id))
                continue;
            const QJsonObject entry = project.library.value(asset.id).toObject();
            for (const QString& key : assetOriginKeys()) {
                const QJsonValue origin = entry.value(key);
                if (origin.isString() && ids.contains(origin.toString())) {
                    ids.insert(asset.id);
                    grew = true;
                    break;
                }
            }
        }
    }
    return ids;
}

std::optional<Project> withoutAssets(const Project& project, const QSet<QString>& ids)
{
    Project result = project;
    // cleanedTimeline takes this by value, so what one snapshot restores does not carry over into
    // the next.
    Project scratch = project;
    scratch.otherTimelines.clear();

    for (const Asset& asset : project.assets) {
        if (ids.contains(asset.id))
            continue;
        const QJsonObject state = project.compoundState(asset.id);
        if (state.isEmpty())
            continue;
        const std::optional<CleanedTimeline> contents = cleanedTimeline(scratch, state, ids);
        if (!contents)
            return std::nullopt;
        if (!contents->changed)
            continue;
        // The JSON entry is a copy, so it has to be inserted again for the new contents to reach
        // the library.
        QJsonObject entry = result.library.value(asset.id).toObject();
        entry.insert(QStringLiteral("compoundSnapshot"), contents->snapshot);
        result.library.insert(asset.id, entry);
    }

    for (QJsonObject& snapshot : result.otherTimelines) {
        const std::optional<CleanedTimeline> cleaned = cleanedTimeline(scratch, snapshot, ids);
        if (!cleaned)
            return std::nullopt;
        snapshot = cleaned->snapshot;
    }

    removeClipsOf(result, ids);
    result.assets.removeIf([&ids](const Asset& asset) { return ids.contains(asset.id); });
    result.clearEmptyTracks();
    settlePrimaryTrack(result);
    return result;
}

QStringList discardedMediaPaths(const Project& project, const QSet<QString>& ids)
{
    QStringList paths;
    for (const Asset& asset : project.assets) {
        if (ids.contains(asset.id) && !project.virtualAsset(asset.id))
            paths.append(asset.path);
    }
    return paths;
}

} // namespace tesk
