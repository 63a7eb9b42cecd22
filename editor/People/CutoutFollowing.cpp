/*
 * Prepares a tracking run from a clip and later writes its outcome back. `followStart` copies the
 * clip, the asset and the strokes, so the run has inputs that later edits do not change, and
 * `applyFollowing` compares the project with those copies before it writes. The signature computed
 * at the start is stored beside the result, where a later `followStart` compares it with a fresh
 * one to tell whether the clip is already tracked.
 */
#include "editor/People/CutoutFollowing.h"

#include "editor/People/MatteStrokeEdit.h"
#include "render/CutoutTracker.h"

#include <QDateTime>
#include <QFileInfo>

namespace tesk::cutoutfollow {

std::optional<FollowStart> followStart(const Project& project, int index, qint64 playhead)
{
    if (index < 0 || index >= project.clips.size())
        return std::nullopt;
    FollowStart start;
    start.clip = project.clips.at(index);
    const Asset* asset = project.asset(start.clip.assetId);
    if (!asset || asset->stillImage || asset->audioOnly)
        return std::nullopt;
    start.asset = *asset;
    const QJsonObject& visual = start.clip.transform.visual;
    const QJsonArray strokes = visual.value(QLatin1String("cutoutStrokes")).toArray();
    if (strokes.isEmpty())
        return std::nullopt;
    start.referenceTime = matteReferenceTime(start.clip, project.startOf(index), playhead);
    for (const QJsonValue& value : strokes) {
        QJsonObject stroke = value.toObject();
        // A stroke that has its own time keeps it; only the others take the playhead's. The
        // signature below is computed from these completed strokes, not from the ones in the clip.
        if (!stroke.contains(QLatin1String("referenceTime")))
            stroke.insert(QStringLiteral("referenceTime"), start.referenceTime);
        start.strokes.append(stroke);
    }
    start.signature = followSignature(start.asset, start.clip, start.strokes);
    start.tracked = visual.value(QLatin1String("cutoutTrackingSignature")).toString() == start.signature;
    return start;
}

QString followSignature(const Asset& asset, const Clip& clip, const QJsonArray& strokes)
{
    const QFileInfo file(asset.path);
    // A missing file counts as size 0 and time 0 rather than as a failure, so a signature is still
    // made from the remaining inputs.
    const qint64 modified = file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0;
    return cutoutTrackingSignature(
        asset.path, file.exists() ? file.size() : 0, modified, clip.inMs, clip.outMs, strokes);
}

QString applyFollowing(Project& project, const QString& clipId, const FollowStart& start, const QJsonArray& strokes,
    const QJsonObject& tracking)
{
    const QString refused = QStringLiteral("抠像跟随目标已变更");
    bool matched = false;
    for (Clip& clip : project.clips) {
        if (clip.id != clipId)
            continue;
        // The result belongs to the source range the run started with: begun on 0 to 5000 ms, it
        // is refused once the out point is 4000. The clip's place on the timeline is not compared,
        // so moving the clip does not refuse it.
        if (clip.assetId != start.clip.assetId || clip.inMs != start.clip.inMs || clip.outMs != start.clip.outMs)
            return refused;
        QJsonObject& visual = clip.transform.visual;
        visual.insert(QStringLiteral("cutoutStrokes"), strokes);
        visual.insert(QStringLiteral("cutoutTracking"), tracking);
        visual.insert(QStringLiteral("cutoutTrackingSignature"), start.signature);
        visual.insert(QStringLiteral("cutoutApplied"), true);
        matched = true;
    }
    // A clip deleted during the run matches nothing and gives the same message as a changed one.
    return matched ? QString() : refused;
}

} // namespace tesk::cutoutfollow
