/*
 * Tests a target for format and folder, then for an existing file, then against the project's
 * media, and returns the first refusal.
 */
#include "export/ExportTarget.h"

#include "platform/PathIdentity.h"

#include <QDir>

namespace tesk {

QString exportTargetRefusal(
    const QFileInfo& target, const QStringList& formats, const QString& badPlace, const Project& work)
{
    if (!formats.contains(target.suffix().toLower()) || !target.absoluteDir().exists())
        return badPlace;
    // exists() follows links, so a link whose target is gone is caught only by isSymLink().
    if (target.exists() || target.isSymLink())
        return QStringLiteral("目标文件已存在，请选择新的文件名。");
    const QString finalPath = target.absoluteFilePath();
    for (const Asset& asset : work.assets) {
        if (platform::samePath(finalPath, QFileInfo(asset.path).absoluteFilePath()))
            return QStringLiteral("导出文件不能覆盖原素材。");
    }
    return {};
}

} // namespace tesk
