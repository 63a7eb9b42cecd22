#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

namespace tesk::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests that talk to an outside service.
// Replies are scripted per method and path; every request is recorded with its
// headers and body. Each reply closes its connection.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path; // without the query
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool hang = false; // accept the request and never answer
        qint64 stallAfterBytes = -1; // send headers and this many body bytes, then stall
        qint64 closeAfterBytes = -1; // send headers and this many body bytes, then close the connection
        int delayMs = 0; // wait before answering
        // A generated body of this many bytes instead of `body`, written only as the socket drains,
        // so a reply of gigabytes is never held; with dripMs, one byte every dripMs instead.
        qint64 streamBytes = -1;
        int dripMs = 0;
        bool declareLength = true; // send Content-Length (else the body ends when the connection closes)

        static Reply json(const QByteArray& body, int status = 200);
        static Reply bytes(const QByteArray& body, int status = 200);
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1 at a free port; false when no port could be had.
    bool start();
    quint16 port() const;
    QUrl url(const QString& path = QString()) const;

    // Scripts the reply to method + path (query ignored). A later call replaces an earlier one.
    void on(const QByteArray& method, const QString& path, const Reply& reply);
    void on(const QByteArray& method, const QString& path, Handler handler);
    // Reply for anything unscripted (404 by default).
    void otherwise(Handler handler);

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

    // Runs the event loop until at least count requests arrived or timeoutMs passed.
    bool waitForRequests(int count, int timeoutMs = 60000);

Q_SIGNALS:
    void requestReceived();

private:
    void accept();
    void serve(class QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace tesk::test
