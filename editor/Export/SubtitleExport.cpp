/*
 * Settles whether a subtitle export may go ahead and produces its bytes, leaving the write to a
 * separate call, so a refusal comes before the target is touched.
 */
#include "editor/Export/SubtitleExport.h"

#include "export/SubtitleWriters.h"
#include "model/Project.h"
#include "platform/AtomicFile.h"
#include "platform/PathIdentity.h"

#include <QFileInfo>

namespace tesk {

SubtitleExportPlan subtitleExportBytes(const Project& project, const QUrl& target)
{
    if (!target.isLocalFile())
        return {};
    const QFileInfo info(target.toLocalFile());
    if (info.suffix().compare(QLatin1String("srt"), Qt::CaseInsensitive) != 0)
        return {};
    if (subtitleCues(project).isEmpty())
        return {};
    // A link at the target counts as the file it reaches: a media file is never replaced.
    const QString targetKey = platform::fileKey(info.absoluteFilePath());
    // Comparing paths alone would miss a second name for the same file, which the key catches. An
    // empty key must not count, or two files without a key would pass for the same one.
    for (const Asset& asset : project.assets) {
        if (platform::samePath(info.absoluteFilePath(), QFileInfo(asset.path).absoluteFilePath())
            || (!targetKey.isEmpty() && targetKey == platform::fileKey(asset.path)))
            return {std::nullopt, QStringLiteral("导出文件不能覆盖原素材。")};
    }
    return {srtSubtitles(project).toUtf8(), {}};
}

bool saveSubtitleFile(const QString& path, const QByteArray& bytes)
{
    return platform::writeFileAtomically(path, bytes);
}

} // namespace tesk
