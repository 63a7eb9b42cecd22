#pragma once

#include "model/Project.h"
#include "services/MediaProber.h"
#include "services/TransferGuard.h"
#include "services/resources/CatalogIndex.h"
#include "services/resources/CatalogPages.h"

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
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAudioOutput;
class QMediaPlayer;
class QNetworkReply;
class QThread;

namespace tesk {

namespace resources {
class MusicAudition;
}

// The one way to the resource service and the resource cache: the paged catalogue kept in
// catalog.json and its indexes, the manifests of downloaded versions and the selection among
// them, the user's favourites, and the downloads that fill the content-addressed blob cache and
// place each resource's payload files from it. Owned by the editor controller and reached from
// QML as `editor.resources`. Lives in the GUI thread; every request is asynchronous and its reply
// is handled there; hashing and placing run on worker threads that touch only files.
class ResourceClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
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

    // A library item made ready as media: the asset as probed (or as its sidecar tells) and the
    // probe's thumbnail.
    struct PreparedMedia {
        Asset asset;
        QString thumbnailPath;
    };

    explicit ResourceClient(QObject* parent = nullptr);
    // Replies in flight are disconnected and aborted, so none reaches a half-destroyed client.
    ~ResourceClient() override;

    int revision() const { return m_revision; }
    // The notice of the latest failure, in the current interface language.
    QString notice() const;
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
    // Stops a resource's download at the user's word: its queued files leave the queue and its
    // running transfers end at once, each keeping what arrived for the next download to resume,
    // and their slots go to the files that wait. Nothing is reported as failed. A file another
    // download also waits for goes on; a download already placing its files ends as it would.
    Q_INVOKABLE void cancelDownload(const QString& resourceId);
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
    // The manifest of a resource's selected version; empty when none is selected.
    QJsonObject selectedManifest(const QString& resourceId) const { return m_selectedManifests.value(resourceId); }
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

    // Gives media preparation its probes; the editor supplies them, since probing lies above
    // this library. Without a maker every preparation that needs a probe fails.
    void setMediaProber(MediaProberMaker maker) { m_makeProber = std::move(maker); }
    // The rate and deadline every download is held to; tests shorten the window.
    void setTransferLimits(const TransferLimits& limits) { m_transferLimits = limits; }
    const TransferLimits& transferLimits() const { return m_transferLimits; }
    // The pauses of catalogue paging and of a retry after a failed synchronisation.
    void setCatalogPacing(const resources::CatalogPacing& pacing) { m_pacing = pacing; }

    // ---- User imports ----
    // Copies local files of a kind ("audio", "video", "sticker") into the user media folder on a
    // worker thread; the entries arrive in one batch, ending in `importsCompleted` when any came.
    Q_INVOKABLE void importFiles(const QList<QUrl>& paths, const QString& kind);
    // The imports of a kind in import order whose name holds search, ignoring case.
    Q_INVOKABLE QVariantList imports(const QString& kind, const QString& search = {}) const;
    // The first import with that id; empty when none.
    QJsonObject importEntry(const QString& id) const;
    // Marks an import as used by a project, so its copy is never deleted.
    void retainImport(const QString& id);
    // Forgets an import; an unused copy inside the user media folder goes with its sidecar.
    Q_INVOKABLE void removeImport(const QString& id);

    // ---- Media preparation ----
    // Makes a catalogue resource (downloaded first when needed) or a user import (`local`) ready
    // as media; answers `mediaReady` or `mediaFailed`. Items of other kinds get no answer.
    Q_INVOKABLE void prepareMedia(const QString& id, bool local = false);
    // The item's state as media: the resource state with ready, busy, path, duration, audioOnly
    // and the thumbnail of the probe.
    Q_INVOKABLE QVariantMap media(const QString& id, bool local = false) const;
    // The prepared asset; a default asset (frame rate 30) when none is prepared.
    Asset mediaAsset(const QString& id, bool local) const;
    // Starts waiting preparations while fewer than two probes run.
    void pumpMediaQueue();

    // ---- Previews and auditions ----
    // Plays, or stops when it plays, the catalogue preview of an item; downloads the resource or
    // fetches the preview file first when needed.
    Q_INVOKABLE void preview(const QString& id);
    // Ends the catalogue preview, also one still waiting for its download or file.
    Q_INVOKABLE void stopPreview();
    // Starts (true) or ends (false) the hover audition of an item.
    Q_INVOKABLE void previewVoice(const QString& id, bool active);
    void stopAudition();
    bool auditionPlaying() const;

signals:
    void mediaReady(const QString& id, bool local);
    void mediaFailed(const QString& id, bool local, const QString& message);
    void catalogChanged();
    void resourceStateChanged(const QString& id);
    void changed();
    void ready(const QString& id);
    void failed(const QString& id, const QString& message);
    // With every `changed`, and alone after a change of language that rewords the notice.
    void noticeChanged();
    void downloaded(const QString& id);
    void importsCompleted(int count);
    void error(const QString& message);

private:
    // A service request: base URL, 30 s transfer timeout, redirects handed back, bearer token.
    QNetworkRequest request(const QString& path) const;
    // Records a failure of one resource: its state, the notice and `failed`. `source` is the
    // Chinese source text (or a service's own message): it is kept as given and translated
    // whenever it is read, so a later change of language rewords it.
    void report(const QString& id, const QString& source);

    void startSync();
    void syncPage(int offset, qint64 revision);
    void pageFinished(QNetworkReply* reply, int offset);
    // Ends the running synchronisation with a notice (empty: it succeeded), and announces it.
    void endSync(const QString& noticeSource);
    void settleSync(const QString& noticeSource);
    void saveCatalog();
    void load();
    void indexCatalog();
    // Indexes the catalogue again and tells the lists: after anything that changes the catalogue,
    // the favourites or the imports.
    void announceCatalog();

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

    void importsArrived(const QJsonArray& batch);
    void writeImports() const;
    void probeCompleted(const QString& id, bool local, const QString& mediaFile, const Asset& asset,
        const QString& thumbnail, MediaProber* prober);
    void probeFailed(const QString& id, bool local, const QString& message, MediaProber* prober);
    // The file a catalogue resource or an import is prepared from; empty when it names none.
    QString expectedMediaFile(const QString& id, bool local) const;
    // A transfer that verified may be the preview file a catalogue preview waits for.
    void previewFileArrived(const QString& digest);
    QMediaPlayer& previewPlayer();
    QMediaPlayer& auditionPlayer();
    // Whether the ffmpeg in use knows -readrate_initial_burst; asked once per program.
    bool ffmpegKnowsInitialBurst(const QString& program);

    QNetworkAccessManager m_network;
    resources::CatalogIndex m_index; // itemsById and itemsByKind
    QJsonArray m_catalogItems;
    QJsonArray m_pageBuffer;
    // What the running synchronisation has gathered: the items' bytes, the pages, and the short
    // pages in a row that slow it.
    qint64 m_pageBytes = 0;
    int m_pageCount = 0;
    int m_shortRun = 0;
    resources::CatalogPacing m_pacing;
    // The pages that waited for the last failed synchronisation, and when it failed.
    QSet<QString> m_failedPages;
    QElapsedTimer m_failedSync;
    QHash<QString, QJsonObject> m_selectedManifests;
    QHash<QString, QVariantMap> m_resourceStates;
    QSet<QString> m_favoriteIds;
    QSet<QString> m_downloadingIds;
    QSet<QString> m_queuedBlobs;
    QList<Transfer> m_transferQueue;
    QString m_catalogEtag;
    QString m_pendingEtag;
    // The notice as its source text, like each state's "error"; `notice()` and `state()`
    // translate them when read.
    QString m_notice;
    int m_revision = 0;
    int m_runningTransfers = 0;
    // The resource and reply of each running transfer by digest, and the digests whose transfer a
    // cancel ended.
    QHash<QString, std::pair<QString, QNetworkReply*>> m_transferReplies;
    QSet<QString> m_cancelledBlobs;
    // Two minutes, and the bytes to come at 128 KiB/s: half a gibibyte has 70 minutes.
    TransferLimits m_transferLimits = TransferLimits().scaledDeadline(120000, 128 * 1024);
    bool m_syncing = false;
    quint64 m_favoriteGeneration = 0;
    QSet<QThread*> m_workerThreads;
    QHash<QString, QJsonObject> m_manifestsByKey;
    QJsonObject m_selectedVersions;
    QElapsedTimer m_progressClock;
    QSet<QString> m_syncedPages;
    QSet<QString> m_finishingIds;

    QJsonArray m_importList;

    MediaProberMaker m_makeProber;
    QSet<QString> m_awaitingDownload;
    QSet<QString> m_probingMedia;
    QSet<QString> m_queuedMedia;
    QList<std::pair<QString, bool>> m_mediaQueue;
    QHash<QString, PreparedMedia> m_preparedMedia;

    // Made at the first preview or audition; children of the client.
    QMediaPlayer* m_previewPlayer = nullptr;
    QAudioOutput* m_previewOutput = nullptr;
    QMediaPlayer* m_auditionPlayer = nullptr;
    QAudioOutput* m_auditionOutput = nullptr;
    resources::MusicAudition* m_musicAudition = nullptr;
    QString m_auditionId;
    // The catalogue preview waiting for its resource's download, and the one waiting for its
    // preview file; empty when none.
    QString m_downloadPreview;
    QString m_previewPending;
    // The program whose version was asked, and whether it knows the initial burst.
    QString m_versionAskedOf;
    bool m_initialBurst = false;
};

} // namespace tesk
