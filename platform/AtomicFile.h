#pragma once

#include <QFile>
#include <QImage>
#include <QString>
#include <optional>

namespace tesk::platform {

// Writes a file whole or not at all. The bytes go to a hidden temporary beside the target; the
// commit flushes and syncs it, and only when every byte reached the disk does it take the
// target's name. A failed write, a full disk or a cancel leaves the old file untouched and
// removes the temporary. A link at the target is replaced by the new file, never written
// through. Every writer of user and cache files goes through here.
class AtomicFile {
public:
    // `permissions` sets the new file's; without, an existing target keeps its own.
    explicit AtomicFile(QString path, std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open();
    // The open temporary, for writers that stream (images, copies, downloads).
    QIODevice& device() { return m_file; }
    // Writes all of `bytes`; a short write cancels and answers false.
    bool write(const QByteArray& bytes);
    // Flushes, syncs and renames over the target; on any failure cancels and answers false.
    bool commit();
    // Drops the temporary; the target stays as it was.
    void cancel();
    // Why the last open, write or commit failed.
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& reason);

    QString m_path;
    std::optional<QFileDevice::Permissions> m_permissions;
    QFile m_file;
    QString m_error;
};

// One buffer written through AtomicFile; `error` receives the reason of a failure.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// An image encoded in `format` (as QImage::save) through AtomicFile.
bool saveImageAtomically(const QImage& image, const QString& path, const char* format, int quality = -1);

} // namespace tesk::platform
