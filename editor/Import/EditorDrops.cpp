/*
 * Takes a drop of files from the check of its URLs to the library or the timeline. dropFiles
 * records the whole drop in m_importState and hands only files new to the library to importVideos;
 * the drop is then placed when that batch finishes, through appendDropped. When the library
 * already holds every file, no batch runs and the placement is committed here at once.
 */
#include "editor/EditorController.h"

#include "editor/Import/DropPlacement.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>
#include <QSet>

namespace tesk {

bool EditorController::canDropFiles(const QList<QUrl>& urls) const
{
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return acceptedDropUrl(url); });
}

bool EditorController::dropFiles(const QList<QUrl>& urls, bool toTimeline, qint64 position, int lane)
{
    if ((toTimeline && lane <= -100) || m_recording.active || m_doc.busy || !canDropFiles(urls))
        return false;
    if (!m_doc.editing) {
        newProject();
        if (!m_doc.editing)
            return false;
    }

    // Files are compared by key, so one file reached through two URLs is imported and placed once.
    QSet<QString> libraryKeys;
    for (const Asset& asset : m_doc.project.assets)
        libraryKeys.insert(platform::fileKey(asset.path));
    QSet<QString> dropKeys;
    QList<QUrl> imports;
    m_importState.droppedPaths.clear();
    for (const QUrl& url : urls) {
        if (!acceptedDropUrl(url))
            continue;
        const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        const QString key = platform::fileKey(path);
        if (dropKeys.contains(key))
            continue;
        dropKeys.insert(key);
        // Known files are recorded too: the batch imports only the new ones, but placement needs
        // the whole drop in its order.
        m_importState.droppedPaths.append(path);
        if (!libraryKeys.contains(key))
            imports.append(QUrl::fromLocalFile(path));
    }
    // Set before importVideos, because finishBatch reads these fields to tell a drop from a plain
    // import.
    m_importState.dropPending = true;
    m_importState.dropToTimeline = toTimeline;
    m_importState.dropPosition = position;
    m_importState.dropLane = lane;

    if (!imports.isEmpty()) {
        importVideos(imports);
        if (!m_doc.busy) {
            // The batch did not start; it said why.
            m_importState.dropPending = false;
            m_importState.droppedPaths.clear();
            return false;
        }
        return true;
    }

    m_importState.dropPending = false;
    if (!toTimeline) {
        setStatus(QStringLiteral("素材已在素材库中"));
        return true;
    }
    // Placement can change its target even when it refuses, so it works on a copy.
    Project placed = m_doc.project;
    QString reason;
    if (!appendDropped(&placed, &reason)) {
        emit error(reason);
        return false;
    }
    return commit(std::move(placed), QStringLiteral("素材已加入时间线"),
        EditCommit().selecting([this] { clearClipSelection(); }));
}

bool EditorController::appendDropped(Project* target, QString* reason) const
{
    DropTarget drop{m_importState.droppedPaths, m_importState.dropPosition, m_importState.dropLane};
    // A named lane or a positioned project needs the lane planner; there a missing time means the
    // project's end and a missing lane means lane 0.
    if (drop.lane != -1 || target->positioned) {
        const qint64 time = drop.position < 0 ? target->length() : drop.position;
        const PlacementPlan plan = planPlacement(
            target, droppedAssetIndices(*target, drop.paths), false, time, drop.lane == -1 ? 0 : drop.lane, true);
        if (!plan.valid)
            *reason = plan.error;
        return plan.valid;
    }
    return appendSequentially(target, drop, reason);
}

} // namespace tesk
