#pragma once

#include "services/resources/CatalogIndex.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QNetworkReply;
class QThread;

namespace tesk {

// The one way to the resource service and the resource cache: the paged catalogue kept in
// catalog.json and its indexes, the manifests of downloaded versions and the selection among
// them. Owned by the editor controller and reached from QML as `editor.resources`. Lives in
// the GUI thread; every request is asynchronous and its reply is handled there. Downloads are
// not offered yet: every download fails with a notice.
class ResourceClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)

public:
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

    // Fetches a resource; `version` names the version to restore (empty: the newest).
    void download(const QString& resourceId, const QString& version = {});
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

    QNetworkAccessManager m_network;
    resources::CatalogIndex m_index; // itemsById and itemsByKind
    QJsonArray m_catalogItems;
    QJsonArray m_pageBuffer;
    QHash<QString, QJsonObject> m_selectedManifests;
    QHash<QString, QVariantMap> m_resourceStates;
    QSet<QString> m_favoriteIds;
    QSet<QString> m_downloadingIds;
    QString m_catalogEtag;
    QString m_pendingEtag;
    QString m_notice;
    int m_revision = 0;
    bool m_syncing = false;
    QSet<QThread*> m_workerThreads;
    QHash<QString, QJsonObject> m_manifestsByKey;
    QJsonObject m_selectedVersions;
    QSet<QString> m_syncedPages;
};

} // namespace tesk
