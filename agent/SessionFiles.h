#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The files the agent may read and write: its own in the active session's folder,
// and the files the user attached. Paths come from the agent, which acts on text it
// cannot trust, so every rule compares canonical forms (links resolved) and a path
// that names nothing never matches.

namespace tesk::sessionfiles {

// A file is read whole, whatever its kind, only up to this size.
inline constexpr qint64 readCap = 16 * 1024 * 1024;
// The most text a read hands back.
inline constexpr qsizetype textCap = 256 * 1024;
// The most a write may carry, as UTF-8.
inline constexpr qsizetype writeCap = 8 * 1024 * 1024;
// The most the agent's files of one session folder may hold in all (the session's own file not
// counted): each write is capped, and a loop of writes must not fill the disk through a project.
inline constexpr qint64 folderCap = 64 * 1024 * 1024;

// The absolute path with links, "." and ".." resolved; empty when nothing is there.
QString canonicalPath(const QString& path);

// Whether a canonical path lies below a canonical folder (never the folder itself); false
// when either is empty.
bool insideFolder(const QString& canonical, const QString& canonicalFolder);

// May the agent name this path: the session folder or an existing file or folder in it, a
// file still to be made in one of its folders, or one of the admitted attached files, compared
// in canonical form. A relative path is taken from the session folder.
bool agentMayName(const QString& path, const QString& sessionFolder, const QStringList& attachedFiles);

// A path the agent asked to write, cleaned ("\" and "/" as separators, "." and resolvable ".."
// removed, no trailing "/"), or empty when it may not be written: absolute, climbing out, with
// a colon, or the session's own file.
QString writablePath(const QString& path);

// The outcome of a read or write: the tool's answer, and for a write that reached the disk the
// path written.
struct Outcome {
    QJsonObject result;
    QString written;
};

// The file tool's read and write of `arguments` ({path, content}) for a session folder and
// the attached files the agent may read. A write goes through the atomic writer; nothing on
// disk changes on a failure but the empty folders a refused write may leave.
Outcome read(const QJsonObject& arguments, const QString& sessionFolder, const QStringList& attachedFiles);
Outcome write(const QJsonObject& arguments, const QString& sessionFolder);

} // namespace tesk::sessionfiles
