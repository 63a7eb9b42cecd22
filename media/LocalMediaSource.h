#pragma once

#include <QString>

class QMediaPlayer;

namespace tesk {

// The one way a local file reaches a QMediaPlayer. Qt 6.4's ffmpeg back end
// cannot open a file URL whose path holds non-ASCII characters, and every new
// project folder is named in Chinese, so the player is handed the opened file
// instead of its URL. Only what `platform::regularLocalFile` accepts is opened.
//
// The file is a child of the player and lives as long as it is the player's
// source: the next `openLocalMedia` or `closeLocalMedia` on the same player, or
// the player's deletion, releases it. Call on the player's thread.
struct LocalMediaOpen {
    bool opened = false;
    // Why nothing was opened: the file is missing or not a regular file, or the
    // system refused to open it (its own words).
    QString error;
};

LocalMediaOpen openLocalMedia(QMediaPlayer& player, const QString& path);
// Stops the player, clears its source and releases the file it held.
void closeLocalMedia(QMediaPlayer& player);

} // namespace tesk
