/*
 * Keeps a local copy of the resource catalogue, renews it from the service and answers look-ups
 * about items, their state and their cached files. The constructor loads the stored copy; a
 * synchronisation then runs from `startSync` through `syncPage` and `pageFinished`, page after
 * page, into `m_pageBuffer`. The catalogue in use is replaced only after the last page, so a
 * failure on the way leaves it whole. After a change of `m_catalogItems` the index has to be
 * rebuilt, since queries read the index and not the array. Errors and the notice are stored as
 * source text and translated on reading.
 */
#include "services/ResourceClient.h"

#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "model/settings/ClipEffects.h"
#include "model/settings/Schema.h"
#include "platform/LocalFiles.h"
#include "services/Account.h"
#include "services/AccountSupport.h"
#include "services/TransferGuard.h"
#include "services/resources/CatalogPages.h"
#include "services/resources/ResourceCache.h"
#include "services/resources/UserImports.h"
#include "services/update/UpdateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace tesk {

namespace {

// Falls back to "zh" while there is no language object or it names no language, so titles can be
// built at any time.
QString interfaceLanguage()
{
    const UiLanguage* language = UiLanguage::instance();
    return language && !language->language().isEmpty() ? language->language() : QStringLiteral("zh");
}

} // namespace

ResourceClient::ResourceClient(QObject* parent)
    : QObject(parent)
{
    // The order matters: the index is built from the items that `load` reads, and the check for
    // retired voices reads the index. Without an ETag the first page is asked for unconditionally.
    load();
    indexCatalog();
    // A catalogue stored before the current voice records came is fetched whole, not confirmed.
    if (m_index.holdsRetiredVoices())
        m_catalogEtag.clear();
    m_progressClock.start();
    // A preparation or a catalogue preview waiting for a download goes on when it ends.
    connect(this, &ResourceClient::ready, this, [this](const QString& id) {
        if (m_awaitingDownload.contains(id))
            prepareMedia(id, false);
    });
    connect(this, &ResourceClient::failed, this, [this](const QString& id, const QString& message) {
        if (m_awaitingDownload.remove(id))
            emit mediaFailed(id, false, message);
    });
    connect(this, &ResourceClient::ready, this, [this](const QString& id) {
        if (!m_downloadPreview.isEmpty() && m_downloadPreview == id) {
            // Cleared first, because `preview` sets it again if the resource still does not count
            // as ready.
            m_downloadPreview.clear();
            preview(id);
        }
    });
    Account* account = Account::instance();
    connect(account, &Account::aboutToLogout, this, [this] {
        ++m_favoriteGeneration;
        // The favourites belong to the account that is leaving. The listed rows carry a favourite
        // mark, so the lists are told as well.
        m_favoriteIds.clear();
        announceCatalog();
        emit changed();
    });
    connect(account, &Account::changed, this, [this] {
        if (Account::instance()->loggedIn())
            syncFavorites();
    });
    connect(this, &ResourceClient::changed, this, &ResourceClient::noticeChanged);
    // A change of language renames the listed items and categories, and rewords the notice and
    // each failed resource's error where they read differently; nothing else: the index keeps
    // its items and order, and the rest of the state behind `changed` reads the same in every
    // language.
    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, [this, language] {
            m_index.retitle(interfaceLanguage());
            emit catalogChanged();
            if (language->readsDifferently(m_notice))
                emit noticeChanged();
            for (auto state = m_resourceStates.cbegin(); state != m_resourceStates.cend(); ++state) {
                if (language->readsDifferently(state.value().value(QStringLiteral("error")).toString()))
                    emit resourceStateChanged(state.key());
            }
        });
    }
}

ResourceClient::~ResourceClient()
{
    for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>()) {
        // Aborting emits `finished` at once, which would run this object's handlers in the middle
        // of its destruction; hence the disconnect comes first.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
    // Hashing and copying look at the interruption request between pieces, so this waits for one
    // piece at most, not for a whole file.
    for (QThread* thread : std::as_const(m_workerThreads)) {
        thread->requestInterruption();
        thread->wait();
        // A QThread must not be deleted while it runs, so this has to follow the wait.
        delete thread;
    }
}

// The base address is the first one found of the account's service URL, the TESK_SERVICE_URL
// variable and the account's server URL. Paths are expected to begin with a slash, which is why
// trailing slashes are cut from the base: "base/" and "/v1/x" give "base/v1/x".
QNetworkRequest ResourceClient::request(const QString& path) const
{
    const Account* account = Account::instance();
    QString base = account->serviceUrl();
    if (base.isEmpty())
        base = qEnvironmentVariableIsSet("TESK_SERVICE_URL") ? qEnvironmentVariable("TESK_SERVICE_URL")
                                                             : account->serverUrl();
    base = account::withoutTrailingSlashes(base);
    QNetworkRequest request(QUrl(base + path, QUrl::TolerantMode));
    // Counts time without any data moving, not the whole length of the transfer; longer limits on
    // the total come from the transfer guard.
    request.setTransferTimeout(30000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The bearer token goes only where the account itself would send it: https, or a loopback address.
    const QString token = account->serviceToken();
    if (!token.isEmpty() && Account::trustedUrl(base))
        request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8());
    return request;
}

QString ResourceClient::notice() const
{
    return translated(m_notice);
}

// The state and notice are written before any signal goes out, so a listener that reads them back
// sees the failure. The reference into the hash must not be used after the first signal, as a slot
// may insert entries and move them.
void ResourceClient::report(const QString& id, const QString& source)
{
    m_downloadingIds.remove(id);
    QVariantMap& state = m_resourceStates[id];
    state.insert(QStringLiteral("busy"), false);
    state.insert(QStringLiteral("error"), source);
    m_notice = source;
    emit resourceStateChanged(id);
    emit changed();
    emit failed(id, translated(source));
}

namespace {

// The resource root without touching the disk, for the read-only look-ups.
QString resourcePath()
{
    return Preferences::cacheRoot() + QLatin1String("/Resources");
}

} // namespace

QString ResourceClient::root() const
{
    const QString cacheRoot = Preferences::cacheRoot();
    const QString path = cacheRoot + QLatin1String("/Resources");
    // Made only below the cache root and not through a link on the way.
    const QString blobs = path + QLatin1String("/blobs");
    if (update::plannedInside(blobs, cacheRoot))
        QDir().mkpath(blobs);
    return path;
}

// ---- Catalogue synchronisation ----

void ResourceClient::sync()
{
    if (m_syncing)
        return;
    startSync();
}

void ResourceClient::ensurePageSynced(const QString& page)
{
    if (page.isEmpty() || m_syncedPages.contains(page))
        return;
    // A page whose fetch failed fetches again when it is shown again, but not at once: what the
    // failure itself sets off (the favourites that arrive beside it) must not start a loop.
    if (m_failedPages.contains(page)) {
        if (m_failedSync.isValid() && m_failedSync.elapsed() < m_pacing.retryPauseMs)
            return;
        m_failedPages.remove(page);
    }
    // Marked before the fetch has succeeded: a synchronisation already running serves this page
    // too, and `settleSync` moves the mark to `m_failedPages` if it fails.
    m_syncedPages.insert(page);
    if (!m_syncing)
        startSync();
}

// Resets all that the previous run gathered. The flag is set before `changed`, so a listener that
// calls `sync` in answer does not start a second run. The first page is asked for at offset 0 with
// -1, meaning no revision yet.
void ResourceClient::startSync()
{
    m_syncing = true;
    m_pageBuffer = QJsonArray();
    m_pageBytes = 0;
    m_pageCount = 0;
    m_shortRun = 0;
    m_pendingEtag.clear();
    emit changed();
    syncPage(0, -1);
    if (Account::instance()->loggedIn())
        syncFavorites();
}

// Asks for one page. Later pages carry the revision named by the page before them, which ties them
// to the same listing.
void ResourceClient::syncPage(int offset, qint64 revision)
{
    QString path = QStringLiteral("/v1/resources/catalog?limit=") + QString::number(resources::catalogPageSize)
        + QStringLiteral("&offset=") + QString::number(offset);
    if (revision >= 0)
        path += QStringLiteral("&revision=") + QString::number(revision);
    QNetworkRequest pageRequest = request(path);
    // Only the first page is conditional: a 304 answers for the whole catalogue, while later pages
    // belong to a listing that is already being fetched anew.
    if (offset == 0 && !m_catalogEtag.isEmpty())
        pageRequest.setRawHeader(QByteArrayLiteral("If-None-Match"), m_catalogEtag.toUtf8());
    QNetworkReply* reply = m_network.get(pageRequest);
    TransferLimits limits = m_transferLimits.forBytes(resources::maxPageBytes);
    // The deadline is worked out for the largest page allowed, and the same figure caps what may
    // arrive.
    limits.maxBytes = resources::maxPageBytes;
    new TransferGuard(reply, limits.readWhole());
    connect(reply, &QNetworkReply::finished, this, [this, reply, offset] { pageFinished(reply, offset); });
}

void ResourceClient::endSync(const QString& noticeSource)
{
    settleSync(noticeSource);
    emit changed();
}

// Ends the run without any signal, so that `pageFinished` can still save and index the new
// catalogue before it announces the change. Dropping the buffer is what discards a half-fetched
// listing; an empty text also clears the notice of an earlier failure.
void ResourceClient::settleSync(const QString& noticeSource)
{
    m_syncing = false;
    m_pageBuffer = QJsonArray();
    m_pageBytes = 0;
    m_notice = noticeSource;
    // The pages that waited for a failed synchronisation fetch again when they are shown again.
    if (!noticeSource.isEmpty()) {
        // This takes in all marked pages, also those marked during earlier successful runs, so
        // each of them may ask again.
        m_failedPages.unite(m_syncedPages);
        m_syncedPages.clear();
        m_failedSync.start();
    } else {
        // One success serves the pages that failed before as well, since every run fetches the
        // same whole catalogue.
        m_syncedPages.unite(std::exchange(m_failedPages, {}));
    }
}

// Handles one page and decides between three ends: the run fails, the next page is asked for, or
// the gathered catalogue is taken over. Each path that leaves the run must go through
// `settleSync`, or `m_syncing` would stay set and block later synchronisations.
void ResourceClient::pageFinished(QNetworkReply* reply, int offset)
{
    // Deferred, because this runs inside the reply's own signal and the reply is still read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The stored catalogue is current, so items and ETag stay. Downloaded voices are still
    // compared with it, since a local copy may be older than the catalogue already held.
    if (status == 304) {
        endSync({});
        refreshDownloadedVoices();
        return;
    }
    const QString unavailable = QStringLiteral("资源目录暂不可用，已保留本地缓存");
    // Redirects are handed back, not followed; whatever a redirect carries is not a page.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299
        || reply->bytesAvailable() > resources::maxPageBytes) {
        endSync(unavailable);
        return;
    }
    const resources::CatalogPage page = resources::readCatalogPage(reply->readAll(), offset);
    using Outcome = resources::CatalogPage::Outcome;
    // The limit holds for the sum over all pages, and is checked before this page is added.
    if (page.outcome == Outcome::TooLarge || m_pageBytes + page.bytes > resources::maxCatalogBytes) {
        endSync(QStringLiteral("资源目录超出容量上限，已保留本地缓存"));
        return;
    }
    ++m_pageCount;
    // The page limit applies only when another page would follow. With a limit of 50, a fiftieth
    // page that is the last one is accepted, while one that points to a fifty-first ends the run.
    if (page.outcome == Outcome::Failed || m_pageBuffer.size() + page.items.size() > resources::maxCatalogItems
        || (page.outcome == Outcome::Next && m_pageCount >= m_pacing.maxPages)) {
        endSync(unavailable);
        return;
    }
    // Held back until the listing is complete. Stored now, it would let the next run be answered
    // with 304 for a catalogue that never fully arrived.
    if (offset == 0)
        m_pendingEtag = QString::fromUtf8(reply->rawHeader(QByteArrayLiteral("ETag")));
    for (const QJsonValue& item : page.items)
        m_pageBuffer.append(item);
    m_pageBytes += page.bytes;
    if (page.outcome == Outcome::Next) {
        // Counts short pages in a row, and a full one sets it back: short, short, full, short
        // gives 1, 2, 0, 1. The pause before the next request depends on this count.
        m_shortRun = resources::shortPage(page.items.size()) ? m_shortRun + 1 : 0;
        const int pause = resources::pauseBeforeNextPage(m_shortRun, m_pacing);
        if (pause <= 0) {
            syncPage(page.nextOffset, page.nextRevision);
            return;
        }
        // The synchronisation stays on while it waits, so nothing starts another meanwhile.
        QTimer::singleShot(
            pause, this, [this, next = page.nextOffset, revision = page.nextRevision] { syncPage(next, revision); });
        return;
    }
    // The merge reads the old items as well as the new, and must come before `settleSync`, which
    // empties the page buffer.
    m_catalogItems = resources::mergeCatalog(m_pageBuffer, m_catalogItems, m_selectedManifests, resourcePath());
    m_revision = page.revision;
    // Set together with the items and before saving, so the ETag on disk always describes the
    // items beside it.
    m_catalogEtag = m_pendingEtag;
    settleSync({});
    saveCatalog();
    // The index has to be new before the downloaded voices are checked, because their newer
    // versions are found in the catalogue.
    announceCatalog();
    refreshDownloadedVoices();
    emit changed();
}

// Revision, ETag and items go into one file, so a later start cannot pair the ETag of one
// catalogue with the items of another.
void ResourceClient::saveCatalog()
{
    const QJsonObject file{{QStringLiteral("revision"), m_revision}, {QStringLiteral("etag"), m_catalogEtag},
        {QStringLiteral("items"), m_catalogItems}};
    resources::writeJson(Preferences::cacheRoot(), root() + QLatin1String("/catalog.json"), QJsonDocument(file),
        resources::catalogFileCap);
}

// Fills the members from disk without any signal. Imports are read from the data root and not from
// the cache; a file that holds no array gives an empty list.
void ResourceClient::load()
{
    resources::CacheContents cache = resources::loadCache(root());
    m_revision = cache.revision;
    m_catalogEtag = cache.etag;
    m_catalogItems = cache.items;
    m_selectedVersions = cache.selectedVersions;
    m_selectedManifests = cache.selectedManifests;
    m_manifestsByKey = cache.manifestsByKey;
    m_importList
        = resources::readJson(resources::importsFile(resources::dataRoot()), resources::catalogFileCap).array();
}

// ---- Catalogue index and queries ----

void ResourceClient::indexCatalog()
{
    m_index.rebuild(m_catalogItems, interfaceLanguage());
}

// The index is rebuilt before the signal, so lists that query in answer to it get the new rows.
void ResourceClient::announceCatalog()
{
    indexCatalog();
    emit catalogChanged();
}

QVariantList ResourceClient::entries(
    const QString& kind, const QString& subtype, const QString& category, const QString& search, bool favorites) const
{
    return m_index.entries(kind, subtype, category, search, m_favoriteIds, favorites);
}

QVariantList ResourceClient::categories(const QString& kind, const QString& subtype) const
{
    return m_index.categories(kind, subtype);
}

QString ResourceClient::name(const QJsonObject& item) const
{
    return resources::displayName(item, interfaceLanguage());
}

QString ResourceClient::transitionLabel(const QString& id) const
{
    return resources::transitionLabel(id, interfaceLanguage());
}

// Works on a copy of the stored map and adds what can be told only at the moment of asking. The
// error is translated in the copy alone; the stored source text stays, ready for another language.
QVariantMap ResourceClient::state(const QString& id) const
{
    QVariantMap state = m_resourceStates.value(id);
    const auto error = state.find(QStringLiteral("error"));
    if (error != state.end())
        *error = translated(error->toString());
    state.insert(QStringLiteral("favorite"), m_favoriteIds.contains(id));
    const QJsonObject manifest = m_selectedManifests.value(id);
    const QJsonObject item = m_index.entry(id);
    const QString kind = item.value(QLatin1String("kind")).toString();
    const QString cachedVersion = manifest.value(QLatin1String("version")).toString();
    // A cached animation or effect older than the catalogue's must be fetched again before use.
    const bool outdated = (kind == QLatin1String("animation") || kind == QLatin1String("effect"))
        && resources::compareVersions(item.value(QLatin1String("version")).toString(), cachedVersion) > 0;
    state.insert(QStringLiteral("ready"), !outdated && complete(manifest));
    state.insert(QStringLiteral("cachedVersion"), cachedVersion);
    // The catalogue's description comes first; the selected manifest stands in for a resource that
    // the catalogue does not list.
    const QJsonObject& base = item.isEmpty() ? manifest : item;
    const QString baseKind = base.value(QLatin1String("kind")).toString();
    if (baseKind == QLatin1String("audiopreset") || baseKind == QLatin1String("bubble")
        || baseKind == QLatin1String("wordart"))
        state.insert(QStringLiteral("category"), base.value(QLatin1String("category")).toString());
    const QJsonObject thumbnail = base.value(QLatin1String("thumbnailFile")).toObject();
    if (!thumbnail.isEmpty()) {
        const QString path = platform::regularLocalFile(blob(thumbnail.value(QLatin1String("sha256")).toString()));
        // The key is left out while the file is not on disk, so its absence tells the reader that
        // there is no thumbnail to show yet.
        if (!path.isEmpty())
            state.insert(QStringLiteral("thumbnail"), QUrl::fromLocalFile(path));
    }
    return state;
}

// Puts a single effect over frames 0 to 42 on a default transform and lets the ordinary clip
// evaluation work out the pose, so the card moves as a clip would. Opacity is turned from percent
// into a fraction, 50 into 0.5; when the effect sets none, the default is used.
QVariantMap ResourceClient::studioMotion(int type, int frame) const
{
    ClipTransform transform;
    transform.visual.insert(QStringLiteral("clipEffects"),
        QJsonArray{
            QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("start"), 0}, {QStringLiteral("end"), 42}}});
    evaluateClipEffects(transform, frame, 70, 70);
    return {{QStringLiteral("x"), transform.x}, {QStringLiteral("y"), transform.y},
        {QStringLiteral("sx"), transform.scaleX}, {QStringLiteral("sy"), transform.scaleY},
        {QStringLiteral("angle"), transform.rotation},
        {QStringLiteral("opacity"),
            transform.visual.value(QLatin1String("opacity")).toDouble(settings::kOpacityDefault) / 100.0}};
}

// ---- Manifests and cache look-ups ----

QString ResourceClient::deliveredVersion(const QString& resourceId) const
{
    // A resource without a selection gives an empty manifest, and that in turn an empty version.
    return m_selectedManifests.value(resourceId).value(QLatin1String("version")).toString();
}

// Looks only at the selected version. Like the other look-ups below, it uses `resourcePath` and
// not `root`, so asking never creates folders.
QString ResourceClient::localFile(const QString& resourceId, const QString& path) const
{
    const auto manifest = m_selectedManifests.constFind(resourceId);
    if (manifest == m_selectedManifests.cend())
        return {};
    return resources::localFile(resourcePath(), manifest.value(), path);
}

QString ResourceClient::cacheManifest(const QString& id) const
{
    const auto manifest = m_selectedManifests.constFind(id);
    // An empty manifest has no version to build a path from, and is treated like a missing one.
    if (manifest == m_selectedManifests.cend() || manifest->isEmpty())
        return {};
    return resources::manifestFile(resourcePath(), id, manifest->value(QLatin1String("version")).toString());
}

QString ResourceClient::urlPath(const QString& id, const QString& version, const QString& path) const
{
    return resources::urlPath(id, version, path);
}

QString ResourceClient::blob(const QString& digest) const
{
    return resources::blob(resourcePath(), digest);
}

bool ResourceClient::complete(const QJsonObject& manifest) const
{
    // The empty check stands first, so a resource with no selected manifest never counts as
    // complete; `state` and `previewVoice` pass such a manifest on unchecked.
    return !manifest.isEmpty() && resources::complete(resourcePath(), manifest);
}

} // namespace tesk
