/*
 * Words two reasons why a folder cannot take a save: it is not writable, or its disk is short of
 * room. Write permission is tested first, so a folder with both troubles is reported as read-only.
 */
#include "editor/Lifecycle/SaveFailure.h"

#include "platform/LocalFiles.h"

#include <QFileInfo>

namespace tesk {

namespace {

// Room for a project file and its temporary beside it.
constexpr double kSaveRoomBytes = 16.0 * 1024 * 1024;

} // namespace

QString unsavableFolderText(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir() && !info.isWritable())
        return QStringLiteral("工程所在位置是只读的，修改无法保存到这里。请让该位置可写后按 Ctrl+S "
                              "保存；或用“导出”把成片存到其他位置，再不保存直接关闭。");
    if (info.isDir() && !platform::roomFor(folder, kSaveRoomBytes))
        return QStringLiteral("工程所在磁盘空间不足，修改无法保存。请清理磁盘后按 Ctrl+S "
                              "保存；或用“导出”把成片存到其他磁盘，再不保存直接关闭。");
    // A path that is not an existing folder also ends here, because both tests ask for one.
    return {};
}

} // namespace tesk
