#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <memory>

namespace tesk {

// The loopback MCP server a WorkBuddy CLI calls the editor's tools through: HTTP/1.1 on
// 127.0.0.1 at a port the system picks, one request per connection, served only at
// "/<token>/mcp" under a token made afresh at each start. It answers the protocol's handshake,
// ping and tool list itself and hands each tool call to its owner. Any local process may
// connect, so a connection that does not show the token soon gives way to the next.
class McpServer {
public:
    struct Timings {
        // The life of one connection, from its acceptance.
        int connectionMs = 15000;
        // From a connection's acceptance to its request line naming the endpoint.
        int tokenMs = 2000;
    };
    // The tools listed; the answer to the params of one "tools/call"; what runs once the answer
    // of a request is on its way.
    struct Handlers {
        std::function<QJsonArray()> tools;
        std::function<QJsonObject(const QJsonObject& params)> callTool;
        std::function<void()> answered;
    };

    explicit McpServer(Handlers handlers);
    McpServer(const McpServer&) = delete;
    McpServer& operator=(const McpServer&) = delete;

    // (Re)starts listening under a new token; true when it listens.
    bool start();
    // Stops listening and forgets the token; open connections reach no endpoint any more.
    void close();
    bool isListening() const { return m_server.isListening(); }
    // The endpoint, which holds the token: for the CLI's start, never for a log. Empty while closed.
    QUrl endpoint() const;
    void setTimings(const Timings& timings) { m_timings = timings; }

private:
    // One connection: what it sent so far, whether its request line named the endpoint (it
    // holds the token), and whether it was answered.
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        bool trusted = false;
        bool answered = false;
    };
    void accept();
    // Answers the request of one connection once its bytes are all in; nothing after that.
    void read(QTcpSocket* socket, Connection& connection);
    QJsonObject answer(const QJsonObject& message);

    Handlers m_handlers;
    Timings m_timings;
    QTcpServer m_server;
    QString m_token;
    // The open connections, at most 16: a new one takes the place of the oldest that has not
    // shown the token, and is closed on arrival only when all have.
    QList<std::shared_ptr<Connection>> m_connections;
};

} // namespace tesk
