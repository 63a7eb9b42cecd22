/*
 * Runs a pulseaudio daemon as a child process, set up by a generated script that loads the null
 * sinks and opens a socket in a temporary folder. start() checks the names, writes the files,
 * launches the daemon with a redirected environment and probes the socket until it answers.
 * Clients find the daemon through two variables, PULSE_SERVER and PULSE_CLIENTCONFIG, handed to a
 * child by environment() or set in this process by useInThisProcess().
 */
#include "PulseNullSink.h"

#include "ScopedEnvironment.h"
#include "ToolRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace tesk::test {

namespace {

// Start-up of a local daemon; far more than it needs even on a loaded machine.
constexpr int startDeadlineMs = 20000;
// Without a client for this long the daemon ends itself, should this process die unseen.
constexpr int exitIdleSeconds = 120;

QString tempRoot()
{
    const QString testTmp = qEnvironmentVariable("TESK_TEST_TMP");
    return testTmp.isEmpty() ? QDir::tempPath() : testTmp;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A short write counts as failure. Empty text succeeds, since 0 bytes written equals its size;
    // the empty daemon.conf relies on that.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

PulseNullSink::PulseNullSink(QStringList sinkNames)
    : m_sinkNames(std::move(sinkNames))
    , m_dir(tempRoot() + QStringLiteral("/tesk-pulse-XXXXXX"))
{
}

PulseNullSink::~PulseNullSink()
{
    stop();
}

QString PulseNullSink::serverAddress() const
{
    // Built from the folder alone, so it is the same before, during and after a run. The path must
    // match the socket that start() puts into the script.
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("runtime/native"));
}

QProcessEnvironment PulseNullSink::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), m_dir.filePath(QStringLiteral("client.conf")));
    return env;
}

void PulseNullSink::useInThisProcess()
{
    // Drops the overrides of an earlier call first, so a repeated call does not stack a second
    // pair on top of them.
    m_inProcess.clear();
    m_inProcess.push_back(std::make_unique<ScopedEnvironment>("PULSE_SERVER", serverAddress().toLocal8Bit()));
    m_inProcess.push_back(std::make_unique<ScopedEnvironment>(
        "PULSE_CLIENTCONFIG", m_dir.filePath(QStringLiteral("client.conf")).toLocal8Bit()));
}

bool PulseNullSink::running() const
{
    return m_daemon.state() == QProcess::Running;
}

bool PulseNullSink::start()
{
    m_error.clear();
    if (running())
        return true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    // Names go unquoted into the script, where a space would end the sink_name argument:
    // "left_out" passes, "left out" is refused. The ASCII-only set also means toLatin1() loses
    // nothing.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (m_sinkNames.isEmpty()) {
        m_error = QStringLiteral("no sink names");
        return false;
    }
    for (const QString& name : m_sinkNames) {
        if (!plainName.match(name).hasMatch()) {
            m_error = QStringLiteral("unusable sink name ") + name;
            return false;
        }
    }

    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    const QString socket = m_dir.filePath(QStringLiteral("runtime/native"));
    QDir().mkpath(runtime + QStringLiteral("/pulse"));
    // mkpath() leaves the mode to the umask, but XDG_RUNTIME_DIR must belong to its user alone
    // (0700).
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("state")));

    // The daemon runs these commands in order, and a sink must be loaded before it can become the
    // default. For the names a and b the script loads a, then b, then the socket module, and ends
    // with "set-default-sink a". Anonymous access spares clients the authentication cookie.
    QByteArray script;
    for (const QString& name : m_sinkNames)
        script += "load-module module-null-sink sink_name=" + name.toLatin1() + "\n";
    if (m_microphone)
        script += "load-module module-null-source source_name=tesk_microphone\nset-default-source tesk_microphone\n";
    script += "load-module module-native-protocol-unix auth-anonymous=1 socket=" + QFile::encodeName(socket) + "\n";
    script += "set-default-sink " + m_sinkNames.first().toLatin1() + "\n";
    const QString scriptPath = m_dir.filePath(QStringLiteral("null-sink.pa"));
    // An empty daemon configuration keeps the machine's daemon.conf out.
    const QString daemonConf = m_dir.filePath(QStringLiteral("daemon.conf"));
    const QString clientConf = m_dir.filePath(QStringLiteral("client.conf"));
    if (!writeText(scriptPath, script) || !writeText(daemonConf, QByteArray())
        || !writeText(clientConf, "autospawn = no\n")) {
        m_error = QStringLiteral("cannot write the daemon's files in ") + m_dir.path();
        return false;
    }

    // Home, configuration, runtime and state all point into the temporary folder, so the daemon
    // neither picks up the user's settings nor saves its own among them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime + QStringLiteral("/pulse"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("PULSE_CONFIG"), daemonConf);
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), clientConf);
    // PULSE_SERVER can come from this object itself: after useInThisProcess() and crash() it is
    // still set when start() runs again.
    for (const char* name : {"PULSE_SERVER", "PULSE_SYSTEM", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProgram(QStringLiteral("pulseaudio"));
    // As root the daemon warns but runs in user mode; --system is a different daemon altogether.
    m_daemon.setArguments({QStringLiteral("-n"), QStringLiteral("--file=") + scriptPath,
        QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"), QStringLiteral("--fail=yes"),
        QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-exit"),
        QStringLiteral("--exit-idle-time=%1").arg(exitIdleSeconds), QStringLiteral("--high-priority=no"),
        QStringLiteral("--realtime=no"), QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is never read here, so it is discarded; standard error stays piped for
    // log().
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    // The daemon ends with this process even when a test crashes.
    m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start();
    if (!m_daemon.waitForStarted(startDeadlineMs)) {
        m_error = QStringLiteral("pulseaudio did not start: ") + m_daemon.errorString();
        return false;
    }

    const QDeadlineTimer deadline(startDeadlineMs);
    // A started process does not yet listen, so each round tries a real connection. The 50 ms wait
    // is the pause between tries and returns early if the daemon ends, which the next round
    // reports with its log instead of waiting out the deadline.
    while (!deadline.hasExpired()) {
        if (!running()) {
            m_error = QStringLiteral("pulseaudio ended: ") + QString::fromLocal8Bit(log());
            return false;
        }
        QLocalSocket probe;
        probe.connectToServer(socket);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return true;
        }
        m_daemon.waitForFinished(50);
    }
    m_error = QStringLiteral("pulseaudio did not accept clients: ") + QString::fromLocal8Bit(log());
    stop();
    return false;
}

void PulseNullSink::stop()
{
    // The variables go back first, so this process no longer points at the daemon when it ends.
    m_inProcess.clear();
    endDaemon(m_daemon);
}

void PulseNullSink::crash()
{
    // Unlike stop(), this leaves the overrides of useInThisProcess() in place: clients here keep
    // the address of the dead server, and a later start() listens on the same path.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QByteArray PulseNullSink::pactl(const QStringList& arguments, bool* ok) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("pactl"), arguments);
    const bool done = tool.waitForFinished(startDeadlineMs);
    // An exit code counts only after a normal exit within the deadline. Output of a failed run is
    // dropped, so only *ok tells a failure from a command that printed nothing.
    const bool success = done && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (ok)
        *ok = success;
    return success ? tool.readAllStandardOutput() : QByteArray();
}

QByteArray PulseNullSink::log()
{
    // Reading drains the process's buffer, so the text is collected in m_log and each call returns
    // everything gathered so far. start() does not clear it, so lines from an earlier run may come
    // first.
    m_log += m_daemon.readAllStandardError();
    return m_log;
}

} // namespace tesk::test
