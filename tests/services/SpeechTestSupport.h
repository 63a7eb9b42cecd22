#pragma once

#include "AccountTestSupport.h"
#include "FakeHttpServer.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "services/Account.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tesk::test {

// One part of a multipart form as it arrived.
struct FormPart {
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};

// Splits a multipart/form-data body by the boundary its Content-Type names.
inline QList<FormPart> formParts(const FakeHttpServer::Request& request)
{
    QByteArray boundary = request.header("content-type");
    const qsizetype at = boundary.indexOf("boundary=");
    if (at < 0)
        return {};
    boundary = boundary.mid(at + 9).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype from = request.body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (request.body.mid(from, 2) == "--")
            break;
        from += 2; // CRLF after the delimiter
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, from);
        if (next < 0)
            break;
        const QByteArray whole = request.body.mid(from, next - from);
        const qsizetype headEnd = whole.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray& line : whole.left(headEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition")
                part.disposition = value;
            else if (name == "content-type")
                part.contentType = value;
        }
        part.body = whole.mid(headEnd + 4);
        parts.append(part);
        from = next + 2;
    }
    return parts;
}

inline QList<QByteArray> dispositions(const QList<FormPart>& parts)
{
    QList<QByteArray> names;
    for (const FormPart& part : parts)
        names.append(part.disposition);
    return names;
}

// An address on 127.0.0.1 where nothing listens: a port just given up, so a connection is refused.
inline QString refusingUrl()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// A reply that is never sent: the request stays in flight until the client gives it up.
inline FakeHttpServer::Reply hanging()
{
    FakeHttpServer::Reply reply;
    reply.hang = true;
    return reply;
}

// Every speech test talks to one fake peer on 127.0.0.1 that is both the account service
// (the user has just signed in) and the speech and music service the account names. The
// temporary folder is the test's own.
class SpeechServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        tempFolder = std::make_unique<ScopedEnvironment>("TMPDIR", temp.path().toUtf8());
        ASSERT_TRUE(server.start());
        accountUrl = std::make_unique<ScopedEnvironment>("TESK_ACCOUNT_URL", server.url().toString().toUtf8());
        QFile::remove(Account::sessionFile());
        delete Account::instance();
        signIn(loginReply(inOneHour(), server.url().toString()));
        server.clearRequests();
    }

    void TearDown() override { delete Account::instance(); }

    void signIn(const QJsonObject& reply)
    {
        server.on("POST", "/auth/request-code",
            FakeHttpServer::Reply::json(R"({"challengeId":"ch-1","retryAfter":0,"expiresIn":600})"));
        server.on("POST", "/auth/verify-code", FakeHttpServer::Reply::json(compact(reply)));
        server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1","name":"Ada"}})"));
        Account* account = Account::instance();
        account->requestCode(QStringLiteral("ada@example.com"));
        ASSERT_TRUE(waitUntil([account] { return !account->busy(); }));
        account->login(QStringLiteral("ada@example.com"), QStringLiteral("123456"));
        ASSERT_TRUE(waitUntil([account] { return !account->busy(); }));
        ASSERT_TRUE(account->loggedIn());
    }

    // Signs in anew under a second service token, as a later login of the same user does.
    void signInAgain()
    {
        QJsonObject reply = loginReply(inOneHour(), server.url().toString());
        QJsonObject service = reply.value(QStringLiteral("modelService")).toObject();
        service.insert(QStringLiteral("token"), QStringLiteral("service-second-login"));
        reply.insert(QStringLiteral("modelService"), service);
        signIn(reply);
    }

    // The requests that went to the speech and music service, in order.
    QList<FakeHttpServer::Request> serviceRequests() const
    {
        QList<FakeHttpServer::Request> speech;
        for (const FakeHttpServer::Request& request : server.requests())
            if (request.path.startsWith(QLatin1String("/v1/")))
                speech.append(request);
        return speech;
    }

    QList<FakeHttpServer::Request> requestsWith(const QByteArray& method, const QString& path) const
    {
        QList<FakeHttpServer::Request> matching;
        for (const FakeHttpServer::Request& request : server.requestsTo(path))
            if (request.method == method)
                matching.append(request);
        return matching;
    }

    bool waitForRequest(const QByteArray& method, const QString& path)
    {
        return waitUntil([&] { return !requestsWith(method, path).isEmpty(); });
    }

    // The extraction folders left in the test's temporary folder.
    QStringList extractionFolders() const
    {
        return QDir(temp.path()).entryList({QStringLiteral("tesk-separation-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QString path(const QString& name) const { return temp.filePath(name); }

    QTemporaryDir temp;
    std::unique_ptr<ScopedEnvironment> tempFolder;
    std::unique_ptr<ScopedEnvironment> accountUrl;
    FakeHttpServer server;
};

} // namespace tesk::test
