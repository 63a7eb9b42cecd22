/*
 * Carries the account's conversations with the service: codes, sign-in, profile, email binding,
 * feedback and sign-out. Operations check their input and state first, raise a busy flag, post
 * JSON and leave the rest to whenFinished, which drops replies from an earlier session and clears
 * the flag before the handler runs. Signing in and binding an email take two steps, where the
 * first stores a challenge id with its address and the second is refused unless both fit. Outcomes
 * reach the interface as a notice followed by a change signal.
 */
#include "services/Account.h"

#include "app/TextPatterns.h"
#include "app/UiLanguage.h"
#include "services/AccountSupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrl>
#include <QUuid>

namespace tesk {

using account::integerMember;
using account::normalisedEmail;
using account::nowSeconds;

namespace {

// Both defaults are in seconds; the first lies within the 3600 that setCooldown allows.
constexpr int defaultRetryAfter = 60;
constexpr int defaultExpiresIn = 600;
// Lengths are compared with QString sizes, which count UTF-16 units, so a character outside the
// basic plane counts as two.
constexpr qsizetype maxEmailLength = 254;
constexpr qsizetype maxFeedbackLength = 4000;

QString codeSentMessage(int expiresIn)
{
    return withCount(QStringLiteral("验证码已发送，%n 秒内有效，请查看邮箱"), expiresIn);
}

} // namespace

QNetworkRequest Account::request(const QString& path, bool authorized) const
{
    QNetworkRequest request(QUrl(m_serverUrl + path, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(m_timing.transferTimeoutMs);
    // Redirects are handed back instead of followed, so the bearer token is not carried on to
    // another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (authorized)
        request.setRawHeader("Authorization", "Bearer " + m_accessToken.toUtf8());
    return request;
}

QNetworkReply* Account::post(const QString& path, const QJsonObject& body, bool authorized)
{
    return m_network.post(request(path, authorized), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The session generation is captured now and compared when the reply finishes. Using this as the
// connection's context means that the handler cannot run once the account is destroyed. Call it
// right after sending, before anything can change the session.
void Account::whenFinished(QNetworkReply* reply, BusyFlag flag, std::function<void(const Answer&)> handler)
{
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, flag, generation, handler = std::move(handler)] {
        // Comes before the generation check, so that replies of a former session are freed too.
        reply->deleteLater();
        if (generation != m_generation)
            return; // the session it was sent for is gone
        // Compared first, because a newer request may already occupy the pointer.
        if (m_accountReply == reply)
            m_accountReply = nullptr;
        if (m_refreshReply == reply)
            m_refreshReply = nullptr;
        // Cleared ahead of the handler, so the change signal it emits already shows the account as
        // idle and a listener may start the next request.
        if (flag == BusyFlag::Account)
            m_busy = false;
        else if (flag == BusyFlag::Feedback)
            m_feedbackBusy = false;
        Answer answer;
        answer.ok = reply->error() == QNetworkReply::NoError;
        // An aborted reply is closed and cannot be read. HTTP errors still have a body, which is
        // parsed too because it carries the reason; anything but a JSON object becomes an empty
        // one.
        if (reply->isOpen())
            answer.body = QJsonDocument::fromJson(reply->readAll()).object();
        handler(answer);
    });
}

// Accepts detail as text or as an object with code and message. The code login_required gets fixed
// wording whatever its message says; a missing detail, or a list, gives the fallback.
QString Account::responseMessage(const QJsonObject& reply, const QString& fallback)
{
    const QJsonValue detail = reply.value(QLatin1String("detail"));
    if (detail.isObject()) {
        const QJsonObject object = detail.toObject();
        if (object.value(QLatin1String("code")) == QJsonValue(QStringLiteral("login_required")))
            return QStringLiteral("请先登录");
        const QJsonValue message = object.value(QLatin1String("message"));
        return message.isString() ? message.toString() : fallback;
    }
    return detail.isString() ? detail.toString() : fallback;
}

void Account::cooldownAfterFailure(const QJsonObject& reply)
{
    const QJsonValue detail = reply.value(QLatin1String("detail"));
    if (!detail.isObject())
        return;
    const int retryAfter = integerMember(detail.toObject(), QStringLiteral("retryAfter"), 0);
    // Without a wait from the service, a cooldown already running is left alone instead of being
    // restarted at 0.
    if (retryAfter != 0)
        setCooldown(retryAfter);
}

void Account::requestCode(const QString& email)
{
    // Ignored without a notice: the interface can already read busy and cooldown.
    if (m_busy || cooldownRunning())
        return;
    const QString address = normalisedEmail(email);
    if (!trustedUrl(m_serverUrl)) {
        m_notice = QStringLiteral("登录服务器地址无效，请联系管理员");
        emit changed();
        return;
    }
    // Only a rough check, made on the normalised address; whether the mailbox exists is left to
    // the service.
    if (address.isEmpty() || !address.contains(QLatin1Char('@')) || address.size() > maxEmailLength) {
        m_notice = QStringLiteral("请输入有效邮箱");
        emit changed();
        return;
    }
    m_busy = true;
    m_notice.clear();
    emit changed();
    QNetworkReply* reply = post(QStringLiteral("/auth/request-code"), {{QStringLiteral("email"), address}}, false);
    m_accountReply = reply;
    whenFinished(reply, BusyFlag::Account, [this, address](const Answer& answer) {
        if (!answer.ok) {
            m_notice = responseMessage(answer.body, QStringLiteral("无法连接登录服务器，请稍后重试"));
            cooldownAfterFailure(answer.body);
        } else {
            const QString challengeId = answer.body.value(QLatin1String("challengeId")).toString();
            if (challengeId.isEmpty()) {
                m_notice = QStringLiteral("服务器未返回验证码请求编号");
            } else {
                // The challenge is stored with the address it was issued for, because login
                // refuses any other address.
                m_challengeEmail = address;
                m_challengeId = challengeId;
                setCooldown(integerMember(answer.body, QStringLiteral("retryAfter"), defaultRetryAfter));
                // The lifetime is shown as at least 1 second, whatever the reply holds.
                m_notice = codeSentMessage(
                    qMax(1, integerMember(answer.body, QStringLiteral("expiresIn"), defaultExpiresIn)));
                // noticeSucceeded compares the two texts, so this copy marks the notice as a
                // success until another one replaces it.
                m_successNotice = m_notice;
            }
        }
        emit changed();
    });
}

void Account::login(const QString& email, const QString& code)
{
    if (m_busy)
        return;
    const QString address = normalisedEmail(email);
    // Compared in normalised form, as requestCode stored it. Changing the address after requesting
    // a code therefore calls for a new one.
    if (m_challengeId.isEmpty() || address != m_challengeEmail) {
        m_notice = QStringLiteral("请先获取该邮箱的验证码");
        emit changed();
        return;
    }
    // Only the length is checked, so six letters would still be sent and judged by the service.
    if (code.size() != 6) {
        m_notice = QStringLiteral("请输入 6 位验证码");
        emit changed();
        return;
    }
    m_busy = true;
    m_notice.clear();
    emit changed();
    const QJsonObject body{
        {QStringLiteral("challengeId"), m_challengeId},
        {QStringLiteral("code"), code},
        {QStringLiteral("email"), address},
    };
    QNetworkReply* reply = post(QStringLiteral("/auth/verify-code"), body, false);
    m_accountReply = reply;
    whenFinished(reply, BusyFlag::Account, [this](const Answer& answer) {
        if (answer.ok) {
            acceptSession(answer.body);
            return;
        }
        // The challenge is kept after a failure, so the user can correct a mistyped code without
        // requesting another.
        m_notice = responseMessage(answer.body, QStringLiteral("登录失败，请稍后重试"));
        emit changed();
    });
}

// Checks the whole reply before storing any of it, so a refused one leaves the tokens and profile
// as they were.
bool Account::acceptSession(const QJsonObject& reply)
{
    const QJsonObject service = reply.value(QLatin1String("modelService")).toObject();
    const QString accessToken = reply.value(QLatin1String("accessToken")).toString();
    const QString serviceToken = service.value(QLatin1String("token")).toString();
    const QString serviceUrl = service.value(QLatin1String("url")).toString();
    // A missing or non-numeric expiry reads as 0, which lies in the past and is refused below.
    const double expiresAt = reply.value(QLatin1String("expiresAt")).toDouble(0);
    if (accessToken.isEmpty() || serviceToken.isEmpty() || !trustedUrl(serviceUrl)
        || !(expiresAt > double(nowSeconds()))) {
        m_notice = QStringLiteral("登录响应不完整，请联系管理员");
        emit changed();
        return false;
    }
    m_accessToken = accessToken;
    m_serviceToken = serviceToken;
    m_serviceUrl = account::withoutTrailingSlashes(serviceUrl);
    m_expiresAt = expiresAt;
    m_user = reply.value(QLatin1String("user")).toObject();
    // The challenge has served its purpose; another sign-in has to begin with a new code.
    m_challengeId.clear();
    m_notice.clear();
    // Runs after all session members are set, and before listeners hear of the change.
    save();
    emit changed();
    return true;
}

// Asks for the profile of the held session with the shorter timeout. One refresh at a time is
// enough, so a call during an unfinished one does nothing.
void Account::refresh()
{
    if (!sessionRuleHolds() || (m_refreshReply && !m_refreshReply->isFinished()))
        return;
    if (!trustedUrl(m_serverUrl))
        return; // the bearer goes to trusted addresses only
    QNetworkRequest me = request(QStringLiteral("/auth/me"), true);
    me.setTransferTimeout(m_timing.shortTransferTimeoutMs);
    QNetworkReply* reply = m_network.get(me);
    m_refreshReply = reply;
    whenFinished(reply, BusyFlag::None, [this](const Answer& answer) {
        const QJsonObject profile = answer.body.value(QLatin1String("user")).toObject();
        if (!answer.ok || profile.isEmpty()
            || profile.value(QLatin1String("id")) != m_user.value(QLatin1String("id"))) {
            clear();
            return;
        }
        updateUser(profile);
    });
}

// Replaces the whole profile instead of merging it, so it needs a complete copy. An empty profile,
// another user's id or a session that no longer holds is ignored without a signal.
void Account::updateUser(const QJsonObject& profile)
{
    if (profile.isEmpty() || !sessionRuleHolds()
        || profile.value(QLatin1String("id")) != m_user.value(QLatin1String("id")))
        return;
    m_user = profile;
    save();
    emit changed();
}

void Account::logout()
{
    if (!m_accessToken.isEmpty() && trustedUrl(m_serverUrl)) {
        // Sent before clear(), while the access token is still there for the header. The local
        // sign-out does not wait for an answer, so the reply bypasses whenFinished and only
        // deletes itself.
        QNetworkReply* reply = m_network.post(request(QStringLiteral("/auth/logout"), true), QByteArrayLiteral("{}"));
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
    clear();
}

// Shared by profile changes and both steps of binding an email. It takes the sign-in's busy flag,
// so none of them can overlap with a code request or a login. The path also selects how a
// successful reply is handled.
void Account::identityPost(const QString& path, const QJsonObject& body)
{
    if (m_busy || !trustedUrl(m_serverUrl))
        return;
    if (!sessionRuleHolds()) {
        // An expired session is dropped first; the notice is set afterwards, so it is what
        // listeners read when changed arrives.
        if (!m_accessToken.isEmpty())
            clear();
        m_notice = QStringLiteral("请先登录");
        emit changed();
        emit loginRequested();
        return;
    }
    m_busy = true;
    m_notice.clear();
    emit changed();
    QNetworkReply* reply = post(path, body, true);
    m_accountReply = reply;
    whenFinished(reply, BusyFlag::Account, [this, path, body](const Answer& answer) {
        if (!answer.ok) {
            m_notice = responseMessage(answer.body, QStringLiteral("账户操作失败，请稍后重试"));
            cooldownAfterFailure(answer.body);
        } else if (path.endsWith(QLatin1String("request-code"))) {
            // The address comes from the body that was sent, already normalised, so
            // verifyBindingEmail can compare it directly. If the service returns no id, the empty
            // one stored here makes that method refuse.
            m_bindingChallengeEmail = body.value(QLatin1String("email")).toString();
            m_bindingChallengeId = answer.body.value(QLatin1String("challengeId")).toString();
            if (m_bindingChallengeId.isEmpty()) {
                m_notice = QStringLiteral("服务器未返回验证码请求编号");
            } else {
                setCooldown(integerMember(answer.body, QStringLiteral("retryAfter"), defaultRetryAfter));
                m_notice = codeSentMessage(integerMember(answer.body, QStringLiteral("expiresIn"), defaultExpiresIn));
                m_successNotice = m_notice;
            }
        } else {
            // May emit changed by itself, before the notice is set; the emit at the end of the
            // handler announces the notice.
            updateUser(answer.body.value(QLatin1String("user")).toObject());
            m_bindingChallengeId.clear();
            m_notice = path == QLatin1String("/auth/profile") ? QStringLiteral("账户资料已更新")
                                                              : QStringLiteral("邮箱绑定成功");
            m_successNotice = m_notice;
        }
        emit changed();
    });
}

void Account::updateProfile(const QString& field, const QString& value)
{
    // The field name becomes the JSON key of the request, so only these two names get through.
    if (field != QLatin1String("name") && field != QLatin1String("teskId"))
        return;
    identityPost(QStringLiteral("/auth/profile"), {{field, value}});
}

void Account::requestBindingEmail(const QString& email)
{
    // The cooldown is shared with the sign-in code, so a code requested for one also delays the
    // other.
    if (cooldownRunning())
        return;
    identityPost(QStringLiteral("/auth/bind/email/request-code"), {{QStringLiteral("email"), normalisedEmail(email)}});
}

void Account::verifyBindingEmail(const QString& email, const QString& code)
{
    if (m_bindingChallengeId.isEmpty() || normalisedEmail(email) != m_bindingChallengeEmail) {
        m_notice = QStringLiteral("请先获取该邮箱的验证码");
        emit changed();
        return;
    }
    identityPost(QStringLiteral("/auth/bind/email/verify"),
        {
            {QStringLiteral("challengeId"), m_bindingChallengeId},
            {QStringLiteral("code"), code},
            {QStringLiteral("email"), m_bindingChallengeEmail},
        });
}

void Account::sendFeedback(const QString& content)
{
    // Busy is tested first, so a second click while sending does not open the sign-in dialog.
    if (m_feedbackBusy || !requireLogin())
        return;
    const QString text = content.trimmed();
    if (text.isEmpty() || text.size() > maxFeedbackLength) {
        m_feedbackNotice = QStringLiteral("请输入 1–4000 字的反馈内容");
        emit feedbackChanged();
        return;
    }
    // Sending the same text again after a failure reuses its request id, which lets the service
    // recognise the repeat. If text A fails and is resent, the id stays; changing it to B creates
    // a new one.
    if (text != m_feedbackContent || m_feedbackRequestId.isEmpty()) {
        m_feedbackContent = text;
        m_feedbackRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    if (!trustedUrl(m_serverUrl)) {
        m_feedbackNotice = QStringLiteral("反馈发送失败，请稍后重试");
        emit feedbackChanged();
        return; // the bearer goes to trusted addresses only
    }
    m_feedbackBusy = true;
    m_feedbackNotice.clear();
    emit feedbackChanged();
    const UiLanguage* language = UiLanguage::instance();
    const QJsonObject body{
        {QStringLiteral("content"), text},
        {QStringLiteral("language"), language ? language->language() : QStringLiteral("zh")},
        {QStringLiteral("requestId"), m_feedbackRequestId},
        {QStringLiteral("version"), QCoreApplication::applicationVersion()},
    };
    QNetworkReply* reply = post(QStringLiteral("/auth/feedback"), body, true);
    whenFinished(reply, BusyFlag::Feedback, [this](const Answer& answer) {
        // A reply without a network error is not enough: the body must hold ok as the JSON value
        // true, otherwise the failure text is shown and the text and id are kept for a retry.
        if (answer.ok && answer.body.value(QLatin1String("ok")) == QJsonValue(true)) {
            m_feedbackNotice = QStringLiteral("反馈已发送，感谢你的建议");
            // Forgetting both makes a later message with the same words count as new feedback with
            // its own id.
            m_feedbackRequestId.clear();
            m_feedbackContent.clear();
            emit feedbackSent();
            emit feedbackChanged();
            return;
        }
        m_feedbackNotice = responseMessage(answer.body, QStringLiteral("反馈发送失败，请稍后重试"));
        emit feedbackChanged();
    });
}

} // namespace tesk
