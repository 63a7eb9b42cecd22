#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace tesk::test {

// What a reader of outside input may find where it expects a file: each must be refused
// without blocking (a hang fails by the test's time-out) and without reading past the cap.
struct HostileFile {
    const char* name;
    // Puts the thing at `path`, whose folder exists; true when it is there.
    bool (*place)(const QString& path, qint64 cap);
};

#ifndef Q_OS_WIN
inline bool placeNamedPipe(const QString& path, qint64)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}
#endif

inline const QList<HostileFile>& hostileFiles()
{
    static const QList<HostileFile> files = {
#ifndef Q_OS_WIN
        {"a named pipe without a writer", placeNamedPipe},
        {"a link to a named pipe",
            [](const QString& path, qint64 cap) {
                const QString pipe = path + QStringLiteral(".pipe");
                return placeNamedPipe(pipe, cap) && QFile::link(pipe, path);
            }},
        {"a link to an endless device",
            [](const QString& path, qint64) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
#endif
        {"a folder", [](const QString& path, qint64) { return QDir().mkpath(path); }},
        {"a file one byte past the cap",
            [](const QString& path, qint64 cap) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.resize(cap + 1);
            }},
    };
    return files;
}

} // namespace tesk::test
