/*
 * Builds requests to the speech service, guards the replies and turns their JSON into job ids and
 * job states. A job starts with a submission reply read by awaitJson and acceptedJobId, and then
 * goes through pollJob until its phase is final. The client owns a generation counter and a
 * tracked reply pointer, which are shared here by address: both must stay alive as long as the
 * context object. Moving the counter on is what silences replies of an earlier job.
 */
#include "services/speech/SpeechProtocol.h"

#include <QNetworkAccessManager>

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
    // The limit is on silence, not on total time: the transfer is aborted when no bytes move for
    // that long.
    request.setTransferTimeout(address.transferTimeoutMs);
    // The bearer token is thus not carried along to an address named by a redirect; the 3xx reply
    // itself comes back to the caller.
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
    // bytesAvailable counts unread bytes, so for a reply that is read in pieces the cap bounds the
    // backlog, not the total. Exactly cap bytes still pass.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cap] {
        if (reply->bytesAvailable() > cap)
            reply->abort();
    });
}

void whenFinished(QObject* context, QNetworkReply* reply, const quint64* generation, QPointer<QNetworkReply>* tracked,
    std::function<void()> handler)
{
    // The value is copied now and compared at the end: a reply sent at generation 4 is dropped if
    // a cancel has made it 5. The counter must therefore be advanced before the request of a new
    // job is sent.
    const quint64 sent = *generation;
    QObject::connect(
        reply, &QNetworkReply::finished, context, [reply, generation, tracked, sent, handler = std::move(handler)] {
            // Comes before the generation test so that stale replies are freed too. Deletion waits
            // for the event loop, so the handler can still read the reply but must not keep it.
            reply->deleteLater();
            // A stale reply leaves the tracked pointer alone, as it may already hold the reply of
            // a later job.
            if (*generation != sent)
                return;
            *tracked = nullptr;
            handler();
        });
}

QString networkReason(const QNetworkReply* reply)
{
    // The status is looked at first because Qt also sets an error code for 4xx and 5xx replies;
    // 503 is worded by its status and never reaches the switch.
    const int status = replyStatus(reply);
    if (status >= 500)
        return QStringLiteral("服务暂时不可用（HTTP %1）").arg(status);
    if (status >= 400)
        return QStringLiteral("服务拒绝了请求（HTTP %1）").arg(status);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("无法连接服务");
    // A transfer timeout (and a guard's limit) ends the reply as cancelled.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("服务响应超时");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("与服务的连接中断");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("无法建立安全连接");
    default:
        return QStringLiteral("网络请求失败");
    }
}

QString replyFailure(const QJsonObject& body, const QNetworkReply* reply, const QString& pattern)
{
    return Account::responseMessage(body, pattern.arg(networkReason(reply)));
}

QJsonObject replyObject(QNetworkReply* reply)
{
    // A closed reply has no body to read, and an oversized one is refused whole rather than cut
    // into broken JSON.
    if (!reply->isOpen() || reply->bytesAvailable() > maxJsonReplyBytes)
        return {};
    return jsonObject(reply->read(maxJsonReplyBytes));
}

void awaitJson(QObject* context, QNetworkReply* reply, const quint64* generation, QPointer<QNetworkReply>* tracked,
    std::function<void(QNetworkReply* reply, const QJsonObject& body)> handler)
{
    capReply(reply, maxJsonReplyBytes);
    *tracked = reply;
    // replyObject consumes the body, so the handler should use the object it gets and turn to the
    // reply for status and error.
    whenFinished(context, reply, generation, tracked,
        [reply, handler = std::move(handler)] { handler(reply, replyObject(reply)); });
}

QString acceptedJobId(const QJsonObject& body)
{
    // The user record is taken even when the id is then refused.
    const QJsonValue user = body.value(QLatin1String("user"));
    if (user.isObject())
        Account::instance()->updateUser(user.toObject());
    const QString id = body.value(QLatin1String("id")).toString();
    return validJobId(id) ? id : QString();
}

// An empty object, as a broken body gives, ends with phase Unknown, so one unreadable reply is not
// taken for the end of the job.
JobStatus jobStatus(const QJsonObject& reply)
{
    JobStatus status;
    status.status = reply.value(QLatin1String("status")).toString();
    if (status.status == QLatin1String("succeeded"))
        status.phase = JobPhase::Succeeded;
    else if (status.status == QLatin1String("failed") || status.status == QLatin1String("cancelled"))
        status.phase = JobPhase::Ended;
    else if (status.status == QLatin1String("queued"))
        status.phase = JobPhase::Queued;
    else if (status.status == QLatin1String("running"))
        status.phase = JobPhase::Running;
    status.ahead = account::integerMember(reply, QStringLiteral("ahead"), 0);
    // A fraction outside 0..1 from the peer is held to the range the interface shows.
    const QJsonValue progress = reply.value(QLatin1String("progress"));
    // 1.7 becomes 1.0 and -0.2 becomes 0.0, while the text "0.5" is no number and leaves -1.
    if (progress.isDouble())
        status.progress = std::clamp(progress.toDouble(), 0.0, 1.0);
    const QJsonValue stage = reply.value(QLatin1String("stage"));
    // The flag tells an empty stage from a missing one; errorGiven does the same for the error.
    status.stageGiven = stage.isString();
    status.stage = stage.toString();
    const QJsonValue error = reply.value(QLatin1String("error"));
    status.errorGiven = error.isString();
    status.error = error.toString();
    return status;
}

void pollJob(QObject* context, QNetworkAccessManager& network, const JobAddress& address, const QString& requestId,
    const QString& jobId, const quint64* generation, QPointer<QNetworkReply>* tracked,
    std::function<void(QNetworkReply* reply, const QJsonObject& body, const JobStatus& job)> handler)
{
    // Overlapping polls are dropped, not queued. The tracked pointer is cleared before the handler
    // runs, so a handler may poll again. The id goes into the path as it is and must already have
    // passed validJobId.
    if (*tracked)
        return;
    QNetworkReply* reply = network.get(jobRequest(address, QStringLiteral("/v1/jobs/") + jobId, requestId));
    awaitJson(context, reply, generation, tracked,
        [handler = std::move(handler)](
            QNetworkReply* reply, const QJsonObject& body) { handler(reply, body, jobStatus(body)); });
}

} // namespace tesk::speech
