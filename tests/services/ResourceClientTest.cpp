/*
 * Runs a real ResourceClient against a local fake HTTP server and checks its requests, its signals
 * and the catalogue file it leaves behind. A test usually stores a catalogue, sets the server's
 * answers, creates the client, starts a synchronisation and waits for it to end before looking at
 * the results. The stored file must be written before the client is made, because the client
 * starts from it. Failure tests compare notice, revision and file bytes to show that the old
 * catalogue survives. The last fixture adds a signed-in account and checks where requests go and
 * which token they carry.
 */
#include "services/ResourceClient.h"
#include "AccountTestSupport.h"
#include "FakeHttpServer.h"
#include "ResourceTestSupport.h"
#include "ScopedEnvironment.h"
#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "services/Account.h"
#include "services/resources/CatalogPages.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::item;
using test::waitUntil;

const QString catalogPath = QStringLiteral("/v1/resources/catalog");
// The client's notice in its source language. Tests compare against it literally, so the wording
// here has to change together with the client's.
const QString unavailable = QStringLiteral("资源目录暂不可用，已保留本地缓存");

// Leaving nextOffset out and passing a JSON null make different bodies: Undefined adds no key,
// while Null writes "nextOffset":null. A client must take both as the end of the chain.
QByteArray page(const QJsonArray& items, const QJsonValue& nextOffset = QJsonValue::Undefined, int revision = 0)
{
    QJsonObject body{{QStringLiteral("items"), items}, {QStringLiteral("revision"), revision}};
    if (!nextOffset.isUndefined())
        body.insert(QStringLiteral("nextOffset"), nextOffset);
    return test::compactJson(body);
}

// The reply is taken by value, so adding the header does not alter the caller's copy.
FakeHttpServer::Reply withEtag(FakeHttpServer::Reply reply, const QByteArray& etag)
{
    reply.headers.append({QByteArrayLiteral("ETag"), etag});
    return reply;
}

// Every client test talks to a fake resource service through TESK_SERVICE_URL (given with two
// trailing slashes) and keeps its cache in the test's own cache home.
class ResourceClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to be running before its address is put into the environment below.
        ASSERT_TRUE(server.start());
        serviceUrl = std::make_unique<test::ScopedEnvironment>(
            "TESK_SERVICE_URL", server.url().toString().toUtf8() + QByteArrayLiteral("//"));
        // The same folder the client uses for its cache, so files written here are what a new
        // client reads.
        root = Preferences::cacheRoot() + QStringLiteral("/Resources");
    }

    // Pages by offset; an offset without a page is answered 404.
    void servePages(const QHash<int, FakeHttpServer::Reply>& pages)
    {
        // The map is captured by value because the handler is called long after this function and
        // the caller's temporary map are gone.
        server.on("GET", catalogPath, [pages](const FakeHttpServer::Request& request) {
            // A request without an offset reads as 0 and gets the first page.
            const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
            return pages.value(offset, FakeHttpServer::Reply::json("{}", 404));
        });
    }

    // The revision is fixed at 3. The failure tests rely on this: a client that still reports 3
    // has taken nothing from the refused pages.
    void storeCatalog(const QJsonArray& items, const QString& etag = {})
    {
        test::writeFile(root + QStringLiteral("/catalog.json"),
            test::compactJson(QJsonObject{
                {QStringLiteral("revision"), 3}, {QStringLiteral("etag"), etag}, {QStringLiteral("items"), items}}));
    }

    // Returns the raw bytes, so comparing before and after also catches a rewrite that changes the
    // text but not its meaning.
    QByteArray storedCatalog() const { return test::readFile(root + QStringLiteral("/catalog.json")); }

    // Waits only for the synchronisation to end. It is true after a failure as well, so a test has
    // to read the notice to learn how it went.
    static bool synced(ResourceClient& client)
    {
        return waitUntil([&client] { return !client.syncing(); });
    }

    FakeHttpServer server;
    // Held by pointer so that it can be created in SetUp, once the server's address is known.
    std::unique_ptr<test::ScopedEnvironment> serviceUrl;
    QString root;
};

TEST_F(ResourceClientTest, TwoPageChainAndItsRequests)
{
    // The old catalogue is empty but has an entity tag, which is enough for the first request to
    // be conditional.
    storeCatalog({}, QStringLiteral("\"old\""));
    // The two pages carry different revisions, 7 and 8, and only the first has an entity tag, so
    // the checks below can tell which page each stored value came from.
    servePages({{0,
                    withEtag(FakeHttpServer::Reply::json(page({item("a", "sticker"), item("b", "video")}, 200, 7)),
                        "\"new\"")},
        {200, FakeHttpServer::Reply::json(page({item("c", "sticker")}, QJsonValue::Null, 8))}});
    ResourceClient client;
    QSignalSpy catalogChanges(&client, &ResourceClient::catalogChanged);
    client.sync();
    EXPECT_TRUE(client.syncing());
    // A second call while one is running must start nothing. If it did, the count of two requests
    // below would be higher.
    client.sync();
    ASSERT_TRUE(synced(client));

    const QList<FakeHttpServer::Request> requests = server.requestsTo(catalogPath);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).query.toString(), QStringLiteral("limit=200&offset=0"));
    EXPECT_EQ(requests.at(0).header("If-None-Match"), QByteArrayLiteral("\"old\""));
    // The revision of the first page goes along with the request for the second, so that both can
    // be answered from the same state of the catalogue.
    EXPECT_EQ(requests.at(1).query.toString(), QStringLiteral("limit=200&offset=200&revision=7"));
    // Only the first request is conditional. A 304 in the middle of a chain would leave the client
    // without that page's items.
    EXPECT_FALSE(requests.at(1).headers.contains("if-none-match"));
    for (const FakeHttpServer::Request& request : requests)
        EXPECT_FALSE(request.headers.contains("authorization")) << "no token is held";

    // The last page's revision is the one kept, 8 rather than 7.
    EXPECT_EQ(client.revision(), 8);
    EXPECT_TRUE(client.notice().isEmpty());
    // Listeners hear of the catalogue once, when the chain is complete, and not once per page.
    EXPECT_EQ(catalogChanges.count(), 1);
    EXPECT_EQ(client.entry(QStringLiteral("c")).value("kind").toString(), QStringLiteral("sticker"));
    EXPECT_EQ(client.entries(QStringLiteral("sticker")).size(), 2);
    const QJsonObject stored = test::parsed(storedCatalog());
    // The tag of the first page is stored with the items of both pages, since it is the first
    // request that will send it next time.
    EXPECT_EQ(stored.value("etag").toString(), QStringLiteral("\"new\""));
    EXPECT_EQ(stored.value("revision").toInt(), 8);
    EXPECT_EQ(stored.value("items").toArray().size(), 3);

    // A later client starts from the stored catalogue and asks with its entity tag; 304 keeps it.
    server.clearRequests();
    ResourceClient later;
    // The item is there before any synchronisation, so it can only come from the file the first
    // client wrote.
    EXPECT_FALSE(later.entry(QStringLiteral("a")).isEmpty());
    server.on("GET", catalogPath, FakeHttpServer::Reply::bytes({}, 304));
    const QByteArray before = storedCatalog();
    later.sync();
    ASSERT_TRUE(synced(later));
    // The requests were cleared before this client was made, so creating it and synchronising it
    // took one request in all.
    ASSERT_EQ(server.requestsTo(catalogPath).size(), 1);
    EXPECT_EQ(server.requestsTo(catalogPath).at(0).header("If-None-Match"), QByteArrayLiteral("\"new\""));
    // After a 304 the file is the same byte for byte.
    EXPECT_EQ(storedCatalog(), before);
    EXPECT_EQ(later.revision(), 8);
}

// A change of language renames what the lists show and search by, and tells them once; the
// client's own state (revision, notice, synchronisation) is not announced.
TEST_F(ResourceClientTest, ALanguageChangeRenamesTheListsAndAnnouncesNothingElse)
{
    // The language object is shared by the whole process, so each language test sets the language
    // it starts from and ends in zh.
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("zh"));
    QJsonObject star = item("s1", "sticker");
    star.insert(QStringLiteral("name"),
        QJsonObject{{QStringLiteral("zh"), QStringLiteral("星星")}, {QStringLiteral("en"), QStringLiteral("Star")}});
    // The sticker carries its names in both languages. The transition is given no name here, yet
    // its title must follow the language too.
    storeCatalog({star, item("transition-crossfade", "transition")}, QStringLiteral("\"t\""));
    ResourceClient client;
    // Reads the title of the first entry of a kind. An empty list gives an empty text instead of
    // an access out of range, so a missing entry shows up as a failed comparison.
    const auto title = [&client](const char* kind) {
        return client.entries(QString::fromLatin1(kind)).value(0).toMap().value(QStringLiteral("title")).toString();
    };
    ASSERT_EQ(title("sticker"), QStringLiteral("星星"));
    ASSERT_EQ(title("transition"), QStringLiteral("叠化"));
    // The spies are attached after the first reads, so they count only what the language switch
    // sends.
    QSignalSpy catalog(&client, &ResourceClient::catalogChanged);
    QSignalSpy changed(&client, &ResourceClient::changed);
    language->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(catalog.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(title("sticker"), QStringLiteral("Star"));
    EXPECT_EQ(title("transition"), QStringLiteral("Crossfade"));
    // The search text is matched against the name in the current language: "Star" finds the
    // sticker in English and nothing once the language is zh again.
    EXPECT_EQ(client.entries(QStringLiteral("sticker"), {}, {}, QStringLiteral("Star")).size(), 1);
    language->setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(title("sticker"), QStringLiteral("星星"));
    EXPECT_TRUE(client.entries(QStringLiteral("sticker"), {}, {}, QStringLiteral("Star")).isEmpty());
}

// The notice and a failed resource's error are kept as their source text and read in the
// current language: a switch rewords them (and announces each once), back and forth; a switch
// with nothing to reword announces no notice and no resource.
TEST_F(ResourceClientTest, ALanguageChangeRewordsTheNoticeAndTheErrors)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("zh"));
    const QString missing = QStringLiteral("资源不存在");
    {
        // This client has neither a notice nor a failed resource. It lives in its own block, so it
        // is gone before the later switches are counted on the second client.
        ResourceClient quiet;
        ASSERT_TRUE(quiet.notice().isEmpty());
        QSignalSpy notice(&quiet, &ResourceClient::noticeChanged);
        QSignalSpy states(&quiet, &ResourceClient::resourceStateChanged);
        language->setLanguage(QStringLiteral("en"));
        EXPECT_EQ(notice.count(), 0);
        EXPECT_EQ(states.count(), 0);
        language->setLanguage(QStringLiteral("zh"));
    }

    // Only "a" is listed, so the download of "b" below fails as an unknown resource.
    storeCatalog({item("a", "sticker")}, QStringLiteral("\"t\""));
    server.on("GET", catalogPath, FakeHttpServer::Reply::json("{}", 500));
    ResourceClient client;
    client.sync();
    ASSERT_TRUE(synced(client));
    ASSERT_EQ(client.notice(), unavailable);
    // The failure is reported during the call, without waiting for the server, and its text takes
    // the place of the catalogue's notice.
    client.download(QStringLiteral("b"));
    ASSERT_EQ(client.notice(), missing);
    const auto error
        = [&client] { return client.state(QStringLiteral("b")).value(QStringLiteral("error")).toString(); };
    ASSERT_EQ(error(), missing);

    QSignalSpy notice(&client, &ResourceClient::noticeChanged);
    QSignalSpy changed(&client, &ResourceClient::changed);
    QSignalSpy states(&client, &ResourceClient::resourceStateChanged);
    language->setLanguage(QStringLiteral("en"));
    const QString english = language->text(missing);
    // Guards the checks that follow: without a translation both texts would be equal and a client
    // that reworded nothing would pass.
    ASSERT_NE(english, missing);
    EXPECT_EQ(client.notice(), english);
    EXPECT_EQ(error(), english);
    EXPECT_EQ(notice.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    // One resource has an error, so one state signal is expected, and it names "b"; the listed "a"
    // has nothing to reword.
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0).at(0).toString(), QStringLiteral("b"));

    language->setLanguage(QStringLiteral("zh"));
    // Going back gives the exact first text, which works because the source form is kept and the
    // translation is made on reading.
    EXPECT_EQ(client.notice(), missing);
    EXPECT_EQ(error(), missing);
    // The spies go on counting: one signal from the switch to English and one from the switch
    // back.
    EXPECT_EQ(notice.count(), 2);
    EXPECT_EQ(states.count(), 2);

    // A later failure of the catalogue in English is stored in its source form as well.
    language->setLanguage(QStringLiteral("en"));
    // The language is already English when this failure happens. Storing the translated text would
    // look right now but could not be turned back into zh below.
    client.sync();
    ASSERT_TRUE(synced(client));
    EXPECT_EQ(client.notice(), language->text(unavailable));
    // Makes sure the English text really differs from the source, so that the comparison before it
    // means something.
    EXPECT_NE(client.notice(), unavailable);
    language->setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(client.notice(), unavailable);
}

TEST_F(ResourceClientTest, ACatalogueWithRetiredVoicesIsFetchedWhole)
{
    // The stored row is a voice of category voices-female. Finding it, the client must not send
    // the stored tag, because a 304 would leave such rows in place for good.
    QJsonObject voice = item("voice-natural-01", "voice", "1");
    voice.insert(QStringLiteral("category"), QStringLiteral("voices-female"));
    storeCatalog({voice}, QStringLiteral("\"t\""));
    server.on("GET", catalogPath, FakeHttpServer::Reply::bytes({}, 304));
    ResourceClient client;
    client.sync();
    ASSERT_TRUE(synced(client));
    ASSERT_EQ(server.requestsTo(catalogPath).size(), 1);
    // The entity tag is on disk, and in the two-page test a stored tag is sent, so its absence
    // here is due to the voice row.
    EXPECT_FALSE(server.requestsTo(catalogPath).at(0).headers.contains("if-none-match"));
}

TEST_F(ResourceClientTest, NotModifiedClearsTheNotice)
{
    storeCatalog({item("a", "sticker")}, QStringLiteral("\"t\""));
    server.on("GET", catalogPath, FakeHttpServer::Reply::json("{}", 500));
    ResourceClient client;
    client.sync();
    ASSERT_TRUE(synced(client));
    EXPECT_EQ(client.notice(), unavailable);
    // Replaces the failing answer; the client lives on with its notice set.
    server.on("GET", catalogPath, FakeHttpServer::Reply::bytes({}, 304));
    // The earlier attempt was a plain sync, so this is the first time the page name is seen and a
    // fetch starts at once.
    client.ensurePageSynced(QStringLiteral("sticker"));
    EXPECT_TRUE(client.syncing());
    ASSERT_TRUE(synced(client));
    // A 304 brings no items but does show that the service is reachable and the cached list is
    // current, so it clears the notice just as a full answer would.
    EXPECT_TRUE(client.notice().isEmpty());
    EXPECT_FALSE(client.entry(QStringLiteral("a")).isEmpty());
}

// A failed page keeps the stored catalogue and says so; nothing is written.
TEST_F(ResourceClientTest, FailedPagesKeepTheCatalogue)
{
    storeCatalog({item("kept", "sticker")}, QStringLiteral("\"t\""));
    struct Row {
        const char* name;
        FakeHttpServer::Reply reply;
    };
    // The redirect has a valid page as its body and points to the same fake server. Taking the
    // body would show item "x", and following the address would be recorded as a request to
    // /elsewhere.
    FakeHttpServer::Reply redirect = FakeHttpServer::Reply::json(page({item("x", "sticker")}), 302);
    redirect.headers.append({"Location", server.url(QStringLiteral("/elsewhere")).toEncoded()});
    // The first row has a correct body under status 500, so the status has to be checked before
    // the body is used. The next two have a good status and a body that is no catalogue page.
    const Row rows[] = {
        {"serverError", FakeHttpServer::Reply::json(page({item("x", "sticker")}), 500)},
        {"noItems", FakeHttpServer::Reply::json(R"({"nextOffset":null})")},
        {"notJson", FakeHttpServer::Reply::bytes("<html>")},
        {"redirectNotFollowed", redirect},
    };
    const QByteArray before = storedCatalog();
    for (const Row& row : rows) {
        server.clearRequests();
        server.on("GET", catalogPath, row.reply);
        // A new client per row reads the same stored file, so a row cannot benefit from what an
        // earlier one left in memory.
        ResourceClient client;
        client.sync();
        ASSERT_TRUE(synced(client)) << row.name;
        EXPECT_EQ(client.notice(), unavailable) << row.name;
        EXPECT_FALSE(client.entry(QStringLiteral("kept")).isEmpty()) << row.name;
        EXPECT_TRUE(client.entry(QStringLiteral("x")).isEmpty()) << row.name;
        // Revision 3 is the stored one; page() would have brought 0.
        EXPECT_EQ(client.revision(), 3) << row.name;
        EXPECT_EQ(storedCatalog(), before) << row.name;
        EXPECT_TRUE(server.requestsTo(QStringLiteral("/elsewhere")).isEmpty()) << row.name;
    }
}

// A next offset that does not move on would chain pages for ever.
TEST_F(ResourceClientTest, ANextOffsetThatDoesNotMoveOnFails)
{
    struct Row {
        const char* name;
        QHash<int, FakeHttpServer::Reply> pages;
        // How many requests are made before the client gives up, counting the one whose answer is
        // refused.
        int requests;
    };
    // Each page has an item, so it is the offset and not an empty list that makes it fail.
    const auto next = [](int offset) { return FakeHttpServer::Reply::json(page({item("a", "sticker")}, offset)); };
    // In the last row offset 0 leads to 200, and the page at 200 points back to 100. That is
    // refused after the second request, and 100 is never asked for.
    const Row rows[] = {
        {"zeroAfterTheFirstPage", {{0, next(0)}}, 1},
        {"repeated", {{0, next(200)}, {200, next(200)}}, 2},
        {"backwards", {{0, next(200)}, {200, next(100)}}, 2},
    };
    for (const Row& row : rows) {
        server.clearRequests();
        servePages(row.pages);
        ResourceClient client;
        client.sync();
        ASSERT_TRUE(synced(client)) << row.name;
        EXPECT_EQ(server.requestsTo(catalogPath).size(), row.requests) << row.name;
        EXPECT_EQ(client.notice(), unavailable) << row.name;
        // In two of the rows the first page was good and contained "a". It is dropped as well,
        // because pages count only when the whole chain has arrived.
        EXPECT_TRUE(client.entry(QStringLiteral("a")).isEmpty()) << row.name;
    }
}

// A catalogue past its caps ends the synchronisation with the reason: the stored catalogue stays
// in use and on disk, and nothing of the refused pages is kept.
TEST_F(ResourceClientTest, ACataloguePastItsCapsKeepsTheStoredOne)
{
    const QString tooLarge = QStringLiteral("资源目录超出容量上限，已保留本地缓存");
    storeCatalog({item("kept", "sticker")}, QStringLiteral("\"t\""));
    // The padding comes on top of the item's other fields, so the item always weighs more than the
    // number of bytes given.
    const auto padded = [](const QString& id, qint64 bytes) {
        QJsonObject big = item(id, "sticker");
        big.insert(QStringLiteral("padding"), QString(bytes, QLatin1Char('x')));
        return big;
    };
    // Items of 60 KiB, each under its own cap, 200 to a page of 12 MB, under the page cap: three
    // such pages pass the total. The service would end after four.
    const auto bigPages = [padded](const FakeHttpServer::Request& request) {
        const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
        QJsonArray items;
        // The padding alone comes to 200 × 61440 = 12288000 bytes a page. Two pages stay under the
        // total and the third passes it, at more than 36 million.
        for (int i = 0; i < 200; ++i)
            items.append(padded(QStringLiteral("big-%1").arg(offset + i), 60 * 1024));
        // Offsets 0, 200 and 400 point onward and 600 ends the chain. The client has to stop on
        // its own after the third page, before the service would end it.
        return FakeHttpServer::Reply::json(page(items, offset < 600 ? QJsonValue(offset + 200) : QJsonValue::Null));
    };
    struct Row {
        const char* name;
        FakeHttpServer::Handler pages;
        int requests;
    };
    // A small, valid item comes before the huge one, which shows that the page is refused as a
    // whole and not just cut at the item that is too large.
    const QJsonArray withAHugeItem{
        item("small", "sticker"), padded(QStringLiteral("huge"), resources::maxCatalogItemBytes)};
    const Row rows[] = {
        {"anItemPastItsCap",
            [&](const FakeHttpServer::Request&) { return FakeHttpServer::Reply::json(page(withAHugeItem)); }, 1},
        {"pagesPastTheTotal", bigPages, 3},
    };
    const QByteArray before = storedCatalog();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        server.on("GET", catalogPath, row.pages);
        ResourceClient client;
        client.sync();
        ASSERT_TRUE(synced(client));
        EXPECT_EQ(server.requestsTo(catalogPath).size(), row.requests);
        // This notice differs from the one for an unreachable service, so the user can tell a
        // refused catalogue from a failed connection.
        EXPECT_EQ(client.notice(), tooLarge);
        EXPECT_FALSE(client.entry(QStringLiteral("kept")).isEmpty());
        EXPECT_TRUE(client.entry(QStringLiteral("small")).isEmpty());
        EXPECT_TRUE(client.entry(QStringLiteral("big-0")).isEmpty());
        EXPECT_EQ(client.revision(), 3);
        EXPECT_EQ(storedCatalog(), before);
    }
}

// A service that pages on by one item at a time gets a bounded number of requests, each after a
// pause once such pages come in a row.
TEST_F(ResourceClientTest, APagerThatMovesOnByOneIsBoundedAndSlowed)
{
    storeCatalog({item("kept", "sticker")}, QStringLiteral("\"t\""));
    // Every page has one item and points one further, so each offset is valid and the chain has no
    // end of its own. Only the page limit can stop it.
    server.on("GET", catalogPath, [](const FakeHttpServer::Request& request) {
        const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
        return FakeHttpServer::Reply::json(page({item(QStringLiteral("i%1").arg(offset), "sticker")}, offset + 1));
    });
    resources::CatalogPacing pacing;
    {
        // The pauses are cut to 1 ms so that the run up to the limit of 20 pages takes little
        // time.
        pacing.shortPageMs = 1;
        pacing.longestPauseMs = 1;
        pacing.maxPages = 20;
        ResourceClient client;
        client.setCatalogPacing(pacing);
        client.sync();
        ASSERT_TRUE(synced(client));
        // These are the requests for offsets 0 to 19. Reaching the limit counts as a failure, so
        // the items already received are dropped and the stored catalogue stays.
        EXPECT_EQ(server.requestsTo(catalogPath).size(), 20);
        EXPECT_EQ(client.notice(), unavailable);
        EXPECT_FALSE(client.entry(QStringLiteral("kept")).isEmpty());
        EXPECT_TRUE(client.entry(QStringLiteral("i0")).isEmpty());
    }
    server.clearRequests();
    pacing.shortPageMs = 60000;
    // Both values are raised, since a pause is held to the longest one and a small limit here
    // would shorten the first pause.
    pacing.longestPauseMs = 60000;
    ResourceClient client;
    // The pacing is set before the synchronisation starts, as the pause after the first page
    // already depends on it.
    client.setCatalogPacing(pacing);
    client.sync();
    ASSERT_TRUE(server.waitForRequests(1));
    // Waits far less than the pause of 60 seconds, yet long enough for a second request to show if
    // the pause were ignored.
    test::settle(300);
    EXPECT_EQ(server.requestsTo(catalogPath).size(), 1) << "the next page waits for its pause";
    // The client still counts as syncing during a pause, so a further sync() would not start a
    // second chain beside it.
    EXPECT_TRUE(client.syncing());
}

// A page whose fetch failed fetches again when it is shown again, once the retry pause has passed
// (so nothing that arrives right beside the failure sets off another); its success clears the
// notice, and a page fetched is not fetched again.
TEST_F(ResourceClientTest, APageShownAgainAfterAFailedFetchFetchesAgain)
{
    server.on("GET", catalogPath, FakeHttpServer::Reply::json("{}", 500));
    resources::CatalogPacing pacing;
    // A minute is much longer than the test runs, so the second call below is certain to fall
    // within the pause.
    pacing.retryPauseMs = 60000;
    ResourceClient client;
    client.setCatalogPacing(pacing);
    client.ensurePageSynced(QStringLiteral("effect"));
    ASSERT_TRUE(synced(client));
    ASSERT_EQ(client.notice(), unavailable);
    // The server would now answer properly, so the refusal below comes from the client's pause and
    // not from another failure.
    servePages({{0, FakeHttpServer::Reply::json(page({item("e1", "effect")}))}});
    client.ensurePageSynced(QStringLiteral("effect"));
    EXPECT_FALSE(client.syncing()) << "not within the retry pause";
    // With no pause left, the very same call is let through.
    pacing.retryPauseMs = 0;
    client.setCatalogPacing(pacing);
    client.ensurePageSynced(QStringLiteral("effect"));
    EXPECT_TRUE(client.syncing());
    ASSERT_TRUE(synced(client));
    EXPECT_TRUE(client.notice().isEmpty());
    EXPECT_FALSE(client.entry(QStringLiteral("e1")).isEmpty());
    client.ensurePageSynced(QStringLiteral("effect"));
    EXPECT_FALSE(client.syncing());
    // One failed fetch and one good one: the call within the pause and the call after the success
    // sent nothing.
    EXPECT_EQ(server.requestsTo(catalogPath).size(), 2);
}

TEST_F(ResourceClientTest, PagesAreSyncedOncePerName)
{
    servePages({{0, FakeHttpServer::Reply::json(page({item("a", "sticker")}))}});
    ResourceClient client;
    // An empty page name starts no fetch.
    client.ensurePageSynced({});
    EXPECT_FALSE(client.syncing());
    client.ensurePageSynced(QStringLiteral("sticker"));
    ASSERT_TRUE(synced(client));
    // The name was fetched with success, so showing the page again sends nothing and the count
    // stays at one.
    client.ensurePageSynced(QStringLiteral("sticker"));
    EXPECT_FALSE(client.syncing());
    EXPECT_EQ(server.requestsTo(catalogPath).size(), 1);
}

TEST_F(ResourceClientTest, DestroyedWhileAPageIsInFlight)
{
    // The reply is held back, so the request is still open when the client is destroyed.
    FakeHttpServer::Reply hang;
    hang.hang = true;
    server.on("GET", catalogPath, hang);
    auto client = std::make_unique<ResourceClient>();
    int announcements = 0;
    QObject::connect(client.get(), &ResourceClient::changed, [&announcements] { ++announcements; });
    client->sync();
    ASSERT_TRUE(server.waitForRequests(1));
    // The count starts again here, so signals sent while the synchronisation began are not taken
    // for signals from the destroyed client.
    announcements = 0;
    client.reset();
    // Lets the event loop run, so that a late reply or queued call would have its chance to
    // arrive.
    test::settle();
    EXPECT_EQ(announcements, 0) << "the aborted reply must reach no handler";
    // No catalogue was stored beforehand, so any content would have been written by the abandoned
    // synchronisation.
    EXPECT_TRUE(storedCatalog().isEmpty());
}

TEST_F(ResourceClientTest, StateOfOutdatedDownloads)
{
    const QByteArray payload = "payload";
    const QByteArray thumb = "thumb";
    QJsonObject bubble = item("b1", "bubble", "1.0");
    bubble.insert(QStringLiteral("category"), QStringLiteral("round"));
    // Both downloadable items are listed at 1.3 while the copies made below are at 1.2. The bubble
    // has a category and no download.
    storeCatalog({item("e1", "effect", "1.3"), item("s1", "sticker", "1.3"), bubble});
    for (const char* id : {"e1", "s1"}) {
        const QJsonObject m = test::manifest(QLatin1String(id), QStringLiteral("1.2"),
            QLatin1String(id) == QLatin1String("e1") ? QStringLiteral("effect") : QStringLiteral("sticker"),
            QJsonArray{test::fileEntry(QStringLiteral("main.png"), payload),
                test::fileEntry(QStringLiteral("t.png"), thumb, QStringLiteral("thumbnail"))});
        test::storeManifest(root, m);
        test::placePayload(root, m, {{QStringLiteral("main.png"), payload}});
    }
    // Both manifests list the same thumbnail bytes, so this one blob, named by digest, serves them
    // both.
    test::writeFile(root + QStringLiteral("/blobs/") + test::digestOf(thumb), thumb);
    ResourceClient client;

    const QVariantMap effect = client.state(QStringLiteral("e1"));
    // An outdated effect does not count as ready although its payload is complete, yet its cached
    // version is still reported.
    EXPECT_FALSE(effect.value(QStringLiteral("ready")).toBool());
    EXPECT_EQ(effect.value(QStringLiteral("cachedVersion")).toString(), QStringLiteral("1.2"));
    const QVariantMap sticker = client.state(QStringLiteral("s1"));
    // An outdated sticker stays usable: it is ready at 1.2 while the catalogue lists 1.3.
    EXPECT_TRUE(sticker.value(QStringLiteral("ready")).toBool());
    EXPECT_EQ(sticker.value(QStringLiteral("cachedVersion")).toString(), QStringLiteral("1.2"));
    EXPECT_EQ(sticker.value(QStringLiteral("thumbnail")).toUrl(),
        QUrl::fromLocalFile(root + QStringLiteral("/blobs/") + test::digestOf(thumb)));
    EXPECT_FALSE(sticker.value(QStringLiteral("favorite")).toBool());
    // The category appears in the state only where there is one, as with b1 in the next line; for
    // s1 the key is missing rather than empty.
    EXPECT_FALSE(sticker.contains(QStringLiteral("category")));
    EXPECT_EQ(client.state(QStringLiteral("b1")).value(QStringLiteral("category")).toString(), QStringLiteral("round"));
    // The version delivered is the one on disk, 1.2, and not the 1.3 listed.
    EXPECT_EQ(client.deliveredVersion(QStringLiteral("s1")), QStringLiteral("1.2"));
    EXPECT_EQ(client.cacheManifest(QStringLiteral("s1")), root + QStringLiteral("/manifests/s1-1.2.json"));
    // Without a downloaded manifest the path is empty, even though the item is listed.
    EXPECT_TRUE(client.cacheManifest(QStringLiteral("b1")).isEmpty());
    EXPECT_FALSE(client.localFile(QStringLiteral("s1"), QStringLiteral("main.png")).isEmpty());
}

TEST_F(ResourceClientTest, AFailedDownloadIsReported)
{
    ResourceClient client;
    QSignalSpy failures(&client, &ResourceClient::failed);
    // No catalogue is stored, so the id is unknown and the failure arrives during the call. That
    // is why nothing here waits.
    client.download(QStringLiteral("a"));
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(failures.at(0).at(1).toString(), QStringLiteral("资源不存在"));
    const QVariantMap state = client.state(QStringLiteral("a"));
    // A failed download must not leave the resource busy, as nothing would come later to end that
    // state.
    EXPECT_FALSE(state.value(QStringLiteral("busy")).toBool());
    // The signal, the resource's state and the notice all carry the same text.
    EXPECT_EQ(state.value(QStringLiteral("error")).toString(), failures.at(0).at(1).toString());
    EXPECT_EQ(client.notice(), failures.at(0).at(1).toString());
}

TEST_F(ResourceClientTest, StudioMotionPoses)
{
    ResourceClient client;
    // Motion 9999 gives the pose at rest: no shift or turn, with scale and opacity at 1. A caller
    // can apply the result without checking whether the motion exists.
    const QVariantMap still = client.studioMotion(9999, 10);
    EXPECT_EQ(still, QVariantMap({{"x", 0.0}, {"y", 0.0}, {"sx", 1.0}, {"sy", 1.0}, {"angle", 0.0}, {"opacity", 1.0}}));
    // A slide-in from the left starts outside the card and arrives by the end of the cycle.
    EXPECT_LT(client.studioMotion(251, 0).value(QStringLiteral("x")).toDouble(), -1.0);
    // The end position comes out of a calculation with fractions, so it is compared with a small
    // tolerance and not for equality.
    EXPECT_NEAR(client.studioMotion(251, 42).value(QStringLiteral("x")).toDouble(), 0.0, 1e-6);
}

// Signed in, requests go to the account's service address with the bearer token.
class SignedInResourceClientTest : public ResourceClientTest {
protected:
    void SetUp() override
    {
        // The base fixture starts the resource server, whose address the sign-in below needs.
        ResourceClientTest::SetUp();
        ASSERT_TRUE(accountServer.start());
        accountUrl
            = std::make_unique<test::ScopedEnvironment>("TESK_ACCOUNT_URL", accountServer.url().toString().toUtf8());
        // The session file goes first and the account object second, so the account created next
        // cannot pick up a session left by an earlier test.
        QFile::remove(Account::sessionFile());
        delete Account::instance();
        // The service address is handed over with a slash at its end, so the client must join it
        // with the path without doubling the slash.
        test::signInForResources(accountServer, server.url().toString() + "/");
        Account* account = Account::instance();
        ASSERT_TRUE(account->loggedIn());
        // TESK_SERVICE_URL now names a server that must hear nothing.
        ASSERT_TRUE(unused.start());
        serviceUrl = std::make_unique<test::ScopedEnvironment>("TESK_SERVICE_URL", unused.url().toString().toUtf8());
    }

    // Members are destroyed after TearDown, so the account goes while the fake servers it was
    // using are still there.
    void TearDown() override { delete Account::instance(); }

    FakeHttpServer accountServer;
    FakeHttpServer unused;
    std::unique_ptr<test::ScopedEnvironment> accountUrl;
};

TEST_F(SignedInResourceClientTest, RequestsCarryTheServiceToken)
{
    servePages({{0, FakeHttpServer::Reply::json(page({item("a", "sticker")}))}});
    ResourceClient client;
    client.sync();
    ASSERT_TRUE(synced(client));
    ASSERT_EQ(server.requestsTo(catalogPath).size(), 1);
    // The token must be the one for the resource service that the sign-in delivered, sent in full
    // after the word Bearer.
    EXPECT_EQ(server.requestsTo(catalogPath).at(0).header("Authorization"),
        QByteArrayLiteral("Bearer ") + test::testServiceToken);
    // Checks every request and not just those for the catalogue, so no other call may go to this
    // address either.
    EXPECT_TRUE(unused.requests().isEmpty());
    EXPECT_FALSE(client.entry(QStringLiteral("a")).isEmpty());
}

} // namespace
} // namespace tesk
