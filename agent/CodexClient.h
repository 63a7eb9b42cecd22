#pragma once

#include "app/SourceText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <optional>

namespace tesk {

// What a new Codex thread starts with.
struct CodexThreadSetup {
    QString folder;
    QJsonArray tools;
    // Empty leaves the choice to Codex.
    QString model;
};

// One request of the user as a Codex turn.
struct CodexTurnRequest {
    QString text;
    // Each empty leaves Codex's own.
    QString model;
    QString effort;
    bool fast = false;
};

// How a turn ended: its status ("completed", "interrupted", "failed", ...) and the error it
// reported, when it reported one.
struct CodexTurnEnd {
    QString status;
    std::optional<QString> error;
};

// A tool call of the Codex thread `threadId`.
struct CodexToolCall {
    QString threadId;
    QString tool;
    QJsonObject arguments;
};

// What became of what is known of the provider's usage limits.
enum class CodexUsage {
    // An update to merge into what is known.
    Updated,
    // A whole reading in place of what is known: the next reading is due after the interval.
    Read,
    // Nothing is known any more.
    Unknown,
};

// What the Codex client needs of the agent, and what it tells it as the app-server's messages
// come in.
class CodexClientHost {
public:
    virtual ~CodexClientHost() = default;
    // One message to the app-server.
    virtual void write(const QJsonObject& message) = 0;
    // The folder, tools and model of the thread about to start.
    virtual CodexThreadSetup threadSetup() const = 0;
    // The models listed so far, the account read having emptied the list; `complete` once the
    // last page came.
    virtual void modelsListed(const QVariantList& models, bool complete) = 0;
    // The thread the app-server opened; empty when it gave none.
    virtual void threadOpened(const QString& threadId) = 0;
    // The running turn's id, from the reply to its start (`reply`) or from the notice that it
    // began.
    virtual void turnStarted(const QString& turnId, bool reply) = 0;
    virtual void turnCompleted(const CodexTurnEnd& end) = 0;
    // A piece of the streamed answer `itemId`.
    virtual void receiveChunk(const QString& itemId, const QString& delta) = 0;
    // Runs a tool call and answers its neutral result {ok, ...}.
    virtual QJsonObject callTool(const CodexToolCall& call) = 0;
    virtual void usageReported(CodexUsage change, const QJsonObject& usage) = 0;
    // A line of the conversation the program words itself.
    virtual void appendNotice(const QString& role, const SourceText& text) = 0;
    // An error the app-server reported, as it worded it.
    virtual void appendError(const QString& text) = 0;
    // The connection cannot go on; `endProgram` when the app-server is to be ended too.
    virtual void connectionFailed(const SourceText& text, bool endProgram) = 0;
};

// The editor's side of the Codex app-server protocol: the handshake from "initialize" to an open
// thread, the turns started and stopped in it, usage readings, tool calls, and the replies and
// notifications as they come in. It holds the thread configuration and model pages the handshake
// reads and numbers the stop requests; the agent keeps the open thread's and running turn's ids.
class CodexClient {
public:
    explicit CodexClient(CodexClientHost& host);

    // The first message after the app-server started.
    void handshake(const QString& version);
    // Handles one message of the app-server: a reply, a notification or a request of its own.
    void receive(const QJsonObject& message);
    void startTurn(const QString& threadId, const CodexTurnRequest& turn);
    // Asks the app-server to stop the turn; each stop request has an id of its own.
    void requestStop(const QString& threadId, const QString& turnId);
    void readRateLimits();

private:
    void request(const QString& method, const QJsonObject& params, int id);
    void receiveReply(const QJsonObject& message);
    void listModels(const QJsonObject& result);
    void startThread();
    void answerToolCall(const QJsonObject& message);

    CodexClientHost& m_host;
    // The thread configuration read from the user's Codex settings.
    QJsonObject m_config;
    QVariantList m_models;
    int m_nextRequestId = 100;
};

} // namespace tesk
