/*
 * Loads, writes and prunes image files named by sample key. Loading looks for the same names that
 * writing may have produced, so the extensions used by the two must stay in step. Pruning works
 * from the directory listing alone and needs no record of what was written.
 */
#include "media/strip/TimelineSampleDiskCache.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace tesk {

namespace {

QString cacheFile(const QString& cacheDir, const QString& key, const char* extension)
{
    return cacheDir + QLatin1Char('/') + key + QLatin1String(extension);
}

QImage readCacheFile(const QString& path)
{
    QImageReader reader(path);
    // The content decides the format, so a file whose extension does not match its data can still
    // be read.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

QImage loadCachedTimelineSample(const QString& cacheDir, const TimelineSampleRequest& request)
{
    if (!request.wave) {
        const QImage jpeg = readCacheFile(cacheFile(cacheDir, request.key, ".jpg"));
        if (!jpeg.isNull())
            return jpeg;
    }
    return readCacheFile(cacheFile(cacheDir, request.key, ".png"));
}

int writePendingSamples(const TimelinePendingSamples& pending, const QString& cacheDir, const std::atomic_bool& cancel)
{
    int written = 0;
    for (const auto& [request, image] : pending) {
        // The flag is looked at between images, so a write already begun runs to its end.
        if (cancel.load())
            break;
        if (request.wave) {
            written
                += platform::saveImageAtomically(image, cacheFile(cacheDir, request.key, ".png"), "PNG", -1) ? 1 : 0;
            continue;
        }
        // PNG is tried only when the JPEG write fails, and the sample counts once whichever
        // succeeds.
        if (platform::saveImageAtomically(image, cacheFile(cacheDir, request.key, ".jpg"), "JPEG", 80)
            || platform::saveImageAtomically(image, cacheFile(cacheDir, request.key, ".png"), "PNG", -1))
            ++written;
    }
    return written;
}

void pruneTimelineCache(const QString& cacheDir)
{
    QFileInfoList entries = QDir(cacheDir).entryInfoList(
        {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files | QDir::NoDotAndDotDot);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime aTime = a.lastModified();
        const QDateTime bTime = b.lastModified();
        if (aTime != bTime)
            return aTime < bTime;
        // Equal times fall back to the name, in descending order, which keeps the deletion order
        // definite.
        return a.fileName() > b.fileName();
    });
    qsizetype count = entries.size();
    qint64 total = 0;
    for (const QFileInfo& entry : entries)
        total += entry.size();
    for (const QFileInfo& entry : entries) {
        // Both limits must hold: 4100 small files lose the four oldest deletable ones even when
        // their bytes fit.
        if (count <= timelineCacheMostFiles && total <= timelineCacheMostBytes)
            break;
        // The permission bits, not access(): a privileged user could delete anything.
        if (!(entry.permissions() & QFileDevice::WriteOwner))
            continue;
        if (QFile::remove(entry.absoluteFilePath())) {
            --count;
            total -= entry.size();
        }
    }
}

} // namespace tesk
