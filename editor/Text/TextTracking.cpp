/*
 * Follows a chosen region of a video clip through small decoded gray frames and turns its motion
 * into shift and size samples for a text clip. analyze() takes the stretch and filters from
 * decoder(), carries the region from canvas to source to frame pixels, and decodes the frames into
 * memory. followSeeds() then moves nine points outwards from the playhead's frame, and mapping()
 * brings their mean back to the canvas. Times change base on the way: the stretch is on the
 * timeline, mapping() counts from the video clip's start and the samples from the text clip's
 * start.
 */
#include "editor/Text/TextTracking.h"

#include "editor/Operations/OperationWorkers.h"
#include "editor/Operations/RawFrameReader.h"
#include "editor/Operations/TrackerBudget.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/Keyframes.h"
#include "model/settings/MediaRange.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"
#include "render/RegionMotion.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonValue>
#include <QLineF>
#include <QMap>
#include <QPolygonF>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tesk::tracking {

namespace {

constexpr const TrackerBudget& kBudget = kTextTrackerBudget;
// The largest shift a sample may hold in either direction, in canvas pixels.
constexpr double kMaxShift = 32768.0;

using platform::ffmpeg::seconds;

// The filter pieces joined by single commas: the retiming text of a clip ends in one already.
QPointF mean(const QList<QPointF>& points)
{
    QPointF sum;
    for (const QPointF& p : points)
        sum += p;
    // No points give the origin instead of a division by zero.
    return points.isEmpty() ? sum : sum / static_cast<double>(points.size());
}

// The distance from the first to the last point. For the seeds this is the diagonal between
// opposite corners, so it grows with the region's size and does not change when the region only
// turns.
double spread(const QList<QPointF>& points)
{
    return points.size() < 2 ? 0.0 : QLineF(points.first(), points.last()).length();
}

// The mask of the frame pixels whose centres lie in `region`.
QImage regionMask(QSize frame, const QRectF& region)
{
    QImage mask(frame, QImage::Format_Alpha8);
    // A new QImage has undefined pixels, so the outside of the region has to be cleared.
    mask.fill(0);
    // Rounding an edge finds the first pixel whose centre lies past it: 2.4 gives pixel 2 (centre
    // 2.5), 2.6 gives pixel 3. The clamp keeps the writes below inside the image.
    const int top = std::clamp(static_cast<int>(std::round(region.top())), 0, frame.height());
    const int bottom = std::clamp(static_cast<int>(std::round(region.bottom())), 0, frame.height());
    const int left = std::clamp(static_cast<int>(std::round(region.left())), 0, frame.width());
    const int right = std::clamp(static_cast<int>(std::round(region.right())), 0, frame.width());
    for (int y = top; y < bottom; ++y)
        std::fill(mask.scanLine(y) + left, mask.scanLine(y) + right, uchar(255));
    return mask;
}

// The nine seed points spread over `region`, row by row.
QList<QPointF> regionSeeds(const QRectF& region)
{
    QList<QPointF> seeds;
    // The seeds sit at 0.2, 0.5 and 0.8 of each side, so their mean is the region's centre. The
    // row order makes the first and last seed opposite corners, as spread() needs.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            seeds.append(
                {region.left() + (0.2 + 0.3 * c) * region.width(), region.top() + (0.2 + 0.3 * r) * region.height()});
    }
    return seeds;
}

// Follows `seeds` of the anchor frame through the decoded frames, away from the anchor in the
// run's direction (both ways for `Both`): each frame's points, the seeds where a frame is not
// reached. Empty when the thread was interrupted.
std::optional<QList<QList<QPointF>>> followSeeds(const RawFrames& decoded, qint64 frameBytes, QSize size,
    const QImage& mask, qint64 anchor, const QList<QPointF>& seeds, int direction, std::atomic<double>& progress)
{
    const qint64 frames = decoded.frames;
    // Starting from the seeds gives the anchor frame its entry without any tracking.
    QList<QList<QPointF>> tracks(frames, seeds);
    const auto pixels = [&decoded, frameBytes](qint64 i) {
        return reinterpret_cast<const uchar*>(decoded.bytes.constData()) + i * frameBytes;
    };
    qint64 processed = 0;
    for (const int step : {-1, 1}) {
        if ((step < 0 && direction == Later) || (step > 0 && direction == Earlier))
            continue;
        // Each direction starts afresh from the anchor, so the backward pass leaves no motion in
        // the forward one.
        RegionMotion tracker(pixels(anchor), size, mask);
        for (qint64 i = anchor + step; i >= 0 && i < frames; i += step) {
            if (operationThreadInterrupted())
                return std::nullopt;
            // The original seeds are passed every time, not the previous frame's points; the
            // tracker itself carries the motion since the anchor.
            tracks[i] = tracker.advance(pixels(i), seeds);
            ++processed;
            // All frames but the anchor count as work. The loop body needs a second frame to run
            // at all, so the divisor is at least 1.
            progress.store(kBudget.readShare
                + kBudget.followShare * static_cast<double>(processed) / static_cast<double>(frames - 1));
        }
    }
    return tracks;
}

} // namespace

QTransform mapping(const Asset& asset, const Clip& clip, qint64 clipTime, int width, int height)
{
    // A zero matrix cannot be inverted, so callers that test for an inverse turn down an asset
    // without a size.
    if (asset.width <= 0 || asset.height <= 0)
        return QTransform(0, 0, 0, 0, 0, 0);
    const ClipTransform ev = evaluatedTransform(clip.transform, clip.inMs + clipTime, width, height);
    // The scale that fits the whole picture into the canvas: 1920 by 1080 on a 1080 by 1920 canvas
    // gives min(1.78, 0.5625) = 0.5625.
    const double k = std::min(static_cast<double>(height) / asset.height, static_cast<double>(width) / asset.width);
    QTransform t;
    // QTransform applies the last call first: a point is moved relative to the picture's centre,
    // scaled and mirrored, rotated, then placed on the canvas. Another order would turn or mirror
    // the picture about the wrong point.
    t.translate(width * 0.5 + ev.x, height * 0.5 + ev.y);
    t.rotate(ev.rotation);
    t.scale(k * ev.scaleX * (ev.mirror ? -1.0 : 1.0), k * ev.scaleY);
    t.translate(-asset.width * 0.5, -asset.height * 0.5);
    return t;
}

Decoder decoder(
    const Asset& asset, const Clip& clip, qint64 clipStart, const TextClip& text, qint64 playhead, int direction)
{
    Decoder d;
    d.start = std::max(text.startMs, clipStart);
    d.end = std::min(text.startMs + text.durationMs, clipStart + clip.outMs - clip.inMs);
    // With an overlap of [1000, 5000) and the playhead at 3000, Later leaves [3000, 5000) and
    // Earlier [1000, 3001). The added 1 keeps the playhead inside the half-open stretch.
    if (direction == Later)
        d.start = playhead;
    else if (direction == Earlier)
        d.end = playhead + 1;
    const qint64 span = d.end - d.start;
    // The span is 1 when Earlier starts on the first millisecond of the overlap, and zero or
    // negative when the clips do not overlap.
    if (span <= 1) {
        d.error = QStringLiteral("当前方向没有可跟踪的画面");
        return d;
    }
    d.span.rate = trackerRate(kBudget, asset.frameRate, span);
    d.span.size = trackerFrame(kBudget, QSize(asset.width, asset.height));
    if (d.span.size.width() < kBudget.minFrameSide || d.span.size.height() < kBudget.minFrameSide) {
        d.error = QStringLiteral("素材分辨率不足以跟踪");
        return d;
    }
    const MediaRange range = mediaRange(clip.inMs, clip.outMs, clip.reversed, clip.timing);
    d.span.range = {range.startMs, range.durationMs};
    // The trim follows the retiming because its times are clip time. Resetting the timestamps
    // makes frame 0 stand for `start`, on which the anchor and the sample times rely.
    d.span.before = platform::joinedFilters({range.videoFilter,
        QStringLiteral("trim=start=%1:end=%2,setpts=PTS-STARTPTS")
            .arg(seconds(d.start - clipStart), seconds(d.end - clipStart))});
    // A reversed source is buffered whole by "reverse": its frames shrink first, which gives the
    // same pictures at a tenth of the memory for full-size video.
    d.span.reversed = range.reversed;
    return d;
}

void analyze(Result& result, const QString& ffmpeg, const Asset& asset, const Clip& clip, qint64 clipStart,
    const TextClip& text, qint64 playhead, const QRectF& rect, int direction, int width, int height)
{
    const auto fail = [&result](const QString& message) {
        result.samples = {};
        result.error = message;
    };
    const Decoder d = decoder(asset, clip, clipStart, text, playhead, direction);
    if (!d.error.isEmpty())
        return fail(d.error);

    // The picture geometry is checked before the decode, which may take a while.
    const QTransform t0 = mapping(asset, clip, playhead - clipStart, width, height);
    bool invertible = false;
    const QTransform back = t0.inverted(&invertible);
    if (!invertible)
        return fail(QStringLiteral("跟踪对象的画面变换无效"));
    const QRectF canvasRect(rect.x() * width, rect.y() * height, rect.width() * width, rect.height() * height);
    // A rotated clip turns the rectangle into a slanted quadrilateral in the source; its bounding
    // box is tracked, cut to the picture.
    const QRectF source
        = back.map(QPolygonF(canvasRect)).boundingRect().intersected(QRectF(0, 0, asset.width, asset.height));
    // Written as a negation so that NaN sizes fail too.
    if (!(source.width() >= 2.0 && source.height() >= 2.0))
        return fail(QStringLiteral("请在视频画面内选择跟踪区域"));
    const double toFrameX = static_cast<double>(d.span.size.width()) / asset.width;
    const double toFrameY = static_cast<double>(d.span.size.height()) / asset.height;
    const QRectF region(
        source.x() * toFrameX, source.y() * toFrameY, source.width() * toFrameX, source.height() * toFrameY);

    const QString path = platform::regularLocalFile(asset.path);
    if (path.isEmpty())
        return fail(QStringLiteral("可用于跟踪的画面不足"));
    QString script;
    // The folder must outlive the decode: the script lies in it and goes when the last owner lets
    // go.
    const std::shared_ptr<QTemporaryDir> folder
        = ffmpeg.isEmpty() ? nullptr : writeFilterScript(QStringLiteral("tesk-tracking"), d.span.filter(), &script);
    if (!folder)
        return fail(QStringLiteral("无法启动跟踪解码器"));

    platform::FrameSpan span = d.span;
    span.path = path;
    RawFrameRead read = frameRead(ffmpeg, span, script);
    // A stretch of 2000 ms at 12 frames per second expects 24 frames.
    read.expectedFrames = static_cast<qint64>(std::floor(static_cast<double>(d.end - d.start) * span.rate / 1000.0));
    const RawFrames decoded = readBudgetedFrames(read, kBudget, result.progress);
    if (!decoded.started)
        return fail(QStringLiteral("无法启动跟踪解码器"));
    // Tested before the other outcomes so that an interrupted run ends without a message.
    if (decoded.cancelled)
        return;
    if (decoded.overLimit)
        return fail(QStringLiteral("跟踪画面超过处理上限"));
    const qint64 frames = decoded.frames;
    if (!decoded.succeeded || frames <= 1)
        return fail(QStringLiteral("可用于跟踪的画面不足"));

    // The frame nearest the playhead: playhead 3000, start 1000 and rate 10 give frame 20. The
    // clamp covers a decode that delivered fewer frames.
    const qint64 anchor = std::clamp<qint64>(
        static_cast<qint64>(std::round(static_cast<double>(playhead - d.start) * d.span.rate / 1000.0)), 0, frames - 1);
    const QList<QPointF> seeds = regionSeeds(region);
    const std::optional<QList<QList<QPointF>>> followed = followSeeds(decoded, read.frameBytes, d.span.size,
        regionMask(d.span.size, region), anchor, seeds, direction, result.progress);
    if (!followed)
        return;
    const QList<QList<QPointF>>& tracks = *followed;

    const QPointF toSource(static_cast<double>(asset.width) / d.span.size.width(),
        static_cast<double>(asset.height) / d.span.size.height());
    const auto inSource = [&toSource](const QPointF& p) { return QPointF(p.x() * toSource.x(), p.y() * toSource.y()); };
    // The lower bound keeps a tiny region from dividing by almost nothing.
    const double refLength = std::max(1.0, spread(seeds));
    const QPointF c0 = t0.map(inSource(mean(seeds)));
    const ClipTransform te = evaluatedTransform(text.transform, playhead - text.startMs, width, height);
    // The text's resting height as a fraction of the canvas, before its own y shift: on 1080
    // pixels 540 for a graphic, 950.4 otherwise.
    const double k = isGraphic(text) ? 0.5 : 0.88;

    QMap<qint64, QJsonArray> samples;
    for (qint64 i = 0; i < frames; ++i) {
        // Rounding may reach the exclusive end, so the time is held one millisecond before it.
        // Frames that land on the same time share a key, and the later one stays.
        const qint64 time = std::min(
            d.end - 1, d.start + static_cast<qint64>(std::round(static_cast<double>(i) * 1000.0 / d.span.rate)));
        // A diagonal growing from 60 to 90 gives 1.5. Both lengths are in frame pixels, so the
        // unit cancels out.
        const double s = std::clamp(spread(tracks[i]) / refLength, 0.1, 10.0);
        // The clip is mapped at the sample's own time, so its keyframed movement on the canvas
        // counts along with motion inside the picture.
        const QPointF ci = mapping(asset, clip, time - clipStart, width, height).map(inSource(mean(tracks[i])));
        const double dx = std::clamp(ci.x() - c0.x(), -kMaxShift, kMaxShift);
        const double dy = std::clamp(ci.y() - c0.y(), -kMaxShift, kMaxShift);
        const qint64 key = time - text.startMs;
        samples.insert(key, QJsonArray{key, dx, dy, s});
    }
    const qint64 reference = playhead - text.startMs;
    // Inserted last to replace a measured sample at the same key. The anchor frame's time may miss
    // the playhead by some milliseconds, and the reference has to be exactly no shift at size 1.
    samples.insert(reference, QJsonArray{reference, 0, 0, 1});
    QJsonArray list;
    // QMap iterates by key, which gives the ascending times.
    for (const QJsonArray& sample : std::as_const(samples))
        list.append(sample);
    result.offsetX = 0.5 * width + te.x - c0.x();
    result.offsetY = k * height + te.y - c0.y();
    result.error.clear();
    result.samples = list;
}

} // namespace tesk::tracking
