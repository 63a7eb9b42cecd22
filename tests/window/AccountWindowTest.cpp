#include "../services/AccountTestSupport.h"
#include "EditorWindowRun.h"

#include <QTest>
#include <gtest/gtest.h>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::FakeHttpServer;
using tesk::test::waitFor;

namespace {

// A shown item of the window, popups included: the window's root item holds the overlay too.
QQuickItem* shownItem(QQuickWindow* window, const QString& name)
{
    QQuickItem* found = tesk::test::findItem(window->contentItem(), name);
    return found && found->isVisible() ? found : nullptr;
}

// Types as the keyboard does, one key at a time, into the window's focused item.
void type(QQuickWindow* window, const char* text)
{
    for (const char* key = text; *key; ++key)
        QTest::keyClick(window, *key);
}

} // namespace

// A person signs in from the editor window's title bar against the account service: the code
// is requested, the mailed code entered, the dialog closes and the badge shows the initial.
TEST(AccountWindow, SigningInFromTheTitleBarShowsTheBadge)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.on("POST", "/auth/request-code",
        FakeHttpServer::Reply::json(R"({"challengeId":"ch-7","retryAfter":60,"expiresIn":600})"));
    server.on("POST", "/auth/verify-code",
        FakeHttpServer::Reply::json(tesk::test::compact(tesk::test::loginReply(tesk::test::inOneHour()))));
    // A profile read (a resting pointer on the badge) finds the same user.
    server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1","name":"Ada"}})"));
    qputenv("TESK_ACCOUNT_URL", server.url().toString().toUtf8());
    // The account reads its service address when it is made: a fresh one for this service.
    delete tesk::Account::instance();

    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(tesk::Account::instance()->loggedIn());

    QQuickItem* badge = shownItem(window, QStringLiteral("editorLoginButton"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->property("text").toString(), QStringLiteral("登录"));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(badge));
    QQuickItem* email = nullptr;
    ASSERT_TRUE(waitFor([&] { return (email = shownItem(window, QStringLiteral("accountEmailInput"))); }, 60000));
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("accountLoginDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->property("opened").toBool(); }, 60000));

    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(email));
    type(window, "ada@example.com");
    QQuickItem* requestCode = shownItem(window, QStringLiteral("accountRequestCode"));
    ASSERT_NE(requestCode, nullptr);
    ASSERT_TRUE(requestCode->isEnabled());
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(requestCode));
    ASSERT_TRUE(
        waitFor([&] { return requestCode->property("text").toString().endsWith(QStringLiteral(" 秒后重试")); }, 60000))
        << requestCode->property("text").toString().toStdString();
    EXPECT_FALSE(requestCode->isEnabled()) << "the cooldown holds the button";
    ASSERT_EQ(server.requestsTo(QStringLiteral("/auth/request-code")).size(), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/auth/request-code")).first().body,
        QByteArray(R"({"email":"ada@example.com"})"));
    QQuickItem* notice = shownItem(window, QStringLiteral("accountNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->property("text").toString(), QStringLiteral("验证码已发送，600 秒内有效，请查看邮箱"));

    QQuickItem* code = shownItem(window, QStringLiteral("accountCodeInput"));
    QQuickItem* submit = shownItem(window, QStringLiteral("accountSubmitLogin"));
    ASSERT_NE(code, nullptr);
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(code));
    type(window, "12x3456");
    EXPECT_EQ(code->property("text").toString(), QStringLiteral("123456"));
    ASSERT_TRUE(submit->isEnabled());
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(submit));

    ASSERT_TRUE(waitFor([&] { return !dialog->property("visible").toBool(); }, 60000));
    EXPECT_TRUE(tesk::Account::instance()->loggedIn());
    ASSERT_EQ(server.requestsTo(QStringLiteral("/auth/verify-code")).size(), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/auth/verify-code")).first().body,
        QByteArray(R"({"challengeId":"ch-7","code":"123456","email":"ada@example.com"})"));
    EXPECT_EQ(badge->property("text").toString(), QStringLiteral("A"));
    EXPECT_EQ(badge->width(), 28);
    EXPECT_EQ(code->property("text").toString(), QString()) << "closing clears the code";
    qunsetenv("TESK_ACCOUNT_URL");
}
