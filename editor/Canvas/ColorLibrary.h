#pragma once

#include "model/Project.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The user's colour material: custom colours, the LUT library, the project's copies of grade LUTs,
// reference pictures and clip label colours, as plain rules over values and files.
namespace tesk::looks {

// The palette keeps at most this many colours.
inline constexpr int kMaxCustomColors = 128;
// Outside files are read whole only up to these sizes.
inline constexpr qint64 kCubeFileCap = qint64(32) << 20;
inline constexpr qint64 kReferencePictureCap = qint64(64) << 20;
// A reference picture is decoded to fit this box; a picture file whose header announces more
// pixels than the cap is refused before it is decoded.
inline constexpr int kReferenceBox = 1024;
inline constexpr qint64 kReferencePixelCap = qint64(16384) * 16384;

// The "#rrggbb" name of a colour text (hex forms with or without alpha, colour names); empty
// when the text names no colour.
QString colorName(const QString& text);

// The palette after adding `name` at its end (unless it is there or the palette is full) or,
// with `remove`, without every entry equal to it.
QStringList savedCustomColors(QStringList colors, const QString& name, bool remove);

// The lowercase hexadecimal SHA-256 digest of `bytes`.
QString contentDigest(const QByteArray& bytes);

// The stored LUT library: a JSON array text; anything else reads as none.
QJsonArray readLibraryLuts(const QByteArray& stored);
// One library entry: the LUT's content id, its name and its copy, and the grade it applies.
QJsonObject libraryLutEntry(const QString& id, const QString& name, const QString& path);
bool holdsLibraryLut(const QJsonArray& entries, const QString& id);
// The entries without any whose id is `id`.
QJsonArray withoutLibraryLut(QJsonArray entries, const QString& id);

// The project's copy of a picked LUT: "<projectFolder>/Media/LUT/<12 digest digits>-<fileName>".
QString projectLutPath(const QString& projectFolder, const QByteArray& bytes, const QString& fileName);

// Writes `bytes` as the file `target` inside `folder` (made when missing) unless a regular file
// is there already, which is kept as it is. False when the folder, its parent or the target is a
// link, when something else than a file is at the target, or when the write fails.
bool placeCopy(const QString& folder, const QString& target, const QByteArray& bytes);

// A reference picture from a file of outside input: read under the cap, its orientation applied
// and decoded to fit `kReferenceBox` square (a small picture is enlarged). Null when the file is
// unreadable, too large or no picture.
QImage readReferencePicture(const QString& path);

// The clip whose frame under `playhead` is the reference in the project as the monitor shows it:
// the clip there, or, when that is an adjustment layer, the enabled, visible non-adjustment clip
// of the highest lane covering the playhead; -1 when there is none.
int referenceSourceClip(const Project& shown, qint64 playhead);
// The media time of the frame `source` (starting at `clipStart`) shows at `playhead`: reversed,
// still and retimed clips accounted for, held inside the media's last frame.
qint64 referenceFrameTime(const Clip& source, qint64 clipStart, qint64 playhead, const Asset& asset);
// ffmpeg's arguments for that one frame of the local file `input`, fitted into 512 x 512, as PNG
// on standard output; only the file protocol may be opened.
QStringList referenceFrameArguments(const QString& input, qint64 timeMs);

// The project's table of clip label colours (clip id to "#rrggbb").
QJsonObject labelColors(const Project& project);
// Whether `id` names a clip, audio clip or text clip whose track or lane is not locked.
bool labelTargetFree(const Project& project, const QString& id);
// The table with `id` given the colour `name`, or without its entry when `name` is empty.
QJsonObject labelled(QJsonObject table, const QString& id, const QString& name);
void setLabelColors(Project& project, const QJsonObject& table);

} // namespace tesk::looks
