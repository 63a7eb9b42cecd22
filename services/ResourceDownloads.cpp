/*
 * Decides which version of a resource to use and gets it onto disk, and keeps the signed-in user's
 * favourites in step with the service. download() goes from the cheapest source to the dearest: a
 * complete local copy, payload files already on disk, a stored manifest, then a manifest request.
 * The last two meet in acceptManifest(), which records the manifest, asks for its files and hands
 * over to finishDownload(). m_downloadingIds holds the ids in progress; it turns away a second
 * start, and an id that has left it makes a late manifest reply count for nothing. Network answers
 * arrive after the calling method has returned, so their finished handlers first check that the
 * answer still applies.
 */
#include "services/ResourceClient.h"

#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "services/Account.h"
#include "services/TransferGuard.h"
#include "services/resources/ResourceCache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrl>

// Favourites, and the steps that make one resource usable: choosing its version, reusing a
// complete local copy, obtaining and accepting its manifest and selecting it.
namespace tesk {

namespace {

// Marks the running favourites request in m_downloadingIds, the same set that holds resource ids.
const QString favoritesKey = QStringLiteral("_favorites");

// A missing key and a value that is not a string both give an empty string, so callers need no
// separate type check.
QString member(const QJsonObject& object, QLatin1String key)
{
    return object.value(key).toString();
}

QString favoritePath(const QString& id)
{
    // Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb" instead of adding a level
    // to the path.
    return QLatin1String("/v1/resources/") + QString::fromLatin1(QUrl::toPercentEncoding(id))
        + QLatin1String("/favorite");
}

// Voices, animations and effects follow the catalogue's version; other kinds keep a local copy.
bool followsCatalogue(const QString& kind)
{
    return kind == QLatin1String("voice") || kind == QLatin1String("animation") || kind == QLatin1String("effect");
}

bool meetsMinimum(const QJsonObject& record)
{
    return resources::meetsMinimumVersion(record, QCoreApplication::applicationVersion());
}

// The token a request carries in its header; empty when it was sent without one.
QString sentToken(const QNetworkRequest& request)
{
    const QByteArray header = request.rawHeader(QByteArrayLiteral("Authorization"));
    const QByteArray prefix = QByteArrayLiteral("Bearer ");
    // "Bearer abc" gives "abc"; a missing header or another scheme gives an empty string.
    return header.startsWith(prefix) ? QString::fromUtf8(header.mid(prefix.size())) : QString();
}

} // namespace

// ---- Favourites ----

void ResourceClient::favorite(const QString& id)
{
    if (!Account::instance()->requireLogin())
        return;
    // Remembered with the request, so the handler applies the change that was sent even if the set
    // has changed by the time the reply comes.
    const bool wasFavorite = m_favoriteIds.contains(id);
    // If m_favoriteGeneration has moved on when the reply arrives, the handler drops the result
    // and leaves the newer set alone.
    const quint64 generation = m_favoriteGeneration;
    const QNetworkRequest toggle = request(favoritePath(id));
    QNetworkReply* reply = wasFavorite ? m_network.deleteResource(toggle) : m_network.post(toggle, QByteArray());
    connect(reply, &QNetworkReply::finished, this, [this, reply, id, wasFavorite, generation] {
        reply->deleteLater();
        if (generation != m_favoriteGeneration)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            emit error(QStringLiteral("收藏同步失败"));
            return;
        }
        // The local set changes only after the service has agreed, so a failed request has nothing
        // to undo.
        if (wasFavorite)
            m_favoriteIds.remove(id);
        else
            m_favoriteIds.insert(id);
        announceCatalog();
        emit changed();
    });
}

void ResourceClient::syncFavorites()
{
    if (m_downloadingIds.contains(favoritesKey))
        return;
    m_downloadingIds.insert(favoritesKey);
    const quint64 generation = m_favoriteGeneration;
    QNetworkReply* reply = m_network.get(request(QStringLiteral("/v1/resources/favorites")));
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        // abort() still makes the reply emit finished, so the handler below runs, frees the reply
        // and takes the key out again.
        if (received > resources::catalogFileCap)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        // Removed before the checks below; otherwise a stale or failed reply would block later
        // syncs.
        m_downloadingIds.remove(favoritesKey);
        if (generation != m_favoriteGeneration || !Account::instance()->loggedIn())
            return;
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        if (reply->error() != QNetworkReply::NoError)
            return;
        // The set is replaced, not merged, so favourites removed elsewhere disappear here too.
        // This comes after the error check, which lets a failed request keep the previous set.
        m_favoriteIds.clear();
        for (const QJsonValue& id : body.value(QLatin1String("ids")).toArray())
            m_favoriteIds.insert(id.toString());
        // Only items the index does not know are appended; a resource already in the catalogue
        // keeps its existing row.
        for (const QJsonValue& element : body.value(QLatin1String("items")).toArray())
            if (m_index.entry(member(element.toObject(), QLatin1String("id"))).isEmpty())
                m_catalogItems.append(element);
        announceCatalog();
        emit changed();
    });
}

// ---- Downloads ----

void ResourceClient::startBusy(const QString& id, const QVariant& progress)
{
    // Replaces the whole state stored for the id. Progress starts at 0 when a manifest is still
    // needed and at 1 when the payload files are already there.
    m_resourceStates.insert(id, QVariantMap{{QStringLiteral("busy"), true}, {QStringLiteral("progress"), progress}});
}

void ResourceClient::download(const QString& id, const QString& pin)
{
    const QString invalid = QStringLiteral("资源清单无效");
    const QString tooOld = QStringLiteral("请更新 TESK 后使用此资源");
    // The pin becomes part of a lookup key, a file path and a request path, so it is checked
    // before anything uses it.
    if (!pin.isEmpty() && !resources::validVersion(pin)) {
        report(id, invalid);
        return;
    }
    QJsonObject current
        = pin.isEmpty() ? m_selectedManifests.value(id) : m_manifestsByKey.value(id + QLatin1Char('@') + pin);
    if (!meetsMinimum(current)) {
        report(id, tooOld);
        return;
    }
    const QJsonObject item = m_index.entry(id);
    const QString catalogueVersion = member(item, QLatin1String("version"));
    if (pin.isEmpty() && followsCatalogue(member(current, QLatin1String("kind")))
        && resources::compareVersions(catalogueVersion, member(current, QLatin1String("version"))) > 0)
        current = m_manifestsByKey.value(id + QLatin1Char('@') + catalogueVersion);

    if (complete(current)) {
        selectManifest(current);
        emit ready(id);
        return;
    }
    // Starts false so that a manifest without payload entries does not count as present. Each
    // payload file must exist with its listed size, and the first one that fails ends the search.
    bool blobsPresent = false;
    for (const QJsonValue& element : current.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        if (!resources::payloadEntry(entry))
            continue;
        const QFileInfo file(blob(member(entry, QLatin1String("sha256"))));
        blobsPresent = file.isFile() && file.size() == resources::entrySize(entry);
        if (!blobsPresent)
            break;
    }
    // The payload is on disk although complete() said no, so finishDownload() is called without
    // asking for a manifest. If the id is already in progress, the running download is left to
    // finish.
    if (blobsPresent) {
        if (!m_downloadingIds.contains(id)) {
            m_selectedManifests.insert(id, current);
            m_downloadingIds.insert(id);
            startBusy(id, 1);
            finishDownload(id);
        }
        return;
    }

    // The catalogue row is preferred, with the known manifest standing in for resources the
    // catalogue lacks. A pin overrides the version in this copy only: a row at 2.0.0 with pin
    // 1.5.0 leads to a request for 1.5.0 and the row stays as it is.
    QJsonObject target = item.isEmpty() ? current : item;
    if (!target.isEmpty() && !pin.isEmpty())
        target.insert(QStringLiteral("version"), pin);
    if (target.isEmpty()) {
        report(id, QStringLiteral("资源不存在"));
        return;
    }
    // Checked again because target may be the catalogue row, a different record from the one
    // checked at the top.
    if (!meetsMinimum(target)) {
        report(id, tooOld);
        return;
    }
    if (m_downloadingIds.contains(id))
        return;
    const QString version = member(target, QLatin1String("version"));
    // Both values go into the manifest's file path and the request path as they are, without
    // encoding, so they must be valid before either is built.
    if (!resources::validId(id) || !resources::validVersion(version)) {
        report(id, invalid);
        return;
    }
    m_downloadingIds.insert(id);
    startBusy(id, 0);
    emit resourceStateChanged(id);
    emit changed();

    // A stored manifest saves the request but passes through the same acceptance as a fetched one.
    // An empty result falls through to the network.
    const QJsonObject cached = resources::readJson(resources::manifestFile(root(), id, version)).object();
    if (!cached.isEmpty()) {
        acceptManifest(cached, id, target);
        return;
    }
    const QNetworkRequest manifestRequest = request(
        QLatin1String("/v1/resources/") + id + QLatin1String("/versions/") + version + QLatin1String("/manifest"));
    QNetworkReply* reply = m_network.get(manifestRequest);
    TransferLimits limits = m_transferLimits.forBytes(resources::smallFileCap);
    limits.maxBytes = resources::smallFileCap;
    new TransferGuard(reply, limits.readWhole());
    // Captured by value because download() has returned by the time this runs. The token comes
    // from the request itself, since the account may hold another one by then.
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, id, target, token = sentToken(manifestRequest)] { manifestFinished(reply, id, target, token); });
}

void ResourceClient::manifestFinished(
    QNetworkReply* reply, const QString& id, const QJsonObject& target, const QString& token)
{
    reply->deleteLater();
    // The download was cancelled while its manifest came.
    if (!m_downloadingIds.contains(id))
        return;
    // Measured before anything is read. An oversized reply is never parsed: its body stays empty
    // and it ends in the failure branch below.
    const bool withinCap = reply->bytesAvailable() <= resources::smallFileCap;
    const QJsonObject body
        = withinCap ? QJsonDocument::fromJson(reply->read(resources::smallFileCap)).object() : QJsonObject();
    // A reply without an HTTP status gives 0 here, which fails the range test as well.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirect is handed back, not followed: whatever it carries is not the manifest.
    if (reply->error() != QNetworkReply::NoError || !withinCap || status < 200 || status > 299) {
        // The token the request carried: a late refusal of an earlier sign-in ends nothing newer.
        if (status == 401)
            Account::instance()->expireServiceToken(token);
        // The body is parsed before the status is judged so that a refusal can supply its own
        // message.
        report(id, Account::responseMessage(body, QStringLiteral("资源下载失败")));
        return;
    }
    acceptManifest(body, id, target);
}

void ResourceClient::acceptManifest(const QJsonObject& manifest, const QString& id, const QJsonObject& target)
{
    const QJsonValue version = target.value(QLatin1String("version"));
    // Nothing is stored before this check, so a refused manifest leaves the earlier selection and
    // the file on disk untouched.
    if (!resources::acceptableManifest(manifest, id, version)) {
        report(id, QStringLiteral("资源清单无效"));
        return;
    }
    const QString versionText = version.toString();
    m_selectedManifests.insert(id, manifest);
    m_manifestsByKey.insert(id + QLatin1Char('@') + versionText, manifest);
    resources::writeJson(
        Preferences::cacheRoot(), resources::manifestFile(root(), id, versionText), QJsonDocument(manifest));
    const bool previews = member(manifest, QLatin1String("kind")) == QLatin1String("audiopreset");
    for (const QJsonValue& element : manifest.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        // Preview files are fetched for the audiopreset kind only; for other kinds they are
        // skipped.
        if (member(entry, QLatin1String("role")) == QLatin1String("preview") && !previews)
            continue;
        fetchFile(id, entry, versionText);
    }
    // Called even when the loop requested nothing, so a manifest with no files to fetch still gets
    // its finishing step.
    finishDownload(id);
}

void ResourceClient::selectManifest(const QJsonObject& manifest)
{
    const QString id = member(manifest, QLatin1String("id"));
    const QString version = member(manifest, QLatin1String("version"));
    m_selectedManifests.insert(id, manifest);
    m_manifestsByKey.insert(id + QLatin1Char('@') + version, manifest);
    // An unchanged version needs no write and no catalogue update. On a first selection the stored
    // value is undefined, which differs from any string, so the code goes on.
    if (m_selectedVersions.value(id) == QJsonValue(version))
        return;
    m_selectedVersions.insert(id, version);
    resources::writeJson(
        Preferences::cacheRoot(), root() + QLatin1String("/selected.json"), QJsonDocument(m_selectedVersions));
    const QJsonObject item = m_index.entry(id);
    // The catalogue keeps the service's row for voices, animations and effects.
    const QString kind = member(manifest, QLatin1String("kind"));
    if (item.value(QLatin1String("version")) == QJsonValue(version)
        || member(item, QLatin1String("kind")) == QLatin1String("voice") || kind == QLatin1String("animation")
        || kind == QLatin1String("effect"))
        return;
    if (item.isEmpty()) {
        // Music that the catalogue does not list is selected without being given a row.
        if (member(manifest, QLatin1String("subtype")) == QLatin1String("music"))
            return;
        m_catalogItems.append(resources::catalogRow(manifest));
    } else {
        // Replacing in place keeps the row's position in the catalogue.
        for (qsizetype i = 0; i < m_catalogItems.size(); ++i) {
            if (member(m_catalogItems.at(i).toObject(), QLatin1String("id")) == id) {
                m_catalogItems.replace(i, resources::catalogRow(manifest));
                break;
            }
        }
    }
    saveCatalog();
    announceCatalog();
}

void ResourceClient::refreshDownloadedVoices()
{
    // A copy: a download that selects at once changes the catalogue and so its index.
    const QList<resources::CatalogEntry> voices = m_index.list(QStringLiteral("voice"));
    for (const resources::CatalogEntry& voice : voices) {
        const QString& id = voice.id;
        if (m_downloadingIds.contains(id))
            continue;
        const QJsonObject manifest = m_selectedManifests.value(id);
        // Voices without a complete local copy are passed over, so this updates what the user has
        // and does not fetch new voices.
        if (!complete(manifest))
            continue;
        // A copy at 1.0.0 is refreshed when the row says 1.1.0, but not when the row is equal or
        // older. Without a pin, download() then goes for the catalogue's version.
        if (resources::compareVersions(
                member(voice.item, QLatin1String("version")), member(manifest, QLatin1String("version")))
            > 0)
            download(id);
    }
}

void ResourceClient::thumbnail(const QString& id)
{
    // Works from the catalogue row, not a manifest, so a thumbnail can be fetched for a resource
    // that was never downloaded. A row without thumbnailFile does nothing.
    const QJsonObject item = m_index.entry(id);
    const QJsonObject file = item.value(QLatin1String("thumbnailFile")).toObject();
    if (!file.isEmpty())
        fetchFile(id, file, member(item, QLatin1String("version")));
}

} // namespace tesk
