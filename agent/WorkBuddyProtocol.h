#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

// What the editor sends a WorkBuddy-compatible CLI over the Agent Client Protocol and reads of
// its session, as plain values. The agent object decides when they go out.
namespace tesk::workbuddyprotocol {

// The CLI's MCP configuration: the editor's server as its only one.
QJsonObject mcpConfig(const QUrl& endpoint);

// The configuration's private folder in the system's temporary folder is named
// "tesk-mcp-<pid>-XXXXXX", so that a start-up after a crash knows it for a dead editor's.
inline constexpr char kMcpConfigFolderPrefix[] = "tesk-mcp-";
// The template of that folder's name for this process.
QString mcpConfigFolderTemplate();

// The value of "--allowedTools": the catalogue's tools under the server's prefix, in order.
QString allowedTools(const QJsonArray& tools);

// The text of a prompt: the standing instructions, a line feed, then the turn text.
QString promptText(const QString& turnText);

// The models a session offers, {"model", "displayName"} each, and the one it uses unless told.
struct SessionModels {
    QVariantList models;
    // Null when the session named none.
    QString defaultModel;
};
SessionModels sessionModels(const QJsonObject& sessionResult);

// The detail of an error reply as the conversation shows it.
QString errorDetail(const QString& message);

} // namespace tesk::workbuddyprotocol
