#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tesk::test {

// A private D-Bus message bus (dbus-daemon) with a configuration of its own: a socket in a
// temporary folder, no service activation, everything allowed between its clients. Nothing of
// the machine's own buses is read or touched. Stopped when this object goes.
//
//     PrivateSessionBus bus;
//     ASSERT_TRUE(bus.start()) << bus.errorText();
//     QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "client");
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Starts the daemon and waits for its address; false with errorText() otherwise.
    bool start();
    void stop();
    QString errorText() const { return m_error; }
    // The bus address its clients connect to; empty before start().
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};

} // namespace tesk::test
