/*
 * Carries a request from the user's text to the end of its turn. send records the undo point, adds
 * the text to the conversation and then starts a turn on the open thread or connects, in which
 * case threadOpened starts the turn later. The CLI's output comes back through readOutputBytes and
 * receive, which hands it to the code of the current provider; the Codex client then reports
 * through the callbacks here, up to turnCompleted. An empty m_threadId stands for having no open
 * conversation.
 */
#include "agent/EditorAgent.h"

#include "agent/CodexExecutable.h"
#include "agent/CodexProtocol.h"
#include "agent/EditorAgentParts.h"
#include "app/UserLibraries.h"

#include <QCoreApplication>
#include <algorithm>

// The agent's requests and turns: sending, the CLI's output as it is read, and the agent's side of what the Codex
// client tells of the app-server.

namespace tesk {

using namespace agentparts;

bool EditorAgent::send(const QString& text)
{
    if (!m_request.accepts(text) || !m_controller.agentEditing())
        return false;
    ensureSessionLoaded();
    // A session let go (the editor stopped editing since) is read back, and the request waits for it.
    if (m_store.activeId().isEmpty()) {
        loadSessions();
        // loadSessions may only start the read; this call takes its result, so the active id is
        // settled when it is tested again.
        ensureSessionLoaded();
    }
    // A project never saved has no folder to keep the conversation in.
    if (m_store.activeId().isEmpty()) {
        fail(QStringLiteral("请先保存工程"));
        return false;
    }
    // Recorded before a turn can start and edit anything, so that taking the request back reaches
    // the state the user sent it from.
    m_history.record();
    append(QStringLiteral("user"), m_request.take(text), QString());
    emit changed();
    // Without an open conversation the turn is sent once it is open; a reconnect that is
    // already under way opens it.
    if (!m_threadId.isEmpty())
        startTurn();
    else if (!m_request.reconnecting())
        connectAgent();
    return true;
}

void EditorAgent::startCodex()
{
    // The path found replaces the configured one, and it is empty when no program was found.
    m_executable = locateCodexExecutable(m_executable);
    if (m_executable.isEmpty()) {
        fail(QStringLiteral("未找到 Codex，请安装 Codex 桌面版或命令行工具后重试"));
        return;
    }
    const CodexCommand command = codexCommand(m_executable);
    if (command.program.isEmpty()) {
        fail(QStringLiteral("Codex 的 Node.js 环境不可用，请使用 Codex 桌面版或原生可执行文件"));
        return;
    }
    // Saved only once there is a command to run, so a path that cannot be started does not replace
    // the remembered one.
    UserLibraries().saveAgentPath(QStringLiteral("Codex"), m_executable);
    QStringList arguments = command.arguments;
    // Each feature of Codex's own, the shell tool among them, needs its own --disable, which
    // points the model to the tools threadSetup offers. With --stdio the app-server talks over the
    // pipes that readOutput and write use.
    arguments << QStringLiteral("--disable") << QStringLiteral("apps") << QStringLiteral("--disable")
              << QStringLiteral("plugins") << QStringLiteral("--disable") << QStringLiteral("hooks")
              << QStringLiteral("--disable") << QStringLiteral("shell_tool") << QStringLiteral("--disable")
              << QStringLiteral("code_mode") << QStringLiteral("app-server") << QStringLiteral("--stdio");
    launch(QStringLiteral("正在连接 Codex…"), command.program, arguments);
}

void EditorAgent::readOutput()
{
    readOutputBytes(m_process.readAllStandardOutput());
}

void EditorAgent::readOutputBytes(const QByteArray& bytes)
{
    // A chunk may hold several lines or only part of one: complete messages reach receive during
    // this call, and the rest waits in m_output. When the reader gives up, the failure is shown
    // and the program is ended.
    if (m_output.read(bytes, [this](const QJsonObject& message) { receive(message); }))
        return;
    fail(QStringLiteral("Codex 响应过大，连接已停止"));
    m_process.kill();
}

void EditorAgent::receive(const QJsonObject& message)
{
    if (m_provider == QLatin1String("WorkBuddy")) {
        receiveWorkBuddy(message);
        return;
    }
    if (m_tracing) {
        const QString method = message.value(QStringLiteral("method")).toString();
        // Pieces of a streamed answer come in great numbers and would drown the trace. Of the
        // other messages only the method, the id and the error text are logged.
        if (method != QLatin1String("item/agentMessage/delta")) {
            // A reply holds its error at the top level, a notification inside its params.
            const QJsonValue error = message.contains(QStringLiteral("error"))
                ? message.value(QStringLiteral("error"))
                : message.value(QStringLiteral("params")).toObject().value(QStringLiteral("error"));
            qCInfo(agentparts::agentTrace).noquote()
                << "TESK AGENT" << method << message.value(QStringLiteral("id")).toVariant().toString()
                << error.toObject().value(QStringLiteral("message")).toString();
        }
    }
    m_codex.receive(message);
}

void EditorAgent::write(const QJsonObject& message)
{
    // A failed write shows later as a missing answer; it is not reported on its own.
    if (m_process.state() != QProcess::Running)
        return;
    // The two providers need different framing, and choosing it here keeps that out of the code
    // that builds messages.
    m_process.write(codexprotocol::frame(message, m_provider == QLatin1String("WorkBuddy")));
}

void EditorAgent::request(const QString& method, const QJsonObject& params, int id)
{
    write(QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
}

void EditorAgent::handshake()
{
    const QString version = QCoreApplication::applicationVersion();
    if (m_provider != QLatin1String("WorkBuddy")) {
        m_codex.handshake(version);
        return;
    }
    // The reply to this request is recognised by initializeId. Codex has its own handshake in its
    // client and returns above.
    request(QStringLiteral("initialize"),
        QJsonObject{
            {QStringLiteral("protocolVersion"), 1},
            {QStringLiteral("clientCapabilities"), QJsonObject()},
            {QStringLiteral("clientInfo"),
                QJsonObject{{QStringLiteral("name"), QStringLiteral("tesk")}, {QStringLiteral("version"), version}}},
        },
        initializeId);
}

CodexThreadSetup EditorAgent::threadSetup() const
{
    // The folder comes from the process, not from the store, so the thread is opened where the CLI
    // was really started.
    return {m_process.workingDirectory(), tools(), m_model};
}

void EditorAgent::modelsListed(const QVariantList& models, bool complete)
{
    m_models = models;
    // An incomplete list is kept but not judged: a chosen model missing from the first part may
    // come in a later one, and clearing it now would lose the user's choice.
    if (!complete)
        return;
    const bool listed = std::any_of(m_models.cbegin(), m_models.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("model")).toString() == m_model; });
    // A model that went away is no longer offered; Codex picks its default.
    if (!m_model.isEmpty() && !listed)
        m_model.clear();
    emit changed();
}

void EditorAgent::threadOpened(const QString& threadId)
{
    // The connecting phase ends before the id is looked at, so an empty id is reported as a
    // failure of its own and not left to the timeout.
    m_request.connected();
    m_threadId = threadId;
    if (m_threadId.isEmpty()) {
        fail(QStringLiteral("Codex 没有返回会话"));
        return;
    }
    m_statusText = QStringLiteral("已连接 Codex");
    emit changed();
    // A request sent before the conversation was open has waited for this moment.
    if (m_request.waiting())
        startTurn();
}

// The id is passed on whether or not it came with the reply, but the stop goes out only with the
// reply, so that one stop is not sent twice for the same turn.
void EditorAgent::turnStarted(const QString& turnId, bool reply)
{
    // A stop asked for before the turn had its id goes out now.
    if (m_request.turnStarted(turnId) && reply)
        requestStop();
}

void EditorAgent::usageReported(CodexUsage change, const QJsonObject& usage)
{
    // An update is merged because it may hold only part of the figures. A read replaces them and
    // tells the request object that its poll was answered.
    switch (change) {
    case CodexUsage::Updated:
        updateUsage(usage, true);
        break;
    case CodexUsage::Read:
        updateUsage(usage, false);
        m_request.rateLimitsRead();
        break;
    case CodexUsage::Unknown:
        clearUsage();
        break;
    }
}

void EditorAgent::appendError(const QString& text)
{
    append(QStringLiteral("error"), text, QString());
}

void EditorAgent::connectionFailed(const SourceText& text, bool endProgram)
{
    fail(text);
    if (!endProgram)
        return;
    // The exit is announced before the kill, so the request object already expects it when the
    // process ends.
    m_request.expectExit();
    m_process.kill();
}

void EditorAgent::receiveChunk(const QString& itemId, const QString& delta)
{
    // The streamed answer grows in place and is announced at most once per interval.
    if (m_store.conversation().growAnswer(itemId, delta)) {
        // A running timer is left alone: restarting it with each piece would put the announcement
        // off for as long as pieces keep coming. At 32 ms, pieces at 0, 10 and 20 ms share one
        // announcement.
        if (!m_messagesTimer.isActive())
            m_messagesTimer.start();
        return;
    }
    // The first piece of an item starts a message under its id, which later pieces then grow.
    append(QStringLiteral("assistant"), delta, itemId);
}

void EditorAgent::turnCompleted(const CodexTurnEnd& end)
{
    // finish stands first so that it runs whatever the status; with the operands swapped, a failed
    // turn would skip it and the request would not be closed.
    const bool completedNormally = m_request.finish() && end.status == QLatin1String("completed");
    m_statusText = end.status == QLatin1String("failed") ? QStringLiteral("任务失败") : QStringLiteral("已连接 Codex");
    if (end.error)
        appendError(*end.error);
    finishRequest();
    emit changed();
    emit messagesChanged();
    // Sent last, when the request is closed and the new state has been announced.
    if (completedNormally)
        emit requestCompleted();
}

void EditorAgent::startTurn()
{
    // The text is taken, not copied, so a second call finds it empty and starts no second turn.
    const QString text = m_request.takeTurnText();
    if (text.isEmpty())
        return;
    m_statusText = QStringLiteral("Codex 正在处理…");
    emit changed();
    QString history;
    if (m_restartContext) {
        // send has already added the request's own line, so a conversation of 1 message has
        // nothing earlier to tell, while one of 5 has. The flag is cleared either way, since the
        // thread knows the conversation from this turn on.
        if (m_store.conversation().size() >= 2)
            history = codexprotocol::conversationHistory(m_store.conversation().messages());
        m_restartContext = false;
    }
    const QString turnText = codexprotocol::turnText(
        history, sessionDirectory(), codexprotocol::referenceLines(m_store.references(), text), text);
    if (m_provider == QLatin1String("WorkBuddy")) {
        startWorkBuddyTurn(turnText);
        return;
    }
    // The record names the default model when none was chosen. Before the list has arrived it is
    // empty, and the saved name is passed on as it is, even if that is empty too.
    QString chosen = codexModelInfo().value(QStringLiteral("model")).toString();
    if (chosen.isEmpty())
        chosen = m_model;
    m_codex.startTurn(m_threadId, {turnText, chosen, reasoningEffort(), m_fastMode});
}

void EditorAgent::requestStop()
{
    m_codex.requestStop(m_threadId, m_request.turn());
}

void EditorAgent::pollRateLimits()
{
    // Only an open Codex conversation is polled; the answer comes back through usageReported as a
    // full read.
    if (m_provider == QLatin1String("Codex") && !m_threadId.isEmpty())
        m_codex.readRateLimits();
}

} // namespace tesk
