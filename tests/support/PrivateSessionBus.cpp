/*
 * Runs a dbus-daemon as a direct child on a socket in a temporary folder. start() writes the
 * configuration, launches the daemon and reads its address from standard output; clients may
 * connect only after that has succeeded. The folder lasts as long as the object, while the daemon
 * and the address end with stop().
 */
#include "PrivateSessionBus.h"

#include "ToolRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>

namespace tesk::test {

namespace {

// Start-up of a local daemon; far more than it needs even on a loaded machine.
constexpr int startDeadlineMs = 20000;

QString tempRoot()
{
    const QString testTmp = qEnvironmentVariable("TESK_TEST_TMP");
    return testTmp.isEmpty() ? QDir::tempPath() : testTmp;
}

} // namespace

PrivateSessionBus::PrivateSessionBus()
    : m_dir(tempRoot() + QStringLiteral("/tesk-bus-XXXXXX"))
{
}

PrivateSessionBus::~PrivateSessionBus()
{
    // m_dir is declared before m_daemon and so destroyed after it: the folder outlives the process
    // that has its socket there.
    stop();
}

bool PrivateSessionBus::start()
{
    m_error.clear();
    // A repeated call keeps the living daemon and its address, so clients already connected are
    // not cut off.
    if (m_daemon.state() != QProcess::NotRunning)
        return true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    const QByteArray config = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:path="
        + QFile::encodeName(m_dir.filePath(QStringLiteral("bus")))
        + "</listen>\n"
          "  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n"
          "  </policy>\n"
          "</busconfig>\n";
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config) != config.size()) {
        m_error = QStringLiteral("cannot write the bus configuration in ") + m_dir.path();
        return false;
    }
    // Closing flushes QFile's buffer; otherwise the daemon could read an empty or partial
    // configuration.
    file.close();

    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // With --nofork the daemon stays the process that m_daemon watches and stop() ends. The 1 is
    // the file descriptor of standard output, which the loop below reads.
    m_daemon.setArguments({QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // The daemon ends with this process even when a test crashes.
    m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start();
    if (!m_daemon.waitForStarted(startDeadlineMs)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    QByteArray printed;
    const QDeadlineTimer deadline(startDeadlineMs);
    // The address may arrive in pieces, so only a newline completes it. Waiting in slices of 100
    // ms lets the loop notice a daemon that died or an expired deadline.
    while (!printed.contains('\n') && !deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        m_daemon.waitForReadyRead(100);
        printed += m_daemon.readAllStandardOutput();
    }
    if (!printed.contains('\n')) {
        m_error
            = QStringLiteral("dbus-daemon gave no address: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
        stop();
        return false;
    }
    m_address = QString::fromLocal8Bit(printed.left(printed.indexOf('\n')).trimmed());
    return true;
}

void PrivateSessionBus::stop()
{
    // m_error stays, so errorText() still gives the reason after a start() that failed and called
    // this.
    m_address.clear();
    endDaemon(m_daemon);
}

} // namespace tesk::test
