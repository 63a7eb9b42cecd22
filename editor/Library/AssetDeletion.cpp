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

// `snapshot` restored into `scratch` (a copy of the project without other timelines), without the
// clips of `ids`, captured again; nothing when it does not restore.
std::optional<QJsonObject> cleanedTimeline(Project scratch, const QJsonObject& snapshot, const QSet<QString>& ids)
{
    QString error;
    if (!scratch.restoreTimeline(snapshot, &error))
        return std::nullopt;
    removeClipsOf(scratch, ids);
    scratch.clearEmptyTracks();
    return scratch.captureTimeline();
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
    Project scratch = project;
    scratch.otherTimelines.clear();

    for (const Asset& asset : project.assets) {
        if (ids.contains(asset.id))
            continue;
        const QJsonObject state = project.compoundState(asset.id);
        if (state.isEmpty())
            continue;
        const std::optional<QJsonObject> contents = cleanedTimeline(scratch, state, ids);
        if (!contents)
            return std::nullopt;
        QJsonObject entry = result.library.value(asset.id).toObject();
        entry.insert(QStringLiteral("compoundSnapshot"), *contents);
        result.library.insert(asset.id, entry);
    }

    for (QJsonObject& snapshot : result.otherTimelines) {
        const std::optional<QJsonObject> cleaned = cleanedTimeline(scratch, snapshot, ids);
        if (!cleaned)
            return std::nullopt;
        snapshot = *cleaned;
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
