#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The eleven tools the outside agent is offered, and the rules of the tools that do more than
// hand their arguments on: the resource search, the download start and the redirection of
// exports into the session folder.

namespace tesk {

class ResourceClient;

namespace agenttools {

// The most catalogue rows one search answers.
inline constexpr qsizetype findLimit = 80;

// The tool records {type, name, description, inputSchema}, in their fixed order.
QJsonArray catalog();

// A failure result {ok false, error}.
QJsonObject failure(const QString& code);

// The kinds of the resource catalogue the search accepts (case-sensitive).
bool resourceKind(const QString& kind);

// `tesk_find_resources`: syncs the kind's page when nothing asked for it yet, then answers
// {ok, syncing, items} with at most 80 rows.
QJsonObject findResources(ResourceClient& resources, const QJsonObject& arguments);
// `tesk_download_resource` once a project is open: starts the download and answers {ok, state}.
QJsonObject downloadResource(ResourceClient& resources, const QJsonObject& arguments);

// A `tesk_command` request with its export destination moved into the session folder: the
// file name of the agent's first argument for the single-file exports, the session folder for
// `exportTimeline` with three arguments; other requests unchanged. A refusal when the
// argument names no file.
struct Redirected {
    QJsonObject request;
    std::optional<QJsonObject> refusal;
};
Redirected redirectExport(const QJsonObject& request, const QString& sessionFolder);

// The file name after the last "/" or "\" of a destination; empty for none, "." or "..".
QString exportFileName(const QString& destination);

// The neutral result of a tool as the MCP answer's content: the result as text and, for a
// picture, an image item; with whether it failed.
QJsonObject mcpToolResult(QJsonObject result);

} // namespace agenttools
} // namespace tesk
