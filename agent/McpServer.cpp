/*
 * Serves MCP over loopback HTTP, one request for each connection. accept() takes a socket in,
 * makes room for it and sets its two time limits; read() gathers its bytes until readRequest()
 * gives a verdict, writes one response and disconnects; answer() builds the JSON-RPC reply,
 * calling the handlers for the tool list and tool calls. m_token ties these together: start()
 * renews it, close() clears it, and read() compares each request's path with it. Everything runs
 * from socket and timer signals, so the thread needs a running event loop.
 */
#include "agent/McpServer.h"

#include "agent/McpRequest.h"
#include "model/Project.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>
#include <algorithm>

namespace tesk {

namespace {

constexpr qsizetype connectionLimit = 16;

} // namespace

McpServer::McpServer(Handlers handlers)
    : m_handlers(std::move(handlers))
{
}

bool McpServer::start()
{
    m_server.close();
    // Drops the connection made by an earlier start(); otherwise accept() would run twice for each
    // signal after a restart.
    m_server.disconnect();
    // Sockets left from before a restart now fail the path check, as they were given the old
    // token.
    m_token = newId() + newId();
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    return true;
}

void McpServer::close()
{
    m_server.close();
    // Closing the listener leaves accepted sockets open; the empty token is what makes read() turn
    // them away.
    m_token.clear();
}

QUrl McpServer::endpoint() const
{
    if (!m_server.isListening())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    url.setPath(QLatin1Char('/') + m_token + QLatin1String("/mcp"));
    return url;
}

void McpServer::accept()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // A deleted socket leaves a null pointer in its entry, which must go before the entries
        // are counted.
        m_connections.removeIf([](const auto& open) { return open->socket.isNull(); });
        // Beyond the limit the oldest connection that has not shown the token gives way, so idle
        // ones cannot hold the real client out; only when every one has shown it is the newcomer
        // dropped unread.
        if (m_connections.size() >= connectionLimit) {
            // New entries are appended, so the first match from the front is the oldest.
            const auto untrusted = std::find_if(
                m_connections.begin(), m_connections.end(), [](const auto& open) { return !open->trusted; });
            if (untrusted == m_connections.end()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Copied out first, because the iterator is no longer valid after erase().
            const QPointer<QTcpSocket> dropped = (*untrusted)->socket;
            m_connections.erase(untrusted);
            dropped->abort();
            dropped->deleteLater();
        }
        // Shared by the list and the readyRead handler, so it outlives its removal from the list
        // until the socket is gone.
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        m_connections.append(connection);
        // The extra byte lets a request exceed the limit visibly, so that readRequest() can answer
        // 413.
        socket->setReadBufferSize(mcp::receiveLimit + 1);
        // The socket is the timer's context, so the call is dropped if the socket is deleted
        // earlier. Both limits are read at acceptance; setTimings() does not change connections
        // already open.
        QTimer::singleShot(m_timings.connectionMs, Qt::CoarseTimer, socket, [socket] { socket->disconnectFromHost(); });
        // The weak pointer keeps the timer from prolonging the connection's life. With the default
        // timings, a client that has not named the endpoint after 2000 ms is cut off, while one
        // that has may go on to 15000 ms.
        QTimer::singleShot(
            m_timings.tokenMs, Qt::CoarseTimer, socket, [socket, shown = std::weak_ptr<Connection>(connection)] {
                const std::shared_ptr<Connection> open = shown.lock();
                if (open && open->trusted)
                    return;
                socket->abort();
                socket->deleteLater();
            });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(
            socket, &QTcpSocket::readyRead, &m_server, [this, socket, connection] { read(socket, *connection); });
    }
}

void McpServer::read(QTcpSocket* socket, Connection& connection)
{
    if (connection.answered) {
        socket->readAll();
        return;
    }
    connection.received.append(socket->readAll());
    // A connection still open when the server was closed reaches no endpoint.
    if (m_token.isEmpty() || !m_server.isListening()) {
        connection.answered = true;
        socket->write(mcp::response(404));
        socket->disconnectFromHost();
        return;
    }
    const QByteArray endpoint = (QLatin1Char('/') + m_token + QLatin1String("/mcp")).toUtf8();
    // Updated before the incomplete case returns, so a client still sending a long body already
    // counts as trusted.
    connection.trusted = connection.trusted || mcp::presentsToken(connection.received, endpoint);
    const mcp::Request request = mcp::readRequest(connection.received, endpoint);
    if (request.state == mcp::Request::State::Incomplete)
        return;
    // Set before answer() runs, so bytes read during a tool call would be discarded instead of
    // answered a second time.
    connection.answered = true;
    connection.received.clear();
    int status = request.status;
    QByteArray body;
    if (request.state == mcp::Request::State::Complete) {
        // A message without an id is a notification: it gets 202 with no body and never reaches
        // answer(), so a "tools/call" without an id runs no tool.
        if (request.message.contains(QStringLiteral("id")))
            body = QJsonDocument(answer(request.message)).toJson(QJsonDocument::Compact);
        else
            status = 202;
    }
    socket->write(mcp::response(status, body));
    socket->flush();
    // Qt closes the socket after the pending bytes are written, so the response is not cut short.
    socket->disconnectFromHost();
    if (m_handlers.answered)
        m_handlers.answered();
}

QJsonObject McpServer::answer(const QJsonObject& message)
{
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    QJsonObject envelope{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), message.value(QStringLiteral("id"))}};
    // Stays empty for "ping", whose answer is an empty result object.
    QJsonObject result;
    if (method == QLatin1String("initialize")) {
        const QJsonValue version = params.value(QStringLiteral("protocolVersion"));
        // A version given as a string is sent back unchanged; a missing one or another type gets
        // the fallback.
        result = {
            {QStringLiteral("protocolVersion"), version.isString() ? version.toString() : QStringLiteral("2024-11-05")},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject()}}},
            {QStringLiteral("serverInfo"),
                QJsonObject{{QStringLiteral("name"), QStringLiteral("TESK")},
                    {QStringLiteral("version"), QCoreApplication::applicationVersion()}}},
        };
    } else if (method == QLatin1String("ping")) {
    } else if (method == QLatin1String("tools/list")) {
        QJsonArray listed;
        for (const QJsonValue& tool : m_handlers.tools()) {
            QJsonObject record = tool.toObject();
            // Removed from a copy, so the handler's own records keep the field.
            record.remove(QStringLiteral("type"));
            listed.append(record);
        }
        result = {{QStringLiteral("tools"), listed}};
    } else if (method == QLatin1String("tools/call")) {
        result = m_handlers.callTool(params);
    } else {
        // A JSON-RPC response holds either an error or a result, so this branch returns before the
        // result is added.
        envelope.insert(QStringLiteral("error"),
            QJsonObject{{QStringLiteral("code"), -32601},
                {QStringLiteral("message"), QStringLiteral("Unsupported MCP method")}});
        return envelope;
    }
    envelope.insert(QStringLiteral("result"), result);
    return envelope;
}

} // namespace tesk
