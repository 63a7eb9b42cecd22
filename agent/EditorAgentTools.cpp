/*
 * Serves the outside agent's tool calls, which come in through callTool for Codex and callMcpTool
 * for the MCP server. Both check that a request is acting before they pass the call to invokeTool;
 * otherwise the agent gets a failure result and the project stays as it is. The reference list
 * lives in the session store, and together with the confirmed paths it decides which attached
 * files sessionFile may read. A change to that list is saved before it is announced.
 */
#include "agent/EditorAgent.h"

#include "agent/AgentTools.h"
#include "agent/SessionFiles.h"
#include "platform/PathIdentity.h"

#include <QDir>

// The agent's tool bridge: the tools the outside agent calls through Codex or the MCP server, the interface listing,
// the references and the session file tool.

namespace tesk {

QJsonObject EditorAgent::callTool(const CodexToolCall& call)
{
    // Only the running request's own thread edits: a call after a stop, after the turn ended or
    // while idle would land outside every request's undo point.
    const bool current = m_request.acting() && !m_threadId.isEmpty() && call.threadId == m_threadId;
    // The thread id must be set as well as equal: while disconnected, a call with an empty thread
    // id would otherwise match the empty m_threadId.
    return current ? invokeTool(call.tool, call.arguments)
                   : agenttools::failure(QStringLiteral("cancelled_or_stale_session"));
}

QJsonObject EditorAgent::uiSnapshot()
{
    // The tesk:: prefix reaches the free function; the bare name would find this member again. The
    // registry filled here is the one uiAction looks elements up in.
    return tesk::uiSnapshot(m_uiItems);
}

QJsonObject EditorAgent::uiAction(const QJsonObject& request)
{
    return tesk::uiAction(m_uiItems, request);
}

bool EditorAgent::addReference(const QUrl& path)
{
    // The list holds mentions as well as files, so both count towards this limit.
    if (m_request.running() || m_store.references().size() >= agentreferences::fileLimit || !path.isLocalFile())
        return false;
    const QVariantMap entry = agentreferences::fileEntry(path.toLocalFile());
    if (entry.isEmpty())
        return false;
    const QString absolute = entry.value(QStringLiteral("path")).toString();
    const qsizetype listed = agentreferences::indexOfPath(m_store.references(), absolute);
    // For a listed file the key is made from the stored path, not the one just given, because
    // readableReferences builds its keys from the stored paths. It is inserted before the early
    // return, so attaching a restored file again confirms it without adding a second entry.
    m_confirmedReferences.insert(platform::pathKey(
        listed < 0 ? absolute : m_store.references().at(listed).toMap().value(QStringLiteral("path")).toString()));
    if (listed >= 0)
        return true;
    m_store.references().append(entry);
    saveSession();
    emit changed();
    return true;
}

void EditorAgent::removeReference(int index)
{
    if (m_request.running() || index < 0 || index >= m_store.references().size())
        return;
    m_store.references().removeAt(index);
    saveSession();
    emit changed();
}

void EditorAgent::mention(const QString& kind, const QString& id, const QString& label)
{
    if (m_request.running() || id.isEmpty() || label.isEmpty()
        || m_store.references().size() >= agentreferences::mentionLimit || !agentreferences::mentionKind(kind))
        return;
    const QVariantMap entry = agentreferences::mentionEntry(kind, id, label, m_controller.agentTimelineId());
    const QString token = entry.value(QStringLiteral("token")).toString();
    if (agentreferences::indexOfToken(m_store.references(), token) < 0) {
        m_store.references().append(entry);
        saveSession();
        emit changed();
    }
    // Sent even when the thing was already listed: the list keeps one entry per token, while the
    // user's text may name it several times.
    emit mentionRequested(token);
}

QVariantList EditorAgent::mentionCandidates(const QString& query) const
{
    if (m_mentionIndexStale) {
        m_mentionIndex.rebuild(m_controller);
        m_mentionIndexStale = false;
    }
    return m_mentionIndex.candidates(m_controller, query);
}

void EditorAgent::mentionSourcesChanged()
{
    // Only the flag is set here, so 50 changes between two searches cost one rebuild instead of
    // 50.
    m_mentionIndexStale = true;
}

QStringList EditorAgent::readableReferences() const
{
    // The project folder and each file path go through the same canonical form, so different
    // spellings of one place compare alike.
    const QString project = sessionfiles::canonicalPath(m_controller.agentProjectFolder());
    QStringList readable;
    for (const QString& path : agentreferences::filePaths(m_store.references())) {
        if (m_confirmedReferences.contains(platform::pathKey(path))
            || sessionfiles::insideFolder(sessionfiles::canonicalPath(path), project))
            readable.append(path);
    }
    return readable;
}

QJsonObject EditorAgent::sessionFile(const QJsonObject& arguments, bool write)
{
    ensureSessionLoaded();
    const QString folder = sessionDirectory();
    // The session's folder is made on its first use, and a file call is such a use.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // Attached files are handed to the read alone. The write is given just the session folder, so
    // an attachment is never offered to it as a target.
    if (!write)
        return sessionfiles::read(arguments, folder, readableReferences()).result;
    const sessionfiles::Outcome outcome = sessionfiles::write(arguments, folder);
    // An empty path means nothing was written, and a failed write then adds no line to the
    // conversation; the agent still gets its result.
    if (!outcome.written.isEmpty())
        append(QStringLiteral("file"), outcome.written, QString());
    return outcome.result;
}

QJsonArray EditorAgent::tools() const
{
    return agenttools::catalog();
}

QJsonObject EditorAgent::invokeTool(const QString& name, const QJsonObject& arguments)
{
    return m_tools.invoke(name, arguments);
}

bool EditorAgent::usageAvailable() const
{
    return m_usage.available();
}

bool EditorAgent::startMcpServer()
{
    return m_mcpServer.start();
}

QUrl EditorAgent::mcpEndpoint() const
{
    return m_mcpServer.endpoint();
}

QJsonObject EditorAgent::callMcpTool(const QJsonObject& params)
{
    const QString name = params.value(QStringLiteral("name")).toString();
    // A missing or wrongly typed value turns into an empty string or object here, so the tool
    // bridge gets well-typed input whatever the params hold.
    const QJsonObject arguments = params.value(QStringLiteral("arguments")).toObject();
    // Unlike callTool, no thread id is compared here: the call counts while a request is acting
    // and the editor is editing.
    const QJsonObject result = m_request.acting() && m_controller.agentEditing()
        ? invokeTool(name, arguments)
        : agenttools::failure(QStringLiteral("inactive_session"));
    const QJsonObject answer = agenttools::mcpToolResult(result);
    QString role = QStringLiteral("tool");
    QString label = name;
    // This one tool runs many methods, so its line names the method: a method "a.b" gives the role
    // "command" and the label "a.b". A method that is not a string falls back to the tool's name.
    if (name == QLatin1String("tesk_command")) {
        const QJsonValue method = arguments.value(QStringLiteral("method"));
        role = QStringLiteral("command");
        label = method.isString() ? method.toString() : QStringLiteral("tesk_command");
    }
    const bool failed = answer.value(QStringLiteral("isError")).toBool();
    // The line is set aside, not appended, and the next call overwrites it. The label is kept
    // apart from the sentence, so the sentence can be reworded when the language changes.
    m_toolLine = {
        role, SourceText::filled(failed ? QStringLiteral("%1: 执行失败") : QStringLiteral("%1: 指令已执行"), {label})};
    return answer;
}

} // namespace tesk
