#pragma once

#include <QByteArray>
#include <QString>

namespace tesk::platform {

// Paths from project files, sidecars and services are outside input: only an existing regular
// local file may reach an image reader, a media player or ffmpeg. Answers the file's absolute
// path, or an empty string for anything else (missing, a folder, a device, a URL).
QString regularLocalFile(const QString& path);

// Why a capped read gave no bytes.
enum class FileReadError {
    None,
    // Missing, a folder, a named pipe, a device, a socket: never opened for reading.
    NotRegular,
    // A regular file that could not be opened or read.
    Unreadable,
    // Larger than the cap; nothing past the cap was read.
    TooLarge,
};

struct FileRead {
    QByteArray bytes;
    FileReadError error = FileReadError::None;
    // The system's description of the failure (missing, a folder, unreadable); empty when too large.
    QString reason;

    bool ok() const { return error == FileReadError::None; }
};

// Reads a file of outside input whole, at most `cap` bytes. Only a regular file is opened,
// checked before the open and again on the opened handle, and the open never waits on a
// named pipe or a device. Resource paths (":/…") are compiled in and read under the same cap.
FileRead readRegularFile(const QString& path, qint64 cap);

// True when the file system holding `folder` (or its nearest existing parent) has room for
// `bytes` more; also true when the system cannot tell. Asked before a long write that a full disk would only stop at
// its end.
bool roomFor(const QString& folder, double bytes);

// The bytes an unprivileged writer may still put on the file system holding `folder` (or its
// nearest existing parent); -1 when the system cannot tell.
qint64 availableBytes(const QString& folder);

// What one status query tells of a local file, following links.
struct FileStatus {
    bool exists = false;
    bool regularFile = false;
    // The file's creation time in ms since the epoch (UTC); 0 where the file system keeps none.
    qint64 createdMs = 0;

    bool operator==(const FileStatus&) const = default;
};

// Cheap enough to ask of every asset on every change: one system call, no time-zone work.
FileStatus fileStatus(const QString& path);

} // namespace tesk::platform
