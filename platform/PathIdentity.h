#pragma once

#include <QString>

namespace tesk::platform {

// How this platform's file system compares names: Windows ignores letter case,
// Linux does not. Every comparison of two file paths goes through here.
Qt::CaseSensitivity pathCaseSensitivity();

// True when the two paths name the same file on this platform. Both paths are
// compared after cleaning; neither is resolved against the disk.
bool samePath(const QString& a, const QString& b);

// A key for hashing paths so that paths equal under samePath get equal keys.
QString pathKey(const QString& path);

// The key of the file a path names on disk, with links and ".." resolved, so two
// paths that reach one file get one key; empty when no file is there.
QString fileKey(const QString& path);

// True when a file name (one path component, suffix included) is short enough for this
// platform's file systems: 255 bytes of UTF-8 on Linux, 255 UTF-16 units on Windows.
bool fileNameFits(const QString& name);

// `path` when it is a folder, else its nearest parent that is one (the root at last).
QString nearestExistingFolder(const QString& path);

// fileNameFits for a name in `folder`, measured against the longest name that folder's file
// system takes (on Linux in bytes of the name's UTF-8, NAME_MAX of the file system, asked of
// the folder or its nearest existing parent).
bool fileNameFitsIn(const QString& folder, const QString& name);

// `stem` cut at its end (never inside a character) until `stem + tail` fits as a file name; at
// least its first character is kept.
QString stemThatFits(QString stem, const QString& tail);

} // namespace tesk::platform
