#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A listener on 127.0.0.1 that counts the connections made to it, for tests that show the
// interface fetches nothing from an address a text names. Every connection is closed unanswered.
class TestLoopback : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(int requests READ requests NOTIFY requestsChanged)

public:
    explicit TestLoopback(QObject* parent = nullptr)
        : QObject(parent)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->close();
                socket->deleteLater();
                ++m_requests;
                emit requestsChanged();
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
    int requests() const { return m_requests; }

signals:
    void requestsChanged();

private:
    QTcpServer m_server;
    int m_requests = 0;
};
