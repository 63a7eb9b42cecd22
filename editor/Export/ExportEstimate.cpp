/*
 * Predicts the size and working time of an export and words the refusal when the disk has no room
 * for it. exportEstimate sums bytes and work over the requested outputs, and exportSpaceRefusal
 * passes that sum to the free space check and then to exportSpaceText. exportOutputName is
 * independent of the estimate and only cleans a name.
 */
#include "editor/Export/ExportEstimate.h"

#include "model/Project.h"
#include "platform/LocalFiles.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tesk {

QVariantMap exportEstimate(const Project& project, const ExportRequest& request)
{
    const qint64 length = project.length();
    const double seconds = double(length) / 1000.0;
    const double width = project.canvasWidth;
    const double height = project.canvasHeight;
    double bytes = 0;
    double work = 0;

    for (const ExportOutput& output : request.outputs) {
        switch (output.kind) {
        case ExportKind::Video: {
            const VideoEncoding& video = request.video;
            const double h = video.height > 0 ? video.height : height;
            const double rate = video.frameRate.value_or(project.canvasFrameRate);
            // The width follows the output height to keep the canvas shape: 1920x1080 exported at
            // 720 counts 1280 x 720 pixels. The max keeps a canvas height of 0 from dividing by
            // zero.
            const double pixels = (width * h / std::max(height, 1.0)) * h;
            // Without a set bitrate the picture gets 0.1 bit per pixel, at least 1000 kbit/s;
            // 1920x1080 at 30 frames gives about 6221.
            const double picture
                = video.videoBitrate > 0 ? video.videoBitrate : std::max(pixels * rate * 0.1 / 1000.0, 1000.0);
            // One kbit/s is 125 bytes a second, so 8000 for picture and 192 for audio over 10
            // seconds give 10,240,000 bytes.
            bytes += (video.audioBitrate + picture) * 125 * seconds;
            // 1920x1080 at 60 frames costs one second of work per second of video; a minute at 30
            // frames costs 30, or 60 as HEVC.
            double share = pixels * rate * seconds / (1920.0 * 1080.0 * 60.0);
            if (video.codec == VideoCodec::Hevc)
                share *= 2;
            work += share;
            break;
        }
        case ExportKind::Audio:
            if (output.format == QLatin1String("wav"))
                bytes += 4 * double(request.audio.rate) * seconds;
            else if (output.format == QLatin1String("flac"))
                bytes += 2.5 * double(request.audio.rate) * seconds;
            else
                bytes += double(request.audio.bitrate) * 125 * seconds;
            work += 0.04 * seconds;
            break;
        case ExportKind::Gif: {
            const double g = request.gif.height > 0 ? request.gif.height : height;
            const double fps = request.gif.frameRate.value_or(0);
            const double pixels = g * g * width / std::max(height, 1.0);
            bytes += fps * pixels * 0.35 * seconds;
            work += pixels * fps * seconds / (640.0 * 480.0 * 30.0);
            break;
        }
        case ExportKind::Subtitle:
            // Size is counted in UTF-8 bytes, not characters: ten common Chinese characters take
            // 30 bytes, plus the flat 60.
            for (const TextClip& text : project.texts)
                bytes += double(text.text.toUtf8().size() + 60);
            work += 0.1;
            break;
        }
    }
    // Adds two percent to the size and rounds work up, so 0.1 is shown as 1 second.
    return {{QStringLiteral("durationMs"), length}, {QStringLiteral("bytes"), qint64(bytes * 1.02)},
        {QStringLiteral("seconds"), int(std::ceil(work))}};
}

QString exportSpaceRefusal(const Project& project, const QVariantMap& settings, const QString& folder)
{
    const double bytes = exportEstimate(project, exportRequestOf(settings)).value(QStringLiteral("bytes")).toDouble();
    if (platform::roomFor(folder, bytes))
        return {};
    return exportSpaceText(bytes);
}

QString exportSpaceText(double bytes)
{
    // Below a gigabyte in megabytes, at least one: a small output on a full disk never "needs 0.0 GB".
    if (bytes < 1e9)
        return QStringLiteral("磁盘空间不足：导出约需 %1 MB，请清理目标磁盘或缩短时间线。")
            .arg(std::max(1.0, std::ceil(bytes / 1e6)), 0, 'f', 0);
    return QStringLiteral("磁盘空间不足：导出约需 %1 GB，请清理目标磁盘或缩短时间线。")
        .arg(bytes / 1e9, 0, 'f', bytes < 1e11 ? 1 : 0);
}

QString exportOutputName(const QString& projectName)
{
    static const QRegularExpression unsafe(QStringLiteral("[<>:\"/\\\\|?*\\x{0000}-\\x{001F}]"));
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(?:\\..*)?$"), QRegularExpression::CaseInsensitiveOption);
    QString name = projectName.trimmed();
    name.replace(unsafe, QStringLiteral("_"));
    // A loop, because removing one character can uncover the next: "a. ." ends as "a", and "..."
    // ends empty and takes the fallback name below.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("TESK");
    // Windows reserves these device names even with an extension, so "con.txt" becomes "_con.txt".
    if (reserved.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    return name;
}

} // namespace tesk
