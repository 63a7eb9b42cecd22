/*
 * Runs ResourceClient end to end against a scriptable HTTP server and a cache on disk, then tries
 * the blob verifying and placing functions on their own. A typical test writes a catalogue into
 * the cache, registers replies for a manifest and its files, constructs a client, starts a
 * download and lets events run until ready or failed arrives. It then compares the message, the
 * recorded requests and the files left in the cache. The catalogue, environment and replies must
 * therefore be in place before the client uses them. A second fixture adds an account server and a
 * fresh Account singleton for tests that need a sign-in.
 */
#include "AccountTestSupport.h"
#include "FakeHttpServer.h"
#include "ResourceTestSupport.h"
#include "ScopedEnvironment.h"
#include "SmallDisk.h"
#include "app/Preferences.h"
#include "services/Account.h"
#include "services/ResourceClient.h"
#include "services/resources/BlobFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::item;
using test::waitUntil;

// Expected texts are compared whole with the second argument of failed and with the state's error
// value, so a change of wording in the client has to be repeated here.
const QString interrupted = QStringLiteral("资源下载中断，可重试继续下载");
const QString mismatch = QStringLiteral("资源校验失败，请重新下载");
const QString invalidManifest = QStringLiteral("资源清单无效");

// Gives repeatable bytes with a period of 23: seed 'a' runs to 'w' at index 22 and starts again
// with 'a' at index 23. Another size or a neighbouring seed gives other bytes and so another
// digest, which tests rely on to get separate blobs.
QByteArray content(int size, char seed = 'a')
{
    // Leaving the buffer uninitialised is fine only because the loop writes each index before the
    // array is read.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 23);
    return bytes;
}

// Puts id and version in unescaped, which suits the plain values used here: s1 and 1.0 give
// /v1/resources/s1/versions/1.0/manifest.
QString manifestPath(const QString& id, const QString& version)
{
    return QStringLiteral("/v1/resources/%1/versions/%2/manifest").arg(id, version);
}

// A file as the service serves it: a range request ("bytes=N-") is answered 206 from N on.
FakeHttpServer::Handler servedFile(const QByteArray& bytes)
{
    // The handler keeps its own copy of the bytes, so it can be called after the caller's array is
    // gone.
    return [bytes](const FakeHttpServer::Request& request) {
        const QByteArray range = request.header("Range");
        // Only an open-ended range counts. A missing header or a form such as bytes=0-99 gets the
        // whole file.
        if (!range.startsWith("bytes=") || !range.endsWith('-'))
            return FakeHttpServer::Reply::bytes(bytes);
        // Cuts off the 6 characters of the prefix and the final dash: "bytes=300-" is 10 long, so
        // 3 characters from index 6 remain, giving 300.
        const qint64 from = range.mid(6, range.size() - 7).toLongLong();
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::bytes(bytes.mid(from), 206);
        // The end of the range is inclusive, hence the minus one: from 300 in a file of 1000 bytes
        // the header reads bytes 300-999/1000.
        reply.headers.append({"Content-Range",
            "bytes " + QByteArray::number(from) + '-' + QByteArray::number(bytes.size() - 1) + '/'
                + QByteArray::number(bytes.size())});
        return reply;
    };
}

// Every test talks to a fake resource service through TESK_SERVICE_URL and keeps its cache in
// the test's own cache home.
class ResourceDownloadTest : public ::testing::Test {
protected:
    // The server has to run before its URL can be put into the environment, and both come before a
    // test constructs its client.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        serviceUrl = std::make_unique<test::ScopedEnvironment>("TESK_SERVICE_URL", server.url().toString().toUtf8());
        // Read once per test. A test that moves the cache must assign root again if the path
        // helpers are to follow.
        root = Preferences::cacheRoot() + QStringLiteral("/Resources");
    }

    // Starts the cache afresh with a catalogue of these items.
    void freshCache(const QJsonArray& items)
    {
        // Removes blobs, parts, manifests and the selection together, so one row of a table cannot
        // pass or fail on files left by the row before.
        QDir(root).removeRecursively();
        storeCatalog(items);
    }

    // Writes the catalogue file directly instead of letting a client fetch it. Tests do this
    // before constructing the client, which then knows the items without a catalogue request.
    void storeCatalog(const QJsonArray& items)
    {
        test::writeFile(root + QStringLiteral("/catalog.json"),
            test::compactJson(QJsonObject{{QStringLiteral("revision"), 1}, {QStringLiteral("items"), items}}));
    }

    // Serves a manifest and, for each file entry given with its bytes, the file.
    void serve(const QJsonObject& manifest, const QHash<QString, QByteArray>& files = {})
    {
        // Id and version come from the manifest itself, so the reply is registered under the
        // version it names. A test that wants the two to disagree has to register the reply by
        // hand.
        const QString id = manifest.value("id").toString();
        const QString version = manifest.value("version").toString();
        // With no files given, just the manifest is answered, and the test registers its own reply
        // for the file. A later registration for the same path takes the place of the earlier one.
        server.on("GET", manifestPath(id, version), FakeHttpServer::Reply::json(test::compactJson(manifest)));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            server.on("GET", resources::urlPath(id, version, it.key()), servedFile(it.value()));
    }

    // Blobs are named by the digest of the expected bytes alone, so equal content in two resources
    // means one blob. The same path with .part added holds an unfinished transfer.
    QString blobOf(const QByteArray& bytes) const { return root + QStringLiteral("/blobs/") + test::digestOf(bytes); }
    // This is a path on the server, not a place on disk.
    QString filePath(const QString& id, const QString& version, const QString& path) const
    {
        return resources::urlPath(id, version, path);
    }

    // Runs a download to its end; the message of a failure, else empty.
    static QString downloadAndWait(ResourceClient& client, const QString& id, const QString& version = {})
    {
        // Both spies must exist before download is called, because a complete copy emits ready
        // before that call returns.
        QSignalSpy ready(&client, &ResourceClient::ready);
        QSignalSpy failed(&client, &ResourceClient::failed);
        client.download(id, version);
        // An ASSERT cannot be used in a function that returns a value. On a timeout the result is
        // the empty string, as for success, but this check has already failed the test by then.
        EXPECT_TRUE(waitUntil([&] { return !ready.isEmpty() || !failed.isEmpty(); })) << qPrintable(id);
        return failed.isEmpty() ? QString() : failed.at(0).at(1).toString();
    }

    // Declared before the environment override, so it is destroyed after it.
    FakeHttpServer server;
    // Held by pointer because the value to set is known only once the server has started.
    std::unique_ptr<test::ScopedEnvironment> serviceUrl;
    QString root;
    // What most tests download: the sticker s1 at 1.0 with one file of 1000 bytes.
    const QByteArray payload = content(1000);
    // Built from payload, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const QJsonObject m = test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        {test::fileEntry(QStringLiteral("a.png"), payload)});
    // The server path of that one file, used both to register replies and to look up requests.
    const QString file = resources::urlPath(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("a.png"));
};

// Follows one resource from request to selection with a first client, then lets a second client
// start from nothing but the files the first one left.
TEST_F(ResourceDownloadTest, ADownloadIsVerifiedPlacedSelectedAndThenReadyAtOnce)
{
    const QByteArray art = content(5000);
    const QByteArray thumb = content(300, 'k');
    storeCatalog({item("s1", "sticker", "1.0")});
    // Hides the fixture's manifest of the same name. The upper-case extension in a subfolder shows
    // that a placed file keeps neither its path nor its spelling, only a lower-case extension
    // after the digest.
    const QJsonObject m = test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        {test::fileEntry(QStringLiteral("art/Main.PNG"), art),
            test::fileEntry(QStringLiteral("t.jpg"), thumb, QStringLiteral("thumbnail"))});
    serve(m, {{QStringLiteral("art/Main.PNG"), art}, {QStringLiteral("t.jpg"), thumb}});
    {
        ResourceClient client;
        QSignalSpy downloaded(&client, &ResourceClient::downloaded);
        QSignalSpy ready(&client, &ResourceClient::ready);
        client.download(QStringLiteral("s1"));
        // Read with no event handled since the call, so busy and a progress of 0 must be set by
        // download itself and not by the first reply.
        const QVariantMap busy = client.state(QStringLiteral("s1"));
        EXPECT_TRUE(busy.value(QStringLiteral("busy")).toBool());
        EXPECT_EQ(busy.value(QStringLiteral("progress")), QVariant(0));
        ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); }));
        // Two files were fetched, yet the signal comes once: it announces the resource, not a
        // file.
        EXPECT_EQ(downloaded.count(), 1);
        EXPECT_EQ(ready.at(0).at(0).toString(), QStringLiteral("s1"));

        const QString placed = client.localFile(QStringLiteral("s1"), QStringLiteral("art/Main.PNG"));
        EXPECT_EQ(placed, root + QStringLiteral("/files/sticker/") + test::digestOf(art) + QStringLiteral(".png"));
        EXPECT_EQ(test::readFile(placed), art);
        // Placed as a hard link to the verified blob.
        EXPECT_TRUE(std::filesystem::equivalent(resources::nativePath(placed), resources::nativePath(blobOf(art))));
        EXPECT_EQ(test::readFile(blobOf(thumb)), thumb);
        // The part must be gone once its bytes have become the blob, or a later try would find
        // something to resume.
        EXPECT_FALSE(QFileInfo::exists(blobOf(art) + QStringLiteral(".part")));
        const QVariantMap state = client.state(QStringLiteral("s1"));
        EXPECT_FALSE(state.value(QStringLiteral("busy")).toBool());
        // Progress is a fraction, so 1 means complete, not one file or one percent.
        EXPECT_EQ(state.value(QStringLiteral("progress")), QVariant(1));
        EXPECT_TRUE(state.value(QStringLiteral("ready")).toBool());
        // The selection on disk maps an id to a version. It is what lets the next client know
        // which copy to use.
        EXPECT_EQ(test::parsed(test::readFile(root + QStringLiteral("/selected.json"))).value("s1").toString(),
            QStringLiteral("1.0"));
        EXPECT_EQ(test::parsed(test::readFile(root + QStringLiteral("/manifests/s1-1.0.json"))), m);
        EXPECT_EQ(server.requestsTo(filePath("s1", "1.0", "art/Main.PNG")).size(), 1);
    }

    // The next client finds the complete copy: ready before download returns, nothing asked.
    server.clearRequests();
    // Constructed only after the first client is destroyed at the end of the block above, so
    // nothing held in memory can help it.
    ResourceClient later;
    QSignalSpy ready(&later, &ResourceClient::ready);
    later.download(QStringLiteral("s1"));
    EXPECT_EQ(ready.count(), 1);
    // Nothing signals that a request was not sent, so the test gives a stray one time to arrive
    // before it looks.
    test::settle(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

// A connection that breaks leaves the part; the next download asks for the rest by range, and
// whether the service answers 206 (rest appended) or 200 (part rewritten), the file is whole.
TEST_F(ResourceDownloadTest, AnInterruptedTransferIsResumedByRange)
{
    // The cache is rebuilt for each pass. Otherwise the second would find the finished blob of the
    // first and transfer nothing.
    for (const bool honoursRange : {true, false}) {
        SCOPED_TRACE(honoursRange ? "206" : "200");
        freshCache({item("s1", "sticker", "1.0")});
        server.clearRequests();
        serve(m);
        FakeHttpServer::Reply broken = FakeHttpServer::Reply::bytes(payload);
        // The connection is dropped after 300 of the 1000 bytes, which fixes both the size of the
        // part and the range expected later.
        broken.closeAfterBytes = 300;
        server.on("GET", file, broken);
        ResourceClient client;
        EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), interrupted);
        // Compares the content and not just the length: the range request is right only if the
        // part is an exact beginning of the file.
        EXPECT_EQ(test::readFile(blobOf(payload) + QStringLiteral(".part")), payload.left(300));

        if (honoursRange)
            server.on("GET", file, servedFile(payload));
        else
            server.on("GET", file, FakeHttpServer::Reply::bytes(payload));
        // The same client tries again, so this also shows that a failure does not block a later
        // download of the same id.
        EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QString());
        const QList<FakeHttpServer::Request> requests = server.requestsTo(file);
        ASSERT_EQ(requests.size(), 2);
        // The first try had no part to continue, so it must ask for the whole file. The key is
        // given in lower case here, unlike in the calls of header.
        EXPECT_FALSE(requests.at(0).headers.contains("range"));
        EXPECT_EQ(requests.at(1).header("Range"), QByteArrayLiteral("bytes=300-"));
        EXPECT_EQ(test::readFile(blobOf(payload)), payload);
        // The second try read the manifest back from its file.
        EXPECT_EQ(server.requestsTo(manifestPath("s1", "1.0")).size(), 1);
    }
}

// A part longer than the file is dropped and the file asked whole; a part of the full size is
// hashed at once without a request (asking for the range after its end would be refused).
TEST_F(ResourceDownloadTest, PartsOfTheWrongOrTheFullSize)
{
    struct Row {
        const char* name;
        QByteArray part;
        int fileRequests;
    };
    // The file has 1000 bytes. A part of 1200 cannot be its beginning, so one whole request
    // follows; a part of exactly 1000 needs no more bytes, so none follows.
    const Row rows[] = {
        {"longerThanTheFile", content(1200, 'x'), 1},
        {"fullSize", payload, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshCache({item("s1", "sticker", "1.0")});
        server.clearRequests();
        serve(m, {{QStringLiteral("a.png"), payload}});
        // The name of the part comes from the digest of the wanted file, whatever the part itself
        // contains. That is how the client comes to find even a wrong one.
        test::writeFile(blobOf(payload) + QStringLiteral(".part"), row.part);
        ResourceClient client;
        EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QString());
        const QList<FakeHttpServer::Request> requests = server.requestsTo(file);
        ASSERT_EQ(requests.size(), row.fileRequests);
        // The row of full size expects no request, and taking the first element of an empty list
        // is not allowed.
        if (!requests.isEmpty()) {
            EXPECT_FALSE(requests.at(0).headers.contains("range"));
        }
        EXPECT_EQ(test::readFile(blobOf(payload)), payload);
        EXPECT_FALSE(QFileInfo::exists(blobOf(payload) + QStringLiteral(".part")));
    }
}

// Failed transfers: what the user is told and what is left of the part.
TEST_F(ResourceDownloadTest, FailedTransfers)
{
    struct Row {
        const char* name;
        FakeHttpServer::Reply reply;
        QString message;
    };
    // Sends more than the entry holds and then nothing: only cutting it off ends the transfer.
    FakeHttpServer::Reply tooLong = FakeHttpServer::Reply::bytes(payload + content(1 << 20));
    // Of 1049576 bytes, 65536 are sent, far beyond the 1000 of the entry. The surplus is seen
    // while the connection is still open.
    tooLong.stallAfterBytes = 64 * 1024;
    // The message depends on what came. Bytes that cannot be the file give the mismatch text,
    // while a refusal such as 404 gives the text that offers a retry, even though the part is
    // dropped in that case too.
    const Row rows[] = {
        {"otherBytesOfTheSameSize", FakeHttpServer::Reply::bytes(content(1000, 'q')), mismatch},
        {"notFoundDeletesThePart", FakeHttpServer::Reply::json("{}", 404), interrupted},
        {"aBodyLongerThanTheEntryIsCutOff", tooLong, mismatch},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshCache({item("s1", "sticker", "1.0")});
        server.clearRequests();
        serve(m);
        // Registered after serve, which was given no file and so left this path without an answer.
        server.on("GET", file, row.reply);
        // A part of a broken earlier try, which none of these answers can continue.
        test::writeFile(blobOf(payload) + QStringLiteral(".part"), payload.left(100));
        ResourceClient client;
        EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), row.message);
        EXPECT_FALSE(QFileInfo::exists(blobOf(payload) + QStringLiteral(".part")));
        EXPECT_FALSE(QFileInfo::exists(blobOf(payload)));
        // The message must outlast the signal: it stays readable in the resource's state and in
        // the client's notice, while busy goes back to false.
        const QVariantMap state = client.state(QStringLiteral("s1"));
        EXPECT_FALSE(state.value(QStringLiteral("busy")).toBool());
        EXPECT_EQ(state.value(QStringLiteral("error")).toString(), row.message);
        EXPECT_FALSE(state.value(QStringLiteral("ready")).toBool());
        EXPECT_EQ(client.notice(), row.message);
    }
}

// The two manifests name the same content under different ids, kinds and file names, so they meet
// only in the digest of the blob.
TEST_F(ResourceDownloadTest, TwoResourcesSharingABlobFetchItOnceAndBothFinish)
{
    const QByteArray shared = content(2000);
    storeCatalog({item("a", "sticker"), item("b", "video")});
    const QJsonObject a = test::manifest(
        QStringLiteral("a"), QStringLiteral("1.0"), QStringLiteral("sticker"), {test::fileEntry("x.png", shared)});
    const QJsonObject b = test::manifest(
        QStringLiteral("b"), QStringLiteral("1.0"), QStringLiteral("video"), {test::fileEntry("y.mp4", shared)});
    serve(a, {{QStringLiteral("x.png"), shared}});
    serve(b, {{QStringLiteral("y.mp4"), shared}});
    ResourceClient client;
    QSignalSpy ready(&client, &ResourceClient::ready);
    client.download(QStringLiteral("a"));
    // Started before any event is handled, so both downloads are under way together. Had the first
    // finished earlier, the blob on disk alone would explain the single request.
    client.download(QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return ready.count() == 2; }));
    // Adds up the requests to both paths, because either resource may be the one that fetches the
    // shared blob.
    EXPECT_EQ(server.requestsTo(filePath("a", "1.0", "x.png")).size()
            + server.requestsTo(filePath("b", "1.0", "y.mp4")).size(),
        1);
    // One transfer still has to end in a placed file for both resources, each found under its own
    // id and path.
    EXPECT_EQ(test::readFile(client.localFile(QStringLiteral("a"), QStringLiteral("x.png"))), shared);
    EXPECT_EQ(test::readFile(client.localFile(QStringLiteral("b"), QStringLiteral("y.mp4"))), shared);
}

// Two transfers run at a time; the third starts only once one of them has been verified.
TEST_F(ResourceDownloadTest, TwoTransfersRunAndTheThirdWaits)
{
    // Different seeds and sizes give three digests; equal content would share a blob and need
    // fewer transfers.
    const QByteArray first = content(700, 'a');
    const QByteArray second = content(800, 'b');
    const QByteArray third = content(900, 'c');
    storeCatalog({item("s1", "sticker")});
    serve(test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
              {test::fileEntry("1.png", first), test::fileEntry("2.png", second), test::fileEntry("3.png", third)}),
        {{QStringLiteral("2.png"), second}});
    // This reply never comes, so 1.png holds its slot to the end. The slot for 3.png can then come
    // only from 2.png.
    FakeHttpServer::Reply hang;
    hang.hang = true;
    server.on("GET", filePath("s1", "1.0", "1.png"), hang);
    bool secondVerifiedFirst = false;
    QStringList order;
    // The handler runs when the request arrives, which is the moment to see whether the second
    // blob was already in place. It refers to locals of the test; the client is declared after
    // them and so is destroyed first.
    server.on("GET", filePath("s1", "1.0", "3.png"), [&](const FakeHttpServer::Request&) {
        secondVerifiedFirst = QFileInfo::exists(blobOf(second));
        return FakeHttpServer::Reply::bytes(third);
    });
    // Records only the last piece of each path, so /v1/resources/s1/versions/1.0/manifest is noted
    // as manifest.
    QObject::connect(&server, &FakeHttpServer::requestReceived, &server,
        [&] { order.append(server.requests().constLast().path.section(QLatin1Char('/'), -1)); });
    ResourceClient client;
    client.download(QStringLiteral("s1"));
    // Waits for the blob and not for ready, because the resource cannot finish while 1.png hangs.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(blobOf(third)); }));
    EXPECT_TRUE(secondVerifiedFirst);
    EXPECT_EQ(order, QStringList({"manifest", "1.png", "2.png", "3.png"}));
    EXPECT_TRUE(client.state(QStringLiteral("s1")).value(QStringLiteral("busy")).toBool())
        << "the first file still runs";
}

// Two slow senders take both slots, so the third file can arrive only if at least one of them is
// given up.
TEST_F(ResourceDownloadTest, TrickleSendersAreGivenUpAndFreeTheirSlots)
{
    const QByteArray first = content(700, 'a');
    const QByteArray second = content(800, 'b');
    const QByteArray third = content(900, 'c');
    storeCatalog({item("s1", "sticker")});
    serve(test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
              {test::fileEntry("1.png", first), test::fileEntry("2.png", second), test::fileEntry("3.png", third)}),
        {{QStringLiteral("3.png"), third}});
    // A byte now and then: never 30 s without data, so only a minimum rate ends them.
    for (const auto& [name, bytes] : {std::pair{"1.png", first}, std::pair{"2.png", second}}) {
        // With a byte every 50 ms, about 6 arrive in 300 ms, while 700 bytes would take some 35
        // seconds.
        FakeHttpServer::Reply drip;
        drip.streamBytes = bytes.size();
        drip.dripMs = 50;
        server.on("GET", filePath("s1", "1.0", QString::fromLatin1(name)), drip);
    }
    ResourceClient client;
    // Set before the download starts, with values small enough for the slow senders to be dropped
    // quickly in a test.
    client.setTransferLimits(TransferLimits::upTo(0).atLeast(64, 300));
    QSignalSpy failed(&client, &ResourceClient::failed);
    client.download(QStringLiteral("s1"));
    // The failure of one file does not drop the files of the same resource that still wait for a
    // slot.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(blobOf(third)); })) << "the third got a slot";
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.constLast().at(1).toString(), interrupted);
    EXPECT_FALSE(QFileInfo::exists(blobOf(first)));
}

// A manifest that comes a byte now and then is held to the rate of every download.
TEST_F(ResourceDownloadTest, AManifestThatTricklesIsGivenUp)
{
    storeCatalog({item("s1", "sticker")});
    FakeHttpServer::Reply drip;
    // At a byte every 50 ms, a megabyte would take more than 14 hours, so the reply cannot end by
    // itself during the test.
    drip.streamBytes = 1 << 20;
    drip.dripMs = 50;
    server.on("GET", manifestPath(QStringLiteral("s1"), QStringLiteral("1.0")), drip);
    ResourceClient client;
    client.setTransferLimits(TransferLimits::upTo(0).atLeast(64, 300));
    // The text differs from that of a broken file transfer, which promises that the download can
    // be continued.
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QStringLiteral("资源下载失败"));
    EXPECT_FALSE(client.state(QStringLiteral("s1")).value(QStringLiteral("busy")).toBool());
}

// A sender just above the minimum rate ends at a deadline scaled by what is left of the file; what
// arrived stays for a resume. The program's own deadline gives the largest file a bounded time.
TEST_F(ResourceDownloadTest, ATransferJustAboveTheMinimumRateEndsAtItsDeadline)
{
    storeCatalog({item("s1", "sticker")});
    serve(m);
    FakeHttpServer::Reply drip;
    // The whole file would take about 20 seconds at one byte every 20 ms, far longer than the
    // deadline set below.
    drip.streamBytes = payload.size();
    drip.dripMs = 20;
    server.on("GET", file, drip);
    ResourceClient client;
    // The limits the client starts with are read before the test replaces them, and are worked out
    // for the largest entry a manifest may have.
    const TransferLimits program = client.transferLimits().forBytes(resources::maxEntrySize);
    EXPECT_GT(program.deadlineMs, 0);
    // The bound is 7200000 ms, two hours. The check above it rules out 0, which would otherwise
    // pass as a small value.
    EXPECT_LE(program.deadlineMs, 2 * 3600 * 1000);
    // About 15 bytes arrive in 300 ms, so the minimum of 1 is met and only the deadline is left to
    // end the transfer.
    client.setTransferLimits(TransferLimits::upTo(0).atLeast(1, 300).scaledDeadline(300, 1 << 20));
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), interrupted);
    const QFileInfo part(blobOf(payload) + QStringLiteral(".part"));
    EXPECT_TRUE(part.exists());
    // Together with the missing blob this shows that the sender was cut off midway and did not
    // just finish in time.
    EXPECT_LT(part.size(), payload.size());
    EXPECT_FALSE(QFileInfo::exists(blobOf(payload)));
}

// A transfer that finds the cache's disk full leaves no part behind to hold the space, whether the
// length was declared beyond the free space or the writes ran out of it.
TEST_F(ResourceDownloadTest, AFullDiskDropsThePart)
{
    // The disk holds 512 KiB and the file needs 1 MiB, so the transfer cannot succeed whatever
    // overhead the file system has.
    test::SmallDisk disk(512 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small disk needs the right to mount";
    // The setting must be written before the cache root is read again in the next step, or the
    // helpers would go on using the former folder.
    QSettings().setValue(QStringLiteral("preferences/cacheDirectory"), disk.path());
    root = Preferences::cacheRoot() + QStringLiteral("/Resources");
    const QByteArray big = content(1 << 20);
    const QJsonObject bigManifest = test::manifest(
        QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"), {test::fileEntry("a.png", big)});
    struct Row {
        const char* name;
        bool declareLength;
    };
    // The rows differ in when the lack of space can be noticed: from the announced length before
    // writing, or only when a write fails.
    const Row rows[] = {{"declaredBeyondTheFreeSpace", true}, {"writesRunOut", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshCache({item("s1", "sticker")});
        serve(bigManifest);
        // A part of an earlier try, which the service continues.
        test::writeFile(blobOf(big) + QStringLiteral(".part"), big.left(100 * 1024));
        // After the part of 102400 bytes, 946176 are still to come. At most 421888 can be free on
        // the disk, so even the resumed rest does not fit.
        FakeHttpServer::Reply resumed = FakeHttpServer::Reply::bytes(big.mid(100 * 1024), 206);
        resumed.declareLength = row.declareLength;
        server.on("GET", file, resumed);
        ResourceClient client;
        EXPECT_EQ(
            downloadAndWait(client, QStringLiteral("s1")), QStringLiteral("媒体缓存所在磁盘空间不足，请清理后重试"));
        EXPECT_FALSE(QFileInfo::exists(blobOf(big) + QStringLiteral(".part")));
        EXPECT_FALSE(QFileInfo::exists(blobOf(big)));
    }
    // QSettings outlives the test, so a value left here would send later tests to a disk that is
    // no longer there.
    QSettings().remove(QStringLiteral("preferences/cacheDirectory"));
}

// A cancel ends a resource's transfers at once and silently, gives their slots to the files
// that wait, and keeps what arrived: the next download resumes it by range.
TEST_F(ResourceDownloadTest, ACancelEndsTheTransfersOfItsResourceAndFreesTheirSlots)
{
    // The trickling sender's bytes are the start of these files, so the resumed file verifies.
    const QByteArray first(700, 'x');
    // The byte is the same as in the first file and only the length differs, 800 against 700. That
    // is enough for another digest and a part of its own.
    const QByteArray second(800, 'x');
    const QByteArray other = content(900, 'c');
    storeCatalog({item("s1", "sticker"), item("s2", "sticker")});
    // Serves the manifest alone. The slow replies for its two files are registered in the loop
    // below.
    serve(test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        {test::fileEntry("1.png", first), test::fileEntry("2.png", second)}));
    serve(test::manifest(QStringLiteral("s2"), QStringLiteral("1.0"), QStringLiteral("sticker"),
              {test::fileEntry("3.png", other)}),
        {{QStringLiteral("3.png"), other}});
    for (const auto& [name, bytes] : {std::pair{"1.png", first}, std::pair{"2.png", second}}) {
        FakeHttpServer::Reply drip;
        drip.streamBytes = bytes.size();
        drip.dripMs = 20;
        server.on("GET", filePath("s1", "1.0", QString::fromLatin1(name)), drip);
    }
    // Counts requests by the end of their path. The leading slash in the name passed keeps it from
    // matching a longer file name with the same ending.
    const auto asked = [this](const QString& name) {
        return std::count_if(server.requests().cbegin(), server.requests().cend(),
            [&name](const FakeHttpServer::Request& request) { return request.path.endsWith(name); });
    };
    const QString firstPart = blobOf(first) + QStringLiteral(".part");
    ResourceClient client;
    QSignalSpy failed(&client, &ResourceClient::failed);
    QSignalSpy ready(&client, &ResourceClient::ready);
    client.download(QStringLiteral("s1"));
    // Makes sure of two things before going on: the second file has been asked for, so both slots
    // are taken, and some bytes of the first are on disk to be resumed.
    ASSERT_TRUE(waitUntil([&] { return asked("/2.png") == 1 && QFileInfo(firstPart).size() > 2; }));
    client.download(QStringLiteral("s2"));
    // A fixed wait, because the point is that nothing happens: 3.png must not be asked for while
    // the slots are held.
    QTest::qWait(200);
    EXPECT_EQ(asked("/3.png"), 0) << "both slots are held by the trickling files";

    client.cancelDownload(QStringLiteral("s1"));
    // Read directly after the call with no event in between, so the cancel must have taken effect
    // before it returned.
    const QVariantMap cancelled = client.state(QStringLiteral("s1"));
    EXPECT_FALSE(cancelled.value(QStringLiteral("busy")).toBool());
    // The key must be absent altogether, because a cancelled download is not shown as a failed
    // one.
    EXPECT_FALSE(cancelled.contains(QStringLiteral("error")));
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); })) << "the waiting file got a slot";
    EXPECT_EQ(ready.at(0).at(0).toString(), QStringLiteral("s2"));
    EXPECT_TRUE(failed.isEmpty()) << "a cancel is no failure";
    // Measured after the cancel, when no more bytes arrive. An earlier value could be smaller than
    // the offset the next download asks for.
    const qint64 kept = QFileInfo(firstPart).size();
    EXPECT_GT(kept, 0) << "what arrived stays for a resume";

    // Replaces the slow replies with ones that honour a range. The kept bytes are all x, like the
    // file, so the joined result has the expected digest.
    serve(test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
              {test::fileEntry("1.png", first), test::fileEntry("2.png", second)}),
        {{QStringLiteral("1.png"), first}, {QStringLiteral("2.png"), second}});
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QString());
    bool resumed = false;
    // Requests of the cancelled try are still in the list, so the loop looks for one with the
    // exact offset: with 40 bytes kept, that is bytes=40-.
    for (const FakeHttpServer::Request& request : server.requests())
        resumed = resumed
            || (request.path.endsWith("/1.png")
                && request.header("Range") == "bytes=" + QByteArray::number(kept) + '-');
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(QFileInfo::exists(blobOf(first)));
    client.cancelDownload(QStringLiteral("s1")); // nothing runs: nothing happens
    EXPECT_TRUE(failed.isEmpty());
}

// Moves the cache while a verified blob is being placed. The download must then fail, and the old
// folder must not get a selection.
TEST_F(ResourceDownloadTest, AChangeOfTheCacheFolderDuringPlacingSelectsNothing)
{
    storeCatalog({item("s1", "sticker")});
    serve(m, {{QStringLiteral("a.png"), payload}});
    QTemporaryDir elsewhere;
    ResourceClient client;
    // The blob's arrival starts the placing step before it is announced.
    QObject::connect(&client, &ResourceClient::resourceStateChanged, &client, [&](const QString&) {
        // Uses the blob's existence to find the moment: the transfer is over and the resource not
        // yet ready. The path helpers still point to the old folder, since root is not assigned
        // again.
        if (QFileInfo::exists(blobOf(payload)))
            QSettings().setValue(QStringLiteral("preferences/cacheDirectory"), elsewhere.path());
    });
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QStringLiteral("缓存目录已更改，请重试"));
    EXPECT_EQ(client.deliveredVersion(QStringLiteral("s1")), QStringLiteral("1.0"))
        << "held in memory as the manifest being downloaded";
    // Looks in the old folder, where the placing began.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/selected.json")));
}

// Manifests are checked before anything of them reaches a path or a request.
TEST_F(ResourceDownloadTest, ManifestsThatAreRefused)
{
    const QByteArray small = content(10);
    // Starts from a valid entry for the 10 small bytes and replaces only path and size. The digest
    // stays that of the small bytes, so a row fails for the value it names.
    const auto entry = [&](const QJsonValue& path, const QJsonValue& size) {
        QJsonObject e = test::fileEntry(QStringLiteral("a.png"), small);
        e.insert(QStringLiteral("path"), path);
        e.insert(QStringLiteral("size"), size);
        return e;
    };
    const auto manifestWith = [](const QJsonArray& files) {
        return test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"), files);
    };
    // The client asks for 1.0 and gets a manifest that calls itself 2.0.
    QJsonObject otherVersion = manifestWith({entry("a.png", 10)});
    otherVersion.insert(QStringLiteral("version"), QStringLiteral("2.0"));
    // The kind becomes the name of a folder under files, so a value with ../ would lead out of it.
    QJsonObject badKind = manifestWith({entry("a.png", 10)});
    badKind.insert(QStringLiteral("kind"), QStringLiteral("../x"));
    // A size of 0 leaves only one possible digest, that of no bytes, and this entry carries
    // another.
    QJsonObject emptyWithOtherDigest = manifestWith({entry("e.png", 0)});
    struct Row {
        const char* name;
        QJsonObject manifest;
    };
    // 536870913 is one byte over 512 MiB. A list holding nothing but thumbnails and previews is
    // refused like an empty one.
    const Row rows[] = {
        {"parentInPath", manifestWith({entry("a/../../b.png", 10)})},
        {"leadingSlash", manifestWith({entry("/etc/b.png", 10)})},
        {"colon", manifestWith({entry("c:b.png", 10)})},
        {"backslash", manifestWith({entry("a\\b.png", 10)})},
        {"negativeSize", manifestWith({entry("a.png", -1)})},
        {"overTheLimit", manifestWith({entry("a.png", 536870913)})},
        {"noFiles", manifestWith({})},
        {"onlyThumbnailsAndPreviews",
            manifestWith({test::fileEntry("t.png", small, "thumbnail"), test::fileEntry("p.mp3", small, "preview")})},
        {"anotherVersion", otherVersion},
        {"badKind", badKind},
        {"emptyEntryWithAnotherDigest", emptyWithOtherDigest},
    };
    // Stored once for the whole table, because a refused manifest is not written to the cache and
    // leaves nothing for the next row to find.
    storeCatalog({item("s1", "sticker")});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        // Registered directly and not through serve, which would put the manifest of the other
        // version under the path for 2.0, where the client does not ask.
        server.on("GET", manifestPath("s1", "1.0"), FakeHttpServer::Reply::json(test::compactJson(row.manifest)));
        ResourceClient client;
        EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), invalidManifest);
        EXPECT_EQ(server.requests().size(), 1) << "no file was asked for";
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/manifests/s1-1.0.json")));
        EXPECT_FALSE(client.state(QStringLiteral("s1")).value(QStringLiteral("ready")).toBool());
    }

    // The limits themselves pass: 512 MiB exactly, an empty path, and an empty file.
    EXPECT_TRUE(resources::acceptableManifest(
        manifestWith({entry("", 536870912)}), QStringLiteral("s1"), QStringLiteral("1.0")));
    // The accepted counterpart of the refused empty entry: the size is 0 again, but with the
    // digest that belongs to it.
    QJsonObject empty = entry("e.png", 0);
    empty.insert(QStringLiteral("sha256"), resources::emptyDigest);
    EXPECT_TRUE(resources::acceptableManifest(
        manifestWith({empty, entry("a.png", 10)}), QStringLiteral("s1"), QStringLiteral("1.0")));
}

TEST_F(ResourceDownloadTest, AnEmptyFileNeedsNoTransfer)
{
    const QByteArray small = content(10);
    // No reply is registered for this file, so the download can succeed only if the client makes
    // it without asking.
    QJsonObject empty = test::fileEntry(QStringLiteral("empty.txt"), {});
    storeCatalog({item("s1", "sticker")});
    serve(test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
              {empty, test::fileEntry("a.png", small)}),
        {{QStringLiteral("a.png"), small}});
    ResourceClient client;
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QString());
    EXPECT_TRUE(server.requestsTo(filePath("s1", "1.0", "empty.txt")).isEmpty());
    const QString placed = client.localFile(QStringLiteral("s1"), QStringLiteral("empty.txt"));
    // Needed before the size is checked, since QFileInfo also reports 0 for a file that does not
    // exist.
    ASSERT_FALSE(placed.isEmpty());
    EXPECT_EQ(QFileInfo(placed).size(), 0);
}

// A pin names the version of one call only; the next call works from the selection again.
TEST_F(ResourceDownloadTest, PinsAreConsumedByEveryCall)
{
    const QByteArray v1 = content(100, 'a');
    const QByteArray v2 = content(200, 'b');
    // The catalogue offers 3.0, for which no reply is registered. A call that wrongly followed the
    // catalogue would fail and not pass unnoticed.
    storeCatalog({item("s1", "sticker", "3.0")});
    const QJsonObject m1 = test::manifest(
        QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"), {test::fileEntry("a.png", v1)});
    const QJsonObject m2 = test::manifest(
        QStringLiteral("s1"), QStringLiteral("2.0"), QStringLiteral("sticker"), {test::fileEntry("a.png", v2)});
    serve(m1, {{QStringLiteral("a.png"), v1}});
    serve(m2, {{QStringLiteral("a.png"), v2}});
    ResourceClient client;
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1"), QStringLiteral("1.0")), QString());
    EXPECT_EQ(client.deliveredVersion(QStringLiteral("s1")), QStringLiteral("1.0"));
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1"), QStringLiteral("2.0")), QString());
    EXPECT_EQ(client.deliveredVersion(QStringLiteral("s1")), QStringLiteral("2.0"));
    EXPECT_EQ(server.requestsTo(manifestPath("s1", "2.0")).size(), 1);
    // Without a pin a sticker stays on its complete selected version, not the catalogue's 3.0.
    server.clearRequests();
    // An empty message alone would also fit a fresh download, so the version and the absence of
    // requests are checked as well.
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QString());
    EXPECT_EQ(client.deliveredVersion(QStringLiteral("s1")), QStringLiteral("2.0"));
    EXPECT_TRUE(server.requests().isEmpty());
    // A pinned version already complete is selected at once.
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1"), QStringLiteral("1.0")), QString());
    // Going back to 1.0 needs no transfer but must still change the selection, in memory and, as
    // checked below, on disk.
    EXPECT_EQ(client.deliveredVersion(QStringLiteral("s1")), QStringLiteral("1.0"));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(test::parsed(test::readFile(root + QStringLiteral("/selected.json"))).value("s1").toString(),
        QStringLiteral("1.0"));
    // A malformed pin is refused, and is gone with that call.
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1"), QStringLiteral("1.0/../x")), invalidManifest);
    // Succeeds from the selected 1.0, which shows that the refused pin neither stayed behind nor
    // damaged the selection.
    EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QString());
}

// A sync brings newer versions of a voice and of a sticker, both complete on disk, and only the
// voice may move to its new version.
TEST_F(ResourceDownloadTest, DownloadedVoicesFollowTheCatalogueAfterASync)
{
    const QByteArray old = content(100, 'a');
    const QByteArray newer = content(120, 'b');
    const QJsonObject m1 = test::manifest(
        QStringLiteral("v1"), QStringLiteral("1.0"), QStringLiteral("voice"), {test::fileEntry("v.onnx", old)});
    const QJsonObject s1 = test::manifest(
        QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"), {test::fileEntry("s.png", old)});
    // Puts both resources on disk as finished downloads. They share one content, and the list of
    // bytes names the files of both so that one call serves either manifest.
    for (const QJsonObject& m : {m1, s1}) {
        test::storeManifest(root, m);
        test::placePayload(root, m, {{QStringLiteral("v.onnx"), old}, {QStringLiteral("s.png"), old}});
    }
    // Without this selection the files on disk would not count as the versions in use.
    test::writeFile(root + QStringLiteral("/selected.json"), R"({"v1":"1.0","s1":"1.0"})");
    storeCatalog({item("v1", "voice", "1.0"), item("s1", "sticker", "1.0")});
    const QJsonObject m2 = test::manifest(
        QStringLiteral("v1"), QStringLiteral("1.1"), QStringLiteral("voice"), {test::fileEntry("v.onnx", newer)});
    serve(m2, {{QStringLiteral("v.onnx"), newer}});
    // The new catalogue has the higher revision, 2 against the stored 1, and offers 1.1 for both.
    // The null offset says that no further page follows.
    server.on("GET", QStringLiteral("/v1/resources/catalog"),
        FakeHttpServer::Reply::json(test::compactJson(
            QJsonObject{{QStringLiteral("items"), QJsonArray{item("v1", "voice", "1.1"), item("s1", "sticker", "1.1")}},
                {QStringLiteral("revision"), 2}, {QStringLiteral("nextOffset"), QJsonValue::Null}})));
    ResourceClient client;
    QSignalSpy ready(&client, &ResourceClient::ready);
    client.sync();
    // The test never calls download, so this ready can come only from a download that the sync
    // started.
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); }));
    EXPECT_EQ(ready.at(0).at(0).toString(), QStringLiteral("v1"));
    EXPECT_EQ(client.deliveredVersion(QStringLiteral("v1")), QStringLiteral("1.1"));
    EXPECT_EQ(client.deliveredVersion(QStringLiteral("s1")), QStringLiteral("1.0"));
    // Checks the request as well as the version, because an attempt to update the sticker would
    // fail here and leave 1.0 in place anyway.
    EXPECT_TRUE(server.requestsTo(manifestPath("s1", "1.1")).isEmpty());
}

TEST_F(ResourceDownloadTest, AThumbnailSharedByCardsRefreshesEachOfThem)
{
    const QByteArray thumb = content(400);
    const QJsonObject file = test::fileEntry(QStringLiteral("t.jpg"), thumb, QStringLiteral("thumbnail"));
    QJsonObject a = item("a", "sticker");
    a.insert(QStringLiteral("thumbnailFile"), file);
    QJsonObject b = item("b", "sticker");
    b.insert(QStringLiteral("thumbnailFile"), file);
    QJsonObject huge = item("h", "sticker");
    QJsonObject hugeFile = file;
    // Needs a digest of its own. With that of the shared thumbnail, the entry could be served from
    // the blob fetched for the other cards.
    hugeFile.insert(QStringLiteral("sha256"), test::digestOf("huge"));
    // This is 1 TiB, which would not fit into 32 bits, hence the qint64.
    hugeFile.insert(QStringLiteral("size"), qint64(1) << 40);
    huge.insert(QStringLiteral("thumbnailFile"), hugeFile);
    storeCatalog({a, b, huge});
    server.on("GET", filePath("a", "1.0", "t.jpg"), servedFile(thumb));
    ResourceClient client;
    QSignalSpy refreshed(&client, &ResourceClient::resourceStateChanged);
    // Asked for first, so a request for the oversized entry would show in the count at the end.
    client.thumbnail(QStringLiteral("h"));
    client.thumbnail(QStringLiteral("a"));
    QStringList ids;
    // The list is built anew from the spy on each poll, so ids are not added twice by repeated
    // looks at the same signals.
    ASSERT_TRUE(waitUntil([&] {
        ids.clear();
        for (const QList<QVariant>& signal : std::as_const(refreshed))
            ids.append(signal.at(0).toString());
        return ids.contains(QStringLiteral("b"));
    }));
    ids.removeDuplicates();
    // Only a was asked for, yet b is told as well because its card shows the same blob. The
    // oversized h is not announced at all.
    EXPECT_EQ(ids, QStringList({"a", "b"}));
    // The thumbnail is shown from the blob itself, without a placed copy.
    EXPECT_EQ(client.state(QStringLiteral("b")).value(QStringLiteral("thumbnail")).toUrl(),
        QUrl::fromLocalFile(blobOf(thumb)));
    // Fetching a thumbnail must not make the card look as if the resource were being downloaded.
    EXPECT_FALSE(client.state(QStringLiteral("b")).value(QStringLiteral("busy")).toBool());
    EXPECT_EQ(server.requests().size(), 1) << "an entry over 512 MiB is never asked for";
}

// The two workers on their own: verification and placing, by link or by copy.
TEST(BlobFiles, VerificationTable)
{
    QTemporaryDir dir;
    const QByteArray bytes = content(3 << 20);
    const QString path = dir.filePath(QStringLiteral("f"));
    test::writeFile(path, bytes);
    QFile::link(path, dir.filePath(QStringLiteral("link")));
    struct Row {
        const char* name;
        QString path;
        qint64 size;
        QString digest;
        bool ok;
    };
    // The missing file is paired with size 0 and the empty digest, so that it cannot be taken for
    // a valid empty file. The link leads to the right bytes and is still refused: the path itself
    // must be the file.
    const Row rows[] = {
        {"matching", path, bytes.size(), test::digestOf(bytes), true},
        {"otherDigest", path, bytes.size(), test::digestOf("x"), false},
        {"otherSize", path, bytes.size() - 1, test::digestOf(bytes), false},
        {"missing", dir.filePath(QStringLiteral("none")), 0, resources::emptyDigest, false},
        {"throughALink", dir.filePath(QStringLiteral("link")), bytes.size(), test::digestOf(bytes), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(resources::verifyFile(row.path, row.size, row.digest), row.ok) << row.name;
}

// Places the same blob first as a copy and then as a link, with a damaged file put in between to
// force the second placing.
TEST(BlobFiles, PlacingByLinkOrByCopy)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray bytes = content(3 << 20);
    test::writeFile(root + QStringLiteral("/blobs/") + test::digestOf(bytes), bytes);
    const QJsonObject m = test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        {test::fileEntry(QStringLiteral("a.PNG"), bytes)});
    const QString target = root + QStringLiteral("/files/sticker/") + test::digestOf(bytes) + QStringLiteral(".png");
    const QString blob = root + QStringLiteral("/blobs/") + test::digestOf(bytes);

    ASSERT_EQ(resources::placePayload(m, root, resources::Placing::CopyOnly), QString());
    EXPECT_EQ(test::readFile(target), bytes);
    // Equal content does not tell a copy from a link, so the test asks whether both names lead to
    // the same file.
    EXPECT_FALSE(std::filesystem::equivalent(resources::nativePath(target), resources::nativePath(blob)));
    // A placed file of the right size stays; one of the wrong size is placed again.
    test::writeFile(target, "short");
    // The 5 bytes of "short" do not match the 3 MiB of the entry, so the file is replaced, this
    // time in the default way. The target was a separate copy when it was overwritten, so the blob
    // kept its bytes.
    ASSERT_EQ(resources::placePayload(m, root), QString());
    EXPECT_TRUE(std::filesystem::equivalent(resources::nativePath(target), resources::nativePath(blob)));
    EXPECT_TRUE(resources::complete(root, m));
    // No temporary file may remain next to the target. The Hidden filter is needed because names
    // that begin with a dot are otherwise left out of the list.
    EXPECT_TRUE(QDir(root + QStringLiteral("/files/sticker"))
                    .entryList(QStringList{QStringLiteral(".tesk-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST(BlobFiles, PlacingNeverLeavesTheCache)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString root = dir.path();
    const QByteArray bytes = content(1000);
    const QJsonObject m = test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        {test::fileEntry(QStringLiteral("a.png"), bytes)});
    EXPECT_EQ(resources::placePayload(m, root), QStringLiteral("无法写入媒体缓存")) << "no blob";
    // A missing blob has to be noticed before any folder is made.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/files")));
    test::writeFile(root + QStringLiteral("/blobs/") + test::digestOf(bytes), bytes);
    QDir().mkpath(root + QStringLiteral("/files"));
    // An ASSERT, because without the link the placing would create an ordinary folder and rightly
    // succeed.
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/files/sticker")));
    EXPECT_EQ(resources::placePayload(m, root), QStringLiteral("无法写入媒体缓存"));
    // The error text alone would not prove that nothing was written through the link.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

// A worker asked to stop gives up between two pieces: the client's destructor waits for one
// piece, never for a whole large file.
TEST(BlobFiles, AStopRequestEndsVerifyingAndCopying)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray bytes = content(4 << 20);
    const QString blob = root + QStringLiteral("/blobs/") + test::digestOf(bytes);
    test::writeFile(blob, bytes);
    const QJsonObject m = test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        {test::fileEntry(QStringLiteral("a.png"), bytes)});
    // Starts as true so that the false expected at the end can come only from verifyFile.
    bool verified = true;
    QString placing;
    QSemaphore asked;
    // QThread::create hands the thread to its caller, so the pointer is what deletes it.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Blocks until the interruption has been requested. Without this the worker might finish
        // its work first, and the result would depend on timing.
        asked.acquire();
        verified = resources::verifyFile(blob, bytes.size(), test::digestOf(bytes));
        placing = resources::placePayload(m, root, resources::Placing::CopyOnly);
    }));
    worker->start();
    // Must follow start, because a request made to a thread that is not running has no effect.
    worker->requestInterruption();
    asked.release();
    // The results are written by the worker and may be read only after it has ended. The wait also
    // keeps it from using the test's locals after they are gone.
    ASSERT_TRUE(worker->wait(30000));
    EXPECT_FALSE(verified);
    // A copy that was stopped has its own text, different from the one for a cache that cannot be
    // written.
    EXPECT_EQ(placing, QStringLiteral("资源复制失败"));
    EXPECT_FALSE(resources::complete(root, m));
}

// Signed in: favourites, and what a refused token ends.
class SignedInDownloadTest : public ResourceDownloadTest {
protected:
    // The order matters: the base set-up gives the resource server whose URL the sign-in passes
    // on, and the account URL and the removal of the old session come before a new Account is
    // made.
    void SetUp() override
    {
        ResourceDownloadTest::SetUp();
        ASSERT_TRUE(accountServer.start());
        accountUrl
            = std::make_unique<test::ScopedEnvironment>("TESK_ACCOUNT_URL", accountServer.url().toString().toUtf8());
        QFile::remove(Account::sessionFile());
        // The next call of instance creates a new object, which then starts without the state of
        // an earlier test. Deleting a null pointer does nothing.
        delete Account::instance();
        signIn(QString::fromLatin1(test::testServiceToken));
        ASSERT_TRUE(Account::instance()->loggedIn());
    }

    // Runs before the fixture's members are destroyed, so the account is gone before its server
    // and the URL override.
    void TearDown() override { delete Account::instance(); }

    // Tests call this again after a logout, or during a request, to begin a new sign-in with a
    // token of their choice.
    void signIn(const QString& serviceToken)
    {
        test::signInForResources(accountServer, server.url().toString() + "/", serviceToken);
    }

    FakeHttpServer accountServer;
    std::unique_ptr<test::ScopedEnvironment> accountUrl;
};

// Walks through the list, a star set, a star removed and a toggle the service refuses, counting
// the entries as it goes.
TEST_F(SignedInDownloadTest, FavouritesAreToggledAndFetched)
{
    storeCatalog({item("a", "sticker"), item("b", "sticker")});
    const QString list = QStringLiteral("/v1/resources/favorites");
    // The ids decide what is starred, while the items bring data for the cards. So x becomes known
    // without being a favourite.
    server.on("GET", list,
        FakeHttpServer::Reply::json(test::compactJson(QJsonObject{{QStringLiteral("ids"), QJsonArray{"a"}},
            {QStringLiteral("items"), QJsonArray{item("a", "sticker"), item("x", "sticker")}}})));
    server.on("POST", QStringLiteral("/v1/resources/b/favorite"), FakeHttpServer::Reply::json("{}"));
    server.on("DELETE", QStringLiteral("/v1/resources/b/favorite"), FakeHttpServer::Reply::json("{}"));
    ResourceClient client;
    QSignalSpy changes(&client, &ResourceClient::catalogChanged);
    client.syncFavorites();
    // The second call comes while the first is still waiting for its answer and must not send
    // another request.
    client.syncFavorites();
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(server.requestsTo(list).size(), 1);
    EXPECT_TRUE(client.state(QStringLiteral("a")).value(QStringLiteral("favorite")).toBool());
    EXPECT_FALSE(client.entry(QStringLiteral("x")).isEmpty()) << "a favourite the catalogue lacked";
    // The two of the catalogue and x make 3. With the favourites filter in the next check only a
    // is left.
    EXPECT_EQ(client.entries(QStringLiteral("sticker")).size(), 3);
    EXPECT_EQ(client.entries(QStringLiteral("sticker"), {}, {}, {}, true).size(), 1);

    // The call is a toggle: b is not starred, so this one sends POST, and the same call further
    // down sends DELETE.
    client.favorite(QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return client.state(QStringLiteral("b")).value("favorite").toBool(); }));
    const FakeHttpServer::Request added = server.requestsTo(QStringLiteral("/v1/resources/b/favorite")).at(0);
    EXPECT_EQ(added.method, QByteArrayLiteral("POST"));
    EXPECT_TRUE(added.body.isEmpty());
    // A POST without a body should not announce a type for it either.
    EXPECT_FALSE(added.headers.contains("content-type"));
    EXPECT_EQ(client.entries(QStringLiteral("sticker"), {}, {}, {}, true).size(), 2);
    client.favorite(QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return !client.state(QStringLiteral("b")).value("favorite").toBool(); }));
    // Both requests go to the same path, so index 0 is the POST from before and index 1 the
    // DELETE.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/resources/b/favorite")).at(1).method, QByteArrayLiteral("DELETE"));

    // A failed toggle says so and leaves the star.
    server.on("POST", QStringLiteral("/v1/resources/b/favorite"), FakeHttpServer::Reply::json("{}", 500));
    // Created just before the failing call, so the first error it records is the one from this
    // toggle.
    QSignalSpy errors(&client, &ResourceClient::error);
    client.favorite(QStringLiteral("b"));
    ASSERT_TRUE(errors.wait());
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("收藏同步失败"));
    EXPECT_FALSE(client.state(QStringLiteral("b")).value("favorite").toBool());
}

// Replies that arrive after a logout belong to the previous user and change nothing.
TEST_F(SignedInDownloadTest, RepliesAfterALogoutAreIgnored)
{
    storeCatalog({item("a", "sticker"), item("b", "sticker")});
    const QString list = QStringLiteral("/v1/resources/favorites");
    ResourceClient client;
    QSignalSpy logouts(Account::instance(), &Account::aboutToLogout);
    // Logs out inside the handler, when the request has reached the server and its answer has not
    // yet left. The reply is thus certain to come after the logout, with no timing involved.
    const auto logoutThen = [](FakeHttpServer::Reply reply) {
        return [reply](const FakeHttpServer::Request&) {
            Account::instance()->logout();
            return reply;
        };
    };
    server.on("POST", QStringLiteral("/v1/resources/b/favorite"), logoutThen(FakeHttpServer::Reply::json("{}")));
    client.favorite(QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return !logouts.isEmpty(); }));
    // Gives the late reply time to arrive and be handled; without it the star would be unset
    // simply because nothing had come yet.
    test::settle(100);
    EXPECT_FALSE(client.state(QStringLiteral("b")).value("favorite").toBool());

    // Signed in again: the list that the new sign-in fetches is answered after another logout.
    server.on("GET", list, logoutThen(FakeHttpServer::Reply::json(R"({"ids":["a"],"items":[]})")));
    signIn(QString::fromLatin1(test::testServiceToken));
    // The spy already holds the logout of the first half, so the second one brings the count to 2.
    ASSERT_TRUE(waitUntil([&] { return logouts.count() >= 2; }));
    test::settle(100);
    // The reply lists a as a favourite, so the star would appear if the client used it.
    EXPECT_FALSE(client.state(QStringLiteral("a")).value("favorite").toBool());

    // Signed out, a toggle sends nothing and asks for a login.
    server.clearRequests();
    QSignalSpy loginRequests(Account::instance(), &Account::loginRequested);
    client.favorite(QStringLiteral("a"));
    // Checked without waiting, so the login must be asked for within the call itself.
    EXPECT_EQ(loginRequests.count(), 1);
    test::settle(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

// A 401 ends the sign-in whose token the request carried, and no newer one.
TEST_F(SignedInDownloadTest, ARefusedTokenEndsOnlyItsOwnSignIn)
{
    storeCatalog({item("s1", "sticker")});
    const QString newer = QStringLiteral("service-second-sign-in");
    // The pass without a new sign-in comes first and ends logged out, which is why the loop signs
    // in again when needed.
    for (const bool signInAgain : {false, true}) {
        SCOPED_TRACE(signInAgain ? "late" : "current");
        if (!Account::instance()->loggedIn())
            signIn(QString::fromLatin1(test::testServiceToken));
        server.on("GET", manifestPath("s1", "1.0"), [&, signInAgain](const FakeHttpServer::Request&) {
            // The newer sign-in happens while the request with the old token is being answered, so
            // the 401 that follows refers to a token no longer in use.
            if (signInAgain)
                signIn(newer);
            return FakeHttpServer::Reply::json(R"({"detail":"令牌已失效"})", 401);
        });
        ResourceClient client;
        // The user sees the detail text of the reply, not the client's general message for a
        // failed download.
        EXPECT_EQ(downloadAndWait(client, QStringLiteral("s1")), QStringLiteral("令牌已失效"));
        // Without a newer sign-in the 401 ends the session, so false is expected. With one, the
        // account must still be logged in, so the loop variable is itself the expected value.
        EXPECT_EQ(Account::instance()->loggedIn(), signInAgain);
        if (signInAgain) {
            EXPECT_EQ(Account::instance()->serviceToken(), newer);
        }
    }
}

} // namespace
} // namespace tesk
