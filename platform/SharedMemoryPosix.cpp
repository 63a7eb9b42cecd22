/*
 * Wraps POSIX shared memory and named semaphores behind the SharedMemory and NamedLock interfaces.
 * Each create or open function checks the name, calls the system, and hands back an object that
 * owns the mapping or semaphore handle, or null with a text in the caller's error string.
 * Destroying such an object releases only this process's handle: the name stays until one of the
 * remove functions takes it away. The listing functions find names left in the folder where glibc
 * keeps them.
 */
#include "platform/SharedMemory.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk::platform {

namespace {

// POSIX names: one leading slash, no other slash, short enough for the file system below.
bool validName(const QString& name)
{
    // "/a" passes, while "/", "a" and "/a/b" do not. A null character is refused because the C
    // calls would stop reading the name there.
    return name.size() >= 2 && name.size() <= 200 && name.startsWith(QLatin1Char('/'))
        && name.indexOf(QLatin1Char('/'), 1) < 0 && !name.contains(QChar(0));
}

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

class PosixSharedMemory final : public SharedMemory {
public:
    PosixSharedMemory(uchar* address, qint64 size)
        : m_address(address)
        , m_size(size)
    {
    }
    // The length must be the one given to mmap, or part of the block would stay mapped.
    ~PosixSharedMemory() override { munmap(m_address, size_t(m_size)); }

    // Write only through a block from createSharedMemory: openSharedMemory maps its pages for
    // reading, so a write there ends in a memory fault.
    uchar* data() override { return m_address; }
    const uchar* constData() const override { return m_address; }
    qint64 size() const override { return m_size; }

private:
    uchar* m_address;
    qint64 m_size;
};

class PosixNamedLock final : public NamedLock {
public:
    explicit PosixNamedLock(sem_t* semaphore)
        : m_semaphore(semaphore)
    {
    }
    // Closing does not post: a lock still held when its object goes stays taken for everyone else,
    // so unlock first.
    ~PosixNamedLock() override { sem_close(m_semaphore); }

    bool tryLock() override
    {
        // A signal can interrupt the call without saying anything about the lock, so only that
        // case tries again. A lock held elsewhere gives EAGAIN and returns false.
        while (sem_trywait(m_semaphore) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }

    bool lockFor(int milliseconds) override
    {
        timespec deadline{};
        // sem_timedwait takes an absolute time on the real-time clock. Working it out once, before
        // the loop, keeps interrupted waits from extending the total.
        clock_gettime(CLOCK_REALTIME, &deadline);
        // Whole seconds are carried over because sem_timedwait rejects a nanosecond part of
        // 1000000000 or more. With 900000000 on the clock and a wait of 250 ms the sum is
        // 1150000000: one second more and 150000000 left. A negative wait counts as 0.
        const qint64 nanoseconds = qint64(deadline.tv_nsec) + qint64(qMax(0, milliseconds)) * 1000000;
        deadline.tv_sec += time_t(nanoseconds / 1000000000);
        deadline.tv_nsec = long(nanoseconds % 1000000000);
        while (sem_timedwait(m_semaphore, &deadline) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }

    // A semaphore has no owner, so nothing checks the caller. Call this once per successful lock;
    // an extra post would let two holders in together.
    void unlock() override { sem_post(m_semaphore); }

private:
    sem_t* m_semaphore;
};

// Where glibc keeps the names of blocks ("X" for "/X") and of semaphores ("sem.X").
const char* const namesFolder = "/dev/shm";

QStringList ownNames(const QString& prefix, const QString& filePrefix)
{
    QStringList names;
    if (!validName(prefix))
        return names;
    // The prefix "/tesk-" becomes "tesk-" for blocks and "sem.tesk-" for locks.
    const QString start = filePrefix + prefix.mid(1);
    const QFileInfoList files
        = QDir(QString::fromLatin1(namesFolder))
              .entryInfoList({start + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        // lstat does not follow links, so a symbolic link is never listed, whatever it points to.
        // Files of other users are left out too.
        struct stat status { };
        if (lstat(QFile::encodeName(file.absoluteFilePath()).constData(), &status) == 0 && S_ISREG(status.st_mode)
            && status.st_uid == getuid())
            names.append(QLatin1Char('/') + file.fileName().mid(filePrefix.size()));
    }
    return names;
}

int reserveAll(int descriptor, qint64 size)
{
    // Sizing alone leaves the block sparse, and a later write would crash with SIGBUS if the
    // memory file system were full. posix_fallocate returns its error number instead of setting
    // errno.
    return posix_fallocate(descriptor, 0, off_t(size));
}

} // namespace

std::unique_ptr<SharedMemory> createSharedMemory(
    const QString& name, qint64 size, QString* error, const SharedMemoryReserve& reserve)
{
    if (!validName(name)) {
        fail(error, QStringLiteral("Invalid shared memory name"));
        return nullptr;
    }
    if (size <= 0) {
        fail(error, QStringLiteral("Invalid shared memory size"));
        return nullptr;
    }
    const QByteArray encoded = name.toUtf8();
    // Without O_EXCL a name that exists already is opened, and its block is then set to the new
    // size.
    const int descriptor = shm_open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        fail(error, systemText(errno));
        return nullptr;
    }
    // From here `code` holds 0 or the first error number, and each later step runs only while it
    // is 0.
    int code = ftruncate(descriptor, off_t(size)) == 0 ? 0 : errno;
    if (code == 0)
        code = reserve ? reserve(descriptor, size) : reserveAll(descriptor, size);
    void* address = MAP_FAILED;
    if (code == 0) {
        address = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        if (address == MAP_FAILED)
            code = errno;
    }
    // The mapping keeps the block alive without the descriptor. Errors were copied into `code`
    // before this, since close may change errno.
    close(descriptor);
    if (code != 0) {
        // A block this call could not make whole is of no use to anyone: take its name back.
        shm_unlink(encoded.constData());
        fail(error, systemText(code));
        return nullptr;
    }
    return std::make_unique<PosixSharedMemory>(static_cast<uchar*>(address), size);
}

std::unique_ptr<SharedMemory> openSharedMemory(const QString& name, QString* error)
{
    if (!validName(name)) {
        fail(error, QStringLiteral("Invalid shared memory name"));
        return nullptr;
    }
    const int descriptor = shm_open(name.toUtf8().constData(), O_RDONLY | O_CLOEXEC, 0);
    if (descriptor < 0) {
        fail(error, systemText(errno));
        return nullptr;
    }
    struct stat status { };
    if (fstat(descriptor, &status) != 0 || status.st_size <= 0) {
        const int code = errno;
        close(descriptor);
        fail(error, code ? systemText(code) : QStringLiteral("Empty shared memory"));
        return nullptr;
    }
    // The size is read once, so a block that grows later is still seen at its old length.
    void* address = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_SHARED, descriptor, 0);
    const int code = errno;
    close(descriptor);
    if (address == MAP_FAILED) {
        fail(error, systemText(code));
        return nullptr;
    }
    return std::make_unique<PosixSharedMemory>(static_cast<uchar*>(address), qint64(status.st_size));
}

bool removeSharedMemoryName(const QString& name)
{
    // Only the name goes: processes that have the block mapped keep using it, and a new block may
    // take the name at once.
    return validName(name) && shm_unlink(name.toUtf8().constData()) == 0;
}

std::unique_ptr<NamedLock> createNamedLock(const QString& name, QString* error)
{
    if (!validName(name)) {
        fail(error, QStringLiteral("Invalid lock name"));
        return nullptr;
    }
    // The count of 1, meaning free, applies only when the semaphore is new. An existing one keeps
    // its count, so creating it again does not release a held lock.
    sem_t* semaphore = sem_open(name.toUtf8().constData(), O_CREAT, 0600, 1);
    if (semaphore == SEM_FAILED) {
        fail(error, systemText(errno));
        return nullptr;
    }
    return std::make_unique<PosixNamedLock>(semaphore);
}

std::unique_ptr<NamedLock> openNamedLock(const QString& name, QString* error)
{
    if (!validName(name)) {
        fail(error, QStringLiteral("Invalid lock name"));
        return nullptr;
    }
    // Without O_CREAT a name that does not exist is an error.
    sem_t* semaphore = sem_open(name.toUtf8().constData(), 0);
    if (semaphore == SEM_FAILED) {
        fail(error, systemText(errno));
        return nullptr;
    }
    return std::make_unique<PosixNamedLock>(semaphore);
}

QStringList sharedMemoryNames(const QString& prefix)
{
    return ownNames(prefix, QString());
}

QStringList namedLockNames(const QString& prefix)
{
    // ownNames strips "sem." again, so the results can go straight to openNamedLock or
    // removeNamedLockName.
    return ownNames(prefix, QStringLiteral("sem."));
}

bool removeNamedLockName(const QString& name)
{
    return validName(name) && sem_unlink(name.toUtf8().constData()) == 0;
}

} // namespace tesk::platform

#endif // Q_OS_WIN
