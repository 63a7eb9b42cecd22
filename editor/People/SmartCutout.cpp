/*
 * Turns a stroke drawn on a clip into one that carries its own mask. `smartStart` copies the clip,
 * the media time and the request out of the project; `run` then reads one frame and `identify`
 * makes a mask for each smart stroke that lacks one, from the portrait matte where the stroke
 * begins on a person and otherwise by `identifyObject`. That long middle part works on the copies
 * alone and polls `cancelled`. `applySelection` comes last and finds the clip and mask again by
 * id, as the project may have changed meanwhile.
 */
#include "editor/People/SmartCutout.h"

#include "editor/Canvas/MaskScope.h"
#include "model/settings/Speed.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"
#include "render/BeautyEffects.h"
#include "render/CutoutStrokes.h"
#include "render/ObjectSelection.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QQueue>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace tesk::smartcutout {

namespace {

constexpr int kStartTimeoutMs = 3000;
constexpr int kEndTimeoutMs = 1000;
// Bounds how long a cancel can go unnoticed while a process runs.
constexpr int kWaitSliceMs = 80;
// Measured on the PNG bytes before base64, which adds a third: a mask of exactly 3145728 bytes is
// stored as 4194304 characters.
constexpr qint64 kMaxMaskBytes = 3145728;
constexpr int kPreviewSide = 512;
// The seed pixel must reach this level, while the region then spreads down to the lower floor, so
// soft edges are taken but a faint start is not. From a seed of 170, a neighbour of 90 is taken
// and one of 70 is not.
constexpr int kOnPerson = 160;
constexpr int kRegionFloor = 80;
constexpr int kCancelPoll = 1024;

int roundAway(double value)
{
    return int(std::lround(value));
}

// Waits for `process` in short slices; false when cancelled (the process is then killed).
bool waitPolling(QProcess& process, const Cancelled& cancelled)
{
    // A slice that times out is no failure; the state decides whether to go on. True means only
    // that the process ended, so callers judge the exit code or the output themselves.
    while (process.state() != QProcess::NotRunning) {
        if (cancelled()) {
            process.kill();
            process.waitForFinished(kEndTimeoutMs);
            return false;
        }
        process.waitForFinished(kWaitSliceMs);
    }
    return true;
}

QByteArray png(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// One byte per pixel, the values of a grey or alpha picture as alpha.
QImage alphaLevels(const QImage& picture)
{
    if (picture.format() != QImage::Format_Grayscale8)
        return picture.convertToFormat(QImage::Format_Alpha8);
    QImage alpha(picture.size(), QImage::Format_Alpha8);
    // Copied row by row, since QImage pads its rows to four bytes and only `width` of them are
    // pixels.
    for (int y = 0; y < picture.height(); ++y)
        std::copy_n(picture.constScanLine(y), picture.width(), alpha.scanLine(y));
    return alpha;
}

// The mask as white at its coverage, premultiplied.
QImage whiteAtCoverage(const QImage& mask)
{
    const QImage alpha = alphaLevels(mask);
    QImage picture(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* source = alpha.constScanLine(y);
        auto* target = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Premultiplied white has its colour equal to its alpha: coverage 128 becomes (128, 128,
        // 128, 128), which is white at about half strength.
        for (int x = 0; x < alpha.width(); ++x)
            target[x] = qRgba(source[x], source[x], source[x], source[x]);
    }
    return picture;
}

// Stores the mask into `stroke`; false when it does not fit.
bool storeMask(QJsonObject& stroke, const QImage& mask)
{
    const QImage picture = whiteAtCoverage(mask);
    const QByteArray full = png(picture);
    if (full.isEmpty() || full.size() > kMaxMaskBytes)
        return false;
    // A picture that already fits is its own preview.
    const QImage preview = picture.width() <= kPreviewSide && picture.height() <= kPreviewSide
        ? picture
        : picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Both entries are written only after the size check, so a refused stroke stays as it was.
    stroke.insert(QStringLiteral("mask"), QString::fromLatin1(full.toBase64()));
    stroke.insert(QStringLiteral("previewMask"), QString::fromLatin1(png(preview).toBase64()));
    return true;
}

// Runs the one-shot analysis of `frame` into `folder`; false when it cannot or fails.
bool analyseFrame(const Analysis& analysis, const QString& folder, const QImage& frame, const Cancelled& cancelled)
{
    // A manifest marks an analysis that can be reused. The folder's name depends on the file, its
    // modification time and the moment, so a hit belongs to this same picture.
    if (QFileInfo(folder + QStringLiteral("/manifest.json")).isFile())
        return true;
    const QString frames = analysis.root + QStringLiteral("/data/frames");
    // The analysis writes only into its own folder under the service's data, never through a link.
    for (const QString& path : {analysis.root + QStringLiteral("/data"), frames, folder}) {
        // Checked at each level, because a link higher up would redirect everything below it. A
        // level that does not exist yet passes and is made by `mkpath`.
        if (QFileInfo(path).isSymLink())
            return false;
    }
    if (!QDir().mkpath(folder) || !frame.save(folder + QStringLiteral("/input.png"), "PNG"))
        return false;
    QProcess process;
    // With no pipes there is nothing to drain, so the analysis cannot stall on a full output
    // buffer while this thread only waits.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    platform::endWithEditor(process);
    process.start(analysis.interpreter,
        {QStringLiteral("-X"), QStringLiteral("utf8"), analysis.root + QStringLiteral("/analyze.py"),
            QStringLiteral("--source"), folder + QStringLiteral("/input.png"), QStringLiteral("--output"), folder,
            QStringLiteral("--still"), QStringLiteral("--fine")},
        QIODevice::ReadWrite);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        process.kill();
        process.waitForFinished(kEndTimeoutMs);
        return false;
    }
    if (!waitPolling(process, cancelled))
        return false;
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The mask of one stroke; null when none could be made.
QImage strokeMask(const QImage& frame, const QJsonObject& stroke, const SmartStart& start, const Analysis& analysis,
    const Cancelled& cancelled)
{
    const QJsonArray seeds = stroke.value(QLatin1String("points")).toArray();
    if (seeds.isEmpty())
        return {};
    const QJsonObject& visual = start.clip.transform.visual;
    // The clip's time is mapped to the time line of the stored analysis, which need not be that of
    // the file `grabFrame` reads.
    const qint64 visionTime = speedMediaTime(visual.value(QLatin1String("sourceTimeMap")).toObject(), start.time);
    const QString visionData = visual.value(QLatin1String("visionData")).toString();
    VisionFrame record;
    QImage portrait;
    VisionCaches vision;
    if (!visionData.isEmpty()) {
        record = visionRecord(visionData, visionTime, vision);
        portrait = visionPortraitAlpha(visionData, visionTime, vision);
    }
    // A matte that covers nearly everything does not single out a person. It is dropped here so
    // that the one-shot analysis below gets its turn.
    if (!portrait.isNull() && almostAllForeground(portrait))
        portrait = QImage();
    if (portrait.isNull() && !analysis.root.isEmpty() && QFileInfo(analysis.interpreter).isFile()) {
        const QString folder = oneShotFolder(analysis.root, start.assetPath, visionTime);
        if (analyseFrame(analysis, folder, frame, cancelled)) {
            // The one-shot folder describes a single still, so its record and matte are read at
            // time 0.
            record = visionRecord(folder, 0, vision);
            portrait = visionPortraitAlpha(folder, 0, vision);
        }
    }
    if (cancelled())
        return {};
    QImage mask;
    if (!portrait.isNull())
        mask = portraitRegion(portrait, record, frame.size(), seeds.first().toArray(), cancelled);
    // Null also comes back from a cancelled `portraitRegion`, hence the second check before the
    // object search begins.
    if (mask.isNull() && !cancelled())
        mask
            = identifyObject(frame, readStrokePoints(seeds), stroke.value(QLatin1String("size")).toDouble(), cancelled);
    return mask;
}

} // namespace

std::optional<SmartStart> smartStart(const Project& project, int index, qint64 playhead, const QJsonObject& request)
{
    if (index < 0 || index >= project.clips.size())
        return std::nullopt;
    const Clip& clip = project.clips.at(index);
    const Asset* asset = project.asset(clip.assetId);
    if (!asset || asset->audioOnly || project.virtualAsset(asset->id))
        return std::nullopt;
    const qint64 start = project.startOf(index);
    // The clip covers its start but not its end: a playhead on the cut belongs to the next clip.
    if (playhead < start || playhead >= start + (clip.outMs - clip.inMs))
        return std::nullopt;
    SmartStart smart;
    smart.clip = clip;
    smart.assetPath = asset->path;
    smart.still = asset->stillImage;
    // The extra 1 keeps reversed time inside the clip. With in 1000, out 5000 and the clip
    // starting at 2000, playhead 2000 gives 4999 and the last one, 5999, gives 1000; played
    // forward they give 1000 and 4999.
    smart.time = clip.reversed ? clip.outMs + start - playhead - 1 : clip.inMs + playhead - start;
    smart.request = request;
    return smart;
}

QStringList grabArguments(const QString& path, qint64 mediaMs, const QString& output)
{
    // ffmpeg applies an option to the file that follows it, so `-threads 1` is given twice: once
    // for decoding the input, once for encoding the output.
    return QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
               QStringLiteral("-threads"), QStringLiteral("1")}
    + platform::ffmpeg::input(path, {mediaMs, -1})
        + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-an"),
            QStringLiteral("-threads"), QStringLiteral("1"), output};
}

QImage grabFrame(const QString& program, const SmartStart& start, const Cancelled& cancelled, QString& error)
{
    const QString path = platform::regularLocalFile(start.assetPath);
    QImage frame;
    if (start.still) {
        if (!path.isEmpty()) {
            QImageReader reader(path);
            // Applies the orientation stored in the photo, so the stroke's relative points fall on
            // the picture as it is seen upright.
            reader.setAutoTransform(true);
            frame = reader.read();
        }
    } else if (!path.isEmpty()) {
        const QJsonObject& timing = start.clip.timing;
        const qint64 media = liveSpeed(timing) ? speedMediaTime(timing, start.time) : start.time;
        // Removed with its contents when this block is left; the frame has been read into memory
        // by then.
        const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tesk-smart-cutout-XXXXXX"));
        if (!folder.isValid()) {
            error = QStringLiteral("当前画面读取失败");
            return {};
        }
        const QString output = folder.filePath(QStringLiteral("source.png"));
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        platform::endWithEditor(process);
        process.start(program, grabArguments(path, media, output), QIODevice::ReadWrite);
        if (program.isEmpty() || !process.waitForStarted(kStartTimeoutMs)) {
            process.kill();
            process.waitForFinished(kEndTimeoutMs);
            error = QStringLiteral("无法读取当前画面");
            return {};
        }
        // A cancel returns without setting `error`, so it is not reported as a failed read.
        if (!waitPolling(process, cancelled))
            return {};
        QImageReader reader(output);
        reader.setDecideFormatFromContent(true);
        frame = reader.read();
    }
    // One message covers a path that is not a regular local file, a still that cannot be decoded
    // and an ffmpeg run that left no usable picture; the exit code is not consulted.
    if (frame.isNull())
        error = QStringLiteral("当前画面读取失败");
    return frame;
}

bool almostAllForeground(const QImage& portrait)
{
    const QImage levels = alphaLevels(portrait);
    qint64 samples = 0;
    qint64 high = 0;
    for (int y = 0; y < levels.height(); y += 8) {
        const uchar* row = levels.constScanLine(y);
        for (int x = 0; x < levels.width(); x += 8) {
            ++samples;
            high += row[x] > 240 ? 1 : 0;
        }
    }
    // Reads every eighth pixel of every eighth row and asks for strictly more than 97 percent
    // above 240. A 64 by 64 matte gives 64 samples, of which 63 are enough and 62 are not. An
    // empty picture has no samples and answers false.
    return samples > 0 && high * 100 > samples * 97;
}

QImage portraitRegion(
    const QImage& portrait, const VisionFrame& record, QSize frame, const QJsonArray& seed, const Cancelled& cancelled)
{
    if (portrait.isNull() || frame.isEmpty() || seed.size() < 2)
        return {};
    // With neither a face nor a body on record the matte is left unused, and the caller goes on to
    // the object search.
    if (record.faces.isEmpty() && record.bodies.isEmpty())
        return {};
    QImage matte = alphaLevels(portrait);
    // Stretched to the frame so that one pixel position addresses both the matte and the region.
    // Smooth scaling may return another format, so the levels are taken again.
    if (matte.size() != frame)
        matte = alphaLevels(matte.scaled(frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const int width = frame.width();
    const int height = frame.height();
    // Seeds are fractions of the frame, and 1.0 would fall just outside: at width 1920 it rounds
    // to 1920 and is clamped to 1919.
    const QPoint p(std::clamp(roundAway(seed.at(0).toDouble() * width), 0, width - 1),
        std::clamp(roundAway(seed.at(1).toDouble() * height), 0, height - 1));
    if (matte.constScanLine(p.y())[p.x()] < kOnPerson || almostAllForeground(matte))
        return {};

    // Stays the whole frame when no body box holds the seed, as when only a face was found.
    QRectF bound(0, 0, width, height);
    double bestScore = qInf();
    for (const VisionPerson& body : record.bodies) {
        if (!body.hasBox)
            continue;
        const double w = body.box.width() * width;
        const double h = body.box.height() * height;
        // Wider by a tenth on either side, with 18 percent added above and 7 below. A body from
        // 400 to 600 px across becomes 380 to 620.
        const QRectF widened(body.box.x() * width - 0.1 * w, body.box.y() * height - 0.18 * h, 1.2 * w, 1.25 * h);
        if (!widened.contains(QPointF(p)))
            continue;
        const double distance = std::abs(p.x() - widened.center().x());
        // Relative to the box's width, so a large body is not at a disadvantage: 30 px off the
        // centre of a 240 px box scores 0.125 and beats 20 px off in a 100 px box, at 0.2. On a
        // tie the earlier body stays.
        const double score = widened.width() > 1 ? distance / widened.width() : distance;
        if (score < bestScore) {
            bestScore = score;
            bound = widened;
        }
    }
    // `toAlignedRect` rounds outwards, and a widened box may leave the picture. The row accesses
    // in the fill rely on this intersection.
    const QRect limit = bound.toAlignedRect().intersected(QRect(0, 0, width, height));

    QImage region(frame, QImage::Format_Alpha8);
    region.fill(0);
    QImage visited(frame, QImage::Format_Alpha8);
    visited.fill(0);
    QQueue<QPoint> queue;
    queue.enqueue(p);
    // Marked when queued rather than when taken out, so that no pixel enters the queue twice.
    visited.scanLine(p.y())[p.x()] = 1;
    while (!queue.isEmpty()) {
        if (queue.size() % kCancelPoll == 0 && cancelled())
            return {};
        const QPoint at = queue.dequeue();
        // The matte's own value is kept, so a soft edge of 90 stays 90 instead of turning solid.
        region.scanLine(at.y())[at.x()] = matte.constScanLine(at.y())[at.x()];
        // Only side neighbours connect; an area that touches the region at a corner alone stays
        // out.
        for (const QPoint step : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
            const QPoint next = at + step;
            if (!limit.contains(next) || visited.constScanLine(next.y())[next.x()] != 0
                || matte.constScanLine(next.y())[next.x()] < kRegionFloor)
                continue;
            visited.scanLine(next.y())[next.x()] = 1;
            queue.enqueue(next);
        }
    }
    return region;
}

QString oneShotFolder(const QString& visionRoot, const QString& path, qint64 visionMs)
{
    const QFileInfo file(path);
    const qint64 modified = file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0;
    // A file saved again gets a new modification time and with it a new folder, so an old analysis
    // is not taken for the new picture. Any change to this text leaves the folders made before
    // unused.
    const QString text = path + QString::number(modified) + QStringLiteral(":semantic2:") + QString::number(visionMs);
    const QByteArray key = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    return visionRoot + QStringLiteral("/data/frames/") + QString::fromLatin1(key);
}

QString visionRoot()
{
    const QString given = qEnvironmentVariable("TESK_VISION_ROOT");
    // A given root is taken without looking for the script in it, unlike the two places tried
    // below.
    if (!given.isEmpty())
        return given;
    const QStringList bases{QDir::currentPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/../../..")};
    for (const QString& base : bases) {
        if (QFileInfo(base + QStringLiteral("/services/vision/analyze.py")).isFile())
            return QFileInfo(base + QStringLiteral("/services/vision")).absoluteFilePath();
    }
    // Empty means no service was found; with an empty root `strokeMask` skips the one-shot
    // analysis and still tries the object search.
    return {};
}

void identify(SelectionResult& result, const QImage& frame, const SmartStart& start, const Analysis& analysis,
    const Cancelled& cancelled)
{
    const bool upgrade = start.request.value(QLatin1String("upgrade")).toBool(false);
    const QJsonArray list = upgrade ? start.clip.transform.visual.value(QLatin1String("cutoutStrokes")).toArray()
                                    : QJsonArray{start.request};
    QJsonArray strokes;
    for (const QJsonValue& value : list) {
        QJsonObject stroke = value.toObject();
        // Strokes with nothing to identify pass through in place, because an upgrade later
        // replaces the clip's whole list with this one.
        if (!stroke.value(QLatin1String("smart")).toBool(false) || stroke.contains(QLatin1String("mask"))) {
            strokes.append(value);
            continue;
        }
        const QImage mask = strokeMask(frame, stroke, start, analysis, cancelled);
        // One stroke without a mask ends the whole request with neither strokes nor an error, be
        // it through a cancel or because nothing was found.
        if (mask.isNull())
            return;
        if (!storeMask(stroke, mask)) {
            result.error = QStringLiteral("选区数据过大，请缩小画面后重新选择");
            return;
        }
        strokes.append(stroke);
    }
    // Set only once every stroke is done, so a result never holds part of a list.
    result.strokes = strokes;
}

void run(SelectionResult& result, const QString& program, const SmartStart& start, const Analysis& analysis,
    const Cancelled& cancelled)
{
    const QImage frame = grabFrame(program, start, cancelled, result.error);
    if (frame.isNull())
        return;
    identify(result, frame, start, analysis, cancelled);
}

QString applySelection(Project& project, const QString& clipId, const QString& target, bool grade,
    const QJsonObject& request, const QJsonArray& strokes)
{
    const QString refused = QStringLiteral("选区目标已改变");
    const bool upgrade = request.value(QLatin1String("upgrade")).toBool(false);
    const QJsonValue added = strokes.isEmpty() ? QJsonValue() : strokes.first();
    bool changed = false;
    for (Clip& clip : project.clips) {
        if (clip.id != clipId)
            continue;
        QJsonObject& visual = clip.transform.visual;
        if (target == QLatin1String("cutout")) {
            QJsonArray list = visual.value(QLatin1String("cutoutStrokes")).toArray();
            // A full list takes nothing more; with nothing changed, the refusal is what the caller
            // gets.
            if (list.size() >= kMaxSmartStrokes)
                continue;
            if (upgrade)
                list = strokes;
            else
                list.append(added);
            visual.insert(QStringLiteral("cutoutStrokes"), list);
            // An upgrade marks the cut-out as applied, while a single added stroke takes that mark
            // away again.
            visual.insert(QStringLiteral("cutoutApplied"), upgrade);
            changed = true;
            continue;
        }
        const QString key = scopedMaskKey(QStringLiteral("maskShapes"), grade);
        QJsonArray shapes = visual.value(key).toArray();
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            QJsonObject shape = shapes.at(i).toObject();
            if (shape.value(QLatin1String("id")).toString() != target)
                continue;
            QJsonArray list = shape.value(QLatin1String("strokes")).toArray();
            if (list.size() >= kMaxSmartStrokes)
                break;
            list.append(added);
            shape.insert(QStringLiteral("strokes"), list);
            // Qt's JSON values are copies, so the changed shape has to go back into the array and
            // the array back into `visual`, or the new stroke would be lost.
            shapes.replace(i, shape);
            visual.insert(key, shapes);
            changed = true;
            break;
        }
    }
    // Also reached with no change when the clip or the mask shape was removed while the selection
    // ran.
    return changed ? QString() : refused;
}

} // namespace tesk::smartcutout
