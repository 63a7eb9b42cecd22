#pragma once

#include "model/Project.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesk {

// The largest .cube file a clip bake reads: 64 MiB.
inline constexpr qint64 kLutFileCap = 67108864;

// Whether the bytes of a .cube file describe a 3D table.
bool holdsCubeTable(const QByteArray& bytes);

// The media a bake starts from: the first source of an asset that earlier bakes made, so that
// looks never stack; else the asset itself.
struct LutOrigin {
    QString path;
    QString assetId;
};
LutOrigin lutOrigin(const Project& project, const Asset& asset);

// The ffmpeg arguments that bake the table `cubeName` (a plain file name in ffmpeg's working
// folder) into `input` (absolute, a regular file): one PNG frame for a still, else H.264 with
// the sound as AAC when there is sound. Progress lines go to standard output.
QStringList lutBakeArguments(
    const QString& input, const QString& cubeName, bool still, bool hasAudio, const QString& output);

// Reads one chunk of ffmpeg's "-progress" output; `pending` carries the unfinished last line
// from chunk to chunk. The latest "out_time_us" of the chunk as a share of `durationMs` (at
// least 1), not bounded; none when the chunk reports no time.
std::optional<double> progressFraction(QByteArray& pending, const QByteArray& chunk, qint64 durationMs);

// Reads one chunk of a bake's progress output; `pending` carries the unfinished last line from
// chunk to chunk. The fraction of the latest time the chunk reports, below 1 until the bake
// completes; none when it reports no time.
std::optional<double> lutBakeProgress(QByteArray& pending, const QByteArray& chunk, qint64 durationMs);

// Points every main clip `clipId` at the baked asset `baked` (appended as generated media),
// its retimed media too where it named the replaced asset; the baked asset's library entry is
// the replaced one's, remembering the origin and the table `cubePath`.
void applyLutBake(Project& project, const QString& clipId, const QString& replacedAssetId, Asset baked,
    const LutOrigin& origin, const QString& cubePath);

} // namespace tesk
