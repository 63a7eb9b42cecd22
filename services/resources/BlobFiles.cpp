/*
 * Checks downloaded files against their digest and builds a resource's payload files from the
 * blobs in the cache. placePayload walks the manifest and gives each payload entry to placeEntry,
 * which keeps a file of the right size, links to the blob, or falls back to copyFile. Errors
 * travel as message texts, an empty string meaning success. The content is hashed in verifyFile
 * only; placing compares sizes, so blobs must be verified beforehand.
 */
#include "services/resources/BlobFiles.h"

#include "platform/AtomicFile.h"
#include "services/resources/ResourceCache.h"
#include "services/update/UpdateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <system_error>

namespace tesk::resources {

namespace {

bool regularFileOfSize(const QString& path, qint64 size)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == size;
}

const QString unwritable = QStringLiteral("无法写入媒体缓存");
const QString copyFailed = QStringLiteral("资源复制失败");
const QString saveFailed = QStringLiteral("资源保存失败");

QString placeEntry(const QJsonObject& manifest, const QJsonObject& entry, const QString& root, Placing placing)
{
    const QString target = payloadPath(root, manifest, entry);
    const qint64 size = entrySize(entry);
    // Makes a repeated run cheap: files placed earlier are skipped by size, without being read.
    if (regularFileOfSize(target, size))
        return {};
    // Names were checked at acceptance; the folders on the way are checked here, before and after
    // they are made, so a link planted among them cannot carry the write out of the cache.
    const QString digest = entry.value(QLatin1String("sha256")).toString();
    const QString source = blob(root, digest);
    // Empty content needs no blob: its digest alone says what it holds.
    const bool empty = size == 0 && digest == emptyDigest;
    if (!validKind(manifest.value(QLatin1String("kind")).toString()) || !validFileEntry(entry)
        || (!empty && !regularFileOfSize(source, size)) || !update::plannedInside(target, root))
        return unwritable;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Checked again because mkpath may have passed through a folder that changed since the first
    // check.
    if (!update::plannedInside(target, root))
        return unwritable;
    // A hard link cannot be created over an existing name, so a leftover of the wrong size has to
    // go first.
    QFile::remove(target);
    if (empty)
        return platform::writeFileAtomically(target, {}) ? QString() : saveFailed;
    // A linked payload shares its storage with the blob, so writing into it in place would change
    // the blob too; CopyOnly avoids that.
    if (placing == Placing::LinkOrCopy) {
        std::error_code error;
        std::filesystem::create_hard_link(nativePath(source), nativePath(target), error);
        // A failed link, for example across volumes, is not an error here; the copy below takes
        // over.
        if (!error)
            return {};
    }
    return copyFile(source, target);
}

} // namespace

QString copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    platform::AtomicFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open())
        return unwritable;
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    while (!in.atEnd()) {
        // Leaving before commit means the target never appears half written.
        if (update::stopRequested())
            return copyFailed;
        const qint64 read = in.read(piece.data(), pieceBytes);
        if (read <= 0 || out.device().write(piece.constData(), read) != read)
            return copyFailed;
    }
    return out.commit() ? QString() : saveFailed;
}

bool verifyFile(const QString& path, qint64 size, const QString& digest)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    qint64 total = 0;
    // A file of 2.5 MiB takes three rounds of 1, 1 and 0.5 MiB, with a chance to stop before each.
    while (total < size) {
        if (update::stopRequested())
            return false;
        const qint64 read = file.read(piece.data(), pieceBytes);
        if (read <= 0)
            return false;
        hash.addData(QByteArrayView(piece.constData(), read));
        total += read;
    }
    // The extra read must find nothing, which rejects a file that grew after its size was
    // compared. The digest comparison is case-sensitive.
    return file.read(1).isEmpty() && QString::fromLatin1(hash.result().toHex()) == digest;
}

QString placePayload(const QJsonObject& manifest, const QString& root, Placing placing)
{
    for (const QJsonValue& element : manifest.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        if (!payloadEntry(entry))
            continue;
        if (update::stopRequested())
            return copyFailed;
        const QString error = placeEntry(manifest, entry, root, placing);
        // The first failure ends the run; entries placed before it remain and are skipped by the
        // next attempt.
        if (!error.isEmpty())
            return error;
    }
    return {};
}

} // namespace tesk::resources
