#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

// The messages the editor sends the Codex app-server, built from plain values so each can be
// checked on its own. The Codex client decides when they go out.
namespace tesk::codexprotocol {

// One outgoing line: the object in compact form and a line feed; `jsonRpc` adds "jsonrpc": "2.0"
// for the providers that require it.
QByteArray frame(QJsonObject message, bool jsonRpc);

// The thread's configuration from the reply to "config/read": every MCP server the user set up
// for Codex is switched off, as are web search and project documents.
QJsonObject threadConfig(const QJsonObject& configReadResult);

// The instructions every thread starts with.
QString baseInstructions();

// The "thread/start" params.
QJsonObject threadParams(
    const QString& folder, const QJsonArray& tools, const QJsonObject& config, const QString& model);

// The earlier conversation to carry into a new thread: the user and assistant messages before
// the last one, one "role: text" line each, at most the last 64 000 characters.
QString conversationHistory(const QVariantList& messages);

// The references that go with a request: mentions whose token the request holds, as JSON, and
// every attached file as "name -> path", one a line.
QString referenceLines(const QVariantList& references, const QString& request);

// The whole text of a turn.
QString turnText(const QString& history, const QString& folder, const QString& references, const QString& request);

// A tool's result as the content items of its reply: the result as compact JSON text, and its
// picture, taken out of the result, as an image item when it has one.
QJsonArray contentItems(QJsonObject result);

// An error message as the conversation shows it: at most 500 characters.
QString shortError(const QString& text);

} // namespace tesk::codexprotocol
