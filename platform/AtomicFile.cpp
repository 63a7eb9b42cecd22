#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace tesk::platform {

namespace {

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool syncToDisk(QFile& file)
{
#ifdef Q_OS_WIN
    // The rename's MOVEFILE_WRITE_THROUGH flushes the file with its new name.
    Q_UNUSED(file);
    return true;
#else
    // A file system without syncing (EINVAL) has nothing more to write.
    return ::fsync(file.handle()) == 0 || errno == EINVAL;
#endif
}

// Renames without following a link at `target`: the link itself is replaced.
bool replaceFile(const QString& source, const QString& target, QString* reason)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(source.utf16()), reinterpret_cast<const wchar_t*>(target.utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *reason = QStringLiteral("无法替换文件：%1").arg(target);
    return false;
#else
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    *reason = systemReason(errno);
    return false;
#endif
}

} // namespace

AtomicFile::AtomicFile(QString path, std::optional<QFileDevice::Permissions> permissions)
    : m_path(QFileInfo(path).absoluteFilePath())
    , m_permissions(permissions)
{
}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::open()
{
    const QFileInfo target(m_path);
    if (target.isDir() && !target.isSymLink())
        return fail(QStringLiteral("目标是文件夹：%1").arg(m_path));
    if (!m_permissions && target.isFile() && !target.isSymLink())
        m_permissions = QFile::permissions(m_path);
    const QString temporary = target.absoluteDir().filePath(
        QStringLiteral(".tesk-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp"));
    m_file.setFileName(temporary);
    // A new file gets what the umask leaves of read and write for all, as any created file.
    const QFileDevice::Permissions permissions = m_permissions.value_or(QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    // NewOnly: never opens a file or a link that is already there.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
        const QString reason = m_file.errorString();
        m_file.setFileName(QString());
        return fail(reason);
    }
    return true;
}

bool AtomicFile::write(const QByteArray& bytes)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("文件未打开。"));
    if (m_file.write(bytes) != bytes.size())
        return fail(m_file.errorString());
    return true;
}

bool AtomicFile::commit()
{
    if (!m_file.isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("文件未打开。") : m_error);
    // The buffered tail is written here; a full disk shows up now or in the sync, never later.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    if (!syncToDisk(m_file))
        return fail(systemReason(errno));
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    QString reason;
    if (!replaceFile(m_file.fileName(), m_path, &reason))
        return fail(reason);
    m_file.setFileName(QString());
    m_error.clear();
    return true;
}

void AtomicFile::cancel()
{
    if (m_file.fileName().isEmpty())
        return;
    m_file.close();
    QFile::remove(m_file.fileName());
    m_file.setFileName(QString());
}

bool AtomicFile::fail(const QString& reason)
{
    m_error = reason.isEmpty() ? QStringLiteral("写入文件失败。") : reason;
    cancel();
    return false;
}

bool writeFileAtomically(
    const QString& path, const QByteArray& bytes, QString* error, std::optional<QFileDevice::Permissions> permissions)
{
    AtomicFile file(path, permissions);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool saveImageAtomically(const QImage& image, const QString& path, const char* format, int quality)
{
    AtomicFile file(path);
    return file.open() && image.save(&file.device(), format, quality) && file.commit();
}

} // namespace tesk::platform
