/*
 * Lets a clip job work on a timeline other than the current one: that timeline is restored into a
 * copy of the project, edited there, and folded back as a snapshot, while the current timeline
 * stays as it is.
 */
#include "editor/Operations/ClipJobTimeline.h"

#include <QDir>
#include <QFileInfo>

namespace tesk {

namespace {

// The index of the last snapshot of timeline `timelineId`, or -1.
qsizetype lastSnapshot(const Project& project, const QString& timelineId)
{
    // Searching from the back makes the later of two snapshots with one id win, so restoring and
    // folding back settle on the same entry.
    for (qsizetype i = project.otherTimelines.size() - 1; i >= 0; --i) {
        if (project.otherTimelines.at(i).value(QStringLiteral("timelineId")).toString() == timelineId)
            return i;
    }
    return -1;
}

} // namespace

std::optional<Project> clipJobTimeline(const Project& current, const QString& timelineId)
{
    Project target = current;
    if (target.timelineId == timelineId)
        return target;
    const qsizetype index = lastSnapshot(current, timelineId);
    if (index < 0)
        return std::nullopt;
    QString error;
    if (!target.restoreTimeline(current.otherTimelines.at(index), &error))
        return std::nullopt;
    return target;
}

Project foldClipJobTimeline(const Project& current, const Project& edited)
{
    Project folded = current;
    folded.assets = edited.assets;
    folded.library = edited.library;
    const qsizetype index = lastSnapshot(folded, edited.timelineId);
    // Without a snapshot to replace, the timeline edit is dropped, though the assets and library
    // are still taken over.
    if (index >= 0)
        folded.otherTimelines[index] = edited.captureTimeline();
    return folded;
}

QString clipJobMediaFolder(const QString& projectFile)
{
    if (projectFile.isEmpty())
        return {};
    const QString folder = QFileInfo(projectFile).absoluteDir().filePath(QStringLiteral("Media"));
    // mkpath also succeeds on a folder that already exists, so links need their own test.
    if (QFileInfo(folder).isSymLink() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return {};
    return QDir::cleanPath(folder);
}

} // namespace tesk
