/*
 * Compares and keys paths by the platform's case rule, and tests or shortens names against the
 * file system's length limit. Most of it works on text alone; fileKey, nearestExistingFolder and,
 * off Windows, fileNameFitsIn ask the disk.
 */
#include "platform/PathIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace tesk::platform {

Qt::CaseSensitivity pathCaseSensitivity()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), pathCaseSensitivity()) == 0;
}

QString pathKey(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    return pathCaseSensitivity() == Qt::CaseInsensitive ? cleaned.toLower() : cleaned;
}

QString fileKey(const QString& path)
{
    if (path.isEmpty())
        return {};
    // Resolves links, so two routes to one file share a key; a missing file has no canonical path
    // and gets an empty key.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QString() : pathKey(canonical);
}

bool fileNameFits(const QString& name)
{
    constexpr qsizetype longestName = 255;
#ifdef Q_OS_WIN
    return name.size() <= longestName;
#else
    // Counted in UTF-8 bytes: 128 letters of two bytes each make 256 and do not fit.
    return name.toUtf8().size() <= longestName;
#endif
}

QString nearestExistingFolder(const QString& path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    // Ends at the root, which is its own parent.
    while (!QFileInfo(existing).isDir() && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    return existing;
}

bool fileNameFitsIn(const QString& folder, const QString& name)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return fileNameFits(name);
#else
    const long longest = pathconf(QFile::encodeName(nearestExistingFolder(folder)).constData(), _PC_NAME_MAX);
    if (longest <= 0)
        return fileNameFits(name);
    return QFile::encodeName(name).size() <= longest;
#endif
}

QString stemThatFits(QString stem, const QString& tail)
{
    // Drops a surrogate pair whole. A 300-letter ASCII stem with a 5-letter tail ends at 250; a
    // tail too long by itself still leaves a name that does not fit.
    while (stem.size() > 1 && !fileNameFits(stem + tail))
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return stem;
}

} // namespace tesk::platform
