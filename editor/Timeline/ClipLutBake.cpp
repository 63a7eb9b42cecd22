/*
 * Supports baking a colour table into a clip's media with ffmpeg: it finds the media to start
 * from, builds the command line, reads progress and puts the result into the project. The library
 * entry links one bake to the next: applyLutBake stores the origin there and lutOrigin reads it
 * back, so a second bake starts from the first source again.
 */
#include "editor/Timeline/ClipLutBake.h"
#include "platform/FfmpegArgs.h"

#include <QJsonObject>
#include <algorithm>

namespace tesk {

namespace {

const QString kOriginalPath = QStringLiteral("lutOriginalPath");
const QString kOriginalAsset = QStringLiteral("lutOriginalAsset");
const QString kSourceAsset = QStringLiteral("sourceAsset");
// A bake reports done only when its result is in the project.
constexpr double kProgressCeiling = 0.99;

} // namespace

bool holdsCubeTable(const QByteArray& bytes)
{
    // Only looks for the size keyword anywhere in the bytes; the table's rows are not checked.
    return bytes.contains("LUT_3D_SIZE");
}

LutOrigin lutOrigin(const Project& project, const Asset& asset)
{
    const QJsonObject entry = project.library.value(asset.id).toObject();
    // The asset's own path and id are the defaults for missing keys, which covers an asset that
    // was never baked.
    return {entry.value(kOriginalPath).toString(asset.path), entry.value(kOriginalAsset).toString(asset.id)};
}

QStringList lutBakeArguments(
    const QString& input, const QString& cubeName, bool still, bool hasAudio, const QString& output)
{
    // ffmpeg applies options to the file named next, so this thread limit is for reading the
    // input; the one further down is for the encoder.
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-progress"),
        QStringLiteral("pipe:1"), QStringLiteral("-nostats"), QStringLiteral("-threads"), QStringLiteral("2")};
    arguments << platform::ffmpeg::input(input) << QStringLiteral("-vf")
              << QStringLiteral("lut3d=file='") + cubeName + QLatin1Char('\'');
    if (still) {
        arguments << QStringLiteral("-frames:v") << QStringLiteral("1");
    } else {
        arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                  << QStringLiteral("veryfast") << QStringLiteral("-threads") << QStringLiteral("2")
                  << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
        if (hasAudio)
            arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
        else
            arguments << QStringLiteral("-an");
    }
    arguments << output;
    return arguments;
}

std::optional<double> progressFraction(QByteArray& pending, const QByteArray& chunk, qint64 durationMs)
{
    static const QByteArray key = QByteArrayLiteral("out_time_us=");
    pending += chunk;
    std::optional<double> fraction;
    qsizetype from = 0;
    // Each complete line is consumed and a later time replaces an earlier one. If "out_time_us=15"
    // arrives first and "00000" with a newline next, the first call gives none and the second
    // 1500000 us, which is 0.25 of 6000 ms.
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', from)) {
        const QByteArray line = pending.mid(from, end - from).trimmed();
        from = end + 1;
        if (!line.startsWith(key))
            continue;
        bool number = false;
        const qint64 micros = line.mid(key.size()).toLongLong(&number);
        // "N/A" until the first frame is out.
        if (!number)
            continue;
        fraction = double(micros) / 1000.0 / double(std::max<qint64>(1, durationMs));
    }
    // Drops the lines read and keeps the unfinished rest for the next chunk.
    pending.remove(0, from);
    return fraction;
}

std::optional<double> lutBakeProgress(QByteArray& pending, const QByteArray& chunk, qint64 durationMs)
{
    const std::optional<double> fraction = progressFraction(pending, chunk, durationMs);
    if (!fraction)
        return std::nullopt;
    // A negative time counts as 0, and a time past the duration stops at the ceiling.
    return std::clamp(*fraction, 0.0, kProgressCeiling);
}

void applyLutBake(Project& project, const QString& clipId, const QString& replacedAssetId, Asset baked,
    const LutOrigin& origin, const QString& cubePath)
{
    baked.internalGenerated = true;
    project.assets.append(baked);
    for (Clip& clip : project.clips) {
        if (clip.id != clipId)
            continue;
        clip.assetId = baked.id;
        // A retimed clip plays its media through the speed map: that media is the baked one now.
        if (clip.timing.value(kSourceAsset).toString() == replacedAssetId)
            clip.timing.insert(kSourceAsset, baked.id);
    }
    // Works on a copy, so the replaced asset keeps its own entry and stays usable by other clips.
    QJsonObject entry = project.library.value(replacedAssetId).toObject();
    entry.insert(kOriginalPath, origin.path);
    entry.insert(kOriginalAsset, origin.assetId);
    entry.insert(QStringLiteral("lut"), cubePath);
    project.library.insert(baked.id, entry);
}

} // namespace tesk
