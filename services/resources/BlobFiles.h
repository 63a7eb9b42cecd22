#pragma once

#include <QJsonObject>
#include <QString>

// The two pieces of work a resource download does off the GUI thread: checking a downloaded file
// against the digest and size its manifest entry names, and placing the payload files of a
// resource from the verified blobs. Plain functions of the cache root that touch only files; both
// give up between pieces when the calling thread is asked to stop, so nobody waits for a whole
// large file.
namespace tesk::resources {

// Files are read and copied in pieces of this size (1 MiB).
inline constexpr qint64 pieceBytes = 1024 * 1024;

// True when path is a regular file of exactly size bytes whose SHA-256, as 64 lower-case
// hexadecimal digits, is digest. False when it cannot be read or the thread is asked to stop.
bool verifyFile(const QString& path, qint64 size, const QString& digest);

// Copies source to target through a hidden file beside it, committed only when whole; gives up
// between pieces when the thread is asked to stop. Empty on success, else "无法写入媒体缓存",
// "资源复制失败" or "资源保存失败".
QString copyFile(const QString& source, const QString& target);

enum class Placing {
    LinkOrCopy, // a hard link to the blob where the file system allows one, else a copy
    CopyOnly,
};

// Places every payload entry of manifest (roles other than "thumbnail" and "preview") at its
// payload path under root, from root's blob of the entry's digest; an entry already placed with
// its size stays. Writes only inside root's "files" folder and never through a link. Empty on
// success, else the message: "无法写入媒体缓存", "资源复制失败" or "资源保存失败".
QString placePayload(const QJsonObject& manifest, const QString& root, Placing placing = Placing::LinkOrCopy);

} // namespace tesk::resources
