#pragma once

#include <QString>

namespace tesk {

// The marker that makes a folder the program's own media cache.
inline constexpr char cacheMarkerName[] = ".owner";
inline constexpr char cacheMarkerContent[] = "TESK media cache";
inline constexpr char cacheFolderName[] = "TeskMediaCache";

// Checks a folder chosen as the parent of the media cache: creates its
// TeskMediaCache folder, adopts it only when it is empty or already marked, and
// writes the marker. On success `storedPath` is the absolute, cleaned parent.
bool adoptCacheFolder(const QString& text, QString* storedPath);

} // namespace tesk
