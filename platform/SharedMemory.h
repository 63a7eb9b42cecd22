#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace tesk::platform {

// A block of memory shared between processes under a name, created by one process for
// writing and opened by others for reading. On Linux the names are POSIX names ("/Name");
// on Windows they are file-mapping names. Both the block and its lock are created so that
// only the current user may open them.
class SharedMemory {
public:
    virtual ~SharedMemory() = default;

    // The mapped bytes; read-only for a block opened by `openSharedMemory`.
    virtual uchar* data() = 0;
    virtual const uchar* constData() const = 0;
    virtual qint64 size() const = 0;
};

// A lock shared between processes under a name: at most one holder at a time.
class NamedLock {
public:
    virtual ~NamedLock() = default;

    // Takes the lock without waiting; false when another holder has it.
    virtual bool tryLock() = 0;
    // Takes the lock, waiting at most `milliseconds`; false when it did not come in time.
    virtual bool lockFor(int milliseconds) = 0;
    virtual void unlock() = 0;
};

// Reserves the backing store of a freshly sized block; answers 0 or an errno value. The
// default reserves every page at once, so a block that does not fit fails here instead of
// killing the writer on its first write.
using SharedMemoryReserve = std::function<int(int descriptor, qint64 size)>;

// Creates the named block (or opens an existing one) for writing, sized to `size` bytes and
// mapped whole. Null with `error` set when the name is not a valid shared-memory name or the
// block cannot be created, sized, reserved or mapped.
std::unique_ptr<SharedMemory> createSharedMemory(
    const QString& name, qint64 size, QString* error = nullptr, const SharedMemoryReserve& reserve = {});
// Opens an existing block read-only and maps it whole; null while nobody has created it.
std::unique_ptr<SharedMemory> openSharedMemory(const QString& name, QString* error = nullptr);
// Removes the block's name; mappings that are open stay valid. False when there was none.
bool removeSharedMemoryName(const QString& name);

// The names ("/Name") of this user's blocks and of this user's locks that start with `prefix`,
// so the names a killed process left can be removed. Empty where a name ends with its last
// holder, as on Windows.
QStringList sharedMemoryNames(const QString& prefix);
QStringList namedLockNames(const QString& prefix);

// Creates the named lock (free) or opens an existing one.
std::unique_ptr<NamedLock> createNamedLock(const QString& name, QString* error = nullptr);
// Opens an existing named lock; null while nobody has created it.
std::unique_ptr<NamedLock> openNamedLock(const QString& name, QString* error = nullptr);
// Removes the lock's name; holders of it keep it. False when there was none.
bool removeNamedLockName(const QString& name);

} // namespace tesk::platform
