/*
 * Supports putting media-library items into a project: it keeps the list of pending requests,
 * registers the asset with its origin, finds a place or a snapped drag position, and lists or
 * copies the files involved. libraryMediaAsset and writeLibraryMediaEntry change the project they
 * are given, the second needing the asset id that the first settles. libraryMediaPlan works on a
 * copy instead, so a drag can be planned again and again without leaving assets behind.
 */
#include "editor/Resources/LibraryMedia.h"

#include "editor/Canvas/AdjustmentLayers.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace tesk {

namespace {

// The snapping radius, in pixels of the timeline.
constexpr double kSnapPixels = 8.0;

} // namespace

bool libraryUseCurrent(const LibraryUse& use, const LibraryMediaNow& now)
{
    if (!now.editing || use.projectPath != now.projectPath || use.timelineId != now.timelineId)
        return false;
    // The serial matters to previews only; an insertion stays current however many previews were
    // started since.
    return !use.preview || use.previewSerial == now.previewSerial;
}

QList<LibraryUse> takeLibraryUses(QList<LibraryUse>& pending, const QString& itemId, bool local)
{
    QList<LibraryUse> taken;
    // Walks backwards so that takeAt() does not shift entries still to be visited; prepending then
    // restores the request order.
    for (qsizetype i = pending.size() - 1; i >= 0; --i) {
        if (pending.at(i).itemId != itemId || pending.at(i).local != local)
            continue;
        taken.prepend(pending.takeAt(i));
    }
    return taken;
}

void dropLibraryPreviews(QList<LibraryUse>& pending)
{
    pending.removeIf([](const LibraryUse& use) { return use.preview; });
}

int libraryMediaAsset(Project& project, const Asset& prepared)
{
    for (qsizetype i = 0; i < project.assets.size(); ++i) {
        if (project.assets.at(i).path == prepared.path)
            return int(i);
    }
    // Checked after the search by path, so a full project can still reuse an asset it already
    // holds.
    if (project.assets.size() >= kMaxProjectAssets)
        return -1;
    Asset asset = prepared;
    asset.id = newId();
    asset.internalGenerated = true;
    project.assets.append(asset);
    return int(project.assets.size() - 1);
}

void writeLibraryMediaEntry(Project& project, const QString& assetId, const LibraryMediaOrigin& origin)
{
    // Starts from the present entry, or an empty object, so keys not written here survive the
    // update.
    QJsonObject entry = project.library.value(assetId).toObject();
    entry.insert(QStringLiteral("name"), origin.name);
    if (origin.local) {
        entry.insert(QStringLiteral("sharedImportId"), origin.itemId);
    } else {
        entry.insert(QStringLiteral("resourceId"), origin.itemId);
        entry.insert(QStringLiteral("resourceVersion"), origin.resourceVersion);
        entry.insert(QStringLiteral("resourceFile"), origin.resourceFile);
    }
    project.library.insert(assetId, entry);
}

LibraryMediaPlace libraryMediaPlace(const Project& project, const Asset& asset, qint64 time, int lane)
{
    LibraryMediaPlace place;
    place.time = time < 0 ? project.length() : time;
    // Only -1 asks for the automatic lane; any other value is passed on as it is.
    place.lane = lane != -1 ? lane : (asset.audioOnly ? 0 : project.primaryLane());
    return place;
}

LibraryMediaSnap snapLibraryMedia(const Project& project, qint64 playhead, qint64 time, qint64 duration, double scale)
{
    LibraryMediaSnap snap;
    const qint64 t = std::max<qint64>(time, 0);
    snap.time = t;
    // Written as a negated comparison so that a NaN scale is turned away along with zero and
    // negative ones, before the division below.
    if (!project.autoSnap || !(scale > 0.0))
        return snap;
    // Turns pixels into milliseconds: at 100 pixels per second the radius is 80 ms, at 400 it is
    // 20 ms.
    double radius = kSnapPixels * 1000.0 / scale;
    // Both tests measure from the dragged time itself and need a strictly nearer point, so the
    // earliest candidate keeps a tie.
    const auto consider = [&](qint64 point) {
        const qint64 distance = point >= t ? point - t : t - point;
        if (point >= 0 && double(distance) < radius) {
            snap.time = point;
            snap.guide = point;
            // The radius shrinks to the distance just found, so a later point has to be strictly
            // nearer to replace it.
            radius = double(distance);
        }
        // Here the item's end meets the point: for an item 2000 long and a point at 5000 the start
        // becomes 3000, while the guide stays at 5000. A start before 0 is skipped.
        const qint64 start = point - duration;
        const qint64 startDistance = start >= t ? start - t : t - start;
        if (start >= 0 && double(startDistance) < radius) {
            snap.time = start;
            snap.guide = point;
            radius = double(startDistance);
        }
    };
    // The order of these calls settles ties: timeline start, playhead, markers, then the edges of
    // clips, music and texts.
    consider(0);
    consider(playhead);
    for (const qint64 marker : project.markers)
        consider(marker);
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        const qint64 start = project.startOf(int(i));
        consider(start);
        consider(addTime(start, project.clips.at(i).length()));
    }
    for (const MusicClip& clip : project.music) {
        consider(clip.startMs);
        consider(addTime(clip.startMs, clip.length()));
    }
    for (const TextClip& clip : project.texts) {
        consider(clip.startMs);
        consider(addTime(clip.startMs, clip.durationMs));
    }
    return snap;
}

PlacementPlan libraryMediaPlan(const Project& project, Asset asset, qint64 playhead, qint64 time, int lane,
    double scale, const QString& name, const PlacementContext& context)
{
    // The trial always adds a new asset: a drop's ghost needs no reuse by path.
    Project trial = project;
    asset.id = newId();
    asset.internalGenerated = true;
    trial.assets.append(asset);
    const LibraryMediaSnap snap = snapLibraryMedia(trial, playhead, time, asset.durationMs, scale);
    // The planner names assets by index, and the trial asset was just appended, so it is the last
    // one.
    PlacementPlan plan = planPlacement(&trial, {int(trial.assets.size() - 1)}, false, snap.time, lane, false, context);
    for (PlacedSegment& segment : plan.segments)
        segment.name = name;
    plan.guide = snap.guide;
    return plan;
}

QStringList libraryCachePaths(
    const Project& project, const std::function<QString(const QString&)>& cacheManifest, const ListedAssets* listed)
{
    // A listing made from other assets or another library is ignored, because its entries are read
    // by index below and would belong to the wrong assets.
    if (listed && !(listed->inputs().assets == project.assets && listed->inputs().library == project.library))
        listed = nullptr;
    QStringList paths;
    for (qsizetype i = 0; i < project.assets.size(); ++i) {
        const Asset& asset = project.assets.at(i);
        paths.append(asset.path);
        const QJsonObject entry = listed ? listed->inOrder().at(i).entry : project.library.value(asset.id).toObject();
        const QString resourceId = entry.value(QStringLiteral("resourceId")).toString();
        if (!resourceId.isEmpty())
            paths.append(cacheManifest(resourceId));
    }
    for (const TextClip& clip : project.texts) {
        paths.append(
            clip.subtitle.value(QStringLiteral("graphic")).toObject().value(QStringLiteral("path")).toString());
    }
    return paths;
}

QString localResourceTarget(const QString& projectFolder, const QString& source, const QString& id)
{
    const QString name = QFileInfo(source).fileName();
    // Only the part after the last dot counts: "a.tar.gz" gives "gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    return QDir(projectFolder).filePath(QStringLiteral("Resources/local/") + id + QLatin1Char('.') + suffix);
}

bool copyLocalResource(const QString& source, const QString& target, const QString& projectFolder)
{
    // A named pipe or a device would hold the copy open for ever.
    const QString file = platform::regularLocalFile(source);
    if (file.isEmpty())
        return false;
    // Both folder levels are checked before mkpath(), which would otherwise follow a link and
    // create folders outside the project.
    const QDir project(projectFolder);
    for (const QString& part : {QStringLiteral("Resources"), QStringLiteral("Resources/local")}) {
        if (QFileInfo(project.filePath(part)).isSymLink())
            return false;
    }
    const QFileInfo written(target);
    // exists() follows links and is false for one that points nowhere, so isSymLink() is asked as
    // well.
    if (written.exists() || written.isSymLink() || !QDir().mkpath(written.absolutePath()))
        return false;
    return QFile::copy(file, target);
}

} // namespace tesk
