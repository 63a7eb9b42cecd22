/*
 * Builds the JSON documents, cache files and signed-in account that resource tests start from. The
 * builders nest: fileEntry hashes content into an entry, and manifest wraps a list of such
 * entries. One manifest object can then drive both storeManifest and placePayload, which take
 * their paths from the resources functions instead of spelling them out. signInForResources works
 * on the process-wide Account and runs its two requests strictly one after the other.
 */
#pragma once

#include "AccountTestSupport.h"
#include "FakeHttpServer.h"
#include "TestFiles.h"
#include "services/resources/ResourceCache.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace tesk::test {

inline QString digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A manifest file entry for the given content.
inline QJsonObject fileEntry(const QString& path, const QByteArray& content, const QString& role = {})
{
    // Digest and size both come from content, so the entry agrees with a file holding the same
    // bytes. Handing placePayload other bytes for this path gives a file that disagrees with its
    // entry.
    QJsonObject entry{{QStringLiteral("path"), path}, {QStringLiteral("sha256"), digestOf(content)},
        {QStringLiteral("size"), content.size()}};
    // Without a role the key is left out, not stored as an empty string, so the entry has just
    // path, sha256 and size.
    if (!role.isEmpty())
        entry.insert(QStringLiteral("role"), role);
    return entry;
}

inline QJsonObject manifest(const QString& id, const QString& version, const QString& kind, const QJsonArray& files)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("version"), version}, {QStringLiteral("kind"), kind},
        {QStringLiteral("files"), files}};
}

// A catalogue item as the service lists it.
inline QJsonObject item(const QString& id, const QString& kind, const QString& version = QStringLiteral("1.0"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("kind"), kind}, {QStringLiteral("version"), version},
        {QStringLiteral("name"), QJsonObject{{QStringLiteral("zh"), id}}}};
}

inline QByteArray compactJson(const QJsonValue& value)
{
    // QJsonDocument takes an array or an object, so the two are told apart here. A value of
    // another kind, such as a number, becomes an empty object and is written as {}.
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Places every payload file of a manifest (with the content given per path) in the cache.
inline void placePayload(const QString& root, const QJsonObject& manifest, const QHash<QString, QByteArray>& contents)
{
    for (const QJsonValue& element : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        // Entries that payloadEntry turns down are skipped. A path absent from contents is still
        // written, with empty bytes, because QHash::value returns a default QByteArray.
        if (resources::payloadEntry(entry))
            writeFile(resources::payloadPath(root, manifest, entry), contents.value(entry.value("path").toString()));
    }
}

inline void storeManifest(const QString& root, const QJsonObject& manifest)
{
    writeFile(resources::manifestFile(root, manifest.value("id").toString(), manifest.value("version").toString()),
        compactJson(manifest));
}

// Signs the process-wide account in through a fake account service, with a sign-in reply that
// names serviceUrl as the model service and serviceToken as its token.
inline void signInForResources(FakeHttpServer& accountServer, const QString& serviceUrl,
    const QString& serviceToken = QString::fromLatin1(testServiceToken))
{
    // toObject returns a copy, so the changed modelService has to be inserted back into reply for
    // the new token to be served.
    QJsonObject reply = loginReply(inOneHour(), serviceUrl);
    QJsonObject service = reply.value(QStringLiteral("modelService")).toObject();
    service.insert(QStringLiteral("token"), serviceToken);
    reply.insert(QStringLiteral("modelService"), service);
    accountServer.on("POST", "/auth/request-code",
        FakeHttpServer::Reply::json(R"({"challengeId":"ch-1","retryAfter":0,"expiresIn":600})"));
    accountServer.on("POST", "/auth/verify-code", FakeHttpServer::Reply::json(compact(reply)));
    accountServer.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1","name":"Ada"}})"));
    Account* account = Account::instance();
    account->requestCode(QStringLiteral("ada@example.com"));
    // The login must wait until the code request is done. A failing ASSERT_TRUE returns from this
    // helper alone, so the calling test goes on unless it checks for a fatal failure itself.
    ASSERT_TRUE(waitUntil([account] { return !account->busy(); }));
    account->login(QStringLiteral("ada@example.com"), QStringLiteral("123456"));
    ASSERT_TRUE(waitUntil([account] { return !account->busy(); }));
}

} // namespace tesk::test
