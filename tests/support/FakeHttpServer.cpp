/*
 * Answers HTTP requests with scripted replies, driven by the Qt event loop of the thread it lives
 * on. accept() takes connections, serve() gathers bytes per socket until parseRequest() finds a
 * whole request, and answer() runs the matching handler, or the fallback, and writes the reply. A
 * request is recorded before it is answered, so one whose reply hangs or stalls is still listed. A
 * test that blocks without running the event loop gets no answers.
 */
#include "FakeHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace tesk::test {

namespace {

// Registration and lookup both build their key here and so agree. The method is upper-cased but
// the path is not: "get" with "/a" gives "GET /a", while "/A" is another route.
QString routeKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // Clients go by the number, so an unlisted status still gets a well-formed status line.
    default:
        return "Status";
    }
}

// Parses one complete request from the front of buffer; false while incomplete.
bool parseRequest(QByteArray& buffer, FakeHttpServer::Request& out)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    // value() yields an empty entry where a malformed line has too few parts, instead of reading
    // past the list.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    FakeHttpServer::Request request;
    request.method = first.value(0);
    const QUrl target(QString::fromLatin1(first.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target.query());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a name before the colon are skipped. insert() replaces, so of a header
        // sent twice the last value stays.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qint64 length = request.headers.value("content-length", "0").toLongLong();
    const qsizetype bodyStart = headerEnd + 4;
    // Nothing has been removed from the buffer yet, so the next call can parse again from the
    // start with more bytes. With headerEnd 50 and a length of 10, the body starts at 54 and 64
    // bytes must be there.
    if (buffer.size() - bodyStart < length)
        return false;
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    out = request;
    return true;
}

} // namespace

FakeHttpServer::Reply FakeHttpServer::Reply::json(const QByteArray& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::Reply::bytes(const QByteArray& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    return reply;
}

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
{
    // Set here so that answer() has something to call for an unscripted path even if otherwise()
    // is not used.
    m_fallback = [](const Request&) { return Reply::json(R"({"detail":"not found"})", 404); };
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
}

FakeHttpServer::~FakeHttpServer()
{
    m_server.close();
}

bool FakeHttpServer::start()
{
    // Port 0 lets the system pick a free port, so test programs running side by side do not
    // collide. port() and url() give the real port only once this has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl FakeHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, const Reply& reply)
{
    // The handler keeps its own copy of the reply, so the caller's object may go away.
    on(method, path, [reply](const Request&) { return reply; });
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, Handler handler)
{
    m_routes.insert(routeKey(method, path), std::move(handler));
}

void FakeHttpServer::otherwise(Handler handler)
{
    m_fallback = std::move(handler);
}

QList<FakeHttpServer::Request> FakeHttpServer::requestsTo(const QString& path) const
{
    QList<Request> matching;
    for (const Request& request : m_requests)
        if (request.path == path)
            matching.append(request);
    return matching;
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_requests.size() < count && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Compares the count again, because the last round may have brought the request just as the
    // time ran out. Requests recorded before the call count too, unless clearRequests() came
    // first.
    return m_requests.size() >= count;
}

void FakeHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // As children of this object, open sockets are deleted by ~QObject, after its connections
        // have been cut. Left under m_server, they would be deleted after m_buffers, and their
        // disconnected signal would still reach the lambda that uses it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The map is keyed by address, so the entry must go before a new socket can be created
            // at the same one. deleteLater() is needed because the socket is still emitting this
            // signal.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::serve(QTcpSocket* socket)
{
    // A request may arrive in several pieces, each with its own readyRead, so the bytes are kept
    // per socket between calls.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    Request request;
    if (!parseRequest(buffer, request))
        return;
    m_requests.append(request);
    emit requestReceived();
    answer(socket, request);
}

void FakeHttpServer::answer(QTcpSocket* socket, const Request& request)
{
    const auto route = m_routes.constFind(routeKey(request.method, request.path));
    const Reply reply = route != m_routes.constEnd() ? (*route)(request) : m_fallback(request);
    // The socket stays open and silent until the client gives up, which lets a test reach its
    // timeout handling.
    if (reply.hang)
        return;
    // Copies the reply, since a delayed send runs after answer() has returned.
    auto send = [socket, reply] {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const auto& header : reply.headers)
            head += header.first + ": " + header.second + "\r\n";
        // States the full size even when the body is cut short below: a 100-byte body with
        // closeAfterBytes 10 announces 100 and delivers 10, which a client sees as a broken
        // transfer.
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // Zero is a valid setting and sends the headers alone, so -1 means off. If both limits are
        // set, stalling wins.
        if (reply.stallAfterBytes >= 0) {
            socket->write(reply.body.left(reply.stallAfterBytes));
            socket->flush();
            return;
        }
        if (reply.closeAfterBytes >= 0) {
            socket->write(reply.body.left(reply.closeAfterBytes));
            // Closes only after the pending bytes have been written, so the part sent still
            // arrives.
            socket->disconnectFromHost();
            return;
        }
        socket->write(reply.body);
        socket->disconnectFromHost();
    };
    // The socket is the timer's context object: if the client leaves during the delay and the
    // socket is deleted, send is dropped instead of using a dangling pointer.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

} // namespace tesk::test
