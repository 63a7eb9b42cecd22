#include "platform/LocalFiles.h"

#include <QFileInfo>

namespace tesk::platform {

QString regularLocalFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

} // namespace tesk::platform
