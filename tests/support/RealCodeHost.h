#pragma once
// The real code host started as the editor starts it, its events read line by line and its
// frame block read the way the editor reads it. For tests and benchmarks that drive the
// program itself.
#include "platform/SharedFrameLayout.h"
#include "platform/SharedMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace tesk::test {

namespace sf = platform::sharedframe;

// How long the browser may take for anything here; only an upper bound of a wait.
inline constexpr std::chrono::seconds codeHostPatience(60);

// One frame as the block held it.
struct Frame {
    quint32 sequence = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint64 request = 0;
    qint64 time = 0;
    quint32 capture = 0;
    QByteArray pixels;

    // The B, G, R, A bytes of one pixel.
    std::array<int, 4> at(int x, int y) const
    {
        const auto* pixel = reinterpret_cast<const uchar*>(pixels.constData()) + (qsizetype(y) * width + x) * 4;
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
};

// A host process of `program` on the page at `pagePath`, or on `page` written by the test.
class RealHost {
public:
    RealHost(const QString& program, const QByteArray& page, QSize view = QSize(64, 48))
        : RealHost(program, QString(), page, view)
    {
    }
    RealHost(const QString& program, const QString& pagePath, QSize view)
        : RealHost(program, pagePath, QByteArray(), view)
    {
    }
    // Ends the host as the editor does, so its cleanup is over before the folders go.
    ~RealHost()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(int(std::chrono::milliseconds(codeHostPatience).count()))) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The page was written and the process runs.
    bool started() const { return m_started; }
    QString temporary() const { return m_folder.filePath(QStringLiteral("tmp")); }
    pid_t pid() const { return pid_t(m_process.processId()); }
    QProcess& process() { return m_process; }

    void send(const QByteArray& line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten();
    }

    // Waits for an event line containing `needle`; the empty line when none came in time.
    QByteArray waitForEvent(const QByteArray& needle)
    {
        const auto deadline = std::chrono::steady_clock::now() + codeHostPatience;
        for (;;) {
            while (m_read < m_lines.size()) {
                const QByteArray& line = m_lines[m_read++];
                if (line.contains(needle))
                    return line;
            }
            if (std::chrono::steady_clock::now() > deadline || !readMore())
                return {};
        }
    }
    // Every event line so far.
    QList<QByteArray> lines()
    {
        while (m_process.bytesAvailable() > 0 || m_process.waitForReadyRead(0))
            readMore();
        return m_lines;
    }

    // Waits for a frame in the block that `wanted` accepts.
    std::optional<Frame> waitForFrame(const std::function<bool(const Frame&)>& wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + codeHostPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const std::optional<Frame> frame = read(); frame && wanted(*frame))
                return frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    std::optional<Frame> frameOf(qint64 request, bool capture)
    {
        return waitForFrame(
            [=](const Frame& frame) { return frame.request == request && frame.capture == (capture ? 1u : 0u); });
    }

    // Quits the host through its input and answers its exit code.
    int quit()
    {
        send("{\"quit\":true}");
        if (!m_process.waitForFinished(int(std::chrono::milliseconds(codeHostPatience).count())))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    RealHost(const QString& program, QString path, const QByteArray& page, QSize view)
        : m_view(view)
    {
        m_name = QStringLiteral("/TeskCode-") + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
        if (path.isEmpty()) {
            path = m_folder.filePath(QStringLiteral("host.html"));
            QFile file(path);
            m_started = file.open(QIODevice::WriteOnly) && file.write(page) == page.size();
            file.close();
        }
        QDir(m_folder.path()).mkdir(QStringLiteral("tmp"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            program, QStringList{m_name, QString::number(view.width()), QString::number(view.height()), path});
        m_started = m_process.waitForStarted() && m_started;
    }

    bool readMore()
    {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(200))
            return m_process.state() == QProcess::Running;
        while (m_process.canReadLine())
            m_lines.append(m_process.readLine().chopped(1));
        return true;
    }

    std::optional<Frame> read()
    {
        if (!m_block)
            m_block = platform::openSharedMemory(m_name);
        if (!m_lock)
            m_lock = platform::openNamedLock(platform::sharedFrameLockName(m_name));
        if (!m_block || !m_lock || !m_lock->tryLock())
            return std::nullopt;
        // As the editor's reader: the lock is held only to copy a frame not seen yet.
        const uchar* block = m_block->constData();
        if (qFromLittleEndian<quint32>(block + sf::magicOffset) == sf::magic
            && (!m_last || qFromLittleEndian<quint32>(block + sf::sequenceOffset) != m_last->sequence)) {
            m_last = Frame{qFromLittleEndian<quint32>(block + sf::sequenceOffset),
                qFromLittleEndian<qint32>(block + sf::widthOffset), qFromLittleEndian<qint32>(block + sf::heightOffset),
                qFromLittleEndian<qint64>(block + sf::requestOffset), qFromLittleEndian<qint64>(block + sf::timeOffset),
                qFromLittleEndian<quint32>(block + sf::captureOffset),
                QByteArray(
                    reinterpret_cast<const char*>(block + sf::headerSize), m_view.width() * m_view.height() * 4)};
        }
        m_lock->unlock();
        return m_last;
    }

    QSize m_view;
    bool m_started = true;
    QTemporaryDir m_folder;
    QString m_name;
    QProcess m_process;
    QList<QByteArray> m_lines;
    qsizetype m_read = 0;
    std::unique_ptr<platform::SharedMemory> m_block;
    std::unique_ptr<platform::NamedLock> m_lock;
    std::optional<Frame> m_last;
};

} // namespace tesk::test
