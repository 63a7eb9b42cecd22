#pragma once

#include "agent/AgentHost.h"
#include "agent/AgentUi.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QThread;

namespace tesk::agentsessions {
struct StoredSession;
}

namespace tesk {

// The time limits of the agent; tests shorten them.
struct AgentTimings {
    // From the program's start to a usable conversation.
    int connectMs = 45000;
    // From a stop request to giving up on the provider.
    int stopWatchdogMs = 10000;
    // At most one re-publication of the conversation per this interval while it streams.
    int messagesMs = 32;
};

// The editing agent: the one object through which the editor works with an
// outside coding assistant (the Codex CLI, or a WorkBuddy-compatible CLI). It
// owns the assistant's child process, the conversation and its sessions stored
// in the project folder, the connection and request state and the status line.
// Everything runs on the GUI thread.
class EditorAgent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString provider READ providerName WRITE setProvider NOTIFY changed)
    Q_PROPERTY(QString executable READ executablePath WRITE setExecutable NOTIFY changed)
    Q_PROPERTY(QStringList reasoningEfforts READ reasoningEfforts NOTIFY changed)
    Q_PROPERTY(QString reasoningEffort READ reasoningEffort WRITE setReasoningEffort NOTIFY changed)
    Q_PROPERTY(QString model READ modelName WRITE setModel NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool connected READ isConnected NOTIFY changed)
    Q_PROPERTY(bool connecting READ isConnecting NOTIFY changed)
    Q_PROPERTY(bool running READ isRunning NOTIFY changed)
    Q_PROPERTY(QVariantList messages READ messageList NOTIFY messagesChanged)
    Q_PROPERTY(QVariantList sessions READ sessionList NOTIFY changed)
    Q_PROPERTY(QString activeSession READ activeSessionId NOTIFY changed)
    Q_PROPERTY(QVariantList models READ modelList NOTIFY changed)
    Q_PROPERTY(bool fastMode READ isFastMode WRITE setFastMode NOTIFY changed)
    Q_PROPERTY(QVariantList references READ referenceList NOTIFY changed)
    Q_PROPERTY(QVariantList remainingUsage READ remainingUsageRows NOTIFY usageChanged)

public:
    EditorAgent(AgentHost& host, QObject* parent = nullptr);
    ~EditorAgent() override;

    QString providerName() const { return provider; }
    // Ends the old provider's connection and shows the new one's saved path
    // and model; ignored while a request runs or a connection is being made.
    void setProvider(const QString& name);
    QString executablePath() const { return executable; }
    void setExecutable(const QString& value);
    // The effort levels of the current Codex model, each once, in the model's order.
    QStringList reasoningEfforts() const;
    // The effort in use: the one saved for the model, else the model's own default.
    QString reasoningEffort() const;
    // Remembered for the current Codex model; a level it does not offer is ignored.
    void setReasoningEffort(const QString& value);
    QString modelName() const { return model; }
    void setModel(const QString& value);
    // The record of the current Codex model (the chosen one, else the default);
    // empty for WorkBuddy or before the model list arrived.
    QVariantMap codexModelInfo() const;
    // The status line in the interface language.
    QString status() const;
    bool isConnected() const { return !threadId.isEmpty(); }
    bool isConnecting() const { return connecting; }
    bool isRunning() const { return running; }
    QVariantList messageList() const { return messages; }
    QVariantList sessionList() const { return sessions; }
    QString activeSessionId() const { return activeSession; }
    QVariantList modelList() const { return models; }
    bool isFastMode() const { return fastMode; }
    // Ignored while a request runs.
    void setFastMode(bool on);
    QVariantList referenceList() const { return references; }
    QVariantList remainingUsageRows() const { return remainingUsage; }

    Q_INVOKABLE void connectAgent();
    Q_INVOKABLE void send(const QString& text);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void newSession();
    Q_INVOKABLE void switchSession(const QString& id);
    Q_INVOKABLE bool deleteSession(const QString& id);
    // Searches for the current provider's program afresh and adopts it.
    Q_INVOKABLE void detectExecutable();
    // Mentions of project items in the prompt: not built yet, so the editor offers none
    // (its entries ask `clipActionAvailable("mention")` of the controller).
    Q_INVOKABLE void mention(const QString& kind, const QString& id, const QString& label)
    {
        Q_UNUSED(kind);
        Q_UNUSED(id);
        Q_UNUSED(label);
    }

    // New usage information from the provider, merged into what is known or in its place.
    void updateUsage(const QJsonObject& update, bool merge);
    static QVariantList usageRows(const QJsonObject& usage);

    // The active session's folder, the assistant's working folder; null while
    // no project or no session is loaded.
    QString sessionDirectory() const;
    // Moves the sessions folder into another project folder (after a save
    // elsewhere); postponed while a request runs. False when it could not move.
    bool relocateSessions(const QString& projectFolder);
    // The WorkBuddy-compatible CLI for a configured path, or empty.
    QString locateWorkBuddy(const QString& configured) const;

    // The visible interface for the agent: windows, items with element ids and a picture of
    // the first window; replaces the element ids of the last listing.
    QJsonObject uiSnapshot();
    // Input for an element of the last listing or a window, delivered synchronously.
    QJsonObject uiAction(const QJsonObject& request);

    // The editor's announcements, called by the controller.
    void projectEntered();
    void editorChanged();

    void setTimings(const AgentTimings& timings);

signals:
    void changed();
    void messagesChanged();
    void usageChanged();
    void requestCompleted();
    void mentionRequested(const QString& token);

private:
    void append(const QString& role, const QString& text, const QString& id);
    void fail(const QString& text);
    void finishRequest();
    void restartConversationContext();
    void clearUsage();
    void startCodex();
    void startWorkBuddy();
    void readOutput();
    void receive(const QJsonObject& message);
    void processFinished();
    void connectTimedOut();
    void stopWatchdog(const QString& turn);
    void killProcess(int waitMs = 0);
    void saveSession();
    void loadSessions();
    // The active session of a project just opened is read on a thread of its own, so a long
    // conversation does not hold the window; anything that needs it waits for the read.
    void loadSessionInBackground(const QString& id);
    void ensureSessionLoaded();
    // Remembers the conversation as it is on disk (or, for a new session, as not stored yet).
    void markSessionSaved(bool stored);
    void clearConversation();

    QTcpServer mcpServer;
    QString mcpPathToken;
    QString provider = QStringLiteral("Codex");
    std::function<bool(bool)> withdrawAction;
    std::function<bool()> projectUnchanged;
    bool applyingAgentEdit = false;
    AgentHost& controller;
    QProcess process;
    // The process group the CLI leads, ended with it.
    qint64 cliGroup = 0;
    QTimer connectTimer;
    QTimer messagesTimer;
    QTimer rateLimitTimer;
    QJsonObject usage;
    QVariantList remainingUsage;
    QByteArray outputBuffer;
    QJsonObject codexConfig;
    QVariantMap codexEfforts;
    QString executable;
    QString model;
    QString statusText;
    QString threadId;
    QString turnId;
    QString pendingRequest;
    QVariantList messages;
    QVariantList sessions;
    QVariantList models;
    QVariantList references;
    QString sessionsRoot;
    QString activeSession;
    QThread* sessionLoader = nullptr;
    std::shared_ptr<agentsessions::StoredSession> sessionLoad;
    QVariantList savedMessages;
    QVariantList savedReferences;
    bool sessionStored = false;
    QString pendingSessionsRoot;
    bool fastMode = false;
    bool restartContext = false;
    UiRegistry uiItems;
    bool running = false;
    bool initialized = false;
    bool stopRequested = false;
    bool connecting = false;
    bool reconnectAfterExit = false;
    bool exitExpected = false;
    bool failed = false;
    int nextRequestId = 100;
    AgentTimings m_timings;
};

} // namespace tesk
