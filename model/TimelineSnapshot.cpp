/*
 * Turns a project's timeline into a JSON snapshot and back. Capture writes the whole project and
 * strips the library, assets, name and other timelines; restore checks the snapshot, fills those
 * four keys in again and reads the result as a full project document. Both sides must agree on
 * which keys are stripped and refilled.
 */
#include "model/Project.h"
#include "model/ProjectFile.h"
#include "model/ProjectPaths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace tesk {

namespace {

// Snapshots are written and read against the working directory, so paths that
// come back absolute name the same files as before.
QDir snapshotDirectory()
{
    return QDir(QDir::currentPath());
}

QJsonArray assetsJson(const Project& project, const QDir& directory)
{
    // Serialising a project that holds nothing but the assets gives the array exactly the shape
    // projectJson writes.
    Project assetsOnly;
    assetsOnly.assets = project.assets;
    return projectJson(assetsOnly, directory).value(QStringLiteral("assets")).toArray();
}

bool malformedSnapshot(const QJsonObject& snapshot)
{
    if (snapshot.contains(QStringLiteral("otherTimelines"))) {
        return true;
    }
    const qint64 version = std::max<qint64>(integer(snapshot, QStringLiteral("version")), 0);
    // Both ends are inclusive: 10 and kProjectFileVersion pass, 9 is refused.
    if (version < 10 || version > kProjectFileVersion) {
        return true;
    }
    return !snapshot.value(QStringLiteral("timelineId")).isString();
}

} // namespace

QJsonObject Project::captureTimeline() const
{
    const QDir directory = snapshotDirectory();
    // timelineVisionPaths cleans what it joins, so capture and restore round-trip.
    QJsonObject snapshot = timelineVisionPaths(projectJson(*this, directory), directory, false);
    snapshot.remove(QStringLiteral("library"));
    snapshot.remove(QStringLiteral("assets"));
    snapshot.remove(QStringLiteral("name"));
    snapshot.remove(QStringLiteral("otherTimelines"));
    return snapshot;
}

bool Project::restoreTimeline(const QJsonObject& snapshot, QString* error)
{
    QString ignored;
    QString& message = error != nullptr ? *error : ignored;
    if (malformedSnapshot(snapshot)) {
        message = QStringLiteral("时间线快照格式错误。");
        return false;
    }

    const QDir directory = snapshotDirectory();
    QJsonObject json = snapshot;
    json.insert(QStringLiteral("library"), library);
    json.insert(QStringLiteral("assets"), assetsJson(*this, directory));
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("otherTimelines"), QJsonArray());

    // Reading goes into a separate project, so a failed read returns false with the live one
    // unchanged.
    Project restored;
    if (!readProjectJson(json, directory, restored, &message)) {
        return false;
    }
    // Has to come before the assignment to *this, which would otherwise replace the live list with
    // the one read from the empty array.
    restored.otherTimelines = otherTimelines;
    *this = restored;
    return true;
}

} // namespace tesk
