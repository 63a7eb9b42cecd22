#include "platform/PathIdentity.h"

#include <QDir>
#include <QFileInfo>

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
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QString() : pathKey(canonical);
}

bool fileNameFits(const QString& name)
{
    constexpr qsizetype longestName = 255;
#ifdef Q_OS_WIN
    return name.size() <= longestName;
#else
    return name.toUtf8().size() <= longestName;
#endif
}

QString stemThatFits(QString stem, const QString& tail)
{
    while (stem.size() > 1 && !fileNameFits(stem + tail))
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return stem;
}

} // namespace tesk::platform
