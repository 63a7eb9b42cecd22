/*
 * Follows the sign-in by mail code against a scripted fake server: requestCode obtains a challenge
 * for an address, and login sends that challenge with the typed code and turns the reply into a
 * saved session. The two calls depend on their order, as login sends nothing without a challenge
 * for the same address. Replies arrive through the event loop, so the tests wait for busy() to
 * clear before they look at the notice, the cooldown and the session. The rest covers input
 * refused before sending, replies that are refused, redirects and a silent server.
 */
#include "AccountTestSupport.h"

#include <QFileInfo>
#include <QSignalSpy>

using tesk::Account;
using tesk::test::AccountTest;
using tesk::test::compact;
using tesk::test::FakeHttpServer;
using tesk::test::inOneHour;
using tesk::test::loginReply;
using tesk::test::parsed;
using tesk::test::readFile;
using tesk::test::settle;
using tesk::test::testAccessToken;
using tesk::test::testServiceToken;
using tesk::test::waitUntil;

namespace {

using SignInTest = AccountTest;

TEST_F(SignInTest, CodeAndLoginSaveASessionThatTheNextStartRestoresWithTheBearer)
{
    server.on("POST", "/auth/request-code",
        FakeHttpServer::Reply::json(R"({"challengeId":"ch-1","retryAfter":45,"expiresIn":300})"));
    server.on("POST", "/auth/verify-code", FakeHttpServer::Reply::json(compact(loginReply(inOneHour()))));
    answerProfile();
    {
        auto account = makeAccount();
        EXPECT_FALSE(account->loggedIn());
        // The address is trimmed and put in lower case before it is sent, as the body below shows.
        account->requestCode(QStringLiteral("  Ada@Example.COM "));
        // The account is busy as soon as the call returns, before the event loop has delivered
        // anything, so waiting for busy() to clear cannot end too early.
        EXPECT_TRUE(account->busy());
        ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
        ASSERT_EQ(server.requestsTo("/auth/request-code").size(), 1);
        const auto codeRequest = server.requestsTo("/auth/request-code").first();
        EXPECT_EQ(codeRequest.body, QByteArray(R"({"email":"ada@example.com"})"));
        EXPECT_EQ(codeRequest.header("content-type"), QByteArray("application/json"));
        EXPECT_TRUE(codeRequest.header("authorization").isEmpty());
        EXPECT_EQ(account->notice(), QStringLiteral("验证码已发送，300 秒内有效，请查看邮箱"));
        EXPECT_EQ(account->cooldown(), 45);

        // Typed differently from the first time, the address still matches the challenge, because
        // both are normalised before they are compared.
        account->login(QStringLiteral("ada@EXAMPLE.com "), QStringLiteral("123456"));
        ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
        const auto loginRequest = server.requestsTo("/auth/verify-code").first();
        // The bodies can be compared byte for byte because QJsonObject keeps its keys sorted and
        // the compact form has no spaces.
        EXPECT_EQ(loginRequest.body, QByteArray(R"({"challengeId":"ch-1","code":"123456","email":"ada@example.com"})"));
        EXPECT_TRUE(loginRequest.header("authorization").isEmpty());
        EXPECT_TRUE(account->loggedIn());
        EXPECT_EQ(account->serviceToken(), QString::fromLatin1(testServiceToken));
        // The reply gives this address with a trailing slash, which is cut before it is kept.
        EXPECT_EQ(account->serviceUrl(), QStringLiteral("http://127.0.0.1:9/models"));
        EXPECT_EQ(account->user().value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
        EXPECT_TRUE(account->notice().isEmpty());
        EXPECT_EQ(account->cooldown(), 45) << "a running cooldown continues after the login";
        // The account is destroyed at the end of this block, so the next one can learn of the
        // session from the file alone.
        ASSERT_TRUE(QFileInfo::exists(Account::sessionFile()));
    }

    // With the log emptied, the first request seen below is the one the restored session sends by
    // itself.
    server.clearRequests();
    auto restarted = makeAccount();
    EXPECT_TRUE(restarted->loggedIn());
    EXPECT_EQ(restarted->serviceToken(), QString::fromLatin1(testServiceToken));
    EXPECT_EQ(restarted->user().value(QStringLiteral("id")).toString(), QStringLiteral("u-1"));
    ASSERT_TRUE(server.waitForRequests(1));
    const auto me = server.requests().first();
    EXPECT_EQ(me.method, QByteArray("GET"));
    EXPECT_EQ(me.path, QStringLiteral("/auth/me"));
    // The profile is fetched with the access token. The service token is meant for the model
    // service and does not appear here.
    EXPECT_EQ(me.header("authorization"), QByteArray("Bearer ") + testAccessToken);
    // Lets the profile reply be handled, since a session is restored before it is confirmed and
    // the reply could still change it.
    settle();
    EXPECT_TRUE(restarted->loggedIn());
}

TEST_F(SignInTest, AddressesAreCheckedBeforeAnythingIsSent)
{
    // "@example.com" has 12 characters, so 242 letters in front of it give 254, the longest
    // address accepted. One more letter makes 255 and is refused.
    const QString local = QString(242, QLatin1Char('a'));
    struct Case {
        QString address;
        bool sent;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("no-at-sign.example.com"), false},
        {local + QStringLiteral("@example.com"), true}, // 254 characters
        {local + QStringLiteral("a@example.com"), false}, // 255 characters
        {QStringLiteral(" x@y "), true},
    };
    ASSERT_EQ((local + QStringLiteral("@example.com")).size(), 254);
    // A retryAfter of 0 keeps the cooldown from running. One account serves the whole table, and a
    // running cooldown would swallow the requests of later rows.
    server.on("POST", "/auth/request-code", FakeHttpServer::Reply::json(R"({"challengeId":"c","retryAfter":0})"));
    auto account = makeAccount();
    for (const Case& c : cases) {
        server.clearRequests();
        account->requestCode(c.address);
        // A refused address never makes the account busy, so for those rows the wait returns at
        // once.
        ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
        EXPECT_EQ(server.requests().size(), c.sent ? 1 : 0) << c.address.toStdString();
        if (!c.sent) {
            EXPECT_EQ(account->notice(), QStringLiteral("请输入有效邮箱"));
        } else {
            // The last row, " x@y ", shows how little is asked of an address: no dot is needed,
            // and the blanks are gone before the check.
            EXPECT_EQ(parsed(server.requests().first().body).value(QStringLiteral("email")).toString(),
                c.address.trimmed().toLower());
        }
    }
}

TEST_F(SignInTest, CooldownOfTheReplyGovernsTheNextCodeRequest)
{
    auto account = makeAccount();
    // The reply names neither a cooldown nor a lifetime, so the defaults apply: 60 seconds and 600
    // seconds.
    server.on("POST", "/auth/request-code", FakeHttpServer::Reply::json(R"({"challengeId":"c1"})"));
    account->requestCode(QStringLiteral("a@b.c"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    EXPECT_EQ(account->cooldown(), 60) << "the default cooldown";
    EXPECT_EQ(account->notice(), QStringLiteral("验证码已发送，600 秒内有效，请查看邮箱"));

    // While it runs, a second request sends nothing and keeps the notice.
    server.clearRequests();
    const QString before = account->notice();
    // The cooldown belongs to the account and not to the address, so another address has to wait
    // as well.
    account->requestCode(QStringLiteral("other@b.c"));
    EXPECT_FALSE(account->busy());
    settle();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(account->notice(), before);

    // The first account is still within its 60 seconds, so a fresh one is needed to send another
    // request.
    auto fresh = makeAccount();
    server.on("POST", "/auth/request-code",
        FakeHttpServer::Reply::json(R"({"challengeId":"c2","retryAfter":0,"expiresIn":0})"));
    fresh->requestCode(QStringLiteral("a@b.c"));
    ASSERT_TRUE(waitUntil([&] { return !fresh->busy(); }));
    // A retryAfter of 0 is respected and not taken for a missing value, which would have given 60.
    EXPECT_EQ(fresh->cooldown(), 0);
    // A lifetime of 0 is raised to 1, so the notice never promises a code that is valid for 0
    // seconds.
    EXPECT_EQ(fresh->notice(), QStringLiteral("验证码已发送，1 秒内有效，请查看邮箱"));
    server.clearRequests();
    fresh->requestCode(QStringLiteral("a@b.c"));
    ASSERT_TRUE(waitUntil([&] { return !fresh->busy(); }));
    EXPECT_EQ(server.requests().size(), 1) << "a cooldown of 0 does not run";
}

TEST_F(SignInTest, FailedCodeRepliesShowTheServiceTextAndItsCooldown)
{
    // A detail given as text is shown unchanged, markup included. In a detail object
    // login_required has its own wording, which wins over the message sent along, and other codes
    // show their message or, without one, the general connection notice. A failure starts no
    // default cooldown: retryAfter counts only when given as a whole number, so 1.5 gives 0, and
    // 7200 is cut to 3600. The last row shows that a challenge in a reply with status 400 is not
    // accepted.
    struct Case {
        QByteArray body;
        int status;
        QString notice;
        int cooldown;
    } cases[] = {
        {R"({"detail":"<b>Too many</b> requests"})", 429, QStringLiteral("<b>Too many</b> requests"), 0},
        {R"({"detail":{"code":"login_required","message":"x"}})", 403, QStringLiteral("请先登录"), 0},
        {R"({"detail":{"code":"login_required","retryAfter":30}})", 403, QStringLiteral("请先登录"), 30},
        {R"({"detail":{"code":"rate","message":"稍后","retryAfter":7200}})", 429, QStringLiteral("稍后"), 3600},
        {R"({"detail":{"code":"rate","retryAfter":1.5}})", 429, QStringLiteral("无法连接登录服务器，请稍后重试"), 0},
        {"not json", 500, QStringLiteral("无法连接登录服务器，请稍后重试"), 0},
        {R"({"challengeId":"c"})", 400, QStringLiteral("无法连接登录服务器，请稍后重试"), 0},
    };
    for (const Case& c : cases) {
        // A new account for each row, since the 30 or 3600 seconds left by one row would block the
        // request of the next.
        auto account = makeAccount();
        server.on("POST", "/auth/request-code", FakeHttpServer::Reply::json(c.body, c.status));
        account->requestCode(QStringLiteral("a@b.c"));
        ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
        EXPECT_EQ(account->notice(), c.notice) << c.body.constData();
        EXPECT_EQ(account->cooldown(), c.cooldown) << c.body.constData();
        EXPECT_FALSE(account->loggedIn());
    }
}

TEST_F(SignInTest, CodeReplyWithoutChallengeIdLeavesNoChallenge)
{
    auto account = makeAccount();
    // An empty id counts the same as a missing one.
    server.on("POST", "/auth/request-code", FakeHttpServer::Reply::json(R"({"challengeId":""})"));
    account->requestCode(QStringLiteral("a@b.c"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    EXPECT_EQ(account->notice(), QStringLiteral("服务器未返回验证码请求编号"));
    server.clearRequests();
    // The code is well formed and the address is the one just used, so the missing challenge is
    // the only reason left to refuse.
    account->login(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    EXPECT_EQ(account->notice(), QStringLiteral("请先获取该邮箱的验证码"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SignInTest, LoginChecksTheChallengeAndTheCodeLocally)
{
    auto account = makeAccount();
    server.on("POST", "/auth/request-code", FakeHttpServer::Reply::json(R"({"challengeId":"c","retryAfter":0})"));
    // No code was ever requested, so login stops before sending anything.
    account->login(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    EXPECT_EQ(account->notice(), QStringLiteral("请先获取该邮箱的验证码"));
    account->requestCode(QStringLiteral("a@b.c"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    server.clearRequests();

    account->login(QStringLiteral("other@b.c"), QStringLiteral("123456"));
    EXPECT_EQ(account->notice(), QStringLiteral("请先获取该邮箱的验证码"));
    // The code must be exactly six characters long, so five, seven and none are refused. The
    // challenge outlasts these attempts, as the login further down still uses it.
    for (const QString& code : {QStringLiteral("12345"), QStringLiteral("1234567"), QString()}) {
        account->login(QStringLiteral("a@b.c"), code);
        EXPECT_EQ(account->notice(), QStringLiteral("请输入 6 位验证码"));
    }
    settle();
    EXPECT_TRUE(server.requests().isEmpty());

    // The code goes out unchanged, spaces and all.
    server.on("POST", "/auth/verify-code", FakeHttpServer::Reply::json(R"({"detail":"验证码错误"})", 400));
    // Two blanks and four digits make six characters. The check counts characters and does not
    // look for digits, so the service is left to judge the code.
    account->login(QStringLiteral("a@b.c"), QStringLiteral(" 1234 "));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    EXPECT_EQ(parsed(server.requestsTo("/auth/verify-code").first().body).value(QStringLiteral("code")).toString(),
        QStringLiteral(" 1234 "));
    EXPECT_EQ(account->notice(), QStringLiteral("验证码错误"));
    EXPECT_EQ(account->cooldown(), 0) << "a failed login starts no cooldown";
}

TEST_F(SignInTest, UntrustedServerUrlSendsNothing)
{
    const QString base = server.url().toString();
    // User info, a query and a scheme other than http or https each break the address rule. The
    // addresses point at the fake server's own port, so a request that went out over HTTP would be
    // seen there.
    const QString untrusted[] = {
        QStringLiteral("http://ada@127.0.0.1:%1").arg(server.port()),
        base + QStringLiteral("/?via=proxy"),
        QStringLiteral("ftp://127.0.0.1:%1").arg(server.port()),
    };
    for (const QString& url : untrusted) {
        useServer(url);
        // The address is taken from the environment when the account is made, so each row needs a
        // new account after useServer.
        auto account = makeAccount();
        account->requestCode(QStringLiteral("a@b.c"));
        EXPECT_EQ(account->notice(), QStringLiteral("登录服务器地址无效，请联系管理员")) << url.toStdString();
        // The refusal comes before a request is started, so the account never becomes busy and the
        // notice is there at once.
        EXPECT_FALSE(account->busy());
        settle();
        EXPECT_TRUE(server.requests().isEmpty()) << url.toStdString();
    }
}

TEST_F(SignInTest, IncompleteOrUntrustedLoginRepliesAreRefusedAndNothingIsSaved)
{
    // Taken once at the start, so when a reply is judged this time is already present or past. A
    // session has to end later than now to be accepted, and equality is not enough.
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QJsonObject noAccess = loginReply(inOneHour());
    noAccess.remove(QStringLiteral("accessToken"));
    QJsonObject noService = loginReply(inOneHour());
    noService.remove(QStringLiteral("modelService"));
    // The first two rows lack a token and the next two have already run out. The others fail on
    // the service address, which follows the same rule as the server address: no plain http to a
    // private network, no user info, no query, and not empty.
    const QJsonObject cases[] = {
        noAccess,
        noService,
        loginReply(now),
        loginReply(now - 10),
        loginReply(inOneHour(), QStringLiteral("http://10.0.0.8/models")),
        loginReply(inOneHour(), QStringLiteral("http://192.168.1.2:8080")),
        loginReply(inOneHour(), QStringLiteral("https://user:pw@models.example.com")),
        loginReply(inOneHour(), QStringLiteral("https://models.example.com/?k=1")),
        loginReply(inOneHour(), QString()),
    };
    for (const QJsonObject& reply : cases) {
        // Each row starts with an account that holds nothing, so a token or a session found
        // afterwards could only come from the refused reply.
        auto account = makeAccount();
        QSignalSpy changed(account.get(), &Account::changed);
        signIn(*account, reply);
        EXPECT_FALSE(account->loggedIn()) << compact(reply).constData();
        EXPECT_TRUE(account->serviceToken().isEmpty());
        EXPECT_EQ(account->notice(), QStringLiteral("登录响应不完整，请联系管理员"));
        EXPECT_FALSE(QFileInfo::exists(Account::sessionFile()));
    }
}

TEST_F(SignInTest, AFailedLoginLeavesAHeldSessionAlone)
{
    auto account = makeAccount();
    signIn(*account);
    ASSERT_TRUE(account->loggedIn());
    const QByteArray saved = readFile(Account::sessionFile());

    server.on("POST", "/auth/request-code", FakeHttpServer::Reply::json(R"({"challengeId":"ch-2","retryAfter":0})"));
    // An expiry of 0 is the start of 1970, long past, so this reply is refused although its tokens
    // and its service address are in order.
    server.on("POST", "/auth/verify-code", FakeHttpServer::Reply::json(compact(loginReply(0))));
    account->requestCode(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    account->login(QStringLiteral("ada@example.com"), QStringLiteral("654321"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    EXPECT_EQ(account->notice(), QStringLiteral("登录响应不完整，请联系管理员"));
    // The reply is checked before it replaces anything, so the earlier session goes on in memory,
    // and the unchanged bytes show that its file was left alone.
    EXPECT_TRUE(account->loggedIn());
    EXPECT_EQ(readFile(Account::sessionFile()), saved);
}

TEST_F(SignInTest, RedirectsAreNotFollowed)
{
    auto account = makeAccount();
    // The empty object matters: if the redirect is taken as the final answer, it is read as a
    // reply without a challenge id, and the notice below tells this from a failed connection.
    FakeHttpServer::Reply redirect = FakeHttpServer::Reply::json("{}", 302);
    // The target lies on the same fake server, so a redirect that was followed would appear in its
    // log.
    redirect.headers.append({"Location", server.url(QStringLiteral("/elsewhere")).toEncoded()});
    server.on("POST", "/auth/request-code", redirect);
    account->requestCode(QStringLiteral("a@b.c"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    settle();
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/elsewhere")).isEmpty());
    EXPECT_EQ(account->notice(), QStringLiteral("服务器未返回验证码请求编号"));
}

TEST_F(SignInTest, RequestTimesOutWhenTheServiceStaysSilent)
{
    auto account = makeAccount();
    // A new Timing replaces the one makeAccount has set, so the members not assigned here return
    // to their defaults. Code requests obey transferTimeoutMs, while the short limits set by
    // makeAccount would not end this one.
    Account::Timing timing;
    timing.transferTimeoutMs = 300;
    account->setTiming(timing);
    FakeHttpServer::Reply silent;
    silent.hang = true;
    server.on("POST", "/auth/request-code", silent);
    account->requestCode(QStringLiteral("a@b.c"));
    // The 300 ms limit ends the request long before this wait would give up after 60 seconds.
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    // A timeout reads the same to the user as a server that cannot be reached.
    EXPECT_EQ(account->notice(), QStringLiteral("无法连接登录服务器，请稍后重试"));
}

} // namespace
