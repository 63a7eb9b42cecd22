/*
 * Walks the cache folder once to list and measure its files, then goes through the list from
 * oldest to newest and deletes by rule. Two sums run along: the total of all listed files, which
 * is reported, and the managed bytes, which leave out finished downloads under Resources and are
 * held against the size cap. Both shrink with each deletion, so the decision on a file depends on
 * those removed before it.
 */
#include "app/CacheSweep.h"

#include "app/CacheFolder.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVector>
#include <algorithm>

namespace tesk {

namespace {

struct CachedFile {
    QString path;
    qint64 size = 0;
    QDateTime modified;
    bool resource = false; // in the resource area and not a partial download
};

bool isPartialDownload(const QString& path)
{
    return path.endsWith(QLatin1String(".part"));
}

QSet<QString> protectedKeys(const QStringList& paths)
{
    QSet<QString> keys;
    for (const QString& path : paths)
        keys.insert(protectedPathKey(path));
    return keys;
}

} // namespace

QString protectedPathKey(const QString& path)
{
    const QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    // The canonical path is empty for a file that does not exist; the absolute path then serves as
    // key, so a protected path can be given before its file is there.
    if (resolved.isEmpty())
        resolved = info.absoluteFilePath();
    // Letter case is ignored on purpose: the paths come from the library, which
    // may spell them differently from the disk.
    return QDir::cleanPath(QDir::fromNativeSeparators(resolved)).toCaseFolded();
}

qint64 midnightsBetween(const QDateTime& from, const QDateTime& to)
{
    // Counts calendar days, not spans of 24 hours: 23:59 to 00:01 the next day is 1. The result is
    // negative when `from` is on a later day.
    return from.toLocalTime().date().daysTo(to.toLocalTime().date());
}

CacheSweepResult sweepCache(const CacheSweepJob& job, const std::function<bool()>& stopRequested)
{
    CacheSweepResult result;
    result.root = job.root;
    result.clearAll = job.clearAll;
    // Also records the interruption, so an early return carries the flag and the sums reached so
    // far.
    const auto stop = [&] {
        if (stopRequested && stopRequested()) {
            result.interrupted = true;
            return true;
        }
        return false;
    };

    const QFileInfo rootInfo(job.root);
    if (!rootInfo.isDir() || rootInfo.isSymLink()
        || !QFileInfo::exists(job.root + QLatin1Char('/') + QLatin1String(cacheMarkerName)))
        return result;
    // The trailing slash keeps a sibling such as "/cache2/a" from passing as part of "/cache".
    const QString canonicalRoot = rootInfo.canonicalFilePath() + QLatin1Char('/');
    const QString absoluteRoot = QDir::cleanPath(rootInfo.absoluteFilePath()) + QLatin1Char('/');

    QVector<CachedFile> files;
    qint64 managedBytes = 0;
    QDirIterator walk(job.root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        if (stop())
            return result;
        walk.next();
        const QFileInfo info = walk.fileInfo();
        // The marker is neither counted nor deleted, so even a full clear leaves a root that the
        // next sweep accepts.
        if (info.isSymLink() || info.fileName() == QLatin1String(cacheMarkerName))
            continue;
        // Leaves out a file whose resolved path lies outside the root, reached for example through
        // a linked folder.
        if (!info.canonicalFilePath().startsWith(canonicalRoot, platform::pathCaseSensitivity()))
            continue;
        CachedFile file;
        file.path = QDir::cleanPath(info.absoluteFilePath());
        file.size = info.size();
        file.modified = info.lastModified();
        const QString relative = file.path.mid(absoluteRoot.size());
        // An unfinished ".part" file under Resources counts as managed, so it can expire like
        // other cache files, while finished resources go in a full clear alone.
        file.resource = relative.startsWith(QLatin1String("Resources/")) && !isPartialDownload(file.path);
        result.totalBytes += file.size;
        if (!file.resource)
            managedBytes += file.size;
        files.append(file);
    }

    // The size cap is applied in list order, so the oldest files have to come first.
    std::sort(
        files.begin(), files.end(), [](const CachedFile& a, const CachedFile& b) { return a.modified < b.modified; });

    const QSet<QString> keep = protectedKeys(job.protectedPaths);
    const bool autoClear = job.values.value(QStringLiteral("autoClear"), true).toBool();
    const qint64 maximumDays = job.values.value(QStringLiteral("cacheDays"), 30).toLongLong();
    // The shift is done in 64 bits; the default of 20 gives 21474836480 bytes.
    const qint64 limitBytes = job.values.value(QStringLiteral("cacheLimitGB"), 20).toLongLong() * (qint64(1) << 30);
    const QDateTime now = job.now.isValid() ? job.now : QDateTime::currentDateTime();

    for (const CachedFile& file : std::as_const(files)) {
        if (stop())
            return result;
        // Protected files stay in managedBytes, so they use up part of the cap and other files
        // have to make room for them.
        if (keep.contains(protectedPathKey(file.path)))
            continue;
        bool remove = job.clearAll;
        // With 30 days, a file of day 30 stays and one of day 31 goes. With a cap of 10 and
        // managed files of 4, 5 and 6, the sum of 15 drops to 11 and then 6, and the newest file
        // stays.
        if (!remove && !file.resource && autoClear)
            remove = midnightsBetween(file.modified, now) > maximumDays || managedBytes > limitBytes;
        // A file that could not be removed remains in both sums, so later files are still tried
        // against the cap.
        if (!remove || !QFile::remove(file.path))
            continue;
        result.totalBytes -= file.size;
        if (!file.resource)
            managedBytes -= file.size;
    }
    return result;
}

} // namespace tesk
