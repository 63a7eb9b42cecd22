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

// The media cache root: TeskMediaCache inside the stored cacheDirectory, as an
// absolute path. Reads the settings store on every call; creates nothing.
QString cacheRootPath();

// Creates the cache root and, when it holds no file yet, marks it as ours.
// A marker that cannot be written is left for a later writer.
void prepareCacheRoot(const QString& root);

} // namespace tesk
