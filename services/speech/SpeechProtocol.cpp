#include "services/speech/SpeechProtocol.h"

#include "services/Account.h"
#include "services/AccountSupport.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace tesk::speech {

QNetworkRequest jobRequest(const JobAddress& address, const QString& path, const QString& requestId)
{
    QNetworkRequest request(QUrl(address.serviceUrl + path, QUrl::TolerantMode));
    if (Account::trustedUrl(address.serviceUrl))
        request.setRawHeader(
            QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + address.serviceToken.toUtf8());
    if (!requestId.isEmpty())
        request.setRawHeader(QByteArrayLiteral("X-Request-ID"), requestId.toUtf8());
    request.setTransferTimeout(address.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QString newRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool validJobId(const QString& id)
{
    static const QRegularExpression rule(QStringLiteral("^[a-zA-Z0-9_-]{1,120}$"));
    return rule.match(id).hasMatch();
}

int replyStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QJsonObject jsonObject(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

void capReply(QNetworkReply* reply, qint64 cap)
{
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cap] {
        if (reply->bytesAvailable() > cap)
            reply->abort();
    });
}

void whenFinished(QObject* context, QNetworkReply* reply, const quint64* generation, QPointer<QNetworkReply>* tracked,
    std::function<void()> handler)
{
    const quint64 sent = *generation;
    QObject::connect(
        reply, &QNetworkReply::finished, context, [reply, generation, tracked, sent, handler = std::move(handler)] {
            reply->deleteLater();
            if (*generation != sent)
                return;
            *tracked = nullptr;
            handler();
        });
}

QJsonObject replyObject(QNetworkReply* reply)
{
    if (!reply->isOpen() || reply->bytesAvailable() > maxJsonReplyBytes)
        return {};
    return jsonObject(reply->read(maxJsonReplyBytes));
}

JobStatus jobStatus(const QJsonObject& reply)
{
    JobStatus status;
    status.status = reply.value(QLatin1String("status")).toString();
    status.ahead = account::integerMember(reply, QStringLiteral("ahead"), 0);
    // A fraction outside 0..1 from the peer is held to the range the interface shows.
    const QJsonValue progress = reply.value(QLatin1String("progress"));
    if (progress.isDouble())
        status.progress = std::clamp(progress.toDouble(), 0.0, 1.0);
    const QJsonValue stage = reply.value(QLatin1String("stage"));
    status.stageGiven = stage.isString();
    status.stage = stage.toString();
    const QJsonValue error = reply.value(QLatin1String("error"));
    status.errorGiven = error.isString();
    status.error = error.toString();
    return status;
}

} // namespace tesk::speech
