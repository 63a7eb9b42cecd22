#pragma once

// An editor whose resource client talks to a fake service: user imports and downloaded
// resources made by the test, media prepared from their sidecars at once or by probes the test
// answers by hand.
#include "../services/ResourceTestSupport.h"
#include "EditorTestSupport.h"
#include "ScopedEnvironment.h"
#include "app/Preferences.h"
#include "services/MediaProber.h"
#include "services/MediaSidecar.h"
#include "services/ResourceClient.h"
#include "services/resources/UserImports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace tesk::test {

// A probe the test answers by hand.
class HeldProber : public MediaProber {
public:
    HeldProber(QObject* parent, QList<HeldProber*>* started)
        : MediaProber(parent)
        , m_started(started)
    {
    }
    void start(const QString& path, const QString& assetId) override
    {
        this->path = path;
        this->assetId = assetId;
        m_started->append(this);
    }
    void answer(qint64 durationMs, bool audioOnly)
    {
        Asset asset;
        asset.id = assetId;
        asset.path = path;
        asset.durationMs = durationMs;
        asset.hasAudio = true;
        asset.audioOnly = audioOnly;
        asset.width = audioOnly ? 0 : 640;
        asset.height = audioOnly ? 0 : 360;
        asset.frameRate = 25.0;
        emit completed(asset, {});
    }
    void refuse(const QString& message) { emit failed(message); }

    QString path;
    QString assetId;

private:
    QList<HeldProber*>* m_started;
};

// A sidecar beside a media file that the resource client trusts: prepared without a probe.
inline void trustMedia(const QString& path, qint64 durationMs, bool audioOnly, const QString& thumbnail = {})
{
    MediaSidecar sidecar;
    const QFileInfo file(path);
    sidecar.size = file.size();
    sidecar.modified = file.lastModified().toMSecsSinceEpoch();
    sidecar.duration = durationMs;
    sidecar.hasAudio = true;
    sidecar.audioOnly = audioOnly;
    sidecar.width = audioOnly ? 0 : 640;
    sidecar.height = audioOnly ? 0 : 360;
    sidecar.frameRate = 25.0;
    sidecar.thumbnail = thumbnail;
    EXPECT_TRUE(writeMediaSidecar(path, sidecar));
}

inline void writeTrustedMedia(const QString& path, qint64 durationMs, bool audioOnly, const QString& thumbnail = {})
{
    writeFile(path, QByteArrayLiteral("media ") + path.toUtf8());
    trustMedia(path, durationMs, audioOnly, thumbnail);
}

struct ResourceService {
    FakeHttpServer server;
    std::unique_ptr<ScopedEnvironment> serviceUrl;
    QJsonArray imports;
    QList<HeldProber*> started;

    ResourceService()
    {
        EXPECT_TRUE(server.start());
        serviceUrl = std::make_unique<ScopedEnvironment>("TESK_SERVICE_URL", server.url().toString().toUtf8());
    }
    static QString cache() { return Preferences::cacheRoot() + QStringLiteral("/Resources"); }

    // A user import of a kind; `trusted` gives its copy a sidecar. Stored before the editor exists.
    // `copyOf` names real media to copy, for items the test plays.
    QString addImport(
        const QString& id, const QString& kind, qint64 durationMs, bool trusted = true, const QString& copyOf = {})
    {
        const QString path = resources::dataRoot() + QLatin1Char('/') + kind + QLatin1Char('/') + id
            + (kind == QLatin1String("audio") ? QStringLiteral(".wav") : QStringLiteral(".mp4"));
        if (!copyOf.isEmpty()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            EXPECT_TRUE(QFile::copy(copyOf, path));
            trustMedia(path, durationMs, kind == QLatin1String("audio"));
        } else if (trusted)
            writeTrustedMedia(path, durationMs, kind == QLatin1String("audio"));
        else
            writeFile(path, QByteArrayLiteral("media to probe"));
        imports.append(QJsonObject{{"id", id}, {"kind", kind}, {"name", QStringLiteral("Import ") + id}, {"path", path},
            {"unusedCopy", true}});
        writeFile(resources::importsFile(resources::dataRoot()), QJsonDocument(imports).toJson(QJsonDocument::Compact));
        return path;
    }

    // A downloaded catalogue resource of a kind whose payload is `file` with `bytes`.
    QJsonObject storeResource(const QString& id, const QString& kind, const QJsonObject& definition,
        const QHash<QString, QByteArray>& files, const QString& version = QStringLiteral("1.0"),
        const QJsonObject& extra = {})
    {
        // A manifest lists at least one file: a resource without a payload of its own gets a data file.
        QHash<QString, QByteArray> payload = files;
        if (payload.isEmpty())
            payload.insert(QStringLiteral("data.json"), QByteArrayLiteral("{}"));
        QJsonArray entries;
        for (auto it = payload.cbegin(); it != payload.cend(); ++it)
            entries.append(fileEntry(it.key(), it.value()));
        QJsonObject made = manifest(id, version, kind, entries);
        made.insert(QStringLiteral("definition"), definition);
        // One name whatever the interface language.
        const QString name = QStringLiteral("资源 ") + id;
        made.insert(QStringLiteral("name"), QJsonObject{{"zh", name}, {"en", name}});
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            made.insert(it.key(), it.value());
        storeManifest(cache(), made);
        placePayload(cache(), made, payload);
        return made;
    }
    // A catalogue sticker "st" of one picture that the service delivers, its manifest after
    // `manifestDelayMs` and its picture after `fileDelayMs`; its catalogue item, to list.
    QJsonObject serveSticker(const QByteArray& picture, int manifestDelayMs, int fileDelayMs = 0)
    {
        const QJsonObject definition{{"file", "s.png"}};
        QJsonObject made = manifest(QStringLiteral("st"), QStringLiteral("1.0"), QStringLiteral("sticker"),
            {fileEntry(QStringLiteral("s.png"), picture)});
        made.insert(QStringLiteral("definition"), definition);
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::json(compactJson(made));
        reply.delayMs = manifestDelayMs;
        server.on("GET", QStringLiteral("/v1/resources/st/versions/1.0/manifest"), reply);
        FakeHttpServer::Reply file = FakeHttpServer::Reply::bytes(picture);
        file.delayMs = fileDelayMs;
        server.on("GET", stickerFile(), file);
        QJsonObject listed = item(QStringLiteral("st"), QStringLiteral("sticker"));
        listed.insert(QStringLiteral("definition"), definition);
        return listed;
    }
    static QString stickerFile()
    {
        return resources::urlPath(QStringLiteral("st"), QStringLiteral("1.0"), QStringLiteral("s.png"));
    }
    QString payload(const QJsonObject& manifest, const QString& path) const
    {
        for (const QJsonValue& entry : manifest.value(QStringLiteral("files")).toArray()) {
            if (entry.toObject().value(QStringLiteral("path")).toString() == path)
                return resources::payloadPath(cache(), manifest, entry.toObject());
        }
        return {};
    }

    // Hands the editor's client probes that wait for the test.
    void holdProbes(EditorController& editor)
    {
        editor.resourcesObject()->setMediaProber([this](QObject* parent) { return new HeldProber(parent, &started); });
    }
};

} // namespace tesk::test
