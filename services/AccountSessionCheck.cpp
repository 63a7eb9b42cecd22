/*
 * Asks the account server whether the current login still stands and hands one of three outcomes
 * to the callback. Local state is judged first and can answer at once; otherwise a request to
 * /auth/me goes out. When it finishes, local state is judged again, since a logout or new token
 * may have come in between. A 401 ends the session through clear, while other failed exchanges
 * leave it in place and give Unconfirmed.
 */
#include "services/Account.h"

#include "services/AccountSupport.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace tesk {

namespace {

// An id of another JSON type counts as empty, and an empty id can't confirm a session.
QString stringId(const QJsonObject& profile)
{
    const QJsonValue id = profile.value(QLatin1String("id"));
    return id.isString() ? id.toString() : QString();
}

} // namespace

void Account::verifySession(QObject* context, std::function<void(SessionCheck)> callback)
{
    if (!callback)
        return;
    if (!sessionRuleHolds()) {
        callback(LoginRequired);
        return;
    }
    if (!trustedUrl(m_serverUrl)) {
        callback(Unconfirmed);
        return;
    }
    QNetworkRequest me = request(QStringLiteral("/auth/me"), true);
    me.setTransferTimeout(m_timing.shortTransferTimeoutMs);
    me.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    me.setRawHeader("Cache-Control", "no-cache");
    QNetworkReply* reply = m_network.get(me);
    // The transfer time-out restarts whenever data moves; this one does not.
    QTimer::singleShot(m_timing.sessionCheckLimitMs, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });

    // A null guard alone could mean no context was given or that it was destroyed; only the second
    // must suppress the callback.
    const bool tied = context != nullptr;
    const QPointer<QObject> guard(context);
    const quint64 generation = m_generation;
    const QString accessToken = m_accessToken;
    const QString userId = stringId(m_user);
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, tied, guard, generation, accessToken, userId, callback = std::move(callback)] {
            reply->deleteLater();
            if (tied && !guard)
                return;
            // Written as a negated comparison so that a NaN expiry also counts as expired.
            if (generation != m_generation || m_accessToken.isEmpty() || m_accessToken != accessToken
                || m_serviceToken.isEmpty() || !(m_expiresAt > double(account::nowSeconds()))) {
                callback(LoginRequired);
                return;
            }
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 401) {
                clear();
                // clear emits signals whose listeners may destroy the context, so the guard is
                // tested a second time.
                if (!tied || guard)
                    callback(LoginRequired);
                return;
            }
            // An aborted reply is already closed and must not be read.
            const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
            const QJsonObject user = QJsonDocument::fromJson(body).object().value(QLatin1String("user")).toObject();
            const bool confirmed = status == 200 && reply->error() == QNetworkReply::NoError && !userId.isEmpty()
                && stringId(user) == userId && stringId(m_user) == userId;
            callback(confirmed ? Confirmed : Unconfirmed);
        });
}

} // namespace tesk
