#include "editor/Export/SubtitleExport.h"

#include "export/SubtitleWriters.h"
#include "model/Project.h"
#include "platform/AtomicFile.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>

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
    // A link at the target counts as the file it reaches: a media file is never replaced.
    const QString targetKey = platform::fileKey(info.absoluteFilePath());
    for (const Asset& asset : project.assets) {
        if (platform::samePath(info.absoluteFilePath(), QFileInfo(asset.path).absoluteFilePath()))
            return std::nullopt;
        if (!targetKey.isEmpty() && targetKey == platform::fileKey(asset.path))
            return std::nullopt;
    }
    return bytes;
}

bool saveSubtitleFile(const QString& path, const QByteArray& bytes)
{
    return platform::writeFileAtomically(path, bytes);
}

} // namespace tesk
