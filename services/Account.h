#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <memory>

class QNetworkReply;

namespace tesk {

namespace platform {
class DataProtection;
}

// The user's sign-in with the account service: the base URL, the two bearer tokens
// with their common expiry, the profile, the status text of the sign-in dialogs and
// the code-request cooldown. One per process (`instance`); GUI thread only.
// The session is kept between runs in a sealed per-user file; tokens never leave
// memory in any other form, and the access token never leaves this object.
class Account : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY changed)
    Q_PROPERTY(bool feedbackBusy READ feedbackBusy NOTIFY feedbackChanged)
    Q_PROPERTY(QString feedbackNotice READ feedbackNotice NOTIFY feedbackChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QVariantMap user READ user NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeSucceeded READ noticeSucceeded NOTIFY changed)
    Q_PROPERTY(int cooldown READ cooldown NOTIFY changed)

public:
    enum SessionCheck { Confirmed = 0, LoginRequired = 1, Unconfirmed = 2 };
    Q_ENUM(SessionCheck)

    // Waiting limits; the program keeps the defaults, tests shorten them.
    struct Timing {
        int transferTimeoutMs = 30000; // no data moving for this long ends a request
        int shortTransferTimeoutMs = 5000; // the profile refresh and the session check
        int sessionCheckLimitMs = 5000; // hard cap on a session check, trickling data included
    };

    // The one account object; created on first use (again after it was destroyed)
    // as a child of the application.
    static Account* instance();

    // Reads the base URL and restores the saved session. Normally reached through
    // `instance`; tests make their own to start afresh.
    explicit Account(QObject* parent = nullptr);
    ~Account() override;

    // The account service base URL: TESK_ACCOUNT_URL, else "url" of account.json in
    // programFolder, else the loopback default; without trailing slashes.
    static QString configuredServerUrl(const QString& programFolder);
    // Whether a service URL may receive requests and tokens.
    static bool trustedUrl(const QString& url);
    // The user-facing text of a failed reply: its `detail`, else the fallback.
    static QString responseMessage(const QJsonObject& reply, const QString& fallback);
    // Where the sealed session lives (TESK_ACCOUNT_HOME, else the per-user data folder).
    static QString sessionFile();

    bool loggedIn() const;
    bool busy() const { return m_busy; }
    bool feedbackBusy() const { return m_feedbackBusy; }
    // Plain text (service texts included); the interface must never show it as rich text.
    QString notice() const;
    // The notice reports a request that went through (a code sent, a profile saved), not a refusal.
    bool noticeSucceeded() const { return !m_notice.isEmpty() && m_notice == m_successNotice; }
    QString feedbackNotice() const;
    QVariantMap user() const { return m_user.toVariantMap(); }
    int cooldown() const;
    void setCooldown(int seconds);

    QString serverUrl() const { return m_serverUrl; }
    QString serviceToken() const { return m_serviceToken; }
    QString serviceUrl() const { return m_serviceUrl; }

    // True when signed in; otherwise asks the user to sign in and returns false.
    bool requireLogin();
    // A service answered 401 to a request sent with token.
    void expireServiceToken(const QString& token);
    // Adopts a newer copy of the same user's profile.
    void updateUser(const QJsonObject& profile);
    // Asks the service whether the held session is still valid for the same user.
    // The callback runs exactly once (possibly before this returns), unless the context
    // object is destroyed before the answer arrives.
    void verifySession(QObject* context, std::function<void(SessionCheck)> callback);

    void setTiming(const Timing& timing) { m_timing = timing; }

    Q_INVOKABLE void sendFeedback(const QString& content);
    Q_INVOKABLE void requestCode(const QString& email);
    Q_INVOKABLE void login(const QString& email, const QString& code);
    Q_INVOKABLE void updateProfile(const QString& field, const QString& value);
    Q_INVOKABLE void requestBindingEmail(const QString& email);
    Q_INVOKABLE void verifyBindingEmail(const QString& email, const QString& code);
    Q_INVOKABLE void logout();
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void feedbackChanged();
    void feedbackSent(); // the editor announces it as a finished task
    void changed();
    // With every `changed`, and alone after a change of language that rewords the notice.
    void noticeChanged();
    void loginRequested(); // the interface opens the sign-in dialog
    void aboutToLogout(); // the editor stops the work that runs under this session

private:
    struct Answer {
        bool ok = false;
        QJsonObject body;
    };
    enum class BusyFlag { None, Account, Feedback }; // the flag a reply clears when it finishes

    // Session
    void save();
    void restore();
    void clear();
    QByteArray protect(const QByteArray& bytes, bool encrypt) const;
    bool sessionRuleHolds() const;
    bool cooldownRunning() const;
    void cooldownTick();

    // Protocol
    QNetworkRequest request(const QString& path, bool authorized) const;
    QNetworkReply* post(const QString& path, const QJsonObject& body, bool authorized);
    // Common reply steps; the handler runs only for a reply of the current session.
    void whenFinished(QNetworkReply* reply, BusyFlag flag, std::function<void(const Answer&)> handler);
    bool acceptSession(const QJsonObject& reply);
    void identityPost(const QString& path, const QJsonObject& body);
    void cooldownAfterFailure(const QJsonObject& reply);

    QString m_bindingChallengeEmail;
    QString m_bindingChallengeId;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_accountReply;
    QPointer<QNetworkReply> m_refreshReply;
    QString m_serverUrl;
    QString m_accessToken;
    QString m_serviceToken;
    QString m_serviceUrl;
    QString m_notice;
    // The last notice of a request that went through; any other notice replaces it as `m_notice`.
    QString m_successNotice;
    QString m_challengeEmail;
    QString m_challengeId;
    QJsonObject m_user;
    double m_expiresAt = 0;
    bool m_feedbackBusy = false;
    QString m_feedbackNotice;
    QString m_feedbackRequestId;
    QString m_feedbackContent;
    bool m_busy = false;
    quint64 m_generation = 0;
    QTimer m_cooldownTicker;
    QElapsedTimer m_cooldownClock;
    int m_cooldownSeconds = 0;

    Timing m_timing;
    std::unique_ptr<platform::DataProtection> m_protection;
};

} // namespace tesk
