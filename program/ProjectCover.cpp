/*
 * Draws the small picture that stands for a project in a list. projectCover loads the project,
 * lets coverTime choose the moment, then paints the clips that cover that moment, lower lanes
 * first, and the texts over them. Frames come from coverFrame, which decodes stills in this
 * process and runs ffmpeg for video, blocking the calling thread meanwhile. A project that does
 * not load or has nothing visible gets the placeholder instead, while a single frame that cannot
 * be read is just left out.
 */
#include "program/ProjectCover.h"

#include "model/LayerLook.h"
#include "model/ProjectFile.h"
#include "model/settings/KeyframeTracks.h"
#include "model/settings/Keyframes.h"
#include "model/settings/Speed.h"
#include "platform/FfmpegArgs.h"
#include "platform/FfmpegLocator.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"
#include "render/RenderCaches.h"
#include "render/TextRenderer.h"
#include "render/VisualEffects.h"

#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <algorithm>

namespace tesk {

namespace {

constexpr int kRenderDepth = 8;
constexpr int kFrameTimeoutMs = 12000;
constexpr int kKillTimeoutMs = 1000;
// The scale filter in videoFrame spells out the same 768 x 432, so change both together.
const QSize kFrameBox(768, 432);

using platform::regularLocalFile;

QImage stillFrame(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size usually comes from the file's header, so a large photo can be reduced while it is
    // decoded: 4000 x 3000 becomes 576 x 432. If the format cannot tell its size, the picture is
    // read unscaled.
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size.scaled(kFrameBox, Qt::KeepAspectRatio));
    return reader.read();
}

QImage videoFrame(const QString& path, qint64 mediaMs)
{
    QProcess ffmpeg;
    platform::endWithEditor(ffmpeg);
    ffmpeg.setProcessChannelMode(QProcess::SeparateChannels);
    // With the null device as input, ffmpeg cannot wait for keys or take input meant for the
    // editor.
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    // Only local files may be opened, whatever the file's name or content asks for.
    ffmpeg.start(platform::ffmpegExecutable(),
        QStringList{QStringLiteral("-v"), QStringLiteral("error")} + platform::ffmpeg::input(path, {mediaMs, -1})
            + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                QStringLiteral("scale=768:432:force_original_aspect_ratio=decrease"), QStringLiteral("-f"),
                QStringLiteral("image2pipe"), QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("pipe:1")});
    if (!ffmpeg.waitForStarted(kFrameTimeoutMs))
        return {};
    // Start and run each have their own time limit. While waiting, QProcess collects the output,
    // so a large PNG cannot block ffmpeg on a full pipe.
    if (!ffmpeg.waitForFinished(kFrameTimeoutMs) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        // Does nothing to a process that has already ended; after a timeout the short wait lets
        // the killed one be cleaned up before the QProcess is destroyed.
        ffmpeg.kill();
        ffmpeg.waitForFinished(kKillTimeoutMs);
        return {};
    }
    return QImage::fromData(ffmpeg.readAllStandardOutput(), "PNG");
}

} // namespace

QString coverPathFromId(const QString& id)
{
    // URL-safe base64 contains no slash, so the first one ends the path. The stamp after it is not
    // read.
    const QByteArray encoded = id.section(QLatin1Char('/'), 0, 0).toLatin1();
    return QString::fromUtf8(QByteArray::fromBase64(encoded, QByteArray::Base64UrlEncoding));
}

std::optional<qint64> coverTime(const Project& project)
{
    std::optional<qint64> earliest;
    // Clips and texts compete alike: clips at 5000 and 2000 and a text at 3000 give 2000. With no
    // candidate the result stays empty.
    auto consider = [&earliest](qint64 time) {
        if (!earliest || time < *earliest)
            earliest = time;
    };
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        if (!clip.enabled || !project.track(false, clip.lane).visible || clip.adjustmentLayer())
            continue;
        const Asset* asset = project.asset(clip.assetId);
        if (!asset || !QFileInfo::exists(asset->path))
            continue;
        consider(project.startOf(i));
    }
    for (const TextClip& text : project.texts) {
        if (text.enabled && project.textLaneVisible(text.lane))
            consider(text.startMs);
    }
    return earliest;
}

QImage coverFrame(const Asset& asset, qint64 mediaMs)
{
    const QString path = regularLocalFile(asset.path);
    if (path.isEmpty())
        return {};
    return asset.stillImage ? stillFrame(path) : videoFrame(path, mediaMs);
}

QImage projectCover(const QString& path)
{
    Project loaded;
    if (!loadProject(path, loaded))
        return coverPlaceholder();
    const Project project = loaded.rendered(kRenderDepth);
    const std::optional<qint64> time = coverTime(project);
    if (!time)
        return coverPlaceholder();
    const qint64 t = *time;

    QImage cover(kCoverWidth, kCoverHeight, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::black);
    // At least 1 each way, so that the scale below never divides by zero.
    const QSizeF canvas(qMax(1, project.canvasWidth), qMax(1, project.canvasHeight));
    QPainter painter(&cover);
    RenderCaches caches;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // From here on everything is painted in canvas units: a 1920 x 1080 canvas is scaled by 0.2
    // both ways.
    painter.scale(kCoverWidth / canvas.width(), kCoverHeight / canvas.height());

    QList<int> order;
    for (int i = 0; i < project.clips.size(); ++i)
        order.append(i);
    // Indices are sorted rather than clips, because startOf needs the clip's place in the project.
    // The stable sort keeps project order within a lane.
    std::stable_sort(order.begin(), order.end(),
        [&project](int a, int b) { return project.clips.at(a).lane < project.clips.at(b).lane; });
    for (int index : order) {
        const Clip& clip = project.clips.at(index);
        const Asset* asset = project.asset(clip.assetId);
        if (!asset || !clip.enabled || !project.track(false, clip.lane).visible)
            continue;
        const qint64 start = project.startOf(index);
        // The end is exclusive: a clip at 2000 with length 1000 covers 2000 to 2999, so of two
        // adjoining clips only one is drawn.
        if (t < start || t >= start + clip.length())
            continue;
        // Forwards, with start 2000, inMs 500 and t 2300, this gives 800. Reversed, with outMs
        // 4000 and t at the start, it gives 3999, the last millisecond before the out point.
        const qint64 source = clip.reversed ? clip.outMs + start - t - 1 : t + clip.inMs - start;
        const qint64 media = liveSpeed(clip.timing) ? qint64(speedMediaTime(clip.timing, source)) : source;
        const QImage frame = coverFrame(*asset, media);
        if (frame.isNull())
            continue;
        LayerLook look = layerLook(clip.transform);
        if (evaluatedPerFrame(clip.transform.visual)) {
            ClipTransform moved = clip.transform;
            // Keyframes are looked up at `source`, the time before the speed mapping, while the
            // frame is fetched at `media`. The project is const, so the transform is changed in a
            // copy.
            lookKeyframes(clip.transform.visual).apply(look, moved, source, canvas.width(), canvas.height());
        }
        paintVisualLayer(
            &painter, frame, look, canvas.toSize(), QSize(asset->width, asset->height), nullptr, caches, false);
    }

    QList<TextClip> texts = project.texts;
    // The opposite order to the clips: the lowest text lane is painted last and so lies on top.
    std::stable_sort(texts.begin(), texts.end(), [](const TextClip& a, const TextClip& b) { return a.lane > b.lane; });
    for (const TextClip& text : texts) {
        if (!text.enabled || !project.textLaneVisible(text.lane))
            continue;
        if (t < text.startMs || t >= text.startMs + text.durationMs)
            continue;
        // The renderer gets the time since the text's own start, not the project time.
        paintTextLayer(painter, text, t - text.startMs, canvas.toSize());
    }
    painter.end();
    return cover;
}

QImage coverPlaceholder()
{
    // Same size and format as a real cover, so either can be shown in the same place.
    QImage image(kCoverWidth, kCoverHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(QStringLiteral("#252e3a")));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(64);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#8faac8")));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("T"));
    painter.end();
    return image;
}

} // namespace tesk
