#include "agent/EditorAgent.h"

#include "agent/CodexExecutable.h"
#include "agent/CodexProtocol.h"
#include "agent/EditorAgentParts.h"
#include "app/UserLibraries.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>
#include <utility>

// The agent's requests and turns: sending, and the Codex app-server protocol as it is read and written.

namespace tesk {

using namespace agentparts;

namespace {

constexpr qsizetype requestLimit = 16000;
constexpr qsizetype outputLimit = 8 * 1024 * 1024;

const QJsonObject rateLimitsParams{{QStringLiteral("excludeResetCreditDetails"), true}};

} // namespace

bool EditorAgent::send(const QString& text)
{
    if (m_running)
        return false;
    if (text.trimmed().isEmpty() || !m_controller.agentEditing())
        return false;
    ensureSessionLoaded();
    // A session let go (the editor stopped editing since) is read back, and the request waits for it.
    if (m_store.activeId().isEmpty()) {
        loadSessions();
        ensureSessionLoaded();
    }
    // A project never saved has no folder to keep the conversation in.
    if (m_store.activeId().isEmpty()) {
        fail(QStringLiteral("请先保存工程"));
        return false;
    }
    m_history.record();
    m_pendingRequest = text.trimmed().left(requestLimit);
    m_running = true;
    m_stopRequested = false;
    append(QStringLiteral("user"), m_pendingRequest, QString());
    emit changed();
    // Without an open conversation the turn is sent once it is open; a reconnect that is
    // already under way opens it.
    if (!m_threadId.isEmpty())
        startTurn();
    else if (!m_reconnectAfterExit)
        connectAgent();
    return true;
}

void EditorAgent::startCodex()
{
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
    UserLibraries().saveAgentPath(QStringLiteral("Codex"), m_executable);
    QStringList arguments = command.arguments;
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
    m_outputBuffer.append(bytes);
    if (m_outputBuffer.size() > outputLimit) {
        fail(QStringLiteral("Codex 响应过大，连接已停止"));
        m_outputBuffer.clear();
        m_process.kill();
        return;
    }
    qsizetype start = 0;
    for (qsizetype end = m_outputBuffer.indexOf('\n'); end >= 0; end = m_outputBuffer.indexOf('\n', start)) {
        QJsonParseError error;
        // Parsed where it lies: the buffer is not touched until the line is handled.
        const QJsonDocument line
            = QJsonDocument::fromJson(QByteArray::fromRawData(m_outputBuffer.constData() + start, end - start), &error);
        start = end + 1;
        if (error.error == QJsonParseError::NoError && line.isObject())
            receive(line.object());
    }
    m_outputBuffer.remove(0, start);
}

void EditorAgent::receive(const QJsonObject& message)
{
    if (m_provider == QLatin1String("WorkBuddy")) {
        receiveWorkBuddy(message);
        return;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    if (m_tracing && method != QLatin1String("item/agentMessage/delta")) {
        const QJsonValue error = message.contains(QStringLiteral("error"))
            ? message.value(QStringLiteral("error"))
            : message.value(QStringLiteral("params")).toObject().value(QStringLiteral("error"));
        qCInfo(agentparts::agentTrace).noquote()
            << "TESK AGENT" << method << message.value(QStringLiteral("id")).toVariant().toString()
            << error.toObject().value(QStringLiteral("message")).toString();
    }
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    if (method.isEmpty()) {
        receiveReply(message);
    } else if (method == QLatin1String("item/agentMessage/delta")) {
        receiveDelta(params);
    } else if (method == QLatin1String("account/rateLimits/updated")) {
        updateUsage(params, true);
    } else if (method == QLatin1String("account/updated")) {
        clearUsage();
        request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
    } else if (method == QLatin1String("turn/started")) {
        m_turnId = params.value(QStringLiteral("turn")).toObject().value(QStringLiteral("id")).toString();
    } else if (method == QLatin1String("turn/completed")) {
        completeTurn(params);
    } else if (method == QLatin1String("error")) {
        const QJsonValue nested = params.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
        const QString text = nested.isString() ? nested.toString() : params.value(QStringLiteral("message")).toString();
        if (!text.isEmpty())
            append(QStringLiteral("error"), codexprotocol::shortError(text), QString());
    } else if (method == QLatin1String("item/tool/call")) {
        answerToolCall(message);
    } else if (message.contains(QStringLiteral("id"))) {
        write(QJsonObject{
            {QStringLiteral("id"), message.value(QStringLiteral("id"))},
            {QStringLiteral("error"),
                QJsonObject{{QStringLiteral("code"), -32601},
                    {QStringLiteral("message"),
                        QStringLiteral("TESK supports only its editing tool requests in this session")}}},
        });
    }
}

void EditorAgent::write(const QJsonObject& message)
{
    // A failed write shows later as a missing answer; it is not reported on its own.
    if (m_process.state() != QProcess::Running)
        return;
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
    if (m_provider == QLatin1String("WorkBuddy")) {
        request(QStringLiteral("initialize"),
            QJsonObject{
                {QStringLiteral("protocolVersion"), 1},
                {QStringLiteral("clientCapabilities"), QJsonObject()},
                {QStringLiteral("clientInfo"),
                    QJsonObject{
                        {QStringLiteral("name"), QStringLiteral("tesk")}, {QStringLiteral("version"), version}}},
            },
            initializeId);
        return;
    }
    request(QStringLiteral("initialize"),
        QJsonObject{
            {QStringLiteral("clientInfo"),
                QJsonObject{{QStringLiteral("name"), QStringLiteral("tesk_editor")},
                    {QStringLiteral("title"), QStringLiteral("TESK")}, {QStringLiteral("version"), version}}},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("experimentalApi"), true}}},
        },
        initializeId);
}

void EditorAgent::receiveReply(const QJsonObject& message)
{
    const int id = message.value(QStringLiteral("id")).toInt();
    if (message.contains(QStringLiteral("error"))) {
        if (id == rateLimitsId) {
            clearUsage();
        } else if (id == modelListId) {
            appendNotice(QStringLiteral("notice"), QStringLiteral("无法读取模型列表，将使用 Codex 默认模型"));
            startThread();
        } else {
            const QString text
                = message.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
            fail(SourceText::filled(QStringLiteral("Codex 返回错误：%1"), {codexprotocol::shortError(text)}));
        }
        return;
    }
    const QJsonObject result = message.value(QStringLiteral("result")).toObject();
    switch (id) {
    case initializeId:
        m_initialized = true;
        write(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("initialized")}, {QStringLiteral("params"), QJsonObject()}});
        request(QStringLiteral("config/read"), QJsonObject{{QStringLiteral("includeLayers"), false}}, configReadId);
        break;
    case configReadId:
        m_codexConfig = codexprotocol::threadConfig(result);
        request(QStringLiteral("account/read"), QJsonObject{{QStringLiteral("refreshToken"), false}}, accountReadId);
        break;
    case accountReadId:
        if (result.value(QStringLiteral("requiresOpenaiAuth")).toBool(true)
            && !result.value(QStringLiteral("account")).isObject()) {
            fail(QStringLiteral("Codex 尚未登录，请先在 Codex 中登录后重试"));
            m_exitExpected = true;
            m_process.kill();
            return;
        }
        request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
        m_models.clear();
        request(QStringLiteral("model/list"),
            QJsonObject{{QStringLiteral("limit"), 100}, {QStringLiteral("includeHidden"), false}}, modelListId);
        break;
    case modelListId: {
        for (const QJsonValue& entry : result.value(QStringLiteral("data")).toArray()) {
            const QJsonObject listed = entry.toObject();
            if (!listed.value(QStringLiteral("hidden")).toBool(false))
                m_models.append(listed.toVariantMap());
        }
        const QString cursor = result.value(QStringLiteral("nextCursor")).toString();
        if (!cursor.isEmpty()) {
            request(QStringLiteral("model/list"),
                QJsonObject{{QStringLiteral("limit"), 100}, {QStringLiteral("cursor"), cursor}}, modelListId);
            return;
        }
        const bool listed = std::any_of(m_models.cbegin(), m_models.cend(),
            [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("model")).toString() == m_model; });
        // A model that went away is no longer offered; Codex picks its default.
        if (!m_model.isEmpty() && !listed)
            m_model.clear();
        emit changed();
        startThread();
        break;
    }
    case threadStartId:
        m_connecting = false;
        m_threadId = result.value(QStringLiteral("thread")).toObject().value(QStringLiteral("id")).toString();
        m_connectTimer.stop();
        if (m_threadId.isEmpty()) {
            fail(QStringLiteral("Codex 没有返回会话"));
            return;
        }
        m_statusText = QStringLiteral("已连接 Codex");
        emit changed();
        if (!m_pendingRequest.isEmpty())
            startTurn();
        break;
    case turnStartId:
        m_turnId = result.value(QStringLiteral("turn")).toObject().value(QStringLiteral("id")).toString();
        if (m_stopRequested && !m_turnId.isEmpty())
            requestStop();
        break;
    case rateLimitsId:
        updateUsage(result, false);
        m_rateLimitTimer.start();
        break;
    default:
        break;
    }
}

void EditorAgent::receiveDelta(const QJsonObject& params)
{
    receiveChunk(params.value(QStringLiteral("itemId")).toString(), params.value(QStringLiteral("delta")).toString());
}

void EditorAgent::receiveChunk(const QString& itemId, const QString& delta)
{
    // The streamed answer grows in place and is announced at most once per interval.
    if (m_store.conversation().growAnswer(itemId, delta)) {
        if (!m_messagesTimer.isActive())
            m_messagesTimer.start();
        return;
    }
    append(QStringLiteral("assistant"), delta, itemId);
}

void EditorAgent::completeTurn(const QJsonObject& params)
{
    const QJsonObject turn = params.value(QStringLiteral("turn")).toObject();
    const QString outcome = turn.value(QStringLiteral("status")).toString();
    const bool completedNormally = m_running && !m_stopRequested && outcome == QLatin1String("completed");
    m_turnId.clear();
    m_running = false;
    m_stopRequested = false;
    m_statusText = outcome == QLatin1String("failed") ? QStringLiteral("任务失败") : QStringLiteral("已连接 Codex");
    const QJsonValue error = turn.value(QStringLiteral("error"));
    if (!error.isUndefined() && !error.isNull())
        append(QStringLiteral("error"), error.toObject().value(QStringLiteral("message")).toString(), QString());
    finishRequest();
    if (!m_pendingSessionsRoot.isEmpty()) {
        const QString folder = std::exchange(m_pendingSessionsRoot, QString());
        QTimer::singleShot(0, this, [this, folder] { relocateSessions(folder); });
    }
    emit changed();
    emit messagesChanged();
    if (completedNormally)
        emit requestCompleted();
}

void EditorAgent::startThread()
{
    request(QStringLiteral("thread/start"),
        codexprotocol::threadParams(m_process.workingDirectory(), tools(), m_codexConfig, m_model), threadStartId);
}

void EditorAgent::startTurn()
{
    if (m_pendingRequest.isEmpty())
        return;
    const QString text = std::exchange(m_pendingRequest, QString());
    m_failed = false;
    m_statusText = QStringLiteral("Codex 正在处理…");
    emit changed();
    QString history;
    if (m_restartContext) {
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
    QJsonObject params{
        {QStringLiteral("threadId"), m_threadId},
        {QStringLiteral("input"),
            QJsonArray{
                QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), turnText}}}},
        {QStringLiteral("serviceTierForTurn"), m_fastMode ? QStringLiteral("fast") : QStringLiteral("default")},
    };
    QString chosen = codexModelInfo().value(QStringLiteral("model")).toString();
    if (chosen.isEmpty())
        chosen = m_model;
    if (!chosen.isEmpty())
        params.insert(QStringLiteral("model"), chosen);
    const QString effort = reasoningEffort();
    if (!effort.isEmpty())
        params.insert(QStringLiteral("effort"), effort);
    request(QStringLiteral("turn/start"), params, turnStartId);
}

void EditorAgent::requestStop()
{
    ++m_nextRequestId;
    request(QStringLiteral("turn/interrupt"),
        QJsonObject{{QStringLiteral("threadId"), m_threadId}, {QStringLiteral("turnId"), m_turnId}}, m_nextRequestId);
}

void EditorAgent::pollRateLimits()
{
    if (m_provider == QLatin1String("Codex") && !m_threadId.isEmpty())
        request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
}

} // namespace tesk
