/*
 * Builds temporary folder names that carry this process's id, and reads the id back from such
 * names.
 */
#include "platform/TempFolders.h"

#include <QCoreApplication>
#include <QDir>

namespace tesk::platform {

QString ownedTempFolderStem(const char* prefix)
{
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(prefix)
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
}

qint64 tempFolderOwner(const QString& name, const char* prefix)
{
    const QLatin1String start(prefix);
    if (!name.startsWith(start))
        return 0;
    // With the prefix "tesk-bake-", "tesk-bake-4711-x" gives 4711; "tesk-bake-4711-" gives 0, as
    // nothing follows the dash.
    const qsizetype dash = name.indexOf(u'-', start.size());
    if (dash <= start.size() || dash + 1 >= name.size())
        return 0;
    const QString digits = name.mid(start.size(), dash - start.size());
    // toLongLong alone would also accept a leading plus sign.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    bool numbered = false;
    const qint64 owner = digits.toLongLong(&numbered);
    return numbered && owner > 0 ? owner : 0;
}

} // namespace tesk::platform
