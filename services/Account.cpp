/*
 * Keeps the sign-in state of the process and decides when it counts as a session: both tokens
 * present and the expiry still ahead. Construction settles the server URL, restores the saved
 * session and, if it still holds, schedules a refresh. Notices are stored in their source wording
 * and translated on reading, so a language change needs only a signal. The cooldown is computed
 * from a monotonic clock, while its ticker merely prompts listeners to read it again.
 */
#include "services/Account.h"

#include "app/UiLanguage.h"
#include "platform/DataProtection.h"
#include "services/AccountSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrl>

namespace tesk {

using account::nowSeconds;

Account* Account::instance()
{
    // The application owns the object; QPointer turns null when it is destroyed, so a later call
    // creates a new one.
    static QPointer<Account> shared;
    if (!shared)
        shared = new Account(QCoreApplication::instance());
    return shared.data();
}

Account::Account(QObject* parent)
    : QObject(parent)
    , m_protection(platform::userDataProtection(QStringLiteral("TESK account")))
{
    m_serverUrl
        = configuredServerUrl(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
    connect(this, &Account::changed, this, &Account::noticeChanged);
    // Of the account's state only the two notices are worded in the interface language: the
    // session, the profile and the cooldown stay unannounced, and nothing that follows the
    // sign-in (the favourites' synchronisation) runs again.
    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, [this, language] {
            if (language->readsDifferently(m_notice))
                emit noticeChanged();
            if (language->readsDifferently(m_feedbackNotice))
                emit feedbackChanged();
        });
    }
    m_cooldownTicker.setInterval(1000);
    m_cooldownTicker.setTimerType(Qt::PreciseTimer); // a coarse tick may come early and miss the end
    connect(&m_cooldownTicker, &QTimer::timeout, this, &Account::cooldownTick);
    restore();
    // The zero timer defers the request until the event loop runs, after the constructor has
    // returned.
    if (sessionRuleHolds())
        QTimer::singleShot(0, this, &Account::refresh);
}

Account::~Account()
{
    // Replies still in flight die with the network manager; none may reach a half-destroyed account.
    for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>())
        disconnect(reply, nullptr, this, nullptr);
}

QString Account::configuredServerUrl(const QString& programFolder)
{
    QString fileUrl;
    if (!programFolder.isEmpty()) {
        QFile file(QDir(programFolder).filePath(QStringLiteral("account.json")));
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
            const QJsonValue url = document.object().value(QLatin1String("url"));
            if (document.isObject() && url.isString())
                fileUrl = url.toString();
        }
    }
    QString url = QStringLiteral("http://127.0.0.1:8765");
    // The variable wins whenever it is set, ahead of a URL read from the file.
    if (qEnvironmentVariableIsSet("TESK_ACCOUNT_URL"))
        url = qEnvironmentVariable("TESK_ACCOUNT_URL");
    else if (!fileUrl.isNull())
        url = fileUrl;
    return account::withoutTrailingSlashes(url);
}

bool Account::trustedUrl(const QString& text)
{
    const QUrl url(text);
    if (text.isEmpty() || !url.isValid())
        return false;
    const QString host = url.host(QUrl::FullyDecoded);
    // Request paths are appended to the base URL as text, so a query or fragment would swallow
    // them.
    if (host.isEmpty() || !url.userInfo().isEmpty() || url.authority().contains(QLatin1Char('@')) || url.hasQuery()
        || url.hasFragment())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain http is accepted for loopback only. QUrl returns the IPv6 host without its brackets.
    return scheme == QLatin1String("http")
        && (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1"));
}

bool Account::sessionRuleHolds() const
{
    return !m_accessToken.isEmpty() && !m_serviceToken.isEmpty() && m_expiresAt > double(nowSeconds());
}

bool Account::loggedIn() const
{
    return sessionRuleHolds();
}

QString Account::notice() const
{
    return translated(m_notice);
}

QString Account::feedbackNotice() const
{
    return translated(m_feedbackNotice);
}

bool Account::requireLogin()
{
    if (sessionRuleHolds())
        return true;
    // A leftover token here means the session no longer holds, so it is dropped before the user is
    // asked to sign in.
    if (!m_accessToken.isEmpty())
        clear();
    m_notice = QStringLiteral("请先登录");
    emit changed();
    emit loginRequested();
    return false;
}

void Account::expireServiceToken(const QString& token)
{
    // A late 401 for an earlier token must not end the session that has since replaced it.
    if (token != m_serviceToken)
        return;
    clear();
    m_notice = QStringLiteral("登录已过期，请先登录");
    emit changed();
    emit loginRequested();
}

int Account::cooldown() const
{
    if (!m_cooldownClock.isValid())
        return 0;
    // Whole elapsed seconds are subtracted: a 60 second cooldown shows 59 after 1.5 seconds and
    // reaches 0 at 60 seconds, exactly when cooldownRunning turns false.
    return int(qMax<qint64>(0, m_cooldownSeconds - m_cooldownClock.elapsed() / 1000));
}

bool Account::cooldownRunning() const
{
    return m_cooldownClock.isValid() && m_cooldownClock.elapsed() / 1000 < m_cooldownSeconds;
}

// Sends no signal itself: callers emit changed afterwards, and later updates come from the ticker.
void Account::setCooldown(int seconds)
{
    m_cooldownSeconds = qBound(0, seconds, 3600);
    m_cooldownClock.restart();
    m_cooldownTicker.start();
}

void Account::cooldownTick()
{
    // The tick that finds the cooldown over still emits changed, so listeners get to read the
    // final 0.
    if (!cooldownRunning())
        m_cooldownTicker.stop();
    emit changed();
}

} // namespace tesk
