/*
 * Follows a mask shape through the frames of a clip and stores its motion as timed x and y
 * offsets. trackingStart checks the request and copies what the job needs. analyze decodes the
 * range in small frames, and followPoint walks outward from the frame at the playhead, matching
 * each frame to its neighbour. The pixel positions become percentages of the frame, and
 * applyTracking stores them if the clip still has the same source range. Times are clip times; for
 * a reversed clip they are mirrored to reach the file.
 */
#include "editor/People/MaskTracking.h"
#include "editor/Operations/OperationWorkers.h"

#include "editor/Canvas/MaskScope.h"
#include "editor/Operations/RawFrameReader.h"
#include "editor/Operations/TrackerBudget.h"
#include "model/settings/Keyframes.h"
#include "platform/LocalFiles.h"

#include <QJsonObject>
#include <QMap>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tesk::masktracking {

namespace {

constexpr const TrackerBudget& kBudget = kMaskTrackerBudget;
// The 7 × 7 grid at step 2 around a point, the search radius and the thresholds of a match.
constexpr int kGridReach = 6;
constexpr int kGridStep = 2;
constexpr int kSearch = 12;
// One more than the grid's reach, so a grid around a point inside the margin stays in the frame:
// at x = 7 it begins at column 1.
constexpr int kMargin = 7;
// This and the next value are sums over the 49 grid samples, so they come to about 2.5 and 34 grey
// levels per sample.
constexpr int kFlatTexture = 124;
constexpr int kWorstMatch = 1665;
constexpr double kReferenceWidth = 1920.0;
constexpr double kReferenceHeight = 1080.0;
// In percent of the frame, so a shape can be carried at most two frame widths or heights away.
constexpr double kOffsetBound = 200.0;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 roundAway(double value)
{
    return static_cast<qint64>(std::llround(value));
}

// The shape's x and y at `time` with the settings of `transform`.
QPointF shapePosition(const ClipTransform& transform, qint64 time, const QString& prefix)
{
    const ClipTransform at = evaluatedTransform(transform, time, kReferenceWidth, kReferenceHeight);
    // A parameter that is not set reads as 0, which means no shift.
    return {
        at.visual.value(prefix + QLatin1Char('x')).toDouble(0), at.visual.value(prefix + QLatin1Char('y')).toDouble(0)};
}

// Takes the base off each value and leaves the times alone: a sample of 12 over a base of 5
// becomes 7.
QJsonArray offsets(const QJsonArray& samples, double base)
{
    QJsonArray shifted;
    for (const QJsonValue& value : samples) {
        QJsonObject sample = value.toObject();
        sample.insert(QStringLiteral("value"), sample.value(QLatin1String("value")).toDouble() - base);
        shifted.append(sample);
    }
    return shifted;
}

// A view of frames laid end to end, one byte per pixel and without row padding. It does not own
// the bytes, so the array must outlive it, and at() checks no bounds.
class Frames {
public:
    Frames(const QByteArray& bytes, QSize size)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
        , m_width(size.width())
        , m_frame(qsizetype(size.width()) * size.height())
    {
    }
    // With frames of 4 × 3, pixel (2, 1) of frame 1 is byte 12 + 4 + 2 = 18.
    int at(int frame, int x, int y) const { return m_data[frame * m_frame + qsizetype(y) * m_width + x]; }

private:
    const uchar* m_data;
    int m_width;
    qsizetype m_frame;
};

// Where the patch of frame `from` around `p` lies in frame `to`.
QPoint matched(const Frames& frames, QSize size, int from, int to, QPoint p)
{
    const int w = size.width();
    const int h = size.height();
    const int x = p.x();
    const int y = p.y();
    // Allows 7 to w - 8 across, and the same down. Closer to the edge the grid would leave the
    // frame, so the point stays where it is.
    if (!(kMargin - 1 < x && x < w - kMargin && kMargin - 1 < y && y < h - kMargin))
        return p;
    const int centre = frames.at(from, x, y);
    int texture = 0;
    for (int j = -kGridReach; j <= kGridReach; j += kGridStep) {
        for (int i = -kGridReach; i <= kGridReach; i += kGridStep)
            texture += std::abs(frames.at(from, x + i, y + j) - centre);
    }
    // A nearly even patch looks alike wherever it is laid, so a match would be chance; the point
    // stays.
    if (texture <= kFlatTexture)
        return p;
    int best = INT_MAX;
    QPoint found = p;
    // The candidates keep the same margin, so their grids too lie inside the frame.
    for (int cy = std::max(kMargin, y - kSearch); cy <= std::min(h - 1 - kMargin, y + kSearch); ++cy) {
        for (int cx = std::max(kMargin, x - kSearch); cx <= std::min(w - 1 - kMargin, x + kSearch); ++cx) {
            // The cost begins with the distance, so of two equally good patches the nearer one
            // wins: 3 across and 2 down starts at 5. Once that alone reaches the best cost, the
            // candidate cannot win.
            int cost = std::abs(cx - x) + std::abs(cy - y);
            if (cost >= best)
                continue;
            // The cost only grows, so the sum can stop after any row that reaches the best so far.
            for (int j = -kGridReach; j <= kGridReach && cost < best; j += kGridStep) {
                for (int i = -kGridReach; i <= kGridReach; i += kGridStep)
                    cost += std::abs(frames.at(from, x + i, y + j) - frames.at(to, cx + i, cy + j));
            }
            if (cost < best) {
                best = cost;
                found = QPoint(cx, cy);
            }
        }
    }
    // Even the best candidate may be a poor one, as after a cut; the point then keeps its place.
    return best <= kWorstMatch ? found : p;
}

} // namespace

QString TrackStart::shapeId() const
{
    // Takes the part between the first two colons, "s1" from "mask:s1:". An id with a colon in it
    // would come out cut short.
    return prefix.section(QLatin1Char(':'), 1, 1);
}

QString TrackStart::trackingKey() const
{
    return scopedMaskKey(QStringLiteral("maskTracking"), grade);
}

std::optional<TrackStart> trackingStart(
    const Project& project, int index, const QString& id, int direction, bool grade, qint64 playhead)
{
    // Cast to unsigned, -1 becomes a huge number, so one comparison keeps the direction within 0
    // to 2.
    if (index < 0 || index >= project.clips.size() || static_cast<unsigned>(direction) > 2U)
        return std::nullopt;
    TrackStart start;
    // The clip is copied: applyTracking compares it later with the one then in the project.
    start.clip = project.clips.at(index);
    const Asset* asset = project.asset(start.clip.assetId);
    if (!asset || asset->stillImage || asset->audioOnly || project.virtualAsset(asset->id))
        return std::nullopt;
    start.asset = *asset;
    start.grade = grade;
    start.direction = direction;
    const auto scoped = [grade](const QString& key) { return scopedMaskKey(key, grade); };
    const QJsonObject& visual = start.clip.transform.visual;
    if (!visual.value(scoped(QStringLiteral("maskEnabled"))).toBool(false))
        return std::nullopt;
    QJsonObject shape;
    for (const QJsonValue& value : visual.value(scoped(QStringLiteral("maskShapes"))).toArray()) {
        if (value.toObject().value(QLatin1String("id")).toString() == id) {
            shape = value.toObject();
            break;
        }
    }
    // A shape that was not found has an empty type too, and is refused with the types that are not
    // tracked.
    const QString type = shape.value(QLatin1String("type")).toString();
    if (type.isEmpty() || type == QLatin1String("mirror") || type == QLatin1String("cutout")
        || type == QLatin1String("text"))
        return std::nullopt;
    start.prefix = scoped(QStringLiteral("mask:") + id + QLatin1Char(':'));
    const Clip& clip = start.clip;
    // The playhead is held inside the clip. With 1000 to 5000 ms of media placed at 2000, a
    // playhead of 2500 gives 1500, and one of 9000 gives 4999, the last millisecond.
    start.time
        = clip.inMs + std::min(clip.outMs - clip.inMs - 1, std::max<qint64>(0, playhead - project.startOf(index)));
    start.value = shapePosition(clip.transform, start.time, start.prefix);
    // The base is the position without the tracking already stored. The samples are later stored
    // relative to it, so tracking a shape again does not add the former motion a second time.
    ClipTransform untracked = clip.transform;
    untracked.visual.remove(start.trackingKey());
    start.base = shapePosition(untracked, start.time, start.prefix);
    if (type == QLatin1String("pen")) {
        const QJsonArray points = shape.value(QLatin1String("points")).toArray();
        if (points.size() < 3)
            return std::nullopt;
        // A pen shape is followed at the mean of its points, moved by its x and y in percent.
        double sx = 0;
        double sy = 0;
        for (const QJsonValue& point : points) {
            sx += point.toArray().at(0).toDouble();
            sy += point.toArray().at(1).toDouble();
        }
        start.point = QPointF(sx / points.size() + start.value.x() / 100, sy / points.size() + start.value.y() / 100);
    } else {
        // Other shapes start from the middle of the frame: an x of 10 gives 0.6.
        start.point = QPointF(0.5 + start.value.x() / 100, 0.5 + start.value.y() / 100);
    }
    return start;
}

// A source of unknown size gets a square frame. Each side is then raised to the least the budget
// allows, which a long, thin picture could otherwise fall below.
QSize frameSize(const Asset& asset)
{
    const QSize source(asset.width, asset.height);
    const QSize size = source.width() <= 0 || source.height() <= 0 ? QSize(kBudget.frameSide, kBudget.frameSide)
                                                                   : trackerFrame(kBudget, source);
    return QSize(std::max(kBudget.minFrameSide, size.width()), std::max(kBudget.minFrameSide, size.height()));
}

double frameRate(const Asset& asset, qint64 spanMs)
{
    return trackerRate(kBudget, asset.frameRate, spanMs);
}

// Direction 2 runs from the given time to the end, 1 from the beginning up to it, and 0 over the
// whole clip. Both ends count, so in a clip of 0 to 1000 ms, time 400 gives a span of 600 forwards
// and 401 backwards.
Range trackedRange(const Clip& clip, qint64 time, int direction)
{
    qint64 first = clip.inMs;
    qint64 last = clip.outMs - 1;
    if (direction == 2)
        first = time;
    else if (direction == 1)
        last = time;
    Range range;
    range.start = first;
    range.span = last - first + 1;
    // In a reversed clip, time t lies at inMs + outMs - 1 - t in the file, so the last clip time
    // is the first to decode. For 400 to 999 out of 0 to 1000 that is 0.
    range.decodeStart = clip.reversed ? clip.inMs + clip.outMs - 1 - last : first;
    return range;
}

platform::FrameSpan trackedSpan(const QString& path, const Range& range, double fps, QSize size)
{
    platform::FrameSpan span;
    span.path = path;
    span.range = {range.decodeStart};
    span.lengthMs = range.span;
    span.rate = fps;
    span.size = size;
    return span;
}

// Answers none only when cancelled. With a buffer too short for the frames, each position is
// simply the start.
std::optional<QList<QPoint>> followPoint(const QByteArray& frames, QSize size, int count, int first, QPoint start,
    const std::function<bool()>& cancelled, const std::function<void(double)>& progress)
{
    QList<QPoint> positions(count, start);
    if (count <= 0 || frames.size() < qsizetype(count) * size.width() * size.height())
        return positions;
    const Frames pixels(frames, size);
    int handled = 0;
    // Matches a frame against the neighbour already done, so the search radius limits the motion
    // per step, not over the whole clip.
    const auto step = [&](int frame, int neighbour) {
        if (cancelled())
            return false;
        positions[frame] = matched(pixels, size, neighbour, frame, positions.at(neighbour));
        if (++handled % 4 == 0)
            progress(kBudget.readShare + handled * kBudget.followShare / count);
        return true;
    };
    // Both walks begin beside the first frame, whose position stays the start, so the neighbour's
    // position is known at each step.
    for (int k = first - 1; k >= 0; --k) {
        if (!step(k, k + 1))
            return std::nullopt;
    }
    for (int k = first + 1; k < count; ++k) {
        if (!step(k, k - 1))
            return std::nullopt;
    }
    return positions;
}

// Success fills the samples and failure sets the error with no samples. A cancelled run adds
// neither, so the caller has to tell that case apart.
void analyze(TrackResult& result, const QString& program, const Asset& asset, const Clip& clip, qint64 time,
    int direction, QPointF startPoint, QPointF startValue)
{
    const auto fail = [&result](const QString& message) {
        result.xSamples = {};
        result.ySamples = {};
        result.error = message;
    };
    const Range range = trackedRange(clip, time, direction);
    // With the playhead on the last millisecond, going forwards leaves a span of 1 and nothing to
    // follow.
    if (range.span <= 1)
        return fail(QStringLiteral("当前方向没有可跟踪的画面"));
    const QSize size = frameSize(asset);
    const double fps = frameRate(asset, range.span);

    const QString path = platform::regularLocalFile(asset.path);
    if (path.isEmpty())
        return fail(QStringLiteral("可用于跟踪的画面不足"));
    RawFrameRead read = frameRead(program, trackedSpan(path, range, fps, size));
    read.expectedFrames = roundAway(static_cast<double>(range.span) * fps / 1000.0);
    const RawFrames decoded = readBudgetedFrames(read, kBudget, result.progress);
    if (!decoded.started)
        return fail(QStringLiteral("无法启动跟踪解码器"));
    if (decoded.cancelled)
        return;
    // A decode that delivered more than the tracker handles is followed over its first frames.
    const qint64 count = std::min<qint64>(decoded.frames, kBudget.maxFrames);
    if (!decoded.succeeded || count <= 1)
        return fail(QStringLiteral("可用于跟踪的画面不足"));
    const QByteArray& buffer = decoded.bytes;

    // The decoded frames are in file order, so the time of a reversed clip is mirrored before its
    // frame is sought.
    const qint64 mirrored = clip.reversed ? clip.inMs + clip.outMs - 1 - time : time;
    // Rounding can point past the end: 999 ms at 10 frames per second gives 10, which is held at 9
    // when ten frames were decoded.
    const int first = int(
        std::clamp<qint64>(roundAway(static_cast<double>(mirrored - range.decodeStart) * fps / 1000.0), 0, count - 1));
    const int w = size.width();
    const int h = size.height();
    // The origin is held inside the margin, or matched would leave it standing in every frame.
    const QPoint origin(int(std::clamp<qint64>(roundAway(startPoint.x() * w), kMargin, w - 1 - kMargin)),
        int(std::clamp<qint64>(roundAway(startPoint.y() * h), kMargin, h - 1 - kMargin)));
    const std::optional<QList<QPoint>> positions = followPoint(buffer, size, int(count), first, origin,
        operationThreadInterrupted, [&result](double p) { result.progress.store(p); });
    if (!positions)
        return;

    // The map sorts by time, which a reversed clip needs because its samples arrive last first,
    // and keeps one sample per time.
    QMap<qint64, QPointF> samples;
    for (int j = 0; j < count; ++j) {
        const QPoint p = positions->at(j);
        // The motion is measured from the held origin, not from the start point, so the first
        // frame gives just the start value. A move of 12 pixels in a width of 320 adds 3.75.
        const double x = std::clamp((p.x() - origin.x()) * 100.0 / w + startValue.x(), -kOffsetBound, kOffsetBound);
        const double y = std::clamp((p.y() - origin.y()) * 100.0 / h + startValue.y(), -kOffsetBound, kOffsetBound);
        // A rounded frame time can pass the end of the range, so it is cut off there before it is
        // mirrored.
        qint64 at = std::min(range.decodeStart + range.span - 1, range.decodeStart + roundAway(j * 1000.0 / fps));
        if (clip.reversed)
            at = clip.inMs + clip.outMs - 1 - at;
        samples.insert(at, QPointF(x, y));
    }
    // The playhead may fall between two frames. This sample fixes the shape there at the position
    // it had when tracking began, replacing any sample at that time.
    samples.insert(time, startValue);
    for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
        result.xSamples.append(QJsonObject{{QStringLiteral("time"), it.key()}, {QStringLiteral("value"), it->x()}});
        result.ySamples.append(QJsonObject{{QStringLiteral("time"), it.key()}, {QStringLiteral("value"), it->y()}});
    }
}

QString applyTracking(Project& project, const QString& clipId, const TrackStart& start, const QJsonArray& xSamples,
    const QJsonArray& ySamples)
{
    // The clip is sought by id, because its index may have changed while the job ran.
    const auto found = std::find_if(
        project.clips.begin(), project.clips.end(), [&clipId](const Clip& clip) { return clip.id == clipId; });
    if (found == project.clips.end())
        return QStringLiteral("原片段已不存在");
    const Clip& before = start.clip;
    // The sample times hold only for the same media, trim and direction. Other changes to the
    // clip, such as its look, do not stop the result.
    if (found->assetId != before.assetId || found->inMs != before.inMs || found->outMs != before.outMs
        || found->reversed != before.reversed)
        return QStringLiteral("工程发生变更，跟踪结果未应用");
    QJsonObject& visual = found->transform.visual;
    // The tracks of other shapes are kept; only this shape's entry is replaced.
    QJsonObject tracking = visual.value(start.trackingKey()).toObject();
    tracking.insert(start.shapeId(),
        QJsonObject{{QStringLiteral("x"), offsets(xSamples, start.base.x())},
            {QStringLiteral("y"), offsets(ySamples, start.base.y())}});
    visual.insert(start.trackingKey(), tracking);
    return {};
}

} // namespace tesk::masktracking
