/*
 * Follows a media file through ResourceClient: prepareMedia finds the file, downloading it first
 * if needed, takes the result from a sidecar or a probe, and reports through mediaReady or
 * mediaFailed. The state in between is read with media and mediaAsset. Probes are replaced by
 * objects that wait for the test's answer, so a test can stop at any stage and look at the queue.
 * Downloads go to a fake HTTP server that the fixture starts, and the files lie under the data
 * root for imports and the cache for resources.
 */
#include "AccountTestSupport.h"
#include "FakeHttpServer.h"
#include "ResourceTestSupport.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "services/MediaSidecar.h"
#include "services/ResourceClient.h"
#include "services/resources/UserImports.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;
using test::writeFile;

// A probe the test answers by hand; every one made is listed in start order.
class ScriptedProber : public MediaProber {
public:
    // The list belongs to the fixture and must outlive the prober, which appends itself to it on
    // start.
    explicit ScriptedProber(QObject* parent, QList<ScriptedProber*>* started)
        : MediaProber(parent)
        , m_started(started)
    {
    }

    // Notes the request and returns without a signal, so the probe stays open until the test calls
    // answer or refuse.
    void start(const QString& path, const QString& assetId) override
    {
        this->path = path;
        this->assetId = assetId;
        m_started->append(this);
    }

    // The result describes an audio file and leaves width and height at the defaults of Asset,
    // which the sidecar test expects to be 0. The tests look at the client's signals straight
    // after this call, without waiting for an event loop.
    void answer(qint64 durationMs, const QString& thumbnail = {})
    {
        Asset asset;
        asset.id = assetId;
        asset.path = path;
        asset.durationMs = durationMs;
        asset.hasAudio = true;
        asset.audioOnly = true;
        asset.frameRate = 25.0;
        emit completed(asset, thumbnail);
    }
    void refuse(const QString& message) { emit failed(message); }

    QString path;
    QString assetId;

private:
    // Borrowed, not owned; the entries in it are plain pointers as well.
    QList<ScriptedProber*>* m_started;
};

class MediaPreparationTest : public ::testing::Test {
protected:
    // The server has to run before its address can be put into the environment, and both must be
    // done before a test makes a client. That is why clients come from a method and not from a
    // member.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        serviceUrl = std::make_unique<test::ScopedEnvironment>("TESK_SERVICE_URL", server.url().toString().toUtf8());
        root = resources::dataRoot();
        cache = Preferences::cacheRoot() + QStringLiteral("/Resources");
    }

    // A client whose probes the test answers.
    std::unique_ptr<ResourceClient> client()
    {
        auto made = std::make_unique<ResourceClient>();
        // The prober is created with the parent the client hands over, so Qt's object tree deletes
        // it; the pointers in started are good no longer than that parent.
        made->setMediaProber([this](QObject* parent) { return new ScriptedProber(parent, &started); });
        return made;
    }

    // Import entries of the given ids, each with a copy of a few bytes.
    void storeImports(const QStringList& ids, const QString& kind = QStringLiteral("audio"))
    {
        // Each call writes the whole imports file, so a second call replaces the earlier entries
        // instead of adding to them.
        QJsonArray list;
        for (const QString& id : ids) {
            const QString path = copyOf(id);
            writeFile(path, QByteArrayLiteral("media of ") + id.toUtf8());
            list.append(QJsonObject{{"id", id}, {"kind", kind}, {"name", id}, {"path", path}});
        }
        writeFile(resources::importsFile(root), QJsonDocument(list).toJson(QJsonDocument::Compact));
    }
    // The folder and the .wav ending are the same for every kind, stickers included, so the kind
    // in the imports file is what tells them apart.
    QString copyOf(const QString& id) const { return root + QStringLiteral("/audio/") + id + QStringLiteral(".wav"); }

    // A downloaded audio resource in the cache, its payload file a.wav with the given bytes.
    QString storeResource(const QString& id, const QByteArray& bytes)
    {
        // Stores both the manifest and the payload, so the client can prepare this resource
        // without a download. The returned path comes from the same payloadPath function as the
        // cache layout, which lets tests compare it with the path a probe was given.
        const QJsonObject manifest = audioManifest(id, bytes);
        test::storeManifest(cache, manifest);
        test::placePayload(cache, manifest, {{QStringLiteral("a.wav"), bytes}});
        return resources::payloadPath(cache, manifest, manifest.value("files").toArray().at(0).toObject());
    }
    static QJsonObject audioManifest(const QString& id, const QByteArray& bytes)
    {
        QJsonObject manifest = test::manifest(
            id, QStringLiteral("1.0"), QStringLiteral("audio"), {test::fileEntry(QStringLiteral("a.wav"), bytes)});
        // The definition names the file to be used as media, and it matches the single file entry
        // of the manifest.
        manifest.insert(QStringLiteral("definition"), QJsonObject{{"file", "a.wav"}});
        return manifest;
    }

    FakeHttpServer server;
    // Held by pointer because the value is not known until the server has started.
    std::unique_ptr<test::ScopedEnvironment> serviceUrl;
    QString root;
    QString cache;
    // In the order in which the probes started, which is what the queue tests check by index.
    QList<ScriptedProber*> started;
};

TEST_F(MediaPreparationTest, TwoCallsShareOneProbeWhoseResultLandsBesideTheFile)
{
    storeImports({QStringLiteral("i1")});
    auto resources = client();
    QSignalSpy ready(resources.get(), &ResourceClient::mediaReady);
    resources->prepareMedia(QStringLiteral("i1"), true);
    // The second call joins the probe under way. It must start no second one, and the answer below
    // gives one signal for both calls.
    resources->prepareMedia(QStringLiteral("i1"), true);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.at(0)->path, copyOf(QStringLiteral("i1")));
    EXPECT_TRUE(resources->media(QStringLiteral("i1"), true).value("busy").toBool());
    EXPECT_FALSE(resources->media(QStringLiteral("i1"), true).value("ready").toBool());

    started.at(0)->answer(4200, QStringLiteral("/thumbs/i1.png"));
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0), (QVariantList{QStringLiteral("i1"), true}));
    const QVariantMap media = resources->media(QStringLiteral("i1"), true);
    EXPECT_TRUE(media.value("ready").toBool());
    EXPECT_FALSE(media.value("busy").toBool());
    EXPECT_EQ(media.value("path").toString(), copyOf(QStringLiteral("i1")));
    EXPECT_EQ(media.value("duration").toLongLong(), 4200);
    EXPECT_TRUE(media.value("audioOnly").toBool());
    // media gives the thumbnail as a file URL, while the sidecar below stores the plain path.
    EXPECT_EQ(media.value("thumbnail").toUrl(), QUrl::fromLocalFile(QStringLiteral("/thumbs/i1.png")));
    EXPECT_EQ(resources->mediaAsset(QStringLiteral("i1"), true).durationMs, 4200);

    const QFileInfo file(copyOf(QStringLiteral("i1")));
    const QJsonObject sidecar = QJsonDocument::fromJson(test::readFile(mediaSidecarPath(file.filePath()))).object();
    // Size and modification time are those of the media file at this moment; they decide later
    // whether the sidecar still applies. Comparing the whole object also fails on a member that is
    // added or dropped.
    EXPECT_EQ(sidecar,
        (QJsonObject{{"size", file.size()}, {"modified", file.lastModified().toMSecsSinceEpoch()}, {"duration", 4200},
            {"hasAudio", true}, {"audioOnly", true}, {"width", 0}, {"height", 0}, {"frameRate", 25.0},
            {"thumbnail", "/thumbs/i1.png"}}));

    // Prepared once, answered at once: no probe, and the sidecar is not read again.
    QFile::remove(mediaSidecarPath(file.filePath()));
    // With the sidecar gone, the answer can come from neither a file nor a new probe, so it must
    // be held in memory. The signal is still sent again, for the caller who asked this time.
    resources->prepareMedia(QStringLiteral("i1"), true);
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(started.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(mediaSidecarPath(file.filePath())));
}

// Two probes run at once and the others wait. Requests a, b, c, d start a and b; each probe that
// ends, well or badly, lets the next in line start.
TEST_F(MediaPreparationTest, AtMostTwoProbeAndTheRestFollowInRequestOrder)
{
    storeImports({"a", "b", "c", "d"});
    auto resources = client();
    QSignalSpy ready(resources.get(), &ResourceClient::mediaReady);
    QSignalSpy failed(resources.get(), &ResourceClient::mediaFailed);
    for (const char* id : {"a", "b", "c", "d"})
        resources->prepareMedia(QString::fromLatin1(id), true);
    ASSERT_EQ(started.size(), 2);
    // A request that is still waiting its turn already counts as busy.
    EXPECT_TRUE(resources->media(QStringLiteral("d"), true).value("busy").toBool());

    // A failure must free its place just as a success does, or c and d would wait forever.
    started.at(1)->refuse(QStringLiteral("读取素材超时：b"));
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started.at(2)->path, copyOf(QStringLiteral("c")));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0), (QVariantList{QStringLiteral("b"), true, QStringLiteral("读取素材超时：b")}));
    EXPECT_FALSE(resources->media(QStringLiteral("b"), true).value("busy").toBool());

    started.at(0)->answer(1000);
    ASSERT_EQ(started.size(), 4);
    EXPECT_EQ(started.at(3)->path, copyOf(QStringLiteral("d")));
    // Answered out of turn on purpose: starts follow the order of the requests, but mediaReady
    // follows the order in which probes finish, hence a, d, c.
    started.at(3)->answer(3000);
    started.at(2)->answer(2000);
    QStringList order;
    for (const QList<QVariant>& signal : ready)
        order.append(signal.at(0).toString());
    EXPECT_EQ(order, (QStringList{"a", "d", "c"}));
    EXPECT_EQ(resources->mediaAsset(QStringLiteral("c"), true).durationMs, 2000);
}

// A sidecar answers for the file only while size and time agree to the millisecond and it holds
// a duration.
TEST_F(MediaPreparationTest, ASidecarIsReusedOnlyWhileItAgreesWithTheFile)
{
    struct Case {
        const char* name;
        qint64 modifiedShift;
        qint64 duration;
        bool reused;
    };
    // The first case agrees in everything. The second is off by a single millisecond, so a
    // comparison in whole seconds would wrongly accept it. The third agrees with the file but
    // holds the duration 0, which counts as no result and leads to a new probe.
    const Case cases[] = {
        {"agreeing sidecar is reused", 0, 5000, true},
        {"one millisecond later is stale", 1, 5000, false},
        {"zero duration is no result", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointers of the previous round belong to a client that is gone by now, and the count
        // below must start from zero.
        started.clear();
        storeImports({QStringLiteral("i1")});
        const QString path = copyOf(QStringLiteral("i1"));
        // Read after storeImports, which writes the file anew in each round and so may change its
        // time.
        const QFileInfo file(path);
        MediaSidecar sidecar;
        sidecar.size = file.size();
        sidecar.modified = file.lastModified().toMSecsSinceEpoch() + c.modifiedShift;
        sidecar.duration = c.duration;
        sidecar.hasAudio = true;
        sidecar.audioOnly = true;
        // Differs from the 25.0 that a scripted probe reports, so the rate checked below shows
        // where the result came from.
        sidecar.frameRate = 24.0;
        sidecar.thumbnail = QStringLiteral("/t.png");
        ASSERT_TRUE(writeMediaSidecar(path, sidecar));
        auto resources = client();
        QSignalSpy ready(resources.get(), &ResourceClient::mediaReady);
        resources->prepareMedia(QStringLiteral("i1"), true);
        // A reused sidecar is reported during prepareMedia itself; nothing is waited for here. In
        // the stale cases the probe is left open, so no signal is expected.
        EXPECT_EQ(ready.count(), c.reused ? 1 : 0);
        EXPECT_EQ(started.size(), c.reused ? 0 : 1);
        if (c.reused) {
            const Asset asset = resources->mediaAsset(QStringLiteral("i1"), true);
            EXPECT_EQ(asset.durationMs, 5000);
            EXPECT_EQ(asset.frameRate, 24.0);
            EXPECT_EQ(asset.path, path);
            // The test gave the sidecar no id, yet the asset made from it must have one.
            EXPECT_FALSE(asset.id.isEmpty());
        }
    }
}

TEST_F(MediaPreparationTest, MissingFilesFailAndOtherKindsGetNoAnswer)
{
    storeImports({QStringLiteral("i1")});
    // The import entry stays while its file is gone, so the request gets as far as the file and
    // fails there with a message.
    QFile::remove(copyOf(QStringLiteral("i1")));
    auto resources = client();
    QSignalSpy ready(resources.get(), &ResourceClient::mediaReady);
    QSignalSpy failed(resources.get(), &ResourceClient::mediaFailed);
    resources->prepareMedia(QStringLiteral("i1"), true);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(2).toString(), QStringLiteral("素材文件不存在"));
    // The reason leaves in source form in any language: the window words it when it shows
    // it, so a toast read after a switch is in the language of that moment.
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    // English is in force just for the one call. UiLanguage is a shared instance, so the language
    // is set to zh again before the checks, where a failing ASSERT could otherwise leave English
    // behind for later tests.
    language->setLanguage(QStringLiteral("en"));
    resources->prepareMedia(QStringLiteral("i1"), true);
    language->setLanguage(QStringLiteral("zh"));
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(1).at(2).toString(), QStringLiteral("素材文件不存在"));

    storeImports({QStringLiteral("s1")}, QStringLiteral("sticker"));
    // A new client for the new imports file, with its own spy, so the failures counted above do
    // not mix in.
    auto stickers = client();
    QSignalSpy quiet(stickers.get(), &ResourceClient::mediaFailed);
    stickers->prepareMedia(QStringLiteral("s1"), true);
    // An id found nowhere is treated like a kind without media: no failure signal and no probe.
    stickers->prepareMedia(QStringLiteral("unknown"), true);
    EXPECT_TRUE(quiet.isEmpty());
    EXPECT_TRUE(started.isEmpty());

    // Something that was not prepared is described with neutral values: not ready, an empty path
    // and a duration of 0. The frame rate of its asset is 30, not 0.
    const QVariantMap never = stickers->media(QStringLiteral("s1"), true);
    EXPECT_FALSE(never.value("ready").toBool());
    EXPECT_EQ(never.value("path").toString(), QString());
    EXPECT_EQ(never.value("duration").toLongLong(), 0);
    EXPECT_EQ(stickers->mediaAsset(QStringLiteral("s1"), true).frameRate, 30.0);
}

// Results are kept by id together with the import flag. Keyed by id alone, the second request
// would join the first probe and one answer would serve both.
TEST_F(MediaPreparationTest, AnImportAndAResourceOfOneIdAreKeptApart)
{
    storeImports({QStringLiteral("x")});
    const QString payload = storeResource(QStringLiteral("x"), QByteArrayLiteral("RIFF payload"));
    auto resources = client();
    resources->prepareMedia(QStringLiteral("x"), true);
    resources->prepareMedia(QStringLiteral("x"), false);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started.at(1)->path, payload);
    started.at(0)->answer(1111);
    // The import has its answer by now, and the resource of the same id must not be ready because
    // of it.
    EXPECT_FALSE(resources->media(QStringLiteral("x"), false).value("ready").toBool());
    started.at(1)->answer(2222);
    EXPECT_EQ(resources->mediaAsset(QStringLiteral("x"), true).durationMs, 1111);
    EXPECT_EQ(resources->mediaAsset(QStringLiteral("x"), false).durationMs, 2222);
    EXPECT_EQ(resources->media(QStringLiteral("x"), false).value("path").toString(), payload);
    EXPECT_TRUE(resources->media(QStringLiteral("x"), false).value("ready").toBool());
    // The resource's sidecar lies beside its payload in the cache.
    EXPECT_TRUE(QFileInfo::exists(mediaSidecarPath(payload)));
}

TEST_F(MediaPreparationTest, AResourceIsDownloadedFirstThenPrepared)
{
    const QByteArray bytes = QByteArrayLiteral("RIFF downloaded");
    const QJsonObject manifest = audioManifest(QStringLiteral("r1"), bytes);
    // The catalog lists both resources at version 1.0, but the server gets routes for r1 alone,
    // which sets up the failed download of r2.
    test::writeFile(cache + QStringLiteral("/catalog.json"),
        test::compactJson(QJsonObject{{"revision", 1},
            {"items", QJsonArray{test::item("r1", "audio", "1.0"), test::item("r2", "audio", "1.0")}}}));
    // The download takes two requests: the manifest names the file, and the second route delivers
    // its bytes.
    server.on("GET", QStringLiteral("/v1/resources/r1/versions/1.0/manifest"),
        FakeHttpServer::Reply::json(test::compactJson(manifest)));
    server.on("GET", resources::urlPath(QStringLiteral("r1"), QStringLiteral("1.0"), QStringLiteral("a.wav")),
        FakeHttpServer::Reply::bytes(bytes));
    auto resources = client();
    QSignalSpy ready(resources.get(), &ResourceClient::mediaReady);
    QSignalSpy failed(resources.get(), &ResourceClient::mediaFailed);
    QSignalSpy downloadFailed(resources.get(), &ResourceClient::failed);
    // Without the second argument the id means a resource, not an import, as the false in the
    // failure signal below confirms.
    resources->prepareMedia(QStringLiteral("r1"));
    // Busy covers the download too, before any probe exists.
    EXPECT_TRUE(resources->media(QStringLiteral("r1")).value("busy").toBool());
    // The download runs over the network and needs waiting for; from the probe on, everything is
    // again answered by hand.
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }));
    EXPECT_TRUE(started.at(0)->path.startsWith(cache + QStringLiteral("/files/")));
    started.at(0)->answer(900);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_TRUE(resources->media(QStringLiteral("r1")).value("ready").toBool());

    // r2 has no manifest on the service: its download's message is the preparation's.
    resources->prepareMedia(QStringLiteral("r2"));
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    ASSERT_EQ(downloadFailed.count(), 1);
    // The preparation passes on the download's own message, so both signals must carry the same
    // text.
    EXPECT_EQ(failed.at(0), (QVariantList{QStringLiteral("r2"), false, downloadFailed.at(0).at(1).toString()}));
    EXPECT_FALSE(resources->media(QStringLiteral("r2")).value("busy").toBool());
}

// Readiness belongs to a certain payload file, not to the id: once the selected manifest leads to
// another file, the old result no longer counts.
TEST_F(MediaPreparationTest, AReplacedPayloadIsNoLongerReady)
{
    const QString payload = storeResource(QStringLiteral("r1"), QByteArrayLiteral("RIFF one"));
    auto resources = client();
    resources->prepareMedia(QStringLiteral("r1"));
    ASSERT_EQ(started.size(), 1);
    started.at(0)->answer(500);
    ASSERT_TRUE(resources->media(QStringLiteral("r1")).value("ready").toBool());
    // A newer version names another file.
    const QByteArray newer = QByteArrayLiteral("RIFF two");
    // The file keeps the name a.wav; the version and the bytes are what differ from the first
    // payload.
    QJsonObject manifest = test::manifest(QStringLiteral("r1"), QStringLiteral("2.0"), QStringLiteral("audio"),
        {test::fileEntry(QStringLiteral("a.wav"), newer)});
    manifest.insert(QStringLiteral("definition"), QJsonObject{{"file", "a.wav"}});
    // Placed before the manifest is selected, so the next preparation finds the file and goes
    // straight to a probe without a download.
    test::placePayload(cache, manifest, {{QStringLiteral("a.wav"), newer}});
    resources->selectManifest(manifest);
    EXPECT_FALSE(resources->media(QStringLiteral("r1")).value("ready").toBool());
    resources->prepareMedia(QStringLiteral("r1"));
    ASSERT_EQ(started.size(), 2);
    // A second probe alone would not be enough: it must read the new file and not the old payload.
    EXPECT_NE(started.at(1)->path, payload);
}

} // namespace
} // namespace tesk
