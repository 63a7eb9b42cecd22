#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tesk {

struct Project;

// The SRT document of the project's cues, to be saved at `target`; nothing when the save is
// refused: a target that is no local .srt file, a timeline without cues, or one of the
// project's media files.
std::optional<QByteArray> subtitleExportBytes(const Project& project, const QUrl& target);

// Saves `bytes` at `path` atomically, replacing a file there; false (and the old file kept)
// when it cannot be written whole.
bool saveSubtitleFile(const QString& path, const QByteArray& bytes);

} // namespace tesk
