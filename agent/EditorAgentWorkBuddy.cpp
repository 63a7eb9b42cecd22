/*
 * Starts a WorkBuddy CLI as a child process and speaks the Agent Client Protocol with it. A start
 * runs from finding the program, through the local MCP server and its configuration file, to the
 * launch. From there the replies drive the session by request id: the reply to initializeId asks
 * for session/new, whose reply sets m_threadId and the models and starts a waiting turn, and the
 * reply to turnStartId ends that turn. In between, session/update messages stream the text.
 * m_threadId joins the two directions: prompts and model choices carry it, and updates for another
 * session are not shown.
 */
#include "agent/EditorAgent.h"

#include "agent/CodexExecutable.h"
#include "agent/EditorAgentParts.h"
#include "agent/WorkBuddyProtocol.h"
#include "app/UserLibraries.h"
#include "model/Project.h"
#include "platform/AtomicFile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

// The agent's WorkBuddy provider: its start, its private MCP configuration, and the Agent Client Protocol as it is read
// and written.

namespace tesk {

using namespace agentparts;

void EditorAgent::startWorkBuddy()
{
    m_executable = locateWorkBuddy(m_executable);
    if (m_executable.isEmpty()) {
        fail(QStringLiteral("未找到 WorkBuddy 兼容 CLI，请安装 CodeBuddy CLI 或设置路径"));
        return;
    }
    // The server has to run before writeMcpConfig(), which writes mcpEndpoint() into the file.
    if (!startMcpServer()) {
        fail(QStringLiteral("无法启动本机剪辑工具连接"));
        return;
    }
    CodexCommand command = codexCommand(m_executable);
    // The npm entry script has no suffix; it and ES modules run through the Node.js of the PATH.
    const QString suffix = QFileInfo(m_executable).suffix();
    // `bin/codebuddy` and `cli.MJS` both become node with the script as first argument, while
    // `codebuddy.exe` keeps the command codexCommand() gave.
    if (suffix.isEmpty() || suffix.compare(QLatin1String("mjs"), Qt::CaseInsensitive) == 0)
        command = {QStandardPaths::findExecutable(QStringLiteral("node")), {m_executable}};
    // findExecutable() returns an empty string when the PATH has no node, so a missing Node.js is
    // reported here.
    if (command.program.isEmpty()) {
        fail(QStringLiteral("WorkBuddy CLI 需要 Node.js 运行环境"));
        return;
    }
    // Saved once a command is known but before the launch, so the path is remembered even if the
    // CLI then fails to connect.
    UserLibraries().saveAgentPath(QStringLiteral("WorkBuddy"), m_executable);
    // The server's address holds its only access check, so it goes to the CLI in a file only
    // this user can read rather than on a command line every local user can see.
    const QString config = writeMcpConfig();
    if (config.isEmpty()) {
        fail(QStringLiteral("无法启动本机剪辑工具连接"));
        return;
    }
    QStringList arguments = command.arguments;
    // The argument after --tools holds the place of that option's value; dropping it would put
    // --strict-mcp-config there.
    arguments << QStringLiteral("--acp") << QStringLiteral("--tools") << QString()
              << QStringLiteral("--strict-mcp-config") << QStringLiteral("--mcp-config") << config
              << QStringLiteral("--allowedTools") << workbuddyprotocol::allowedTools(tools());
    launch(QStringLiteral("正在连接 WorkBuddy…"), command.program, arguments);
}

// Returns the path of the written file, or an empty string on failure. On an early return the
// local pointer deletes the new folder again, so no half-made configuration stays on disk.
QString EditorAgent::writeMcpConfig()
{
    // The previous folder goes first: at most one is held, and a failed write leaves none.
    removeMcpConfig();
    auto folder = std::make_unique<QTemporaryDir>(workbuddyprotocol::mcpConfigFolderTemplate());
    // The owner's execute permission is needed on Unix systems to reach files inside the folder.
    if (!folder->isValid()
        || !QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QString path = folder->filePath(QStringLiteral("mcp.json"));
    const QByteArray config = QJsonDocument(workbuddyprotocol::mcpConfig(mcpEndpoint())).toJson(QJsonDocument::Compact);
    if (!platform::writeFileAtomically(path, config, nullptr, QFile::ReadOwner | QFile::WriteOwner))
        return {};
    // QTemporaryDir deletes its folder when destroyed, so the member must hold it for as long as
    // the CLI may read the file.
    m_mcpConfigFolder = std::move(folder);
    return path;
}

void EditorAgent::removeMcpConfig()
{
    // Deletes the folder together with mcp.json; does nothing when none is held.
    m_mcpConfigFolder.reset();
}

void EditorAgent::startWorkBuddyTurn(const QString& text)
{
    // The turn id is made here rather than taken from the CLI, so it exists before the first chunk
    // arrives.
    m_request.turnStarted(newId());
    m_statusText = QStringLiteral("WorkBuddy 正在处理…");
    emit changed();
    // The reply to session/prompt comes when the turn is over, which is why
    // receiveWorkBuddyReply() treats turnStartId as the end of the request.
    request(QStringLiteral("session/prompt"),
        QJsonObject{
            {QStringLiteral("sessionId"), m_threadId},
            {QStringLiteral("prompt"),
                QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                    {QStringLiteral("text"), workbuddyprotocol::promptText(text)}}}},
        },
        turnStartId);
}

void EditorAgent::requestWorkBuddyModel(const QString& modelId)
{
    // An empty id means the session's own model, which needs no message.
    if (modelId.isEmpty())
        return;
    // setModelId lets the reply handler tell a refused model from a failed session.
    request(QStringLiteral("session/set_model"),
        QJsonObject{{QStringLiteral("sessionId"), m_threadId}, {QStringLiteral("modelId"), modelId}}, setModelId);
}

void EditorAgent::receiveWorkBuddy(const QJsonObject& message)
{
    // Every streamed chunk comes through here: the keys are looked up as Latin-1 and the chunk's
    // message id is made once per turn.
    const QString method = message.value(QLatin1StringView("method")).toString();
    const QJsonObject params = message.value(QLatin1StringView("params")).toObject();
    if (method.isEmpty()) {
        receiveWorkBuddyReply(message);
        return;
    }
    // An update that comes before the session is open, or names another one, falls through and is
    // dropped below if it has no id.
    if (method == QLatin1StringView("session/update") && !m_threadId.isEmpty()
        && params.value(QLatin1StringView("sessionId")).toString() == m_threadId) {
        const QJsonObject update = params.value(QLatin1StringView("update")).toObject();
        const QJsonValue meta = update.value(QLatin1StringView("_meta"));
        // Usage is read before the kind of update is checked, since updates other than text chunks
        // may carry it.
        if (meta.isObject() && meta.toObject().contains(QLatin1StringView("accountUsage")))
            updateUsage(meta.toObject(), false);
        if (update.value(QLatin1StringView("sessionUpdate")).toString() != QLatin1StringView("agent_message_chunk"))
            return;
        const QJsonObject content = update.value(QLatin1StringView("content")).toObject();
        if (content.value(QLatin1StringView("type")).toString() != QLatin1StringView("text"))
            return;
        // Turn "t1" gives "workbuddy-t1" for each of its chunks, so they join one item; a new turn
        // makes a new id.
        if (m_chunkItemId.isNull() || m_chunkItemTurn != m_request.turn()) {
            m_chunkItemTurn = m_request.turn();
            m_chunkItemId = QLatin1StringView("workbuddy-") + m_chunkItemTurn;
        }
        receiveChunk(m_chunkItemId, content.value(QLatin1StringView("text")).toString());
        return;
    }
    // A message without an id is a notification and gets no answer; one with an id is a request
    // the CLI may be waiting on.
    if (!message.contains(QStringLiteral("id")))
        return;
    // Permissions are never granted: the CLI's only tools are the editor's, reached over MCP.
    if (method == QLatin1String("session/request_permission")) {
        // The id goes back as the JSON value it came as, since it may be a string or a number.
        write(QJsonObject{{QStringLiteral("id"), message.value(QStringLiteral("id"))},
            {QStringLiteral("result"),
                QJsonObject{{QStringLiteral("outcome"),
                    QJsonObject{{QStringLiteral("outcome"), QStringLiteral("cancelled")}}}}}});
        return;
    }
    // -32601 is JSON-RPC's code for a method that is not supported.
    write(QJsonObject{{QStringLiteral("id"), message.value(QStringLiteral("id"))},
        {QStringLiteral("error"),
            QJsonObject{{QStringLiteral("code"), -32601},
                {QStringLiteral("message"), QStringLiteral("Unsupported client capability")}}}});
}

void EditorAgent::receiveWorkBuddyReply(const QJsonObject& message)
{
    const int id = message.value(QStringLiteral("id")).toInt();
    if (message.contains(QStringLiteral("error"))) {
        const SourceText text = SourceText::filled(QStringLiteral("WorkBuddy 返回错误：%1"),
            {workbuddyprotocol::errorDetail(
                message.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString())});
        // A refused model leaves the session, and a prompt sent right after the choice, on the
        // session's own model: it ends no request.
        if (id == setModelId) {
            // Cleared so that m_model stops naming the refused model.
            m_model.clear();
            appendNotice(QStringLiteral("notice"), text);
            return;
        }
        fail(text);
        return;
    }
    const QJsonObject result = message.value(QStringLiteral("result")).toObject();
    switch (id) {
    case initializeId:
        // The server list is empty because the editor's server was already given through
        // --mcp-config.
        request(QStringLiteral("session/new"),
            QJsonObject{{QStringLiteral("cwd"), sessionDirectory()}, {QStringLiteral("mcpServers"), QJsonArray()}},
            threadStartId);
        break;
    case threadStartId:
        openWorkBuddySession(result);
        break;
    case turnStartId: {
        // finish() stands left of the && so that it runs for a cancelled turn too; such a turn
        // ends normally but emits no requestCompleted().
        const bool completed
            = m_request.finish() && result.value(QStringLiteral("stopReason")).toString() != QLatin1String("cancelled");
        m_statusText = QStringLiteral("已连接 WorkBuddy");
        finishRequest();
        emit changed();
        if (completed)
            emit requestCompleted();
        break;
    }
    default:
        break;
    }
}

void EditorAgent::openWorkBuddySession(const QJsonObject& result)
{
    const QJsonValue meta = result.value(QStringLiteral("_meta"));
    if (meta.isObject() && meta.toObject().contains(QStringLiteral("accountUsage")))
        updateUsage(meta.toObject(), false);
    // Set before the model request and the waiting turn below, as both send it.
    m_threadId = result.value(QStringLiteral("sessionId")).toString();
    if (m_threadId.isEmpty()) {
        fail(QStringLiteral("WorkBuddy 未返回会话，请先登录 CodeBuddy CLI"));
        return;
    }
    m_request.connected();
    m_statusText = QStringLiteral("已连接 WorkBuddy");
    const workbuddyprotocol::SessionModels offered = workbuddyprotocol::sessionModels(result);
    m_models = offered.models;
    m_workBuddyDefaultModel = offered.defaultModel;
    // With m_model "a" and offers "b" and "c" the choice is cleared and no model is requested;
    // with an empty offer it is kept and requested anyway.
    const bool listed = std::any_of(m_models.cbegin(), m_models.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("model")).toString() == m_model; });
    // A stored choice the session does not offer gives way to its default; the setting keeps it.
    if (!m_models.isEmpty() && !m_model.isEmpty() && !listed)
        m_model.clear();
    // Sent ahead of the waiting turn, so the model choice reaches the CLI before the prompt.
    requestWorkBuddyModel(m_model);
    emit changed();
    if (m_request.waiting())
        startTurn();
}

QString EditorAgent::locateWorkBuddy(const QString& configured) const
{
    return locateWorkBuddyExecutable(configured);
}

} // namespace tesk
