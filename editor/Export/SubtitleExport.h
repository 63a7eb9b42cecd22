#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tesk {

struct Project;

// The SRT document of the project's cues to be saved at `target`, or why not.
struct SubtitleExportPlan {
    // Nothing when the save is refused.
    std::optional<QByteArray> bytes;
    // What the user is told of a refusal, in source form: a target that is one of the project's
    // media files (also through a link) is named; a target that is no local .srt file or a
    // timeline without cues is refused without a word, as the dialog never offers those.
    QString refusal;
};

SubtitleExportPlan subtitleExportBytes(const Project& project, const QUrl& target);

// Saves `bytes` at `path` atomically, replacing a file there; false (and the old file kept)
// when it cannot be written whole.
bool saveSubtitleFile(const QString& path, const QByteArray& bytes);

} // namespace tesk
