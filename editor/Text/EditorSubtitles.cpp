/*
 * Brings the cues of a local subtitle file into the project, and reads and changes the subtitle
 * options kept in the project's library. An import reads, decodes, parses, places and validates in
 * that order, working on a copy, so a step that fails leaves the open project as it was.
 */
#include "editor/EditorController.h"

#include "editor/Text/SubtitleImport.h"
#include "editor/Text/SubtitleOptions.h"
#include "model/ProjectValidAfter.h"
#include "platform/LocalFiles.h"

#include <QFileInfo>

namespace tesk {

bool EditorController::importSubtitles(const QUrl& path)
{
    if (!m_doc.editing || m_doc.busy || !path.isLocalFile())
        return false;
    // Outside input: only a regular file is opened, and a pipe or a device never blocks the read.
    const platform::FileRead read = platform::readRegularFile(path.toLocalFile(), kSubtitleFileCap);
    if (!read.ok()) {
        emit error(read.error == platform::FileReadError::TooLarge
                ? QStringLiteral("字幕文件超过 8 MB，无法导入")
                : QStringLiteral("无法读取字幕文件，请选择一个 SRT、LRC 或 ASS 文件"));
        return false;
    }
    const std::optional<QString> text = decodeSubtitleText(read.bytes);
    if (!text) {
        emit error(QStringLiteral("字幕文件的文字编码无法识别，请另存为 UTF-8 后重试"));
        return false;
    }
    // The parser fills message with its reason, which is shown when no cue comes out.
    QString message;
    const QList<TextClip> cues = parseSubtitleDocument(*text, QFileInfo(path.toLocalFile()).suffix(), &message);
    if (cues.isEmpty()) {
        emit error(message);
        return false;
    }
    Project candidate = m_doc.project;
    if (!placeSubtitleCues(candidate, cues))
        return false;
    // The count is looked at only after validation has refused the candidate, to tell whether too
    // many texts were the cause.
    if (!validAfter(candidate, m_doc.project)) {
        if (candidate.texts.size() > kMaxSubtitleCues)
            emit error(QStringLiteral("工程的文字片段将超过 4096 个，无法导入这些字幕"));
        return false;
    }
    return commit(
        std::move(candidate), QStringLiteral("字幕已导入"), EditCommit().refreshing(EditCommit::Refresh::Nothing));
}

QVariantMap EditorController::subtitleOptions() const
{
    return tesk::subtitleOptions(m_doc.project.library);
}

// A key or value that subtitleOptionValue does not accept is refused before the project is copied.
// Setting an option to what it already is also returns false, because commitTextProject commits no
// unchanged project.
bool EditorController::setSubtitleOption(const QString& key, const QVariant& value)
{
    if (m_doc.busy || !m_doc.editing)
        return false;
    const std::optional<QJsonValue> stored = subtitleOptionValue(key, value);
    if (!stored)
        return false;
    Project candidate = m_doc.project;
    candidate.library = withSubtitleOption(candidate.library, key, *stored);
    return commitTextProject(std::move(candidate));
}

} // namespace tesk
