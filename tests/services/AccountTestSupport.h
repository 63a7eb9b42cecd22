#pragma once

#include "FakeHttpServer.h"
#include "TestFiles.h"
#include "platform/DataProtection.h"
#include "services/Account.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tesk::test {

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Lets queued calls and replies already on their way run.
inline void settle(int ms = 150)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QJsonObject parsed(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

inline constexpr char testAccessToken[] = "access-7f3a9c-secret";
inline constexpr char testServiceToken[] = "service-51b2e0-secret";

// A login reply as the account service sends it.
inline QJsonObject loginReply(double expiresAt,
    const QString& serviceUrl = QStringLiteral("http://127.0.0.1:9/models/"),
    const QJsonValue& userId = QStringLiteral("u-1"))
{
    return QJsonObject{
        {QStringLiteral("accessToken"), QString::fromLatin1(testAccessToken)},
        {QStringLiteral("expiresAt"), expiresAt},
        {QStringLiteral("user"),
            QJsonObject{{QStringLiteral("id"), userId}, {QStringLiteral("name"), QStringLiteral("Ada")}}},
        {QStringLiteral("modelService"),
            QJsonObject{
                {QStringLiteral("token"), QString::fromLatin1(testServiceToken)}, {QStringLiteral("url"), serviceUrl}}},
    };
}

// Seals a session the way the program does, for files a test shapes by hand.
inline QByteArray sealedSession(const QJsonObject& session)
{
    auto protection = tesk::platform::userDataProtection(QStringLiteral("TESK account"));
    return protection->protect(compact(session)).value_or(QByteArray());
}

inline double inOneHour()
{
    return double(QDateTime::currentSecsSinceEpoch() + 3600);
}

// Every account test talks to a fake account service on 127.0.0.1 and starts
// without a saved session.
class AccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        useServer(server.url().toString());
        QFile::remove(tesk::Account::sessionFile());
    }

    void TearDown() override { qunsetenv("TESK_ACCOUNT_URL"); }

    static void useServer(const QString& url) { qputenv("TESK_ACCOUNT_URL", url.toUtf8()); }

    std::unique_ptr<tesk::Account> makeAccount()
    {
        auto account = std::make_unique<tesk::Account>();
        tesk::Account::Timing timing;
        timing.shortTransferTimeoutMs = 1500;
        timing.sessionCheckLimitMs = 1500;
        account->setTiming(timing);
        return account;
    }

    // Scripts the profile refresh that a restored session triggers at start.
    void answerProfile(const QJsonValue& userId = QStringLiteral("u-1"))
    {
        server.on("GET", "/auth/me",
            FakeHttpServer::Reply::json(compact({{QStringLiteral("user"),
                QJsonObject{{QStringLiteral("id"), userId}, {QStringLiteral("name"), QStringLiteral("Ada")}}}})));
    }

    // Signs in through the code request and the login, as the dialog does.
    void signIn(tesk::Account& account, const QJsonObject& reply = loginReply(inOneHour()))
    {
        server.on("POST", "/auth/request-code",
            FakeHttpServer::Reply::json(R"({"challengeId":"ch-1","retryAfter":0,"expiresIn":600})"));
        server.on("POST", "/auth/verify-code", FakeHttpServer::Reply::json(compact(reply)));
        account.requestCode(QStringLiteral("ada@example.com"));
        ASSERT_TRUE(waitUntil([&] { return !account.busy(); }));
        account.login(QStringLiteral("ada@example.com"), QStringLiteral("123456"));
        ASSERT_TRUE(waitUntil([&] { return !account.busy(); }));
    }

    FakeHttpServer server;
};

// Starts every test with an account that has just signed in, and a clean request log.
class SignedInAccountTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        account = makeAccount();
        signIn(*account);
        ASSERT_TRUE(account->loggedIn());
        server.clearRequests();
    }

    std::unique_ptr<tesk::Account> account;
};

} // namespace tesk::test
