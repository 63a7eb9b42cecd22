#include "editor/EditorController.h"

#include "editor/Text/SubtitleImport.h"
#include "editor/Text/SubtitleOptions.h"
#include "platform/LocalFiles.h"

#include <QFileInfo>

namespace tesk {

bool EditorController::importSubtitles(const QUrl& path)
{
    if (!m_editing || m_busy || !path.isLocalFile())
        return false;
    // Outside input: only a regular file is opened, and a pipe or a device never blocks the read.
    const platform::FileRead read = platform::readRegularFile(path.toLocalFile(), kSubtitleFileCap);
    if (!read.ok())
        return false;
    QString message;
    const QList<TextClip> cues
        = parseSubtitleDocument(decodeSubtitleText(read.bytes), QFileInfo(path.toLocalFile()).suffix(), &message);
    if (cues.isEmpty()) {
        emit error(message);
        return false;
    }
    Project candidate = m_project;
    if (!placeSubtitleCues(candidate, cues) || !candidate.valid())
        return false;
    return commitTextProject(std::move(candidate));
}

QVariantMap EditorController::subtitleOptions() const
{
    return tesk::subtitleOptions(m_project.library);
}

bool EditorController::setSubtitleOption(const QString& key, const QVariant& value)
{
    if (m_busy || !m_editing)
        return false;
    const std::optional<QJsonValue> stored = subtitleOptionValue(key, value);
    if (!stored)
        return false;
    Project candidate = m_project;
    candidate.library = withSubtitleOption(candidate.library, key, *stored);
    return commitTextProject(std::move(candidate));
}

} // namespace tesk
