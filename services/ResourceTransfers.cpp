#include "services/ResourceClient.h"

#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "services/resources/BlobFiles.h"
#include "services/resources/ResourceCache.h"
#include "services/update/UpdateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QThread>
#include <memory>

// The blob cache: file transfers (at most two at a time, resumed by range), their verification on
// a hashing thread and the placing of a resource's payload files on a placing thread.
namespace tesk {

namespace {

// What the handlers of one running transfer share.
struct RunningTransfer {
    QFile part;
    qint64 offset = 0;
    bool started = false;
    bool overrun = false; // more bytes arrived than the entry holds
    bool accepted = false; // the answer's status carries the file (200, or 206 to a range)
    bool full = false; // the cache's disk took fewer bytes than arrived
};

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

void ResourceClient::fetchFile(const QString& id, const QJsonObject& entry, const QString& version)
{
    // Catalogue thumbnails and previews reach here without the manifest checks.
    const QString digest = entry.value(QLatin1String("sha256")).toString();
    const qint64 size = resources::entrySize(entry);
    if (!resources::validDigest(digest) || size < 0 || size > resources::maxEntrySize)
        return;
    const QFileInfo present(blob(digest));
    if ((present.exists() ? present.size() : 0) == size)
        return;
    if (m_queuedBlobs.contains(digest))
        return;
    m_queuedBlobs.insert(digest);
    m_transferQueue.append(Transfer{id, entry.value(QLatin1String("path")).toString(), digest,
        entry.value(QLatin1String("role")).toString(), size, version});
    QVariantMap& state = m_resourceStates[id];
    state.insert(QStringLiteral("version"), version);
    state.insert(QStringLiteral("version:") + digest, version);
    pump();
}

void ResourceClient::pump()
{
    while (m_runningTransfers < 2 && !m_transferQueue.isEmpty()) {
        const Transfer transfer = m_transferQueue.takeFirst();
        ++m_runningTransfers;
        startTransfer(transfer);
    }
}

void ResourceClient::startTransfer(const Transfer& t)
{
    const QString part = blob(t.sha256) + QLatin1String(".part");
    auto running = std::make_shared<RunningTransfer>();
    // A link in the part's place is removed, never written through; so is a part that cannot be
    // the start of this file.
    const QFileInfo existing(part);
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()) || existing.size() > t.size)
        QFile::remove(part);
    running->offset = QFileInfo(part).isFile() ? QFileInfo(part).size() : 0;
    running->part.setFileName(part);
    if (!update::plannedInside(part, Preferences::cacheRoot())
        || !running->part.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        --m_runningTransfers;
        m_queuedBlobs.remove(t.sha256);
        report(t.resourceId, QStringLiteral("无法写入媒体缓存"));
        return;
    }
    // A part that already holds the whole file needs no request: asking for the range after its
    // end would only be refused.
    if (t.size > 0 && running->offset == t.size) {
        running->part.close();
        hashPart(t, part);
        return;
    }
    QNetworkRequest fileRequest = request(resources::urlPath(t.resourceId, t.version, t.path));
    if (running->offset > 0)
        fileRequest.setRawHeader(
            QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=") + QByteArray::number(running->offset) + '-');
    QNetworkReply* reply = m_network.get(fileRequest);
    m_transferReplies.insert(t.sha256, {t.resourceId, reply});
    // At most the whole file comes (a service that ignores the range sends all of it), onto the
    // disk of the cache.
    TransferLimits limits = m_transferLimits.forBytes(t.size - running->offset);
    limits.maxBytes = t.size;
    limits.folder = Preferences::cacheRoot();
    auto* guard = new TransferGuard(reply, limits);

    const auto take = [t, running](QNetworkReply* reply) {
        if (!running->started) {
            running->started = true;
            const int status = statusOf(reply);
            running->accepted = status == 200 || status == 206;
            // The service ignored the range and sends the whole file: start the part afresh.
            if (running->accepted && status == 200 && running->offset > 0)
                running->part.resize(0);
        }
        const QByteArray bytes = reply->readAll();
        if (!running->accepted || running->overrun)
            return;
        if (running->part.size() + bytes.size() > t.size) {
            running->overrun = true;
            reply->abort();
            return;
        }
        // A write the disk refuses ends the transfer: its bytes would be missing from the part.
        if (running->part.write(bytes) != bytes.size()) {
            running->full = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, this, [reply, take] { take(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, t, running](qint64, qint64) {
        const double progress = t.size > 0 ? std::min(1.0, double(running->part.size()) / double(t.size)) : 0.0;
        m_resourceStates[t.resourceId].insert(QStringLiteral("progress"), progress);
        if (m_progressClock.elapsed() > 49) {
            m_progressClock.restart();
            emit resourceStateChanged(t.resourceId);
            emit changed();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, t, part, running, take, guard] {
        take(reply);
        running->part.close();
        reply->deleteLater();
        m_transferReplies.remove(t.sha256);
        // Cancelled: the bytes received stay for a resume, and nothing is said.
        if (m_cancelledBlobs.remove(t.sha256)) {
            --m_runningTransfers;
            m_queuedBlobs.remove(t.sha256);
            pump();
            return;
        }
        const int status = statusOf(reply);
        if (guard->stop() == TransferGuard::Stop::NoRoom || running->full) {
            // A part kept for a resume would hold the space the disk lacks, for a file that does
            // not fit anyway.
            QFile::remove(part);
            --m_runningTransfers;
            m_queuedBlobs.remove(t.sha256);
            reportTransfer(t, QStringLiteral("媒体缓存所在磁盘空间不足，请清理后重试"));
            pump();
            return;
        }
        if (running->overrun || guard->stop() == TransferGuard::Stop::TooLarge) {
            QFile::remove(part);
            --m_runningTransfers;
            m_queuedBlobs.remove(t.sha256);
            reportTransfer(t, QStringLiteral("资源校验失败，请重新下载"));
            pump();
            return;
        }
        if (reply->error() != QNetworkReply::NoError || !running->accepted) {
            // A refusal leaves nothing to resume; a broken connection keeps the bytes received.
            if (status > 399)
                QFile::remove(part);
            --m_runningTransfers;
            m_queuedBlobs.remove(t.sha256);
            reportTransfer(t, QStringLiteral("资源下载中断，可重试继续下载"));
            pump();
            return;
        }
        hashPart(t, part);
    });
}

void ResourceClient::cancelDownload(const QString& id)
{
    if (!m_downloadingIds.contains(id) || m_finishingIds.contains(id))
        return;
    m_downloadingIds.remove(id);
    // The files the other downloads still wait for.
    QSet<QString> wanted;
    for (const QString& other : std::as_const(m_downloadingIds)) {
        for (const QJsonValue& element : m_selectedManifests.value(other).value(QLatin1String("files")).toArray())
            wanted.insert(element.toObject().value(QLatin1String("sha256")).toString());
    }
    QList<QNetworkReply*> ending;
    for (qsizetype i = m_transferQueue.size() - 1; i >= 0; --i) {
        const Transfer& t = m_transferQueue.at(i);
        if (t.resourceId != id || wanted.contains(t.sha256))
            continue;
        m_queuedBlobs.remove(t.sha256);
        m_transferQueue.removeAt(i);
    }
    for (auto running = m_transferReplies.cbegin(); running != m_transferReplies.cend(); ++running) {
        if (running.value().first == id && !wanted.contains(running.key())) {
            m_cancelledBlobs.insert(running.key());
            ending.append(running.value().second);
        }
    }
    m_awaitingDownload.remove(id);
    if (m_downloadPreview == id)
        m_downloadPreview.clear();
    QVariantMap& state = m_resourceStates[id];
    state.insert(QStringLiteral("busy"), false);
    state.remove(QStringLiteral("progress"));
    // Aborting finishes each reply at once; its end handler frees the slot and starts the next.
    for (QNetworkReply* reply : std::as_const(ending))
        reply->abort();
    emit resourceStateChanged(id);
    emit changed();
}

void ResourceClient::startWorker(QThread* thread, const std::function<void()>& finished)
{
    m_workerThreads.insert(thread);
    connect(thread, &QThread::finished, this, [this, thread, finished] {
        m_workerThreads.remove(thread);
        thread->deleteLater();
        if (finished)
            finished();
    });
    thread->start(QThread::InheritPriority);
}

void ResourceClient::hashPart(const Transfer& t, const QString& part)
{
    // The transfer stays counted among the running ones until its result is in.
    startWorker(QThread::create([this, t, part] {
        const bool ok = resources::verifyFile(part, t.size, t.sha256);
        QMetaObject::invokeMethod(
            this, [this, t, part, ok] { hashed(t, part, ok); }, Qt::QueuedConnection);
    }));
}

void ResourceClient::hashed(const Transfer& t, const QString& part, bool ok)
{
    --m_runningTransfers;
    m_queuedBlobs.remove(t.sha256);
    if (!ok) {
        QFile::remove(part);
        reportTransfer(t, QStringLiteral("资源校验失败，请重新下载"));
        pump();
        return;
    }
    // A blob another transfer placed meanwhile stays; anything else in its place (a truncated
    // file, a link) would hold every download of it back for good, and gives way.
    const QString target = blob(t.sha256);
    const QFileInfo present(target);
    if (present.isFile() && !present.isSymLink() && present.size() == t.size) {
        QFile::remove(part);
    } else if ((present.exists() || present.isSymLink()) && !QFile::remove(target)) {
        QFile::remove(part);
        reportTransfer(t, QStringLiteral("无法写入媒体缓存"));
        pump();
        return;
    } else if (!QFile::rename(part, target)) {
        QFile::remove(part);
        reportTransfer(t, QStringLiteral("无法写入媒体缓存"));
        pump();
        return;
    }
    const QSet<QString> downloading = m_downloadingIds;
    for (const QString& id : downloading)
        finishDownload(id);
    emit resourceStateChanged(t.resourceId);
    if (t.role == QLatin1String("thumbnail")) {
        for (const QJsonValue& element : std::as_const(m_catalogItems)) {
            const QJsonObject item = element.toObject();
            const QString id = item.value(QLatin1String("id")).toString();
            if (id != t.resourceId
                && item.value(QLatin1String("thumbnailFile")).toObject().value(QLatin1String("sha256")).toString()
                    == t.sha256)
                emit resourceStateChanged(id);
        }
    }
    emit changed();
    previewFileArrived(t.sha256);
    pump();
}

void ResourceClient::reportTransfer(const Transfer& t, const QString& message)
{
    report(t.resourceId, message);
    const QSet<QString> downloading = m_downloadingIds;
    for (const QString& id : downloading) {
        for (const QJsonValue& element : m_selectedManifests.value(id).value(QLatin1String("files")).toArray()) {
            if (element.toObject().value(QLatin1String("sha256")).toString() == t.sha256) {
                report(id, message);
                break;
            }
        }
    }
}

void ResourceClient::finishDownload(const QString& id)
{
    if (!m_downloadingIds.contains(id) || m_finishingIds.contains(id))
        return;
    const QJsonObject manifest = m_selectedManifests.value(id);
    if (manifest.isEmpty())
        return;
    for (const QJsonValue& element : manifest.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        if (!resources::payloadEntry(entry))
            continue;
        const QFileInfo file(blob(entry.value(QLatin1String("sha256")).toString()));
        if ((file.exists() ? file.size() : 0) != resources::entrySize(entry))
            return;
    }
    const QString placingRoot = root();
    // The payload folder lies inside the cache folder, not behind a link that leads elsewhere.
    if (!update::plannedInside(placingRoot + QLatin1String("/files/x"), Preferences::cacheRoot())) {
        report(id, QStringLiteral("无法写入媒体缓存"));
        return;
    }
    m_finishingIds.insert(id);
    // Written by the placing thread, read only after it has finished.
    auto error = std::make_shared<QString>();
    startWorker(
        QThread::create([manifest, placingRoot, error] { *error = resources::placePayload(manifest, placingRoot); }),
        [this, id, placingRoot, error, manifest] { placed(id, placingRoot, *error, manifest); });
}

void ResourceClient::placed(
    const QString& id, const QString& placingRoot, const QString& error, const QJsonObject& manifest)
{
    m_finishingIds.remove(id);
    if (!error.isEmpty()) {
        report(id, error);
        return;
    }
    if (root() != placingRoot) {
        report(id, QStringLiteral("缓存目录已更改，请重试"));
        return;
    }
    selectManifest(manifest);
    m_downloadingIds.remove(id);
    QVariantMap& state = m_resourceStates[id];
    state.insert(QStringLiteral("busy"), false);
    state.insert(QStringLiteral("progress"), 1);
    state.remove(QStringLiteral("error"));
    emit resourceStateChanged(id);
    emit changed();
    emit downloaded(id);
    emit ready(id);
}

} // namespace tesk
