/*
 * Carries out an update check from the request to a finished release folder. runUpdateJob gives
 * the job to Worker, whose run method takes a lock file, calls stage and turns a failure into the
 * error text of one result signal. That signal carries a folder and an executable when a newer
 * release is ready, three empty strings when there is nothing to do, or only an error. stage fills
 * the folder file by file, then writes the manifest and the marker, and verifiedExecutable reads
 * it all back from disk before the release is announced.
 */
#include "platform/AtomicFile.h"
#include "platform/PlatformInfo.h"
#include "services/StartupUpdater.h"
#include "services/update/UpdateFiles.h"
#include "services/update/UpdateJob.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QUrlQuery>
#include <cmath>
#include <memory>

namespace tesk::update {

namespace {

const QString kLockBusy = QStringLiteral("其他窗口正在更新");
const QString kChecking = QStringLiteral("正在检查新版本");
const QString kInvalidManifest = QStringLiteral("无效的更新清单");
const QString kInvalidFolder = QStringLiteral("无效的更新目录");
const QString kPathOutside = QStringLiteral("更新路径越界");
const QString kCancelled = QStringLiteral("启动已取消");
const QString kCannotWrite = QStringLiteral("无法写入更新文件");
const QString kCannotSave = QStringLiteral("无法保存更新文件");
const QString kVerifyFailed = QStringLiteral("更新文件校验失败");
const QString kCannotSaveManifest = QStringLiteral("无法保存更新清单");
const QString kCannotComplete = QStringLiteral("无法完成更新");
const QString kEntryFailed = QStringLiteral("更新入口校验失败");
const QString kPreparing = QStringLiteral("正在准备新版本");
const QString kDownloading = QStringLiteral("正在更新 TESK %1 · %2%");

// Without the trailing slashes a path can be appended directly: "/updates/" becomes "/updates" and
// "/" becomes empty.
QString trimmedDecodedPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The cheap size test runs first, so a file of the wrong length is never hashed. An unreadable
// file or a cancel gives an empty hash, which does not match.
bool fileMatches(const QString& path, qint64 size, const QString& digest)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() == size && hashFile(path) == digest;
}

// Copies an unchanged file of the running installation into the staging folder, hashing on the way.
bool copyLocal(const QString& source, const QString& target, qint64 size, const QString& digest)
{
    QFile input(source);
    // False only means that there is no usable local copy, and the caller then downloads the file.
    // A size mismatch is noticed before anything is written.
    if (!input.open(QIODevice::ReadOnly) || input.size() != size)
        return false;
    // Every early return drops the temporary with `output`.
    platform::AtomicFile output(target);
    if (!output.open())
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!input.atEnd()) {
        // After a cancel the caller goes on to download, where fetch sees the same flag and throws
        // the cancel message.
        if (stopRequested())
            return false;
        const QByteArray block = input.read(kBlockBytes);
        if (block.isEmpty() && input.error() != QFileDevice::NoError)
            return false;
        if (!output.write(block))
            return false;
        hash.addData(block);
    }
    // The hash covers the very blocks that were written, and it is compared before commit, so a
    // changed local file does not replace the target.
    if (QString::fromLatin1(hash.result().toHex()) != digest)
        return false;
    return output.commit();
}

void makeExecutable(const QString& path)
{
#ifndef Q_OS_WIN
    // The manifest carries no permissions, so the entry point gets mode 0755 here. Windows needs
    // no such bit.
    QFile::setPermissions(path,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
#else
    Q_UNUSED(path);
#endif
}

class Worker {
public:
    explicit Worker(const UpdateJob& job)
        : m_job(job)
    {
    }

    void run()
    {
        QString directory;
        QString executable;
        QString error;
        auto manager = std::make_unique<QNetworkAccessManager>();
        std::unique_ptr<QLockFile> lock;
        try {
            // The root must exist before the lock file can be created in it.
            QDir().mkpath(m_job.root);
            lock = std::make_unique<QLockFile>(m_job.root + QStringLiteral("/update.lock"));
            lock->setStaleLockTime(0); // a long download is not stale; a dead holder still is
            // Does not wait: a second window gets the busy message at once.
            require(lock->tryLock(0), kLockBusy);
            stage(*manager, directory, executable);
        } catch (const UpdateFailure& failure) {
            // stage writes through references, so both are cleared to keep an error from arriving
            // together with a path.
            directory.clear();
            executable.clear();
            error = failure.message();
        } catch (const std::exception& failure) {
            directory.clear();
            executable.clear();
            error = QString::fromUtf8(failure.what());
        }
        // Released before the signal, so whoever receives the result finds the lock free and the
        // network manager gone.
        lock.reset();
        manager.reset();
        emit m_job.updater->result(directory, executable, error);
    }

private:
    void report(const QString& status, double progress) { emit m_job.updater->report(status, progress); }

    // Returning with both strings still empty means that there is no update; failures leave by
    // exception.
    void stage(QNetworkAccessManager& manager, QString& directory, QString& executable)
    {
        report(kChecking, 0.05);
        const QByteArray body = fetch(manager, releaseRequestUrl(m_job.baseUrl, m_job.currentVersion), nullptr,
            kMaxJsonBytes, {}, m_job.releaseTimeoutMs);
        // An empty successful answer, such as status 204, means that there is no release to offer.
        if (body.isEmpty())
            return;
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const QJsonObject manifest = document.isObject() ? document.object() : QJsonObject();
        // Must come before any field is used: the conversions below don't check types, and the
        // paths are joined to folders as they are.
        require(StartupUpdater::validateManifest(manifest), kInvalidManifest);
        const QString version = manifest.value(QLatin1String("version")).toString();
        // An equal or older version ends the run quietly, so the program is never moved backwards.
        if (!isNewerVersion(version, m_job.currentVersion))
            return;

        const QString folder = stagingFolder(m_job.root, manifest);
        // mkpath would follow a link out of the root, so the planned path is checked before the
        // folder is made.
        require(plannedInside(folder, m_job.root), kInvalidFolder);
        QDir().mkpath(folder);
        require(inside(folder, m_job.root), kInvalidFolder);

        const QJsonArray files = manifest.value(QLatin1String("files")).toArray();
        qint64 total = 0;
        for (const QJsonValue& entry : files)
            total += qint64(entry.toObject().value(QLatin1String("size")).toDouble());
        // A manifest may list only empty files; the minimum of 1 avoids dividing by zero.
        const double divisor = double(std::max<qint64>(total, 1));
        qint64 done = 0;
        const QString entrypoint = manifest.value(QLatin1String("entrypoint")).toString();

        for (const QJsonValue& value : files) {
            require(!stopRequested(), kCancelled);
            const QJsonObject entry = value.toObject();
            const QString path = entry.value(QLatin1String("path")).toString();
            const qint64 size = qint64(entry.value(QLatin1String("size")).toDouble());
            const QString digest = entry.value(QLatin1String("sha256")).toString();
            const QString target = folder + QLatin1Char('/') + path;
            const QString targetFolder = QFileInfo(target).absolutePath();

            // Check the planned folder before creating it, then again once it exists.
            require(targetFolder == folder || plannedInside(targetFolder, m_job.root), kPathOutside);
            QDir().mkpath(targetFolder);
            require(inside(targetFolder, m_job.root), kPathOutside);

            // Tries the cheapest source first: a file left by an earlier run, then the same path
            // in the running installation, then the network. An interrupted update therefore
            // resumes with the files it lacks.
            if (!fileMatches(target, size, digest)
                && !copyLocal(m_job.programFolder + QLatin1Char('/') + path, target, size, digest))
                download(manager, entry, target, size, digest, version, done, total);
            // Runs after the file is in place, and also for one that was already staged.
            if (path == entrypoint)
                makeExecutable(target);

            done += size;
            // Files fill the range from 0.1 to 0.9: with 3 of 4 MiB done the value is 0.1 + 0.8 *
            // 0.75 = 0.7.
            report(kPreparing, 0.1 + 0.8 * double(done) / divisor);
        }

        require(saveJson(folder + QStringLiteral("/_tesk_release.json"), manifest), kCannotSaveManifest);
        // Written last, so in a new folder the marker appears only once every file and the
        // manifest are there.
        require(writeReadyMarker(folder + QStringLiteral("/_tesk_complete")), kCannotComplete);
        executable = verifiedExecutable(folder);
        require(!executable.isEmpty(), kEntryFailed);
        directory = folder;
    }

    void download(QNetworkAccessManager& manager, const QJsonObject& entry, const QString& target, qint64 size,
        const QString& digest, const QString& version, qint64 done, qint64 total)
    {
        platform::AtomicFile file(target);
        require(file.open(), kCannotWrite);
        const double divisor = double(std::max<qint64>(total, 1));
        auto progress = [&](qint64 received) {
            // done counts the files before this one. With done 50, received 25 and total 200 the
            // fraction is 0.375, shown as 38% and reported as 0.4.
            const double fraction = double(done + received) / divisor;
            const int percent = int(std::floor(100.0 * fraction + 0.5));
            report(kDownloading.arg(version).arg(percent), 0.1 + 0.8 * fraction);
        };
        const QUrl url = fileUrl(m_job.baseUrl, entry.value(QLatin1String("url")).toString());
        // A failed fetch throws; `file` drops its temporary on the way out.
        fetch(manager, url, &file.device(), size, progress, m_job.fileIdleTimeoutMs);
        require(file.commit(), kCannotSave);
        // Reads the stored file back. If it is wrong the exception ends the run, and the next run
        // finds the mismatch and fetches it again.
        require(fileMatches(target, size, digest), kVerifyFailed);
    }

    UpdateJob m_job;
};

} // namespace

QUrl releaseRequestUrl(const QUrl& baseUrl, const QString& currentVersion)
{
    QUrl url = baseUrl;
    // The path was read decoded and is set decoded, so special characters are encoded exactly
    // once. A base path of "/updates/" gives "/updates/v1/releases/latest".
    url.setPath(trimmedDecodedPath(baseUrl) + QStringLiteral("/v1/releases/latest"), QUrl::DecodedMode);
    url.setQuery(QStringLiteral("platform=") + platform::releasePlatformName() + QStringLiteral("&arch=") + arch()
            + QStringLiteral("&channel=stable&current=") + currentVersion,
        QUrl::TolerantMode);
    return url;
}

QUrl fileUrl(const QUrl& baseUrl, const QString& entryUrl)
{
    QUrl reference(entryUrl, QUrl::TolerantMode);
    // A leading slash means below the base path, not the host's top: with base path "/updates",
    // "/files/a" becomes "/updates/files/a". Plain resolving would drop "/updates".
    if (reference.scheme().isEmpty() && reference.path(QUrl::FullyDecoded).startsWith(QLatin1Char('/')))
        reference.setPath(trimmedDecodedPath(baseUrl) + reference.path(QUrl::FullyDecoded), QUrl::DecodedMode);
    // An absolute entry URL replaces the base entirely; fetch still applies transportAllowed to
    // the result.
    return baseUrl.resolved(reference);
}

QUrl releaseServiceUrl(const QString& programFolder)
{
    // The variable wins as soon as it is set, even to an empty text.
    if (qEnvironmentVariableIsSet("TESK_UPDATE_URL"))
        return QUrl(qEnvironmentVariable("TESK_UPDATE_URL"), QUrl::TolerantMode);
    // A missing or broken update.json reads as an empty object, so its value is no string and the
    // loopback default applies.
    const QJsonValue configured = readJson(programFolder + QStringLiteral("/update.json")).value(QLatin1String("url"));
    if (configured.isString())
        return QUrl(configured.toString(), QUrl::TolerantMode);
    return QUrl(QStringLiteral("http://127.0.0.1:8766"), QUrl::TolerantMode);
}

QString stagingFolder(const QString& root, const QJsonObject& manifest)
{
    // QJsonObject keeps its keys sorted, so the same content gives the same folder whatever order
    // the service sent. Two manifests of one version with different content get separate folders.
    const QByteArray compact = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(compact, QCryptographicHash::Sha256).toHex());
    return root + QStringLiteral("/versions/") + manifest.value(QLatin1String("version")).toString() + QLatin1Char('-')
        + digest.left(20);
}

QString verifiedExecutable(const QString& folder)
{
    // Works from the saved copy, which may have changed since it was written, so it is validated
    // again.
    const QJsonObject manifest = readJson(folder + QStringLiteral("/_tesk_release.json"));
    if (!StartupUpdater::validateManifest(manifest))
        return {};
    if (!QFileInfo::exists(folder + QStringLiteral("/_tesk_complete")))
        return {};
    const QString entrypoint = manifest.value(QLatin1String("entrypoint")).toString();
    const QString candidate = folder + QLatin1Char('/') + entrypoint;
    // Also false when the file is missing, because inside resolves both paths on disk.
    if (!inside(candidate, folder))
        return {};
    // Every file of the release must still be what the manifest says, not only the entry point:
    // the new program loads its libraries from this folder.
    bool entrypointVerified = false;
    for (const QJsonValue& value : manifest.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(QLatin1String("path")).toString();
        const QString file = folder + QLatin1Char('/') + path;
        // One missing, changed or linked-away file rejects the whole release. A cancel during
        // hashing has the same effect.
        if (!inside(file, folder)
            || !fileMatches(file, qint64(entry.value(QLatin1String("size")).toDouble()),
                entry.value(QLatin1String("sha256")).toString()))
            return {};
        entrypointVerified = entrypointVerified || path == entrypoint;
    }
    return entrypointVerified ? candidate : QString();
}

void runUpdateJob(const UpdateJob& job)
{
    Worker(job).run();
}

} // namespace tesk::update
