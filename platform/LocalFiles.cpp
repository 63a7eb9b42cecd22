#include "platform/LocalFiles.h"

#include "platform/PathIdentity.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#ifndef Q_OS_WIN
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace tesk::platform {

namespace {

FileRead failed(FileReadError error, const QString& reason = {})
{
    FileRead read;
    read.error = error;
    read.reason = reason;
    return read;
}

// Compiled-in files cannot be pipes or devices; they still keep to the cap.
FileRead readResource(const QString& path, qint64 cap)
{
    QFile file(path);
    if (!file.exists())
        return failed(FileReadError::NotRegular, QStringLiteral("No such file or directory"));
    if (!file.open(QIODevice::ReadOnly))
        return failed(FileReadError::Unreadable, file.errorString());
    if (file.size() > cap)
        return failed(FileReadError::TooLarge);
    FileRead read;
    read.bytes = file.read(cap + 1);
    if (read.bytes.size() > cap)
        return failed(FileReadError::TooLarge);
    return read;
}

#ifndef Q_OS_WIN

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString notRegularReason(mode_t mode)
{
    return S_ISDIR(mode) ? systemReason(EISDIR) : QStringLiteral("Not a regular file");
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

FileRead readLocal(const QString& path, qint64 cap)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before { };
    if (::stat(name.constData(), &before) != 0)
        return failed(FileReadError::NotRegular, systemReason(errno));
    if (!S_ISREG(before.st_mode))
        return failed(FileReadError::NotRegular, notRegularReason(before.st_mode));
    if (before.st_size > cap)
        return failed(FileReadError::TooLarge);
    // Non-blocking, so that a pipe put in the file's place after the check cannot hold the open.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return failed(FileReadError::Unreadable, systemReason(errno));
    struct stat opened { };
    if (::fstat(file.get(), &opened) != 0)
        return failed(FileReadError::Unreadable, systemReason(errno));
    if (!S_ISREG(opened.st_mode))
        return failed(FileReadError::NotRegular, notRegularReason(opened.st_mode));
    if (opened.st_size > cap)
        return failed(FileReadError::TooLarge);

    // Never more than one byte past the cap, so a file that grows while it is read cannot slip a
    // larger text in.
    FileRead read;
    read.bytes.resize(static_cast<qsizetype>(qMin<qint64>(opened.st_size, cap) + 1));
    qint64 filled = 0;
    for (;;) {
        if (filled == read.bytes.size()) {
            if (filled > cap)
                return failed(FileReadError::TooLarge);
            read.bytes.resize(static_cast<qsizetype>(qMin<qint64>(filled * 2, cap + 1)));
        }
        const ssize_t got
            = ::read(file.get(), read.bytes.data() + filled, static_cast<size_t>(read.bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(FileReadError::Unreadable, systemReason(errno));
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > cap)
        return failed(FileReadError::TooLarge);
    read.bytes.truncate(static_cast<qsizetype>(filled));
    return read;
}

#else

// Windows has no named pipes in the file system; a file that is not a plain file is refused first.
FileRead readLocal(const QString& path, qint64 cap)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return failed(FileReadError::NotRegular,
            info.isDir() ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(FileReadError::Unreadable, file.errorString());
    if (file.size() > cap)
        return failed(FileReadError::TooLarge);
    FileRead read;
    read.bytes = file.read(cap + 1);
    if (read.bytes.size() > cap)
        return failed(FileReadError::TooLarge);
    if (file.error() != QFileDevice::NoError)
        return failed(FileReadError::Unreadable, file.errorString());
    return read;
}

#endif

} // namespace

QString regularLocalFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

FileRead readRegularFile(const QString& path, qint64 cap)
{
    if (path.isEmpty() || cap < 0)
        return failed(FileReadError::NotRegular);
    if (path.startsWith(QLatin1Char(':')))
        return readResource(path, cap);
    return readLocal(path, cap);
}

FileStatus fileStatus(const QString& path)
{
    FileStatus status;
    if (path.isEmpty())
        return status;
#ifdef Q_OS_LINUX
    struct statx facts { };
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_TYPE | STATX_BTIME, &facts) != 0)
        return status;
    status.exists = true;
    status.regularFile = S_ISREG(facts.stx_mode);
    if (facts.stx_mask & STATX_BTIME)
        status.createdMs = qint64(facts.stx_btime.tv_sec) * 1000 + facts.stx_btime.tv_nsec / 1000000;
#else
    const QFileInfo info(path);
    status.exists = info.exists();
    status.regularFile = info.isFile();
    const QDateTime born = info.birthTime();
    status.createdMs = born.isValid() ? born.toMSecsSinceEpoch() : 0;
#endif
    return status;
}

qint64 availableBytes(const QString& folder)
{
#ifndef Q_OS_WIN
    // Asked of the folder itself: the mount table that QStorageInfo reads is missing or lists
    // other mounts in a chroot and in some containers, where it would answer "room" for a full
    // disk. A folder not made yet is asked through its nearest existing parent.
    struct statvfs facts { };
    if (statvfs(QFile::encodeName(nearestExistingFolder(folder)).constData(), &facts) == 0)
        return qint64(std::min<double>(double(facts.f_bavail) * double(facts.f_frsize), 9.0e18));
#endif
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

bool roomFor(const QString& folder, double bytes)
{
    const qint64 available = availableBytes(folder);
    return available < 0 || bytes <= double(available);
}

} // namespace tesk::platform
