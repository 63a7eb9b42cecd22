#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tesk {
class StartupUpdater;
}

namespace tesk::update {

// Everything the update worker needs, copied when the run starts; the worker reads nothing else.
struct UpdateJob {
    StartupUpdater* updater = nullptr;
    QString root;
    QString currentVersion;
    QString programFolder;
    QUrl baseUrl;
    int releaseTimeoutMs = 5000;
    int fileIdleTimeoutMs = 60000;
};

// Runs one update check on the calling (worker) thread; emits the updater's report and result.
void runUpdateJob(const UpdateJob& job);

// The release request URL for a base URL.
QUrl releaseRequestUrl(const QUrl& baseUrl, const QString& currentVersion);
// Where one manifest file is downloaded from.
QUrl fileUrl(const QUrl& baseUrl, const QString& entryUrl);
// The base URL of the release service: environment, update.json beside the program, loopback.
QUrl releaseServiceUrl(const QString& programFolder);
// The staging folder of a manifest under the update root.
QString stagingFolder(const QString& root, const QJsonObject& manifest);

// The executable of a complete, unchanged release in folder, every manifest file verified by
// size and digest; empty otherwise.
QString verifiedExecutable(const QString& folder);

} // namespace tesk::update

namespace tesk::update {
bool acknowledgeBootAs(const QStringList& arguments, const QString& runningExecutable, const QString& runningVersion);
bool forwardInstalledAs(const QStringList& arguments, const QString& runningExecutable, const QString& runningVersion);
} // namespace tesk::update
