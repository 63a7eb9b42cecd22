#pragma once

#include "agent/AgentHost.h"
#include "agent/AgentReferences.h"
#include "agent/AgentRequest.h"
#include "agent/AgentUi.h"
#include "agent/AgentUsage.h"
#include "agent/CodexClient.h"
#include "agent/McpServer.h"
#include "agent/RequestHistory.h"
#include "agent/SessionStore.h"
#include "agent/ToolBridge.h"
#include "app/SourceText.h"
#include "platform/JsonLineReader.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

class QTemporaryDir;

namespace tesk {

// The time limits of the agent; tests shorten them.
struct AgentTimings {
    // From the program's start to a usable conversation.
    int connectMs = 45000;
    // From a stop request to giving up on the provider.
    int stopWatchdogMs = 10000;
    // At most one re-publication of the conversation per this interval while it streams.
    int messagesMs = 32;
    // The life of one connection to the MCP server, from its acceptance.
    int mcpConnectionMs = 15000;
    // Between two reads of the provider's usage limits while connected.
    int rateLimitMs = 60000;
    // From a connection's acceptance to its request line naming the endpoint, token and all:
    // a connection that has not shown the token by then may be anyone's and is dropped.
    int mcpTokenMs = 2000;
};

// The editing agent: the one object through which the editor works with an
// outside coding assistant (the Codex CLI, or a WorkBuddy-compatible CLI). It
// owns the assistant's child process, the conversation and its sessions stored
// in the project folder, the connection and the status line; the request and its state are
// its request object's.
// Everything runs on the GUI thread.
class EditorAgent : public QObject, public ToolSession, private CodexClientHost {
    Q_OBJECT
    // Named for QML so that a property of this type has its members checked; the controller owns the one agent.
    QML_NAMED_ELEMENT(EditorAgent)
    QML_UNCREATABLE("the editor's agent is the controller's")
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
    Q_PROPERTY(int messagesChangedFrom READ messagesChangedFrom NOTIFY messagesChanged)
    Q_PROPERTY(QVariantList sessions READ sessionList NOTIFY changed)
    Q_PROPERTY(QString activeSession READ activeSessionId NOTIFY changed)
    Q_PROPERTY(QVariantList models READ modelList NOTIFY changed)
    Q_PROPERTY(bool fastMode READ isFastMode WRITE setFastMode NOTIFY changed)
    Q_PROPERTY(QVariantList references READ referenceList NOTIFY changed)
    Q_PROPERTY(QVariantList remainingUsage READ remainingUsageRows NOTIFY usageChanged)

public:
    EditorAgent(AgentHost& host, QObject* parent = nullptr);
    ~EditorAgent() override;

    QString providerName() const override { return m_provider; }
    // Ends the old provider's connection and shows the new one's saved path
    // and model; ignored while a request runs or a connection is being made.
    void setProvider(const QString& name);
    QString executablePath() const { return m_executable; }
    void setExecutable(const QString& value);
    // The effort levels of the current Codex model, each once, in the model's order.
    QStringList reasoningEfforts() const;
    // The effort in use: the one saved for the model, else the model's own default.
    QString reasoningEffort() const;
    // Remembered for the current Codex model; a level it does not offer is ignored.
    void setReasoningEffort(const QString& value);
    QString modelName() const { return m_model; }
    void setModel(const QString& value);
    // The record of the current Codex model (the chosen one, else the default);
    // empty for WorkBuddy or before the model list arrived.
    QVariantMap codexModelInfo() const;
    // The status line in the interface language.
    QString status() const;
    bool isConnected() const { return !m_threadId.isEmpty(); }
    bool isConnecting() const { return m_request.connecting(); }
    bool isRunning() const { return m_request.running(); }
    // The conversation as shown: the program's own lines in the interface language.
    QVariantList messageList() const;
    // The first message the last announcement of the messages changed: those before it are the
    // ones the announcement before held. The list's length when none changed.
    int messagesChangedFrom() const { return m_changedFrom; }
    // The messages from `index` on, for a view that keeps the ones before it: a streamed answer
    // is read without the whole conversation.
    Q_INVOKABLE QVariantList messagesFrom(int index) const;
    QVariantList sessionList() const { return m_store.list(); }
    QString activeSessionId() const { return m_store.activeId(); }
    QVariantList modelList() const { return m_models; }
    bool isFastMode() const { return m_fastMode; }
    // Ignored while a request runs.
    void setFastMode(bool on);
    QVariantList referenceList() const { return m_store.references(); }
    QVariantList remainingUsageRows() const { return m_usage.rows(); }

    Q_INVOKABLE void connectAgent();
    // Sends a request; true when it was taken into the conversation (a failure right after, such
    // as a program not found, shows there), false when it was refused and nothing changed.
    Q_INVOKABLE bool send(const QString& text);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void newSession();
    Q_INVOKABLE void switchSession(const QString& id);
    Q_INVOKABLE bool deleteSession(const QString& id);
    // Takes the latest finished request back: the project returns to its state before it and
    // the exchange leaves the conversation. False (nothing changed) while a request runs, when
    // the project changed since the request finished or while the editor is busy.
    Q_INVOKABLE bool withdrawLastRequest();
    // Revises the request of the "user" message at `index` whose "at" is `sentAt`: its exchange
    // leaves the conversation and `text` is sent as a new request. "" when done, "unavailable"
    // or "confirm_keep_edits" (nothing changed; repeat with `keepProjectEdits` to revise
    // without restoring the project).
    Q_INVOKABLE QString replaceRequest(int index, qlonglong sentAt, const QString& text, bool keepProjectEdits = false);
    // Searches for the current provider's program afresh and adopts it.
    Q_INVOKABLE void detectExecutable();
    // Attaches a local file to the conversation; true when it is (or already was) listed.
    // Attaching a listed file again also lets the agent read it once more after the list came
    // back from disk.
    Q_INVOKABLE bool addReference(const QUrl& path);
    Q_INVOKABLE void removeReference(int index);
    // Adds a mention of a thing in the editor and asks the panel to insert its token.
    Q_INVOKABLE void mention(const QString& kind, const QString& id, const QString& label);
    // What an @-query may mention: {kind, id, name} maps, at most 32.
    Q_INVOKABLE QVariantList mentionCandidates(const QString& query) const;

    // The file tool: reads (`write` false) or writes a file of the session folder, or reads an
    // attached file, for the agent's {path, content}.
    QJsonObject sessionFile(const QJsonObject& arguments, bool write) override;
    bool usageAvailable() const override;
    // The attached files the agent may read: those the user attached while this session was
    // open, and those restored with the session that lie in the project folder. A restored
    // file elsewhere came with a project others may have made, so it waits until the user
    // attaches it again.
    QStringList readableReferences() const;

    // New usage information from the provider, merged into what is known or in its place.
    void updateUsage(const QJsonObject& update, bool merge);
    static QVariantList usageRows(const QJsonObject& usage);

    // The active session's folder, the assistant's working folder; null while
    // no project or no session is loaded.
    QString sessionDirectory() const override;
    // Moves the sessions folder into another project folder (after a save
    // elsewhere); postponed while a request runs. False when it could not move.
    bool relocateSessions(const QString& projectFolder);
    // The WorkBuddy-compatible CLI for a configured path, or empty.
    QString locateWorkBuddy(const QString& configured) const;

    // The eleven tools the outside agent is offered, in their fixed order.
    QJsonArray tools() const;
    // Runs one tool call against the editor and answers its neutral result {ok, ...}.
    QJsonObject invokeTool(const QString& name, const QJsonObject& arguments);
    // True while a tool call runs: project changes meanwhile are the agent's own.
    bool applyingEdit() const { return m_applyingAgentEdit; }
    // (Re)starts the loopback MCP server under a new path token; true when it listens.
    bool startMcpServer();
    // The server's endpoint, which holds its token: for the provider's start, never for a log.
    QUrl mcpEndpoint() const;

    // The visible interface for the agent: windows, items with element ids and a picture of
    // the first window; replaces the element ids of the last listing.
    QJsonObject uiSnapshot();
    // Input for an element of the last listing or a window, delivered synchronously.
    QJsonObject uiAction(const QJsonObject& request);

    // The output reader: the CLI's standard output as it arrives, split into lines, each line
    // that is a JSON object handed to `receive`. Everything in it is the CLI's, outside input.
    void readOutputBytes(const QByteArray& bytes);
    // Handles one message of the provider: a reply, a notification or a request of its own.
    void receive(const QJsonObject& message);

    // The editor's announcements, called by the controller.
    void projectEntered();
    void editorChanged();
    // One of the lists a mention names changed outside the project (a library, a clip row).
    void mentionSourcesChanged();

    void setTimings(const AgentTimings& timings);

signals:
    void changed();
    void messagesChanged();
    void usageChanged();
    void requestCompleted();
    void mentionRequested(const QString& token);

private:
    // Adds a line shown as given: the user's, the model's, or words a tool or service sent.
    void append(const QString& role, const QString& text, const QString& id);
    // Adds a line the program words itself, kept in source form and shown in the language of the
    // moment.
    void appendNotice(const QString& role, const SourceText& text) override;
    void fail(const SourceText& text);
    void finishRequest();
    void restartConversationContext();
    void clearUsage();
    void startCodex();
    void startWorkBuddy();
    // Starts the CLI in the session folder, connecting, under the connect timer.
    void launch(const QString& connectingText, const QString& program, const QStringList& arguments);
    void startWorkBuddyTurn(const QString& text);
    void receiveWorkBuddy(const QJsonObject& message);
    void receiveWorkBuddyReply(const QJsonObject& message);
    void openWorkBuddySession(const QJsonObject& result);
    void requestWorkBuddyModel(const QString& modelId);
    // Writes the CLI's MCP configuration, which holds the server's token, to a file only this user
    // can read, in a folder of its own; its path, or empty when it could not be written.
    QString writeMcpConfig();
    void removeMcpConfig();
    void readOutput();
    // One framed message to the CLI, and a request with its fixed id.
    void write(const QJsonObject& message) override;
    void request(const QString& method, const QJsonObject& params, int id);
    void handshake();
    // A piece of a streamed answer: it grows the last message when that is the same item's.
    void receiveChunk(const QString& itemId, const QString& delta) override;
    // What the Codex client tells of the app-server's messages.
    CodexThreadSetup threadSetup() const override;
    void modelsListed(const QVariantList& models, bool complete) override;
    void threadOpened(const QString& threadId) override;
    void turnStarted(const QString& turnId, bool reply) override;
    void turnCompleted(const CodexTurnEnd& end) override;
    QJsonObject callTool(const CodexToolCall& call) override;
    void usageReported(CodexUsage change, const QJsonObject& usage) override;
    void appendError(const QString& text) override;
    void connectionFailed(const SourceText& text, bool endProgram) override;
    void startTurn();
    void requestStop();
    void pollRateLimits();
    void processFinished();
    void connectTimedOut();
    void killProcess(int waitMs = 0);
    // Writes the session and waits until it is on disk.
    void saveSession();
    // Hands the session to the writer's thread and returns at once: for the lines a request
    // adds, which may come in bursts of thousands.
    void saveSessionSoon();
    void storeSession(bool waitForDisk);
    // The sessions of a project just opened, listed and the active one read, on a thread of their
    // own, so that neither many files nor a long conversation hold the window; until the read is
    // taken the agent lists none, and anything that needs them waits for it.
    void loadSessions();
    void ensureSessionLoaded();
    QJsonObject callMcpTool(const QJsonObject& params);
    // The role and text of the conversation line of the tool call being answered.
    std::pair<QString, SourceText> m_toolLine;

    McpServer m_mcpServer;
    // The private folder of the CLI's MCP configuration while the CLI runs.
    std::unique_ptr<QTemporaryDir> m_mcpConfigFolder;
    QString m_provider = QStringLiteral("Codex");
    bool m_applyingAgentEdit = false;
    AgentHost& m_controller;
    // The tools the outside agent calls.
    ToolBridge m_tools;
    // The way back from the latest request.
    RequestHistory m_history;
    // Incoming messages are logged when TESK_AGENT_TRACE was set as the agent was made.
    const bool m_tracing;
    QProcess m_process;
    // The request and the connection it waits for, with their timers.
    AgentRequest m_request;
    // The process group the CLI leads, ended with it.
    qint64 m_cliGroup = 0;
    QTimer m_messagesTimer;
    UsageState m_usage;
    // The CLI's output lines; at most 8 MiB wait for their line end.
    platform::JsonLineReader m_output{8 * 1024 * 1024};
    // The Codex app-server protocol of the running CLI.
    CodexClient m_codex{*this};
    // The model a WorkBuddy session starts with, as the session told.
    QString m_workBuddyDefaultModel;
    QVariantMap m_codexEfforts;
    QString m_executable;
    QString m_model;
    QString m_statusText;
    QString m_threadId;
    // The message id WorkBuddy's chunks of `m_chunkItemTurn` grow.
    QString m_chunkItemTurn;
    QString m_chunkItemId;
    QVariantList m_models;
    // The editor's lists as the mention search reads them, made afresh on the first search
    // after they changed.
    mutable agentreferences::MentionIndex m_mentionIndex;
    mutable bool m_mentionIndexStale = true;
    // Paths of file entries the user attached since the session was opened.
    QSet<QString> m_confirmedReferences;
    // The project's sessions: the list, the active one with its conversation, and their files.
    agentsessions::SessionStore m_store;
    QString m_pendingSessionsRoot;
    bool m_fastMode = false;
    bool m_restartContext = false;
    UiRegistry m_uiItems;
    AgentTimings m_timings;
    // The first message the last announcement changed.
    int m_changedFrom = 0;
    // The first line a change of language rewords, for the next announcement; none pending at
    // the largest value.
    qsizetype m_rewordedFrom = std::numeric_limits<qsizetype>::max();
};

} // namespace tesk
