/*
 * Drives a signed-in account against a scripted HTTP server and checks what the identity calls
 * send, what they change in the account and what they leave in the session file. A test scripts a
 * reply for a path, makes the call and waits until the account or the server shows the result,
 * because replies come in through the event loop. The server's request log runs through the whole
 * test, so it is cleared between steps whose requests are counted. A failed refresh ends the
 * session, while a failed profile edit only leaves a notice and perhaps a cooldown.
 */
#include "AccountTestSupport.h"
#include "app/UiLanguage.h"

#include <QFileInfo>
#include <QSignalSpy>

using tesk::Account;
using tesk::test::compact;
using tesk::test::FakeHttpServer;
using tesk::test::parsed;
using tesk::test::readFile;
using tesk::test::settle;
using tesk::test::SignedInAccountTest;
using tesk::test::testAccessToken;
using tesk::test::waitUntil;

namespace {

using RefreshTest = SignedInAccountTest;

// A refresh that names the signed-in user replaces the profile in memory and on disk and keeps the
// login. The reply keeps id u-1 and changes the name from Ada to Ada L., so the new name tells the
// test that the reply has been handled.
TEST_F(RefreshTest, SameUserUpdatesTheProfileAndSavesIt)
{
    server.on(
        "GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1","name":"Ada L.","teskId":"ada"}})"));
    QSignalSpy changed(account.get(), &Account::changed);
    // Raw bytes are compared later, which shows that the file was written again but not what it
    // now holds.
    const QByteArray before = readFile(Account::sessionFile());
    account->refresh();
    ASSERT_TRUE(waitUntil([&] { return account->user().value(QStringLiteral("name")) == QStringLiteral("Ada L."); }));
    // first() needs a non-empty list. The new name can only have come from the reply, so the
    // request is already in the log here.
    const auto me = server.requestsTo(QStringLiteral("/auth/me")).first();
    EXPECT_EQ(me.header("authorization"), QByteArray("Bearer ") + testAccessToken);
    EXPECT_TRUE(account->loggedIn());
    EXPECT_FALSE(account->busy());
    EXPECT_GE(changed.count(), 1);
    EXPECT_NE(readFile(Account::sessionFile()), before) << "the new profile is saved";
}

// A refresh accepts only a successful reply whose user carries the signed-in id as a string, and
// each row breaks some part of that. The end is the same for all rows: one aboutToLogout, an empty
// token and user, and no session file.
TEST_F(RefreshTest, EveryFailureEndsTheSession)
{
    // This reply never comes, so the refresh has to give up by itself. That is why the wait in the
    // loop has such a high limit.
    FakeHttpServer::Reply silent;
    silent.hang = true;
    // The first row carries the right user with status 500, so a good body does not outweigh a bad
    // status. In the row with id 1 the number is refused because it is not the string the session
    // holds.
    const struct {
        const char* name;
        FakeHttpServer::Reply reply;
    } cases[] = {
        {"server error", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})", 500)},
        {"unauthorised", FakeHttpServer::Reply::json(R"({"detail":"expired"})", 401)},
        {"no user", FakeHttpServer::Reply::json(R"({"ok":true})")},
        {"empty user", FakeHttpServer::Reply::json(R"({"user":{}})")},
        {"another user", FakeHttpServer::Reply::json(R"({"user":{"id":"u-2"}})")},
        {"same id as a number", FakeHttpServer::Reply::json(R"({"user":{"id":1}})")},
        {"not json", FakeHttpServer::Reply::bytes("<html>")},
        {"no answer", silent},
    };
    for (const auto& c : cases) {
        // The previous row ended the session, so from the second row on a new sign-in is needed
        // before the refresh has anything to lose.
        if (!account->loggedIn())
            signIn(*account);
        ASSERT_TRUE(account->loggedIn()) << c.name;
        ASSERT_TRUE(QFileInfo::exists(Account::sessionFile()));
        server.on("GET", "/auth/me", c.reply);
        // Created after the sign-in and inside the loop, so the count of 1 belongs to this row's
        // refresh alone.
        QSignalSpy leaving(account.get(), &Account::aboutToLogout);
        account->refresh();
        ASSERT_TRUE(waitUntil([&] { return !account->loggedIn(); }, 60000)) << c.name;
        EXPECT_EQ(leaving.count(), 1) << c.name;
        EXPECT_TRUE(account->serviceToken().isEmpty());
        EXPECT_TRUE(account->user().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Account::sessionFile())) << c.name;
    }
}

// A refresh called while another is open is dropped, not queued, and without a session the call
// sends nothing.
TEST_F(RefreshTest, OneRefreshAtATimeAndNoneWithoutASession)
{
    FakeHttpServer::Reply slow = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})");
    // The delay keeps the first refresh open while the second call is made.
    slow.delayMs = 300;
    server.on("GET", "/auth/me", slow);
    account->refresh();
    account->refresh();
    ASSERT_TRUE(server.waitForRequests(1));
    // 500 outlasts the reply delay of 300, so a second refresh that had merely been queued would
    // be in the log by now.
    settle(500);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/auth/me")).size(), 1);
    EXPECT_TRUE(account->loggedIn());

    server.on("POST", "/auth/logout", FakeHttpServer::Reply::json("{}"));
    account->logout();
    // The logout request reaches the server only after logout() has returned. Clearing the log
    // before it arrives would let it land afterwards and break the check for an empty log below.
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(QStringLiteral("/auth/logout")).isEmpty(); }));
    server.clearRequests();
    account->refresh();
    settle();
    EXPECT_TRUE(server.requests().isEmpty());
}

// A refresh reply that comes in after a logout must bring back neither the user nor the session
// file.
TEST_F(RefreshTest, ReplyAfterLogoutChangesNothing)
{
    FakeHttpServer::Reply slow = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})");
    slow.delayMs = 200;
    server.on("GET", "/auth/me", slow);
    account->refresh();
    // The logout has to fall between request and reply. Waiting for the request proves that the
    // refresh is out, and the delay of 200 keeps its answer back.
    ASSERT_TRUE(server.waitForRequests(1));
    account->logout();
    // 400 is longer than the delay of 200, so the checks below run after the time at which the
    // late reply was due.
    settle(400);
    EXPECT_FALSE(account->loggedIn());
    EXPECT_TRUE(account->user().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Account::sessionFile()));
}

// updateUser compares the id with that of the signed-in user and ignores a mismatch without ending
// the session. The number 1 and an object with no id count as mismatches too, so the name stays
// Ada until an object with id u-1 arrives.
TEST_F(RefreshTest, UpdateUserAcceptsOnlyTheSameUser)
{
    account->updateUser(QJsonObject{{QStringLiteral("id"), QStringLiteral("u-2")}, {QStringLiteral("name"), "X"}});
    EXPECT_EQ(account->user().value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
    account->updateUser(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), "X"}});
    EXPECT_EQ(account->user().value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
    account->updateUser(QJsonObject());
    EXPECT_EQ(account->user().value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
    account->updateUser(QJsonObject{{QStringLiteral("id"), QStringLiteral("u-1")}, {QStringLiteral("name"), "Ada B"}});
    EXPECT_EQ(account->user().value(QStringLiteral("name")).toString(), QStringLiteral("Ada B"));
    EXPECT_TRUE(account->loggedIn());
}

// The account is cleared inside logout() itself: the checks up to the session file run without
// waiting for the server. The request still has to carry the bearer of the session that was just
// dropped.
TEST_F(RefreshTest, LogoutPostsWithTheBearerAndForgetsEverything)
{
    server.on("POST", "/auth/logout", FakeHttpServer::Reply::json("{}"));
    QSignalSpy leaving(account.get(), &Account::aboutToLogout);
    QSignalSpy changed(account.get(), &Account::changed);
    account->logout();
    EXPECT_EQ(leaving.count(), 1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(account->loggedIn());
    EXPECT_TRUE(account->serviceUrl().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Account::sessionFile()));
    ASSERT_TRUE(server.waitForRequests(1));
    const auto request = server.requests().first();
    EXPECT_EQ(request.path, QStringLiteral("/auth/logout"));
    EXPECT_EQ(request.body, QByteArray("{}"));
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer ") + testAccessToken);

    // Signed out, it still announces the logout and sends nothing.
    server.clearRequests();
    account->logout();
    // This is the spy from the first logout and it goes on counting, so a total of 2 means one
    // more signal for the second call.
    EXPECT_EQ(leaving.count(), 2);
    settle();
    EXPECT_TRUE(server.requests().isEmpty());
}

// Profile edits and email binding share one busy flag and one notice. Each step that sends
// something therefore waits for busy to clear before the next, since a call made while busy is
// lost.
TEST_F(RefreshTest, ProfileEditsAndEmailBinding)
{
    // The server copies the posted fields into the user it returns, beside id u-1. The name the
    // account shows afterwards is thus the one it really sent.
    server.on("POST", "/auth/profile", [](const FakeHttpServer::Request& request) {
        QJsonObject user{{QStringLiteral("id"), QStringLiteral("u-1")}};
        const QJsonObject body = parsed(request.body);
        for (auto it = body.begin(); it != body.end(); ++it)
            user.insert(it.key(), it.value());
        return FakeHttpServer::Reply::json(compact({{QStringLiteral("user"), user}}));
    });
    // The email cannot be changed as a profile field: the call neither makes the account busy nor
    // sends anything. The count of one request below covers this call as well.
    account->updateProfile(QStringLiteral("email"), QStringLiteral("x@y.z"));
    EXPECT_FALSE(account->busy());
    account->updateProfile(QStringLiteral("name"), QStringLiteral(" Ada <i>L</i> "));
    EXPECT_TRUE(account->busy());
    // This edit is not kept for later either. Once busy has cleared, the single request in the log
    // is the name edit.
    account->updateProfile(QStringLiteral("teskId"), QStringLiteral("dropped-while-busy"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    ASSERT_EQ(server.requests().size(), 1);
    // The name goes out as typed, with its outer spaces and its markup, and comes back into the
    // profile the same way.
    EXPECT_EQ(server.requests().first().body, QByteArray(R"({"name":" Ada <i>L</i> "})"));
    EXPECT_EQ(server.requests().first().header("authorization"), QByteArray("Bearer ") + testAccessToken);
    EXPECT_EQ(account->user().value(QStringLiteral("name")).toString(), QStringLiteral(" Ada <i>L</i> "));
    EXPECT_EQ(account->notice(), QStringLiteral("账户资料已更新"));
    EXPECT_TRUE(account->noticeSucceeded());

    // Binding: code request (normalised address), then the verification with its challenge.
    server.clearRequests();
    // No code has been requested yet, so there is no challenge to check the code against and the
    // call is refused.
    account->verifyBindingEmail(QStringLiteral("new@example.com"), QStringLiteral("1"));
    EXPECT_EQ(account->notice(), QStringLiteral("请先获取该邮箱的验证码"));
    EXPECT_FALSE(account->noticeSucceeded()) << "a refusal after a success is no success";
    server.on("POST", "/auth/bind/email/request-code",
        FakeHttpServer::Reply::json(R"({"challengeId":"b-1","retryAfter":0,"expiresIn":0})"));
    account->requestBindingEmail(QStringLiteral(" New@Example.com"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    EXPECT_EQ(server.requests().first().body, QByteArray(R"({"email":"new@example.com"})"));
    // The 0 in the sentence is the expiresIn of the reply, shown as it came.
    EXPECT_EQ(account->notice(), QStringLiteral("验证码已发送，0 秒内有效，请查看邮箱"));
    EXPECT_TRUE(account->noticeSucceeded());

    server.on("POST", "/auth/bind/email/verify",
        FakeHttpServer::Reply::json(R"({"user":{"id":"u-1","email":"new@example.com"}})"));
    // The challenge is tied to the address it was requested for. Another address is refused, and
    // the refusal does not use the challenge up, as the next call shows.
    account->verifyBindingEmail(QStringLiteral("other@example.com"), QStringLiteral("12"));
    EXPECT_EQ(account->notice(), QStringLiteral("请先获取该邮箱的验证码"));
    account->verifyBindingEmail(QStringLiteral("NEW@example.com"), QStringLiteral("12"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    // The body is compared byte by byte, so the order of the keys counts. It is the sorted order
    // in which QJsonObject writes them.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/auth/bind/email/verify")).first().body,
        QByteArray(R"({"challengeId":"b-1","code":"12","email":"new@example.com"})"));
    EXPECT_EQ(account->notice(), QStringLiteral("邮箱绑定成功"));
    EXPECT_EQ(account->user().value(QStringLiteral("email")).toString(), QStringLiteral("new@example.com"));

    // The challenge is used up.
    account->verifyBindingEmail(QStringLiteral("new@example.com"), QStringLiteral("12"));
    EXPECT_EQ(account->notice(), QStringLiteral("请先获取该邮箱的验证码"));
}

// A failed profile edit shows the server's message and starts the cooldown it asks for. A 401 ends
// the session on a refresh but not here.
TEST_F(RefreshTest, FailedIdentityCallsShowTheirTextAndKeepTheSession)
{
    // Here detail is an object: its message becomes the notice and its retryAfter the cooldown of
    // 5. Other tests send detail as a plain string, which is shown directly.
    server.on("POST", "/auth/profile",
        FakeHttpServer::Reply::json(R"({"detail":{"code":"taken","message":"该 ID 已被占用","retryAfter":5}})", 401));
    account->updateProfile(QStringLiteral("teskId"), QStringLiteral("taken"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    EXPECT_EQ(account->notice(), QStringLiteral("该 ID 已被占用"));
    EXPECT_EQ(account->cooldown(), 5);
    EXPECT_TRUE(account->loggedIn()) << "a 401 here does not end the session";
    EXPECT_FALSE(account->noticeSucceeded());

    server.clearRequests();
    // The address would pass, but the cooldown of 5 from the failed profile edit is still running,
    // so no code request leaves.
    account->requestBindingEmail(QStringLiteral("a@b.c"));
    settle();
    EXPECT_TRUE(server.requests().isEmpty()) << "the cooldown holds binding codes too";
}

// Every failed identity call is worded alike, whatever its status: the reply's own detail when it
// has one, else the account's sentence.
TEST_F(RefreshTest, AServiceWithoutTheCallIsWordedLikeAnyFailure)
{
    const struct {
        const char* name;
        QByteArray body;
        int status;
        const char* notice;
    } rows[] = {
        {"404 with a detail", R"({"detail":"no such path"})", 404, "no such path"},
        {"405 without one", "{}", 405, "账户操作失败，请稍后重试"},
    };
    // There is no new sign-in between the rows, because a failed edit has to leave the session
    // usable for the next one.
    for (const auto& row : rows) {
        server.on("POST", "/auth/profile", FakeHttpServer::Reply::json(row.body, row.status));
        account->updateProfile(QStringLiteral("name"), QStringLiteral("Ada"));
        ASSERT_TRUE(waitUntil([&] { return !account->busy(); })) << row.name;
        // The expected texts are held as plain char data and one of them is Chinese, so they are
        // read as UTF-8 before the comparison.
        EXPECT_EQ(account->notice(), QString::fromUtf8(row.notice)) << row.name;
        EXPECT_FALSE(account->noticeSucceeded()) << row.name;
        EXPECT_TRUE(account->loggedIn()) << row.name;
    }
}

// A feedback text keeps its requestId through a failed attempt and gets a new one after it has
// been accepted, even if the text is the same.
TEST_F(RefreshTest, FeedbackKeepsItsRequestIdUntilItIsAccepted)
{
    // The handler holds this counter by reference, so no feedback request may still be open when
    // the test returns. The last wait for feedbackBusy sees to that.
    int attempt = 0;
    server.on("POST", "/auth/feedback", [&](const FakeHttpServer::Request&) {
        ++attempt;
        return attempt == 1 ? FakeHttpServer::Reply::json(R"({"detail":"稍后再试"})", 503)
                            : FakeHttpServer::Reply::json(R"({"ok":true})");
    });
    QSignalSpy sent(account.get(), &Account::feedbackSent);

    // Spaces alone count as an empty text, and the 4001 characters that follow are one over the
    // limit. Both are refused without a request.
    account->sendFeedback(QStringLiteral("   "));
    EXPECT_EQ(account->feedbackNotice(), QStringLiteral("请输入 1–4000 字的反馈内容"));
    account->sendFeedback(QString(4001, QLatin1Char('x')));
    EXPECT_EQ(account->feedbackNotice(), QStringLiteral("请输入 1–4000 字的反馈内容"));
    EXPECT_TRUE(server.requests().isEmpty());

    // With the spaces the text has 2 + 3998 + 2 = 4002 characters, which is over the limit, and
    // 3998 without them. That it is sent shows that the length is measured after trimming.
    const QString text = QString(3998, QLatin1Char('y'));
    account->sendFeedback(QStringLiteral("  ") + text + QStringLiteral("  "));
    EXPECT_TRUE(account->feedbackBusy());
    ASSERT_TRUE(waitUntil([&] { return !account->feedbackBusy(); }));
    EXPECT_EQ(account->feedbackNotice(), QStringLiteral("稍后再试"));
    // Trimmed, this is the text that just failed, so it counts as a retry and requests 0 and 1
    // carry the same requestId.
    account->sendFeedback(text);
    ASSERT_TRUE(waitUntil([&] { return !account->feedbackBusy(); }));
    EXPECT_EQ(account->feedbackNotice(), QStringLiteral("反馈已发送，感谢你的建议"));
    EXPECT_EQ(sent.count(), 1);
    // The same text after its acceptance is a new message, so request 2 must carry another
    // requestId.
    account->sendFeedback(text);
    ASSERT_TRUE(waitUntil([&] { return !account->feedbackBusy(); }));

    const auto requests = server.requestsTo(QStringLiteral("/auth/feedback"));
    // The checks below read entries 0 to 2, so the test stops here if the count differs.
    ASSERT_EQ(requests.size(), 3);
    const QJsonObject first = parsed(requests[0].body);
    EXPECT_EQ(first.value(QStringLiteral("content")).toString(), text);
    EXPECT_EQ(first.value(QStringLiteral("language")).toString(), QStringLiteral("zh"));
    EXPECT_TRUE(first.contains(QStringLiteral("version")));
    EXPECT_EQ(first.value(QStringLiteral("requestId")).toString().size(), 36);
    EXPECT_EQ(parsed(requests[1].body).value(QStringLiteral("requestId")), first.value(QStringLiteral("requestId")));
    EXPECT_NE(parsed(requests[2].body).value(QStringLiteral("requestId")), first.value(QStringLiteral("requestId")));
    EXPECT_EQ(requests[0].header("authorization"), QByteArray("Bearer ") + testAccessToken);
}

// Without a session sendFeedback asks for a login instead of sending. The signal comes during the
// call, so it is counted without a wait, and the account does not become busy.
TEST_F(RefreshTest, FeedbackNeedsASession)
{
    server.on("POST", "/auth/logout", FakeHttpServer::Reply::json("{}"));
    account->logout();
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(QStringLiteral("/auth/logout")).isEmpty(); }));
    server.clearRequests();
    QSignalSpy asked(account.get(), &Account::loginRequested);
    account->sendFeedback(QStringLiteral("hello"));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(account->feedbackBusy());
    settle();
    EXPECT_TRUE(server.requests().isEmpty());
}

// Of the account's state only its two notices are worded in the interface language: a switch
// re-announces each notice that reads differently, and neither the session (`changed`, which
// the favourites' synchronisation follows) nor a notice that reads the same.
TEST_F(RefreshTest, ALanguageChangeRewordsTheNoticesAndLeavesTheSessionUnannounced)
{
    tesk::UiLanguage* language = tesk::UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    // Starting from Chinese makes the later switch to English a real change and lets the notices
    // be compared with the sentences below as they stand.
    language->setLanguage(QStringLiteral("zh"));
    const QString invalidAddress = QStringLiteral("请输入有效邮箱");
    const QString feedbackLength = QStringLiteral("请输入 1–4000 字的反馈内容");
    // Both this call and the blank feedback are refused locally, which sets the two notices
    // without any request.
    account->requestCode(QStringLiteral("no-at-sign"));
    ASSERT_TRUE(waitUntil([&] { return !account->busy(); }));
    account->sendFeedback(QStringLiteral("   "));
    ASSERT_EQ(account->notice(), invalidAddress);
    ASSERT_EQ(account->feedbackNotice(), feedbackLength);
    ASSERT_TRUE(server.requests().isEmpty());

    // The spies are created after both notices are set, so they count only what the language
    // switch announces.
    QSignalSpy changed(account.get(), &Account::changed);
    QSignalSpy notice(account.get(), &Account::noticeChanged);
    QSignalSpy feedback(account.get(), &Account::feedbackChanged);
    language->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(notice.count(), 1);
    EXPECT_EQ(feedback.count(), 1);
    // text() takes the Chinese sentence and returns the one for the current language. The
    // inequality after it is needed because an untranslated sentence would pass the first
    // comparison.
    EXPECT_EQ(account->notice(), language->text(invalidAddress));
    EXPECT_NE(account->notice(), invalidAddress);
    EXPECT_EQ(account->feedbackNotice(), language->text(feedbackLength));
    EXPECT_NE(account->feedbackNotice(), feedbackLength);

    // Without notices (a fresh start) a switch announces nothing, and sends nothing.
    auto quiet = makeAccount();
    // Whatever the new account does at its start is over before the log is cleared and the spies
    // are created, so it cannot be taken for an effect of the switch.
    settle();
    ASSERT_TRUE(quiet->notice().isEmpty()) << quiet->notice().toStdString();
    ASSERT_TRUE(quiet->feedbackNotice().isEmpty());
    server.clearRequests();
    QSignalSpy quietChanged(quiet.get(), &Account::changed);
    QSignalSpy quietNotice(quiet.get(), &Account::noticeChanged);
    QSignalSpy quietFeedback(quiet.get(), &Account::feedbackChanged);
    language->setLanguage(QStringLiteral("ja"));
    settle();
    EXPECT_EQ(quietChanged.count() + quietNotice.count() + quietFeedback.count(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
    // The language object is reached through instance() and keeps its setting after this test,
    // while the feedback test expects "zh" in its request.
    language->setLanguage(QStringLiteral("zh"));
}

} // namespace
