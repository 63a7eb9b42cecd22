/*
 * Keeps the login session in one sealed file and tears it down again on logout. What save writes
 * and restore reads passes through protect, which reports failure as an empty array. restore
 * checks the stored server and service URL before it touches a member, then lets sessionRuleHolds
 * judge the loaded values. clear resets memory and file together and raises m_generation, by which
 * replies still under way can tell that their session is over.
 */
#include "services/Account.h"

#include "platform/AtomicFile.h"
#include "platform/DataProtection.h"
#include "services/AccountSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QStandardPaths>

namespace tesk {

namespace {

constexpr qint64 maxSessionFileSize = 65536;

// The array must not share its data with another one: fill would then detach and blank only a
// private copy.
void wipe(QByteArray& secret)
{
    secret.fill('\0');
    secret.clear();
}

} // namespace

QString Account::sessionFile()
{
    QString folder = qEnvironmentVariable("TESK_ACCOUNT_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/account");
    return QDir(folder).filePath(QStringLiteral("session.bin"));
}

QByteArray Account::protect(const QByteArray& bytes, bool encrypt) const
{
    if (!m_protection)
        return {};
    const std::optional<QByteArray> result = encrypt ? m_protection->protect(bytes) : m_protection->unprotect(bytes);
    return result.value_or(QByteArray());
}

void Account::save()
{
    const QString path = sessionFile();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QJsonObject session{
        {QStringLiteral("version"), 1},
        {QStringLiteral("server"), m_serverUrl},
        {QStringLiteral("accessToken"), m_accessToken},
        {QStringLiteral("serviceToken"), m_serviceToken},
        {QStringLiteral("serviceUrl"), m_serviceUrl},
        {QStringLiteral("expiresAt"), m_expiresAt},
        {QStringLiteral("user"), m_user},
    };
    QByteArray plain = QJsonDocument(session).toJson(QJsonDocument::Compact);
    const QByteArray sealed = protect(plain, true);
    wipe(plain);
    // Sealing failed, so nothing is written and an earlier session file stays as it was.
    if (sealed.isEmpty())
        return;

    platform::writeFileAtomically(path, sealed, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void Account::restore()
{
    const QString path = sessionFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSessionFileSize)
        return;
    // The file may have grown since the size check. Asking for one byte beyond the cap shows it:
    // 65537 bytes read means too large.
    const QByteArray sealed = file.read(maxSessionFileSize + 1);
    file.close();
    if (sealed.size() > maxSessionFileSize)
        return;
    QByteArray plain = protect(sealed, false);
    // Bytes that cannot be unsealed or parsed end as an empty object, whose missing server makes
    // the check below return.
    const QJsonObject session = QJsonDocument::fromJson(plain).object();
    wipe(plain);

    // A session of another account server stays on disk for when that server is configured again.
    const QJsonValue server = session.value(QLatin1String("server"));
    if (!server.isString() || server.toString() != m_serverUrl)
        return;
    if (!trustedUrl(session.value(QLatin1String("serviceUrl")).toString()))
        return;

    m_accessToken = session.value(QLatin1String("accessToken")).toString();
    m_serviceToken = session.value(QLatin1String("serviceToken")).toString();
    m_serviceUrl = session.value(QLatin1String("serviceUrl")).toString();
    m_expiresAt = session.value(QLatin1String("expiresAt")).toDouble(0);
    m_user = session.value(QLatin1String("user")).toObject();
    // The rule reads the members, so they have to be filled before it can be asked.
    if (sessionRuleHolds())
        return;
    m_accessToken.clear();
    m_serviceToken.clear();
    m_user = QJsonObject();
    QFile::remove(path);
}

void Account::clear()
{
    // Sent before anything is reset, so directly connected listeners still see the session's
    // tokens and user.
    emit aboutToLogout();

    m_feedbackBusy = false;
    // Must precede the aborts below: abort emits finished at once, and a handler comparing
    // generations has to find its own outdated.
    ++m_generation;
    m_feedbackRequestId.clear();
    m_feedbackContent.clear();
    m_feedbackNotice.clear();
    emit feedbackChanged();

    if (QNetworkReply* reply = m_accountReply.data())
        reply->abort();
    if (QNetworkReply* reply = m_refreshReply.data())
        reply->abort();
    m_accountReply = nullptr;
    m_refreshReply = nullptr;

    m_busy = false;
    m_accessToken.clear();
    m_serviceToken.clear();
    m_serviceUrl.clear();
    m_user = QJsonObject();
    m_expiresAt = 0;
    m_bindingChallengeEmail.clear();
    m_bindingChallengeId.clear();
    m_challengeId.clear();
    m_notice.clear();

    QFile::remove(sessionFile());
    emit changed();
}

} // namespace tesk
