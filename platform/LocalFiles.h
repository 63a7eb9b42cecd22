#pragma once

#include <QString>

namespace tesk::platform {

// Paths from project files, sidecars and services are outside input: only an existing regular
// local file may reach an image reader, a media player or ffmpeg. Answers the file's absolute
// path, or an empty string for anything else (missing, a folder, a device, a URL).
QString regularLocalFile(const QString& path);

} // namespace tesk::platform
