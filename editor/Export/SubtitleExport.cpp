#include "editor/Export/SubtitleExport.h"

#include "export/SubtitleWriters.h"
#include "model/Project.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>
#include <QSaveFile>

namespace tesk {

std::optional<QByteArray> subtitleExportBytes(const Project& project, const QUrl& target)
{
    if (!target.isLocalFile())
        return std::nullopt;
    const QFileInfo info(target.toLocalFile());
    if (info.suffix().compare(QLatin1String("srt"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (subtitleCues(project).isEmpty())
        return std::nullopt;
    const QByteArray bytes = srtSubtitles(project).toUtf8();
    for (const Asset& asset : project.assets) {
        if (platform::samePath(info.absoluteFilePath(), QFileInfo(asset.path).absoluteFilePath()))
            return std::nullopt;
    }
    return bytes;
}

bool saveSubtitleFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace tesk
