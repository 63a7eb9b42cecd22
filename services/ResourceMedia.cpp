/*
 * Turns a resource or an import into a probed asset, stored in m_preparedMedia under a key for
 * that item. prepareMedia() tries an asset already prepared, then a stored result, and only then a
 * new probe; a resource that is not ready is sent to download() first. A probe ends in
 * probeCompleted() or probeFailed(), which both free its slot, emit the outcome and call
 * pumpMediaQueue() to start waiting work. media() reports the combined state without changing
 * anything.
 */
#include "services/ResourceClient.h"

#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"
#include "services/MediaSidecar.h"
#include "services/resources/UserImports.h"
#include "services/update/UpdateFiles.h"

#include <QUrl>

// Media preparation: catalogue resources and user imports made into probed assets, at most two
// probes at a time, their results kept beside the files in sidecars.
namespace tesk {

namespace {

constexpr int maxProbes = 2;

QString mediaKey(const QString& id, bool local)
{
    // Keeps an import and a resource with the same id apart: id "7" gives "local:7" for the import
    // and "7" for the resource.
    return local ? QStringLiteral("local:") + id : id;
}

bool mediaKind(const QString& kind)
{
    return kind == QLatin1String("audio") || kind == QLatin1String("video");
}

QString definitionFile(const QJsonObject& manifest)
{
    return manifest.value(QLatin1String("definition")).toObject().value(QLatin1String("file")).toString();
}

} // namespace

QString ResourceClient::expectedMediaFile(const QString& id, bool local) const
{
    if (local)
        return importEntry(id).value(QLatin1String("path")).toString();
    // A resource names its media file in the selected manifest, so the expected path can change
    // when another version is selected.
    const QString file = definitionFile(m_selectedManifests.value(id));
    return file.isEmpty() ? QString() : localFile(id, file);
}

void ResourceClient::prepareMedia(const QString& id, bool local)
{
    const QString key = mediaKey(id, local);
    // media() compares the asset with the file expected now, so one prepared for a replaced or
    // deleted file does not count and is prepared again.
    if (media(id, local).value(QStringLiteral("ready")).toBool()) {
        emit mediaReady(id, local);
        return;
    }
    if (m_probingMedia.contains(key) || m_queuedMedia.contains(key))
        return;
    QJsonObject record;
    if (!local) {
        if (!state(id).value(QStringLiteral("ready")).toBool()) {
            // Inserted before the call because download() can emit ready before it returns. While
            // the id is in this set, media() reports it as busy.
            m_awaitingDownload.insert(id);
            download(id);
            return;
        }
        m_awaitingDownload.remove(id);
        record = m_selectedManifests.value(id);
    } else {
        record = importEntry(id);
    }
    // Other kinds end here without a signal.
    if (!mediaKind(record.value(QLatin1String("kind")).toString()))
        return;
    // Import entries and manifests are stored files: only a regular local file is probed.
    const QString mediaFile = platform::regularLocalFile(expectedMediaFile(id, local));
    if (mediaFile.isEmpty()) {
        // Kept in source form: the window words it when it shows it, in the language of that moment.
        emit mediaFailed(id, local, QStringLiteral("素材文件不存在"));
        return;
    }
    QString thumbnail;
    if (const std::optional<Asset> asset = trustedForResource(mediaFile, &thumbnail)) {
        m_preparedMedia.insert(key, PreparedMedia{*asset, thumbnail});
        emit resourceStateChanged(id);
        emit changed();
        emit mediaReady(id, local);
        return;
    }
    if (m_probingMedia.size() >= maxProbes) {
        // The set answers whether an item is waiting; the list beside it keeps the order. With two
        // probes running, a third item is put in both.
        m_queuedMedia.insert(key);
        m_mediaQueue.append({id, local});
        return;
    }
    m_probingMedia.insert(key);
    emit resourceStateChanged(id);
    emit changed();
    // The slot is already taken here, so a missing factory or a null prober must go through
    // probeFailed(), which releases it.
    MediaProber* prober = m_makeProber ? m_makeProber(this) : nullptr;
    if (!prober) {
        probeFailed(id, local, QStringLiteral("无法读取素材：%1").arg(mediaFile), nullptr);
        return;
    }
    connect(prober, &MediaProber::completed, this,
        [this, id, local, mediaFile, prober](const Asset& asset, const QString& thumbnail) {
            probeCompleted(id, local, mediaFile, asset, thumbnail, prober);
        });
    connect(prober, &MediaProber::failed, this,
        [this, id, local, prober](const QString& message) { probeFailed(id, local, message, prober); });
    prober->start(mediaFile, newId());
}

void ResourceClient::probeCompleted(const QString& id, bool local, const QString& mediaFile, const Asset& probed,
    const QString& thumbnail, MediaProber* prober)
{
    const QString key = mediaKey(id, local);
    m_probingMedia.remove(key);
    // Disconnected first so that a further signal from this prober cannot report the item twice.
    // It is released with deleteLater() because this code runs inside the prober's own signal.
    disconnect(prober, nullptr, this, nullptr);
    Asset asset = probed;
    // The file asked about, whatever the probe calls it.
    asset.path = mediaFile;
    m_preparedMedia.insert(key, PreparedMedia{asset, thumbnail});
    // Sidecars are written only beside the files of the two folders prepared from, never
    // through a link on the way.
    const QString folder = local ? resources::dataRoot() : root();
    if (update::plannedInside(mediaSidecarPath(mediaFile), folder))
        writeMediaSidecar(mediaFile, mediaSidecarFor(mediaFile, asset, thumbnail));
    emit resourceStateChanged(id);
    emit changed();
    emit mediaReady(id, local);
    prober->deleteLater();
    pumpMediaQueue();
}

void ResourceClient::probeFailed(const QString& id, bool local, const QString& message, MediaProber* prober)
{
    m_probingMedia.remove(mediaKey(id, local));
    // Null when no prober could be made; the slot still has to be freed and the failure announced.
    if (prober) {
        disconnect(prober, nullptr, this, nullptr);
        prober->deleteLater();
    }
    emit resourceStateChanged(id);
    emit changed();
    emit mediaFailed(id, local, message);
    pumpMediaQueue();
}

void ResourceClient::pumpMediaQueue()
{
    while (m_probingMedia.size() < maxProbes && !m_mediaQueue.isEmpty()) {
        const auto [id, local] = m_mediaQueue.takeFirst();
        // Must come before prepareMedia(), which returns at once for a key still marked as queued.
        // The loop goes on after each item because one that has a stored result or a missing file
        // takes no slot.
        m_queuedMedia.remove(mediaKey(id, local));
        prepareMedia(id, local);
    }
}

QVariantMap ResourceClient::media(const QString& id, bool local) const
{
    const QString key = mediaKey(id, local);
    // Resources start from their download state, whose ready and busy values are read below before
    // being overwritten. Imports have no such state and start empty.
    QVariantMap map = local ? QVariantMap() : state(id);
    const QString expected = expectedMediaFile(id, local);
    const auto prepared = m_preparedMedia.constFind(key);
    const bool found = prepared != m_preparedMedia.cend();
    const Asset asset = found ? prepared->asset : Asset();
    // A resource must also be ready as a download, while an import needs only its asset and its
    // file. If the selected version now names a different file, the paths differ and ready turns
    // false.
    const bool ready = found && !asset.id.isEmpty() && !expected.isEmpty() && platform::samePath(asset.path, expected)
        && !platform::regularLocalFile(asset.path).isEmpty() && (local || map.value(QStringLiteral("ready")).toBool());
    map.insert(QStringLiteral("ready"), ready);
    map.insert(QStringLiteral("busy"),
        map.value(QStringLiteral("busy")).toBool() || (!local && m_awaitingDownload.contains(id))
            || m_probingMedia.contains(key) || m_queuedMedia.contains(key));
    map.insert(QStringLiteral("path"), asset.path);
    map.insert(QStringLiteral("duration"), asset.durationMs);
    map.insert(QStringLiteral("audioOnly"), asset.audioOnly);
    if (found && !prepared->thumbnailPath.isEmpty())
        map.insert(QStringLiteral("thumbnail"), QUrl::fromLocalFile(prepared->thumbnailPath));
    return map;
}

Asset ResourceClient::mediaAsset(const QString& id, bool local) const
{
    const auto prepared = m_preparedMedia.constFind(mediaKey(id, local));
    if (prepared != m_preparedMedia.cend())
        return prepared->asset;
    Asset none;
    // An item that is not prepared gets a default asset with a frame rate of 30; asking for it
    // does not start a probe.
    none.frameRate = 30.0;
    return none;
}

} // namespace tesk
