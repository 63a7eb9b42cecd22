#pragma once

#include "services/resources/CatalogIndex.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class QNetworkReply;
class QThread;

namespace tesk {

// The one way to the resource service and the resource cache: the paged catalogue kept in
// catalog.json and its indexes, the manifests of downloaded versions and the selection among
// them, the user's favourites, and the downloads that fill the content-addressed blob cache and
// place each resource's payload files from it. Owned by the editor controller and reached from
// QML as `editor.resources`. Lives in the GUI thread; every request is asynchronous and its reply
// is handled there; hashing and placing run on worker threads that touch only files.
class ResourceClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)

public:
    // One queued file download. Progress and failures are reported under resourceId; version
    // names the resource version the file is fetched from.
    struct Transfer {
        QString resourceId;
        QString path;
        QString sha256;
        QString role;
        qint64 size = 0;
        QString version;
    };

    explicit ResourceClient(QObject* parent = nullptr);
    // Replies in flight are disconnected and aborted, so none reaches a half-destroyed client.
    ~ResourceClient() override;

    int revision() const { return m_revision; }
    QString notice() const { return m_notice; }
    bool syncing() const { return m_syncing; }

    // The pose of a studio-motion effect type at a frame of its 42-frame cycle, for the hover
    // preview of a gallery card: x, y, sx, sy, angle, opacity.
    Q_INVOKABLE QVariantMap studioMotion(int type, int frame) const;
    // Fetches the catalogue page by page, unless a synchronisation runs.
    Q_INVOKABLE void sync();
    // Synchronises the first time a library page is shown.
    Q_INVOKABLE void ensurePageSynced(const QString& page);
    // The listed items of a kind that pass the filters, as rows with "title" and "favorite".
    Q_INVOKABLE QVariantList entries(const QString& kind, const QString& subtype = {}, const QString& category = {},
        const QString& search = {}, bool favorites = false) const;
    Q_INVOKABLE QVariantList categories(const QString& kind, const QString& subtype = {}) const;
    // busy, progress, error, favorite, ready, cachedVersion and (by kind) category and thumbnail.
    Q_INVOKABLE QVariantMap state(const QString& id) const;

    // The catalogue item of a resource; empty when unknown.
    QJsonObject entry(const QString& id) const { return m_index.entry(id); }
    // The display name of an item in the interface language.
    QString name(const QJsonObject& item) const;
    // The label of a transition id in the interface language; empty when there is none.
    QString transitionLabel(const QString& id) const;

    // Makes a resource usable: a complete local copy is selected at once (`ready` before this
    // returns), else its manifest is obtained and its files downloaded, verified and placed, ending
    // in `downloaded` and `ready`, or in `failed`. `version` pins the version to restore for this
    // call alone (empty: the selected version, or the catalogue's).
    Q_INVOKABLE void download(const QString& resourceId, const QString& version = {});
    // Queues the thumbnail file of a catalogue item; the card hears of it through
    // `resourceStateChanged`.
    Q_INVOKABLE void thumbnail(const QString& id);
    // Toggles a favourite on the service; signed out, asks the user to sign in.
    Q_INVOKABLE void favorite(const QString& id);
    // Fetches the user's favourites (one request at a time).
    void syncFavorites();
    // Records a manifest as the selected version of its resource, and its catalogue row.
    void selectManifest(const QJsonObject& manifest);
    // Downloads the newer catalogue version of every voice whose local copy is complete.
    void refreshDownloadedVoices();
    // The version of a resource selected on this machine; empty when none.
    QString deliveredVersion(const QString& resourceId) const;
    // The local file of a downloaded resource's file entry; empty when there is none.
    QString localFile(const QString& resourceId, const QString& path) const;
    // The manifest file of a resource's selected version; empty when none is selected.
    QString cacheManifest(const QString& id) const;
    // The service path of one file of a resource version.
    QString urlPath(const QString& id, const QString& version, const QString& path) const;
    // Where a verified blob lives; empty for a text that is not a digest.
    QString blob(const QString& digest) const;
    // True when every payload file of the manifest is placed.
    bool complete(const QJsonObject& manifest) const;
    // The resource root (the media cache's Resources folder); its blob folder is made on the way.
    QString root() const;

    // A media-library item (a catalogue entry, or a user import when `local`) as media; none is
    // prepared yet, so none is ready.
    Q_INVOKABLE QVariantMap media(const QString& id, bool local) const
    {
        Q_UNUSED(id);
        Q_UNUSED(local);
        return {};
    }

signals:
    void mediaReady(const QString& id, bool local);
    void catalogChanged();
    void resourceStateChanged(const QString& id);
    void changed();
    void ready(const QString& id);
    void failed(const QString& id, const QString& message);
    void downloaded(const QString& id);
    void error(const QString& message);

private:
    // A service request: base URL, 30 s transfer timeout, redirects handed back, bearer token.
    QNetworkRequest request(const QString& path) const;
    // Records a failure of one resource: its state, the notice and `failed`.
    void report(const QString& id, const QString& message);

    void startSync();
    void syncPage(int offset, qint64 revision);
    void pageFinished(QNetworkReply* reply, int offset);
    void endSync(const QString& notice);
    void saveCatalog();
    void load();
    void indexCatalog();

    // The state map of a download that starts: busy, with the given progress.
    void startBusy(const QString& id, const QVariant& progress);
    void manifestFinished(QNetworkReply* reply, const QString& id, const QJsonObject& target, const QString& token);
    void acceptManifest(const QJsonObject& manifest, const QString& id, const QJsonObject& target);
    // The blob cache: each file queued once by digest, at most two transfers at a time.
    void fetchFile(const QString& id, const QJsonObject& entry, const QString& version);
    void pump();
    void startTransfer(const Transfer& transfer);
    void hashPart(const Transfer& transfer, const QString& part);
    void hashed(const Transfer& transfer, const QString& part, bool ok);
    // Also reports message for every other downloading resource whose manifest lists the digest.
    void reportTransfer(const Transfer& transfer, const QString& message);
    // Starts placing a downloading resource whose payload blobs are all present.
    void finishDownload(const QString& id);
    void placed(const QString& id, const QString& placingRoot, const QString& error, const QJsonObject& manifest);
    // Runs a worker thread, listed in workerThreads while it runs; finished runs in the GUI thread.
    void startWorker(QThread* thread, const std::function<void()>& finished = {});

    QNetworkAccessManager m_network;
    resources::CatalogIndex m_index; // itemsById and itemsByKind
    QJsonArray m_catalogItems;
    QJsonArray m_pageBuffer;
    QHash<QString, QJsonObject> m_selectedManifests;
    QHash<QString, QVariantMap> m_resourceStates;
    QSet<QString> m_favoriteIds;
    QSet<QString> m_downloadingIds;
    QSet<QString> m_queuedBlobs;
    QList<Transfer> m_transferQueue;
    QString m_catalogEtag;
    QString m_pendingEtag;
    QString m_notice;
    int m_revision = 0;
    int m_runningTransfers = 0;
    bool m_syncing = false;
    quint64 m_favoriteGeneration = 0;
    QSet<QThread*> m_workerThreads;
    QHash<QString, QJsonObject> m_manifestsByKey;
    QJsonObject m_selectedVersions;
    QElapsedTimer m_progressClock;
    QSet<QString> m_syncedPages;
    QSet<QString> m_finishingIds;
};

} // namespace tesk
