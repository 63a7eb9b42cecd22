/*
 * Covers the account's server address and the life of a saved session, from the sealed file to the
 * moment the session ends. The session tests point TESK_ACCOUNT_URL at a fake server, put a
 * session file on disk by signing in or by sealing one by hand, and then construct a new Account,
 * whose constructor restores the session or refuses it. The address therefore has to be set and
 * the file written before the account is made. Later tests end a live session through requireLogin
 * and expireServiceToken, and follow the cooldown and the shared instance.
 */
#include "AccountTestSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

using tesk::Account;
using tesk::test::AccountTest;
using tesk::test::compact;
using tesk::test::FakeHttpServer;
using tesk::test::inOneHour;
using tesk::test::loginReply;
using tesk::test::readFile;
using tesk::test::settle;
using tesk::test::testAccessToken;
using tesk::test::testServiceToken;
using tesk::test::waitUntil;

namespace {

using tesk::test::writeFile;

// Builds the plain content of a session file, complete enough to be restored. Callers pass it
// through sealedSession, or write it unsealed to show that plain JSON is refused. The server must
// equal the address the account is configured with, or the session counts as another server's.
QJsonObject sessionObject(const QString& server, double expiresAt)
{
    return QJsonObject{
        {QStringLiteral("version"), 1},
        {QStringLiteral("server"), server},
        {QStringLiteral("accessToken"), QString::fromLatin1(testAccessToken)},
        {QStringLiteral("serviceToken"), QString::fromLatin1(testServiceToken)},
        {QStringLiteral("serviceUrl"), QStringLiteral("https://models.example.com")},
        {QStringLiteral("expiresAt"), expiresAt},
        {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u-1")}}},
    };
}

class SessionTest : public AccountTest { };

TEST(AccountUrl, EnvironmentThenProgramFileThenLoopback)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A value left in the environment of the test process would win over both the file and the
    // default, so it goes first.
    qunsetenv("TESK_ACCOUNT_URL");
    EXPECT_EQ(Account::configuredServerUrl(folder.path()), QStringLiteral("http://127.0.0.1:8765"));

    // Three trailing slashes are cut, not just one, so that paths can be appended to the result.
    writeFile(folder.filePath(QStringLiteral("account.json")), R"({"url":"https://file.example.com///"})");
    EXPECT_EQ(Account::configuredServerUrl(folder.path()), QStringLiteral("https://file.example.com"));

    // The file still names file.example.com here, so this shows the environment winning. The path
    // /base stays and the two slashes behind it go.
    qputenv("TESK_ACCOUNT_URL", "https://env.example.com/base//");
    EXPECT_EQ(Account::configuredServerUrl(folder.path()), QStringLiteral("https://env.example.com/base"));
    qunsetenv("TESK_ACCOUNT_URL");

    // Broken JSON, a url that is a number and an array in place of the object each fall back to
    // the loopback default. The variable has to be unset by now, or the file would not be read for
    // its address.
    for (const QByteArray& broken : {QByteArray("{ nope"), QByteArray(R"({"url":42})"), QByteArray(R"(["x"])")}) {
        writeFile(folder.filePath(QStringLiteral("account.json")), broken);
        EXPECT_EQ(Account::configuredServerUrl(folder.path()), QStringLiteral("http://127.0.0.1:8765"))
            << broken.data();
    }
}

TEST(AccountUrl, TrustedUrlRule)
{
    const struct {
        const char* url;
        bool trusted;
    } cases[] = {
        {"https://accounts.example.com", true},
        {"https://accounts.example.com:8443/api/v1", true},
        {"HTTPS://Accounts.Example.com", true},
        {"http://localhost:8765", true},
        {"http://127.0.0.1", true},
        {"http://[::1]:9000/x", true},
        {"http://example.com", false},
        {"http://192.168.0.10:8765", false},
        {"http://10.0.0.1", false},
        {"http://127.0.0.2", false},
        {"http://localhost.example.com", false},
        {"https://user@accounts.example.com", false},
        {"https://user:pw@accounts.example.com", false},
        {"https://accounts.example.com/?a=1", false},
        {"https://accounts.example.com/#top", false},
        {"ftp://accounts.example.com", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"not a url", false},
        {"https://", false},
        {"http://:80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Account::trustedUrl(QString::fromLatin1(c.url)), c.trusted) << c.url;
}

TEST_F(SessionTest, SessionFileHoldsNoTokenOrProfileInTheClear)
{
    auto account = makeAccount();
    signIn(*account);
    ASSERT_TRUE(account->loggedIn());
    const QByteArray bytes = readFile(Account::sessionFile());
    ASSERT_FALSE(bytes.isEmpty());
    // The Base64 forms are searched for as well, because a file that merely encoded the tokens
    // would pass a search for the raw text. The member name and the user id show that the
    // structure and the profile are hidden too.
    for (const QByteArray& secret :
        {QByteArray(testAccessToken), QByteArray(testServiceToken), QByteArray("accessToken"), QByteArray("u-1"),
            QByteArray(testAccessToken).toBase64(), QByteArray(testServiceToken).toBase64()})
        EXPECT_FALSE(bytes.contains(secret)) << secret.constData();
    const QFileInfo info(Account::sessionFile());
    // The mask keeps Qt's owner, group and other bits and drops the separate user bits, which
    // describe the current user's access and would upset the comparison. What is left must be read
    // and write for the owner, mode 0600.
    EXPECT_EQ(info.permissions() & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The folder needs the execute bit as well, since a directory cannot be entered without it,
    // which makes 0700.
    EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & QFileDevice::Permissions(0x7077),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SessionTest, DamagedSessionFilesStartSignedOutWithoutHarm)
{
    auto original = makeAccount();
    signIn(*original);
    ASSERT_TRUE(original->loggedIn());
    original.reset();
    const QByteArray good = readFile(Account::sessionFile());
    // With more than 64 bytes the cut to 10 is a real truncation, and the middle byte lies well
    // away from both ends.
    ASSERT_GT(good.size(), 64);

    QByteArray flipped = good;
    // One changed bit in the middle, and one in the last byte below, are the smallest possible
    // damage, so a file must be refused even when its length is right.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    QByteArray lastFlipped = good;
    lastFlipped[lastFlipped.size() - 1] = char(lastFlipped.back() ^ 0x01);
    const QByteArray damaged[] = {
        flipped, lastFlipped, good.left(good.size() - 1), good.left(10), QByteArray(), QByteArray("{\"server\":\"x\"}"),
        compact(sessionObject(server.url().toString(), inOneHour())), // plain JSON is not accepted either
    };
    // The profile reply is scripted so that a session restored by mistake would be answered
    // normally and show up as a request.
    answerProfile();
    for (const QByteArray& bytes : damaged) {
        writeFile(Account::sessionFile(), bytes);
        auto account = makeAccount();
        EXPECT_FALSE(account->loggedIn());
        EXPECT_TRUE(account->serviceToken().isEmpty());
        EXPECT_TRUE(account->user().isEmpty());
        // A profile request would leave through the event loop, so the loop has to run before its
        // absence means anything.
        settle(50);
        EXPECT_TRUE(server.requestsTo(QStringLiteral("/auth/me")).isEmpty()) << "nothing to confirm";
        // The next sign-in replaces the damaged file.
        signIn(*account);
        EXPECT_TRUE(account->loggedIn());
        EXPECT_NE(readFile(Account::sessionFile()), bytes);
    }
}

TEST_F(SessionTest, SessionOfAnotherServerIsNeitherLoadedNorDeleted)
{
    {
        auto account = makeAccount();
        signIn(*account);
        ASSERT_TRUE(account->loggedIn());
    }
    const QByteArray saved = readFile(Account::sessionFile());
    // This reaches the same fake server, but the address now says localhost instead of 127.0.0.1.
    // Addresses are compared as written, not by where they lead, so the session belongs to someone
    // else.
    useServer(QStringLiteral("http://localhost:%1").arg(server.port()));
    {
        auto other = makeAccount();
        EXPECT_FALSE(other->loggedIn());
        EXPECT_EQ(other->serverUrl(), QStringLiteral("http://localhost:%1").arg(server.port()));
    }
    EXPECT_EQ(readFile(Account::sessionFile()), saved);

    answerProfile();
    // The trailing slashes are cut before the comparison, so this is the first server again and
    // the untouched file is restored.
    useServer(server.url().toString() + QStringLiteral("//"));
    auto back = makeAccount();
    EXPECT_TRUE(back->loggedIn());
    EXPECT_EQ(back->serviceToken(), QString::fromLatin1(testServiceToken));
}

TEST_F(SessionTest, ExpiredOrIncompleteSessionIsDeletedAtStart)
{
    const QString serverUrl = server.url().toString();
    QJsonObject incomplete = sessionObject(serverUrl, inOneHour());
    incomplete.remove(QStringLiteral("serviceToken"));
    // The first session ran out an hour ago: now + 3600 - 7200 is now - 3600. The second is still
    // in time but lacks its service token.
    for (const QJsonObject& session : {sessionObject(serverUrl, inOneHour() - 7200), incomplete}) {
        // Both are sealed properly, so the refusal comes from their content and not from a seal
        // that fails to open.
        writeFile(Account::sessionFile(), tesk::test::sealedSession(session));
        auto account = makeAccount();
        EXPECT_FALSE(account->loggedIn());
        EXPECT_TRUE(account->user().isEmpty());
        // Unlike a damaged file or another server's, a session that can never be used again is
        // removed while the account is constructed.
        EXPECT_FALSE(QFileInfo::exists(Account::sessionFile()));
    }
    // A restored session with an untrusted service address is ignored and kept.
    QJsonObject untrusted = sessionObject(serverUrl, inOneHour());
    untrusted[QStringLiteral("serviceUrl")] = QStringLiteral("http://10.0.0.1");
    writeFile(Account::sessionFile(), tesk::test::sealedSession(untrusted));
    auto account = makeAccount();
    EXPECT_FALSE(account->loggedIn());
    EXPECT_TRUE(QFileInfo::exists(Account::sessionFile()));
}

TEST_F(SessionTest, SessionFileSizeLimit)
{
    const QString serverUrl = server.url().toString();
    QJsonObject session = sessionObject(serverUrl, inOneHour());
    // Builds a sealed session of an exact size. It seals once with an empty pad to measure the
    // fixed part, then fills the difference with single-byte letters: if the first seal came to
    // 500 bytes, a target of 65536 would take 65036 letters. This relies on the seal growing byte
    // for byte with its content, which the size assertions below confirm.
    auto padded = [&](qsizetype targetSize) {
        QJsonObject user = session.value(QStringLiteral("user")).toObject();
        user[QStringLiteral("pad")] = QString();
        QJsonObject probe = session;
        probe[QStringLiteral("user")] = user;
        const qsizetype base = tesk::test::sealedSession(probe).size();
        user[QStringLiteral("pad")] = QString(targetSize - base, QLatin1Char('p'));
        probe[QStringLiteral("user")] = user;
        return tesk::test::sealedSession(probe);
    };
    answerProfile();
    // The limit is inclusive: 65536 bytes are still read, and one byte more is refused.
    const QByteArray limit = padded(65536);
    ASSERT_EQ(limit.size(), 65536);
    writeFile(Account::sessionFile(), limit);
    EXPECT_TRUE(makeAccount()->loggedIn());

    const QByteArray over = padded(65537);
    ASSERT_EQ(over.size(), 65537);
    writeFile(Account::sessionFile(), over);
    EXPECT_FALSE(makeAccount()->loggedIn());
    EXPECT_EQ(readFile(Account::sessionFile()), over) << "a file too large is left alone";
}

TEST_F(SessionTest, RequireLoginAsksForASignIn)
{
    auto account = makeAccount();
    QSignalSpy asked(account.get(), &Account::loginRequested);
    // aboutToLogout is watched separately, because requireLogin announces it only when there is a
    // session to clear.
    QSignalSpy leaving(account.get(), &Account::aboutToLogout);
    EXPECT_FALSE(account->requireLogin());
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(leaving.count(), 0) << "nothing to clear";
    EXPECT_EQ(account->notice(), QStringLiteral("请先登录"));

    // A session that has run out is cleared first.
    signIn(*account, loginReply(double(QDateTime::currentSecsSinceEpoch() + 4)));
    // Four seconds is enough for the sign-in to finish and be seen as valid, and short enough to
    // wait out.
    ASSERT_TRUE(account->loggedIn());
    EXPECT_TRUE(account->requireLogin());
    // No call ends the session here. loggedIn turns false by the clock alone, while the token and
    // the file stay behind.
    ASSERT_TRUE(waitUntil([&] { return !account->loggedIn(); }, 60000));
    EXPECT_FALSE(account->serviceToken().isEmpty()) << "a stale session is held until the next check";
    EXPECT_TRUE(QFileInfo::exists(Account::sessionFile()));
    // This call meets the stale session: it announces the logout, drops the token, removes the
    // file and then asks for a sign-in. Hence one logout in total and a second login request.
    EXPECT_FALSE(account->requireLogin());
    EXPECT_EQ(leaving.count(), 1);
    EXPECT_EQ(asked.count(), 2);
    EXPECT_TRUE(account->serviceToken().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Account::sessionFile()));
}

TEST_F(SessionTest, ExpireServiceTokenEndsOnlyTheMatchingSession)
{
    auto account = makeAccount();
    QSignalSpy asked(account.get(), &Account::loginRequested);
    // A signed-out account holds an empty token, and an empty argument still brings the notice and
    // the request to sign in.
    account->expireServiceToken(QString());
    EXPECT_EQ(account->notice(), QStringLiteral("登录已过期，请先登录"));
    EXPECT_EQ(asked.count(), 1);

    signIn(*account);
    ASSERT_TRUE(account->loggedIn());
    // A late refusal of an earlier token must not end the session that has replaced it, so a token
    // that differs changes nothing and asks for nothing.
    account->expireServiceToken(QStringLiteral("an-older-token"));
    EXPECT_TRUE(account->loggedIn());
    EXPECT_EQ(asked.count(), 1);

    account->expireServiceToken(account->serviceToken());
    EXPECT_FALSE(account->loggedIn());
    EXPECT_EQ(account->notice(), QStringLiteral("登录已过期，请先登录"));
    EXPECT_EQ(asked.count(), 2);
    EXPECT_FALSE(QFileInfo::exists(Account::sessionFile()));
}

TEST_F(SessionTest, CooldownCountsDownAndStopsTicking)
{
    auto account = makeAccount();
    EXPECT_EQ(account->cooldown(), 0);
    // The cooldown is kept between 0 and 3600 seconds: -5 becomes 0, and 7200 becomes 3600.
    account->setCooldown(-5);
    EXPECT_EQ(account->cooldown(), 0);
    account->setCooldown(7200);
    EXPECT_EQ(account->cooldown(), 3600);

    // The spy starts after the clamped values were set, so their notifications are not counted.
    QSignalSpy changed(account.get(), &Account::changed);
    account->setCooldown(1);
    EXPECT_EQ(account->cooldown(), 1);
    ASSERT_TRUE(waitUntil([&] { return account->cooldown() == 0; }, 60000));
    // The tick that finds it run out, however late a busy machine delivers it.
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    // Waiting more than a second lets a notification that is still due arrive before the count is
    // taken. One or two are accepted, since the timing decides how many fall in this span; what
    // matters is that the number then stays put.
    settle(1300);
    const qsizetype ticks = changed.count();
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 2);
    settle(1200);
    EXPECT_EQ(changed.count(), ticks) << "the ticker stops once the cooldown has run out";
}

TEST_F(SessionTest, InstanceIsRecreatedAfterItWasDestroyed)
{
    Account* first = Account::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Account::instance(), first);
    // The application owns the instance, so it is destroyed along with it when nobody deletes it
    // earlier.
    EXPECT_EQ(first->parent(), QCoreApplication::instance());
    EXPECT_EQ(first->serverUrl(), server.url().toString());
    // After a deletion instance() must notice that its object is gone and build a new one, which
    // reads the address again. The new address below tells the second object from the first, even
    // if both were placed at the same memory.
    delete first;
    useServer(QStringLiteral("https://accounts.example.com/"));
    Account* second = Account::instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->serverUrl(), QStringLiteral("https://accounts.example.com"));
    // Leaves no instance behind that would carry this address into a later test.
    delete second;
}

} // namespace
