/*
 * Drives a Codex app-server session over JSON messages that the host writes out and hands back in.
 * The handshake is a chain in which the reply to one request sends the next: initialize,
 * config/read, account/read, model/list page by page, then thread/start. Replies are matched to
 * their step by fixed request ids, while notifications and the server's own requests are told
 * apart by method name. What the session learns goes to the host, which also runs the tool calls;
 * the client keeps only the configuration and model list that the chain gathers.
 */
#include "agent/CodexClient.h"

#include "agent/CodexProtocol.h"
#include "agent/EditorAgentParts.h"

namespace tesk {

using namespace agentparts;

namespace {

const QJsonObject rateLimitsParams{{QStringLiteral("excludeResetCreditDetails"), true}};

} // namespace

// The host is held by reference and has to outlive the client.
CodexClient::CodexClient(CodexClientHost& host)
    : m_host(host)
{
}

// The id is the only link between a request and its reply: receiveReply gets no method name back,
// so a new kind of request needs an id of its own and a case there.
void CodexClient::request(const QString& method, const QJsonObject& params, int id)
{
    m_host.write(QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
}

void CodexClient::handshake(const QString& version)
{
    request(QStringLiteral("initialize"),
        QJsonObject{
            {QStringLiteral("clientInfo"),
                QJsonObject{{QStringLiteral("name"), QStringLiteral("tesk_editor")},
                    {QStringLiteral("title"), QStringLiteral("TESK")}, {QStringLiteral("version"), version}}},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("experimentalApi"), true}}},
        },
        initializeId);
}

void CodexClient::receive(const QJsonObject& message)
{
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    // A message without a method is a reply to one of our requests; one with a method is a
    // notification, or a request if it also carries an id.
    if (method.isEmpty()) {
        receiveReply(message);
    } else if (method == QLatin1String("item/agentMessage/delta")) {
        m_host.receiveChunk(
            params.value(QStringLiteral("itemId")).toString(), params.value(QStringLiteral("delta")).toString());
    } else if (method == QLatin1String("account/rateLimits/updated")) {
        m_host.usageReported(CodexUsage::Updated, params);
    } else if (method == QLatin1String("account/updated")) {
        // The old figures may belong to another account, so they are dropped before new ones are
        // asked for, not when the answer arrives.
        m_host.usageReported(CodexUsage::Unknown, {});
        readRateLimits();
    } else if (method == QLatin1String("turn/started")) {
        m_host.turnStarted(
            params.value(QStringLiteral("turn")).toObject().value(QStringLiteral("id")).toString(), false);
    } else if (method == QLatin1String("turn/completed")) {
        const QJsonObject turn = params.value(QStringLiteral("turn")).toObject();
        CodexTurnEnd end{turn.value(QStringLiteral("status")).toString(), std::nullopt};
        const QJsonValue error = turn.value(QStringLiteral("error"));
        // An error object without a message still sets end.error, to an empty string, so the host
        // can tell a failed turn without text from one that reported no error.
        if (!error.isUndefined() && !error.isNull())
            end.error = error.toObject().value(QStringLiteral("message")).toString();
        m_host.turnCompleted(end);
    } else if (method == QLatin1String("error")) {
        // The text is taken from params.error.message, or from params.message when the nested one
        // is no string. With neither, nothing is shown.
        const QJsonValue nested = params.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
        const QString text = nested.isString() ? nested.toString() : params.value(QStringLiteral("message")).toString();
        if (!text.isEmpty())
            m_host.appendError(codexprotocol::shortError(text));
    } else if (method == QLatin1String("item/tool/call")) {
        answerToolCall(message);
    } else if (message.contains(QStringLiteral("id"))) {
        m_host.write(QJsonObject{
            {QStringLiteral("id"), message.value(QStringLiteral("id"))},
            {QStringLiteral("error"),
                QJsonObject{{QStringLiteral("code"), -32601},
                    {QStringLiteral("message"),
                        QStringLiteral("TESK supports only its editing tool requests in this session")}}},
        });
    }
}

// Continues the handshake or reports a result, depending on which request the id belongs to. Ids
// without a case, such as those of stop requests, need no action when they succeed.
void CodexClient::receiveReply(const QJsonObject& message)
{
    const int id = message.value(QStringLiteral("id")).toInt();
    if (message.contains(QStringLiteral("error"))) {
        // Two failures are survivable: without limits the usage is merely unknown, and without a
        // model list the handshake skips ahead to opening the thread. An error reply to any other
        // request is reported as a failed connection.
        if (id == rateLimitsId) {
            m_host.usageReported(CodexUsage::Unknown, {});
        } else if (id == modelListId) {
            m_host.appendNotice(QStringLiteral("notice"), QStringLiteral("无法读取模型列表，将使用 Codex 默认模型"));
            startThread();
        } else {
            const QString text
                = message.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
            m_host.connectionFailed(
                SourceText::filled(QStringLiteral("Codex 返回错误：%1"), {codexprotocol::shortError(text)}), false);
        }
        return;
    }
    const QJsonObject result = message.value(QStringLiteral("result")).toObject();
    switch (id) {
    case initializeId:
        // The "initialized" notification completes the initialize exchange and has to go out
        // before the first ordinary request. It carries no id, as no reply is expected.
        m_host.write(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("initialized")}, {QStringLiteral("params"), QJsonObject()}});
        request(QStringLiteral("config/read"), QJsonObject{{QStringLiteral("includeLayers"), false}}, configReadId);
        break;
    case configReadId:
        // Kept until startThread, which may run several replies later.
        m_config = codexprotocol::threadConfig(result);
        request(QStringLiteral("account/read"), QJsonObject{{QStringLiteral("refreshToken"), false}}, accountReadId);
        break;
    case accountReadId:
        // A reply that leaves out requiresOpenaiAuth counts as requiring it. So an empty result
        // fails here, while {requiresOpenaiAuth: false} goes on without an account.
        if (result.value(QStringLiteral("requiresOpenaiAuth")).toBool(true)
            && !result.value(QStringLiteral("account")).isObject()) {
            m_host.connectionFailed(QStringLiteral("Codex 尚未登录，请先在 Codex 中登录后重试"), true);
            return;
        }
        // This reading runs beside the handshake: nothing waits for its reply, and its failure
        // does not stop the chain.
        readRateLimits();
        // listModels appends page by page, so the list is emptied first; otherwise a second
        // handshake would add the same models again.
        m_models.clear();
        m_host.modelsListed(m_models, false);
        request(QStringLiteral("model/list"),
            QJsonObject{{QStringLiteral("limit"), 100}, {QStringLiteral("includeHidden"), false}}, modelListId);
        break;
    case modelListId:
        listModels(result);
        break;
    case threadStartId:
        m_host.threadOpened(result.value(QStringLiteral("thread")).toObject().value(QStringLiteral("id")).toString());
        break;
    case turnStartId:
        m_host.turnStarted(
            result.value(QStringLiteral("turn")).toObject().value(QStringLiteral("id")).toString(), true);
        break;
    case rateLimitsId:
        m_host.usageReported(CodexUsage::Read, result);
        break;
    default:
        break;
    }
}

// Adds one page and either asks for the next or opens the thread. With 250 models in pages of 100,
// the host is told of 100, 200 and then 250, and only the last call is marked complete.
void CodexClient::listModels(const QJsonObject& result)
{
    for (const QJsonValue& entry : result.value(QStringLiteral("data")).toArray()) {
        const QJsonObject listed = entry.toObject();
        // Requests for later pages do not repeat includeHidden, so hidden models are also filtered
        // out here.
        if (!listed.value(QStringLiteral("hidden")).toBool(false))
            m_models.append(listed.toVariantMap());
    }
    const QString cursor = result.value(QStringLiteral("nextCursor")).toString();
    m_host.modelsListed(m_models, cursor.isEmpty());
    if (!cursor.isEmpty()) {
        request(QStringLiteral("model/list"),
            QJsonObject{{QStringLiteral("limit"), 100}, {QStringLiteral("cursor"), cursor}}, modelListId);
        return;
    }
    startThread();
}

void CodexClient::startThread()
{
    // The setup is asked for only now, so it reflects the host's choices at the moment the thread
    // opens, after the models have been listed.
    const CodexThreadSetup setup = m_host.threadSetup();
    request(QStringLiteral("thread/start"),
        codexprotocol::threadParams(setup.folder, setup.tools, m_config, setup.model), threadStartId);
}

void CodexClient::startTurn(const QString& threadId, const CodexTurnRequest& turn)
{
    // The service tier is named on each turn, fast or not, so a turn does not depend on what an
    // earlier one asked for. Model and effort are sent only when chosen, because an empty string
    // would be a value and not an omission.
    QJsonObject params{
        {QStringLiteral("threadId"), threadId},
        {QStringLiteral("input"),
            QJsonArray{
                QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), turn.text}}}},
        {QStringLiteral("serviceTierForTurn"), turn.fast ? QStringLiteral("fast") : QStringLiteral("default")},
    };
    if (!turn.model.isEmpty())
        params.insert(QStringLiteral("model"), turn.model);
    if (!turn.effort.isEmpty())
        params.insert(QStringLiteral("effort"), turn.effort);
    request(QStringLiteral("turn/start"), params, turnStartId);
}

void CodexClient::requestStop(const QString& threadId, const QString& turnId)
{
    // Counting up from 100 makes the first stop request 101, the next 102.
    ++m_nextRequestId;
    request(QStringLiteral("turn/interrupt"),
        QJsonObject{{QStringLiteral("threadId"), threadId}, {QStringLiteral("turnId"), turnId}}, m_nextRequestId);
}

void CodexClient::readRateLimits()
{
    request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
}

void CodexClient::answerToolCall(const QJsonObject& message)
{
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString tool = params.value(QStringLiteral("tool")).toString();
    const QJsonObject arguments = params.value(QStringLiteral("arguments")).toObject();
    // The call runs to its end before anything is written, so the server gets its answer only
    // after the tool has finished.
    const QJsonObject result = m_host.callTool({params.value(QStringLiteral("threadId")).toString(), tool, arguments});
    const QJsonArray items = codexprotocol::contentItems(result);
    const bool ok = result.value(QStringLiteral("ok")).toBool(false);
    QString label = tool;
    if (tool == QLatin1String("tesk_command")) {
        // The command tool covers many methods, so the notice names the method called; the tool's
        // own name is used when the method is no string.
        const QJsonValue method = arguments.value(QStringLiteral("method"));
        label = method.isString() ? method.toString() : QStringLiteral("tesk_command");
    }
    // The tool's own failure text is shown as it came.
    const SourceText line = ok ? SourceText::filled(QStringLiteral("%1: 指令已执行"), {label})
                               : SourceText::verbatim(label + QLatin1String(": ")
                                   + items.first().toObject().value(QStringLiteral("text")).toString());
    m_host.appendNotice(
        tool == QLatin1String("tesk_command") ? QStringLiteral("command") : QStringLiteral("tool"), line);
    // The id goes back as the JSON value it came as, whether number or string. A failed tool is
    // still a normal result with success false, which lets the model read the failure text in
    // contentItems.
    m_host.write(QJsonObject{
        {QStringLiteral("id"), message.value(QStringLiteral("id"))},
        {QStringLiteral("result"),
            QJsonObject{{QStringLiteral("success"), ok}, {QStringLiteral("contentItems"), items}}},
    });
}

} // namespace tesk
