/*
 * Turns one batch of requests into images, trying the disk cache first, then a direct read of a
 * still picture, then either the code-animation renderer or one ffmpeg process for all that
 * remain. ffmpeg writes raw bytes to a pipe and loadTimelineSamples cuts them up in request order,
 * so the argument builders and the reading loop have to agree on size, format and count. Delivery
 * reports each new image and keeps the good ones for the disk. Given an unwritten list, disk
 * writing lags one batch behind and overlaps the next decoder run.
 */
#include "media/strip/TimelineMediaJob.h"

#include "media/strip/TimelineSampleDiskCache.h"
#include "media/strip/TimelineWaveStrip.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"

#include <QElapsedTimer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <cstring>
#include <optional>

namespace tesk {

namespace {

// 192 x 116 x 4 = 89088 bytes, one bgra frame as ffmpeg writes it.
constexpr qsizetype thumbnailBytes = qsizetype(timelineThumbnailWidth) * timelineThumbnailHeight * 4;
// More than 17 thumbnails unread means ffmpeg writes what nobody asked for.
constexpr qsizetype mostUnreadBytes = 17 * thumbnailBytes;
constexpr int runLimitMs = 30000;
constexpr int killWaitMs = 2000;
constexpr int pollMs = 20;

using platform::ffmpeg::seconds;

// The frame-selecting expression: the k-th passed frame is the first at or after the k-th
// wanted offset; once every wanted frame has passed, nothing more does.
QString selectThresholds(const QList<TimelineSampleRequest>& misses)
{
    QString expression = QStringLiteral("1e20");
    const qint64 seek = misses.first().time;
    // Nested from the last miss outwards. Offsets 0 and 2000 give
    // if(eq(selected_n,0),seconds(0),if(eq(selected_n,1),seconds(2000),1e20)), and no frame time
    // reaches 1e20. A frame serves only one miss, so two misses closer together than a frame get
    // consecutive frames.
    for (qsizetype i = misses.size() - 1; i >= 0; --i)
        expression = QStringLiteral("if(eq(selected_n,%1),%2,%3)")
                         .arg(QString::number(i), seconds(misses.at(i).time - seek), expression);
    return expression;
}

QImage centredOnBlack(const QImage& picture)
{
    // A 155 x 116 picture is drawn at x 18.5, y 0. A null picture leaves plain black, so a caller
    // that wants null has to check first.
    QImage canvas(timelineThumbnailWidth, timelineThumbnailHeight, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    if (!picture.isNull()) {
        QPainter painter(&canvas);
        painter.drawImage(QPointF((timelineThumbnailWidth - picture.width()) / 2.0,
                              (timelineThumbnailHeight - picture.height()) / 2.0),
            picture);
    }
    return canvas;
}

// A still picture's thumbnail, turned as its metadata says; nullopt when it is no picture.
std::optional<QImage> stillThumbnail(const QString& path)
{
    const QString file = platform::regularLocalFile(path);
    if (file.isEmpty())
        return std::nullopt;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    const QSize box(timelineThumbnailWidth, timelineThumbnailHeight);
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize stored = reader.size();
    if (stored.isValid()) {
        if (turned)
            stored.transpose();
        // The scaled size applies to the picture as stored, before the turn. One stored as 4000 x
        // 3000 with a quarter turn shows as 3000 x 4000, fits the box as 87 x 116 and is therefore
        // asked for as 116 x 87.
        QSize fitted = stored.scaled(box, Qt::KeepAspectRatio);
        if (turned)
            fitted.transpose();
        reader.setScaledSize(fitted);
    }
    QImage picture = reader.read();
    // Formats that know their size only after decoding are fitted afterwards.
    if (!picture.isNull() && (picture.width() > box.width() || picture.height() > box.height()))
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A picture that is recognised but fails to decode becomes black, not nullopt, so it is not
    // passed on to ffmpeg.
    return centredOnBlack(picture);
}

struct Delivery {
    const TimelineSampleCallback& callback;
    TimelinePendingSamples pending;

    void deliver(const TimelineSampleRequest& request, const QImage& image)
    {
        if (callback)
            callback(request, image);
        // A failed sample is reported but not kept for the disk, so no cache file records a
        // failure.
        if (!image.isNull())
            pending.append({request, image});
    }
};

} // namespace

QStringList timelineFrameArguments(
    const QString& input, const QList<TimelineSampleRequest>& misses, bool playbackActive)
{
    // The quotes keep the commas of the expression from splitting the filter chain. Scaling to fit
    // and then padding makes each frame exactly 192 x 116, which the reader needs to cut the
    // stream.
    const QString filter = QStringLiteral("select='gte(t,%1)',scale=%2:%3:force_original_aspect_ratio=decrease,"
                                          "pad=%2:%3:(ow-iw)/2:(oh-ih)/2:color=black")
                               .arg(selectThresholds(misses), QString::number(timelineThumbnailWidth),
                                   QString::number(timelineThumbnailHeight));
    // Without vfr ffmpeg could repeat frames to fill the gaps select leaves, and the k-th frame
    // would no longer belong to the k-th miss. The first -threads limits the decoder, the last the
    // encoder; -flush_packets hands over each frame at once.
    return QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
               QStringLiteral("error"), QStringLiteral("-threads"),
               playbackActive ? QStringLiteral("1") : QStringLiteral("2")}
    + platform::ffmpeg::input(input, {misses.first().time})
        + QStringList{QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-an"),
            QStringLiteral("-filter_threads"), QStringLiteral("1"), QStringLiteral("-vf"), filter,
            QStringLiteral("-fps_mode"), QStringLiteral("vfr"), QStringLiteral("-flush_packets"), QStringLiteral("1"),
            QStringLiteral("-frames:v"), QString::number(misses.size()), QStringLiteral("-threads"),
            QStringLiteral("1")}
    + platform::ffmpeg::rawOutput(QStringLiteral("bgra"));
}

QStringList timelineWaveArguments(const QString& input, const QList<TimelineSampleRequest>& misses)
{
    const qint64 seek = misses.first().time;
    qint64 end = seek;
    // Lengths may differ, so the latest end counts. Misses from 10000 to 15000 and from 20000 to
    // 25000 give a seek of 10000 and a span of 15000, gap included.
    for (const TimelineSampleRequest& miss : misses)
        end = std::max(end, miss.time + miss.length);
    // The span is at least 1, even for misses of zero length. The output is headerless 16-bit
    // stereo at 16000 Hz, 64000 bytes a second, whatever the source holds.
    return QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
               QStringLiteral("error"), QStringLiteral("-threads"), QStringLiteral("1")}
    + platform::ffmpeg::input(input, {seek, std::max<qint64>(end - seek, 1)})
        + QStringList{QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-filter_threads"),
            QStringLiteral("1"), QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("2"),
            QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
            QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("pipe:1")};
}

TimelineSampleBatch loadTimelineSamples(const QList<TimelineSampleRequest>& requests, const QString& cacheDir,
    const QString& ffmpeg, const TimelineCancelFlag& cancel, const TimelineSampleCallback& callback,
    bool playbackActive, TimelinePendingSamples* unwritten, const CodeAnimationFrameSource* animations)
{
    TimelineSampleBatch batch;
    Delivery delivery{callback, {}};
    const std::atomic_bool keepWriting{false};
    const auto writeEarlier = [&] {
        // Clearing the list makes later calls do nothing, so several exits can call this without
        // writing twice.
        if (unwritten && !unwritten->isEmpty()) {
            batch.filesWritten += writePendingSamples(*unwritten, cacheDir, keepWriting);
            unwritten->clear();
        }
    };
    const auto finish = [&] {
        // Has to come before the list is replaced, or the earlier batch's samples would be lost.
        writeEarlier();
        if (unwritten) {
            batch.samplesLeft = int(delivery.pending.size());
            *unwritten = std::move(delivery.pending);
        } else {
            batch.filesWritten += writePendingSamples(delivery.pending, cacheDir, *cancel);
        }
        return batch;
    };

    QList<TimelineSampleRequest> misses;
    for (const TimelineSampleRequest& request : requests) {
        if (cancel->load()) {
            // A cancelled batch still writes the earlier samples but drops its own new ones.
            writeEarlier();
            return batch;
        }
        if (const QImage cached = loadCachedTimelineSample(cacheDir, request); !cached.isNull()) {
            // Already on disk, so it goes to the callback and not into pending.
            if (callback)
                callback(request, cached);
            continue;
        }
        if (!request.wave && request.animation.isEmpty()) {
            if (const std::optional<QImage> still = stillThumbnail(request.path)) {
                delivery.deliver(request, *still);
                continue;
            }
        }
        misses.append(request);
    }
    if (misses.isEmpty())
        return finish();

    if (!misses.first().animation.isEmpty()) {
        // One host draws the whole batch; it starts with the first thumbnail.
        const std::unique_ptr<CodeAnimationFrames> renderer = animations ? animations->open(true) : nullptr;
        // Counts like an ffmpeg run, so the caller spaces the next playback start after it.
        if (renderer)
            ++batch.decoderRuns;
        writeEarlier();
        const QSize box(timelineThumbnailWidth, timelineThumbnailHeight);
        for (const TimelineSampleRequest& miss : misses) {
            if (cancel->load())
                return batch;
            const QImage picture = renderer
                ? renderer->thumbnail(miss.animation, miss.canvas, box, miss.time, miss.duration, cancel.get())
                : QImage();
            // Checked again because a cancelled drawing may come back null, which must not be
            // reported as a failure.
            if (cancel->load())
                return batch;
            // Null stays null; centredOnBlack would turn it into a black picture that gets cached.
            delivery.deliver(miss, picture.isNull() ? QImage() : centredOnBlack(picture));
        }
        return finish();
    }

    // Without ffmpeg, or with a source that is no local file, nothing can be decoded.
    const QString input = platform::regularLocalFile(misses.first().path);
    if (input.isEmpty() || ffmpeg.isEmpty()) {
        for (const TimelineSampleRequest& miss : misses)
            delivery.deliver(miss, QImage());
        return finish();
    }

    const bool waveRun = misses.first().wave;
    const QStringList arguments
        = waveRun ? timelineWaveArguments(input, misses) : timelineFrameArguments(input, misses, playbackActive);
    if (cancel->load()) {
        writeEarlier();
        return batch;
    }

    TimelineWaveReader waves(waveRun ? misses : QList<TimelineSampleRequest>());
    qsizetype framesMatched = 0;
    QByteArray buffer;
    QProcess process;
    applyProcessPriority(
        process, playbackActive ? platform::ProcessPriority::Idle : platform::ProcessPriority::BelowNormal);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(ffmpeg, arguments, QIODevice::ReadOnly);
    ++batch.decoderRuns;
    QElapsedTimer clock;
    clock.start();
    // ffmpeg opens, seeks and decodes up to the first wanted frame meanwhile.
    writeEarlier();

    const auto drainOutput = [&] {
        buffer += process.readAllStandardOutput();
        if (waveRun) {
            waves.consume(buffer, [&](TimelineWave& wave) {
                delivery.deliver(wave.request, wave.count > 0 ? timelineWaveStrip(wave.peaks) : QImage());
            });
            return;
        }
        // Only whole frames are taken: of 200000 bytes, two frames use 178176 and the other 21824
        // wait for the next read.
        while (buffer.size() >= thumbnailBytes && framesMatched < misses.size()) {
            QImage frame(timelineThumbnailWidth, timelineThumbnailHeight, QImage::Format_ARGB32);
            // ffmpeg's bgra is this format's memory order on a little-endian machine; rows have no padding.
            std::memcpy(frame.bits(), buffer.constData(), thumbnailBytes);
            buffer.remove(0, thumbnailBytes);
            delivery.deliver(misses.at(framesMatched++), frame);
        }
    };

    bool killed = false;
    while (process.state() != QProcess::NotRunning) {
        if (cancel->load() || clock.elapsed() > runLimitMs || buffer.size() > mostUnreadBytes) {
            process.kill();
            process.waitForFinished(killWaitMs);
            killed = true;
            break;
        }
        process.waitForReadyRead(pollMs);
        drainOutput();
    }
    // Picks up what arrived between the last read and the exit.
    drainOutput();
    if (cancel->load()) {
        writeEarlier();
        return batch;
    }

    // A process that never started still reports NormalExit and code 0, so the start error is
    // tested as well.
    const bool succeeded = !killed && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && process.error() != QProcess::FailedToStart;
    if (waveRun) {
        // A strip reaching past the end of the sound is drawn from what was read, but only after a
        // good run. A killed or failed run gives null, so half a strip is not cached.
        for (TimelineWave& wave : waves.waves()) {
            if (wave.done)
                continue;
            wave.done = true;
            delivery.deliver(wave.request, succeeded && wave.count > 0 ? timelineWaveStrip(wave.peaks) : QImage());
        }
    } else {
        // Times after the last frame, and those a failed run did not reach, end as null images, so
        // each request of an uncancelled batch gets an answer.
        for (; framesMatched < misses.size(); ++framesMatched)
            delivery.deliver(misses.at(framesMatched), QImage());
    }
    return finish();
}

} // namespace tesk
