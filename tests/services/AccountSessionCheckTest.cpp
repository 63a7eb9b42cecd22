/*
 * Exercises verifySession, which asks the server whether the held session still belongs to its
 * user and hands the outcome to a callback. Confirmed needs a successful reply with the same
 * string id. LoginRequired stands for a session that is missing, expired, replaced or answered
 * with 401, and the remaining failures give Unconfirmed and keep the session. Tests that only need
 * the outcome use a helper that waits for the callback. Those that act while the request is open,
 * or expect the answer before the call returns, call verifySession themselves.
 */
#include "AccountTestSupport.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <optional>

using tesk::Account;
using tesk::test::compact;
using tesk::test::FakeHttpServer;
using tesk::test::inOneHour;
using tesk::test::loginReply;
using tesk::test::settle;
using tesk::test::SignedInAccountTest;
using tesk::test::testAccessToken;
using tesk::test::waitUntil;

namespace {

// Adds to the signed-in fixture a way to run one check as if it were a plain function call.
class SessionCheckTest : public SignedInAccountTest {
protected:
    // Runs one check to its callback; counts how often the callback ran.
    std::optional<Account::SessionCheck> check(QObject* context, int* calls = nullptr)
    {
        std::optional<Account::SessionCheck> outcome;
        int count = 0;
        // The callback writes to locals of this function by reference, so it must not run after
        // check() has returned.
        account->verifySession(context, [&](Account::SessionCheck result) {
            outcome = result;
            ++count;
        });
        // The result of the wait is not looked at: if no callback comes, outcome stays empty and
        // matches none of the values the tests expect.
        waitUntil([&] { return outcome.has_value(); }, 60000);
        // Waiting a little longer after the first callback gives a wrong second one the chance to
        // be counted.
        settle(50);
        if (calls)
            *calls = count;
        return outcome;
    }

    // Passed as the receiver the callback depends on. It stays alive for the whole test, and the
    // test for a vanished context creates and deletes one of its own.
    QObject context;
};

TEST_F(SessionCheckTest, ConfirmedForTheSameUser)
{
    server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})"));
    int calls = 0;
    EXPECT_EQ(check(&context, &calls), Account::Confirmed);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.path, QStringLiteral("/auth/me"));
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer ") + testAccessToken);
    EXPECT_EQ(request.header("cache-control"), QByteArray("no-cache"));
    EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
}

// The replies that end the session in a refresh only leave it unconfirmed here, with the login and
// the file intact. The right user with status 201, 403 or 500 is not enough either.
TEST_F(SessionCheckTest, AnythingButAConfirmationIsUnconfirmedAndKeepsTheSession)
{
    FakeHttpServer::Reply trickle = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}}                    )");
    // The blanks after the JSON only make the body longer than the 5 bytes that are let through,
    // so the reply stays incomplete.
    trickle.stallAfterBytes = 5; // headers and a little data, then nothing more
    FakeHttpServer::Reply silent;
    silent.hang = true;
    const struct {
        const char* name;
        FakeHttpServer::Reply reply;
    } cases[] = {
        {"another user", FakeHttpServer::Reply::json(R"({"user":{"id":"u-2"}})")},
        {"id as a number", FakeHttpServer::Reply::json(R"({"user":{"id":1}})")},
        {"no user", FakeHttpServer::Reply::json(R"({})")},
        {"malformed", FakeHttpServer::Reply::bytes("{{{")},
        {"server error", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})", 500)},
        {"forbidden", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})", 403)},
        {"created", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})", 201)},
        {"no answer", silent},
        {"trickling answer", trickle},
    };
    // One sign-in serves all rows, because none of them may end the session. A row that did would
    // show in its own loggedIn check.
    for (const auto& c : cases) {
        server.on("GET", "/auth/me", c.reply);
        int calls = 0;
        EXPECT_EQ(check(&context, &calls), Account::Unconfirmed) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_TRUE(account->loggedIn()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(Account::sessionFile())) << c.name;
    }
}

// A check has a limit on its total time, apart from the transfer timeout. With 60000 for the
// transfer and 400 for the whole check, only the second can end it within the helper's wait.
TEST_F(SessionCheckTest, TheHardCapEndsACheckWhoseDataKeepsTrickling)
{
    Account::Timing timing;
    timing.shortTransferTimeoutMs = 60000; // data keeps moving, so only the cap can end it
    timing.sessionCheckLimitMs = 400;
    account->setTiming(timing);
    FakeHttpServer::Reply trickle = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}}                    )");
    trickle.stallAfterBytes = 5;
    server.on("GET", "/auth/me", trickle);
    EXPECT_EQ(check(&context), Account::Unconfirmed);
}

// A 401 is the one reply here that clears the session, with a single aboutToLogout, and it gives
// LoginRequired instead of Unconfirmed.
TEST_F(SessionCheckTest, UnauthorisedClearsTheSession)
{
    server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"detail":"revoked"})", 401));
    QSignalSpy leaving(account.get(), &Account::aboutToLogout);
    EXPECT_EQ(check(&context), Account::LoginRequired);
    EXPECT_EQ(leaving.count(), 1);
    EXPECT_FALSE(account->loggedIn());
    EXPECT_TRUE(account->serviceToken().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Account::sessionFile()));
}

TEST_F(SessionCheckTest, SignedOutOrExpiredAnswersAtOnceWithoutARequest)
{
    server.on("POST", "/auth/logout", FakeHttpServer::Reply::json("{}"));
    account->logout();
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(QStringLiteral("/auth/logout")).isEmpty(); }));
    server.clearRequests();
    std::optional<Account::SessionCheck> outcome;
    // Nothing runs the event loop between this call and the check of outcome, so the value can
    // only have been set during the call.
    account->verifySession(&context, [&](Account::SessionCheck result) { outcome = result; });
    EXPECT_EQ(outcome, Account::LoginRequired) << "called back before verifySession returns";

    // The session is valid for about 4 seconds: long enough to sign in, short enough to wait for
    // its end. loggedIn() then turns false although the token is still held.
    signIn(*account, loginReply(double(QDateTime::currentSecsSinceEpoch() + 4)));
    ASSERT_TRUE(waitUntil([&] { return !account->loggedIn(); }, 60000));
    server.clearRequests();
    // Without the reset the LoginRequired of the first part would still be there and the next
    // check would prove nothing.
    outcome.reset();
    account->verifySession(&context, [&](Account::SessionCheck result) { outcome = result; });
    EXPECT_EQ(outcome, Account::LoginRequired);
    EXPECT_FALSE(account->serviceToken().isEmpty()) << "the stale session is not cleared here";
    settle();
    EXPECT_TRUE(server.requests().isEmpty());
}

// The reply would confirm the user, but the session it was asked for is gone by then, so the
// outcome is LoginRequired.
TEST_F(SessionCheckTest, LogoutDuringTheCheckGivesLoginRequired)
{
    FakeHttpServer::Reply slow = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})");
    slow.delayMs = 300;
    server.on("GET", "/auth/me", slow);
    std::optional<Account::SessionCheck> outcome;
    account->verifySession(&context, [&](Account::SessionCheck result) { outcome = result; });
    EXPECT_FALSE(outcome.has_value());
    // The logout must come while the request is open. The request is known to be out here, and its
    // reply is held back for 300.
    ASSERT_TRUE(server.waitForRequests(1));
    account->logout();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, Account::LoginRequired);
}

// The outcome belongs to the session that was checked. When another one takes its place the late
// reply no longer counts, and the new session stays signed in.
TEST_F(SessionCheckTest, ANewSessionDuringTheCheckGivesLoginRequired)
{
    FakeHttpServer::Reply slow = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})");
    slow.delayMs = 400;
    server.on("GET", "/auth/me", slow);
    std::optional<Account::SessionCheck> outcome;
    account->verifySession(&context, [&](Account::SessionCheck result) { outcome = result; });
    QJsonObject replaced = loginReply(inOneHour());
    // Only the access token differs from the usual login reply, which is enough to make this
    // another session.
    replaced[QStringLiteral("accessToken")] = QStringLiteral("another-access-token");
    signIn(*account, replaced);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, Account::LoginRequired);
    EXPECT_TRUE(account->loggedIn()) << "nothing is cleared";
}

// The session is saved with the number 7 as its user id. Neither 7 nor "7" from the server
// confirms it, since a match needs a string on both sides.
TEST_F(SessionCheckTest, NumericProfileIdCanNeverBeConfirmed)
{
    signIn(*account, loginReply(inOneHour(), QStringLiteral("https://models.example.com"), 7));
    server.clearRequests();
    server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":7}})"));
    EXPECT_EQ(check(&context), Account::Unconfirmed);
    server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"7"}})"));
    EXPECT_EQ(check(&context), Account::Unconfirmed);
}

TEST_F(SessionCheckTest, NoCallbackWhenTheContextIsGone)
{
    FakeHttpServer::Reply slow = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})");
    slow.delayMs = 200;
    server.on("GET", "/auth/me", slow);
    int calls = 0;
    auto* doomed = new QObject;
    account->verifySession(doomed, [&](Account::SessionCheck) { ++calls; });
    ASSERT_TRUE(server.waitForRequests(1));
    // The context goes while the reply is still held back. The wait of 600 then outlasts the delay
    // of 200, so a callback that still came would be counted.
    delete doomed;
    settle(600);
    EXPECT_EQ(calls, 0);
}

TEST_F(SessionCheckTest, UntrustedServerIsUnconfirmedWithoutARequest)
{
    // A session saved for a server address that is not trusted: it is held, but the
    // bearer is never sent there.
    const QString untrusted = QStringLiteral("http://ada@127.0.0.1:%1").arg(server.port());
    QJsonObject session{
        {QStringLiteral("server"), untrusted},
        {QStringLiteral("accessToken"), QStringLiteral("a")},
        {QStringLiteral("serviceToken"), QStringLiteral("s")},
        {QStringLiteral("serviceUrl"), QStringLiteral("https://models.example.com")},
        {QStringLiteral("expiresAt"), inOneHour()},
        {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u-1")}}},
    };
    QFile file(Account::sessionFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tesk::test::sealedSession(session));
    file.close();
    // The server address and the session file both have to be in place before makeAccount(), as
    // the new account picks up its session from them.
    useServer(untrusted);
    server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})"));
    auto other = makeAccount();
    ASSERT_TRUE(other->loggedIn());
    std::optional<Account::SessionCheck> outcome;
    other->verifySession(&context, [&](Account::SessionCheck result) { outcome = result; });
    EXPECT_EQ(outcome, Account::Unconfirmed) << "called back before verifySession returns";
    // A refresh must not send the bearer there either, and unlike other failed refreshes it leaves
    // the session in place.
    other->refresh();
    settle(300);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(other->loggedIn());
}

} // namespace
