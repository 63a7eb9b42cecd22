#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

namespace tesk::test {

// A file system of its own for a test: a memory disk of `bytes` at a temporary folder, which a
// test can fill or make read-only. Mounting needs the right to mount (root in the test
// container); where it is missing `mounted()` is false and the test skips.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
#ifdef Q_OS_LINUX
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = m_dir.isValid()
            && ::mount("tesk-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
#else
        Q_UNUSED(bytes);
#endif
    }
    ~SmallDisk()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const
    {
        return m_mounted;
    }
    QString path() const
    {
        return m_dir.path();
    }
    QString filePath(const QString& name) const
    {
        return m_dir.filePath(name);
    }

    // Makes the disk read-only (or writable again); false when the system refuses.
    bool setReadOnly(bool readOnly)
    {
#ifdef Q_OS_LINUX
        return m_mounted
            && ::mount("tesk-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                   MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr)
            == 0;
#else
        Q_UNUSED(readOnly);
        return false;
#endif
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace tesk::test
