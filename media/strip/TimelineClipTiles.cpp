/*
 * Turns a clip's timing, zoom and visible range into a plan: 96-pixel tiles, plus the thumbnail
 * and waveform samples they need. Separate planners serve a single media file, an animation and a
 * compound clip. They share one scale for the tile range and snapping steps, map each tile's
 * pixels to clip time and then to source time, and store each request's key in the tile that wants
 * it. No image is loaded here; the tiles leave with keys only, and their images are looked up
 * afterwards by those keys.
 */
#include "media/strip/TimelineClipTiles.h"

#include "media/strip/TimelineMedia.h"
#include "model/settings/Speed.h"

#include <QUrl>
#include <QVariantMap>
#include <cmath>

namespace tesk {

namespace {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
qint64 roundMs(qreal value)
{
    return qint64(std::llround(value));
}

// Snaps down to a multiple of the step; the remainder keeps the sign of the time.
qint64 snapped(qint64 time, qint64 step)
{
    // With a step of 250, 1130 becomes 1000; a negative time moves toward zero, so -130 becomes 0.
    return time - time % step;
}

// Inverse of the x / p * 1000 used by the planners: 1200 ms at 80 pixels per second is 96 pixels.
qreal stripPixels(qreal ms, qreal pixelsPerSecond)
{
    return ms / 1000.0 * pixelsPerSecond;
}

} // namespace

// Full tiles are 96 pixels wide and the last one takes what is left: a clip of 250 pixels has
// tiles of 96, 96 and 58, and index 3 gives 0, which the planners skip.
qreal TimelineStripScale::tileWidth(int index) const
{
    const qreal rest = clipPixels - tilePixels * index;
    if (rest <= 0)
        return 0;
    return std::min(rest, tilePixels);
}

// Needs a positive pixelsPerSecond: it is a divisor, and the doubling loops end only for a finite
// tileMs. At 80 pixels per second a tile lasts 1200 ms, which gives a frame step of 250 and a
// window of 2000; at 8 it lasts 12000 ms, which gives 2000 and 16000.
TimelineStripScale timelineStripScale(const TimelineClipInputs& inputs)
{
    TimelineStripScale scale;
    const qreal p = inputs.pixelsPerSecond;
    scale.tileMs = TimelineStripScale::tilePixels / p * 1000.0;
    // The step grows as long as it stays within a quarter of a tile, so snapping moves a thumbnail
    // by less than that, except at high zoom, where 125 ms is the floor.
    while (qreal(scale.frameStep * 2) <= scale.tileMs * 0.25)
        scale.frameStep *= 2;
    // A window is never shorter than a tile, so at normal speed a tile touches two windows at
    // most.
    while (scale.tileMs > qreal(scale.windowLength))
        scale.windowLength *= 2;
    // The range is half-open. An offset of 200 and a width of 300 cover strip pixels 200 to 500,
    // which are tiles 2 to 5, so first is 2 and end is 6. The cap of 64 tiles limits one plan to
    // 6144 pixels, however wide the item is.
    scale.first = std::max(0, int(std::floor(inputs.offsetPixels / TimelineStripScale::tilePixels)));
    scale.end = std::min(int(std::ceil((inputs.width + inputs.offsetPixels) / TimelineStripScale::tilePixels)),
        scale.first + TimelineStripScale::mostTiles);
    scale.clipPixels = stripPixels(qreal(inputs.clipLength), p);
    return scale;
}

// Works in three time scales: position in the clip, output time (after inPoint and reversal) and
// source time (after the speed mapping). Without live speed the last two are equal. Take a
// reversed clip with inPoint 1000, length 5000 and source duration 5500 at 80 pixels per second:
// tile 0 covers clip time 0 to 1200, which is source time 4800 to 6000.
TimelineClipPlan planMediaStrip(const TimelineClipInputs& inputs, const TimelineSampleRequest& source, bool stillImage)
{
    TimelineClipPlan plan;
    const TimelineStripScale scale = timelineStripScale(inputs);
    const qreal p = inputs.pixelsPerSecond;
    const QJsonObject& timing = inputs.timing;
    const bool live = liveSpeed(timing);
    const ClipSpeed speed = live ? ClipSpeed(timing) : ClipSpeed();
    // A reversed clip over a reversed source runs forward again, so the two flags cancel out.
    const bool mirrored = inputs.reversed != (live && timing.value(QStringLiteral("sourceReversed")).toBool());
    // A source time back to a position in the clip (ms).
    const auto clipTime = [&](qint64 t) {
        const qint64 output = live ? speed.cacheTime(t) : t;
        return inputs.reversed ? inputs.inPoint + inputs.clipLength - output : output - inputs.inPoint;
    };
    for (int i = scale.first; i < scale.end; ++i) {
        const qreal width = scale.tileWidth(i);
        if (width <= 0)
            continue;
        const qreal x = TimelineStripScale::tilePixels * i;
        const qint64 a = roundMs(x / p * 1000.0);
        // A narrow last tile can round to 0 ms; it counts as at least 1 ms before the cut at the
        // clip's end.
        const qint64 d = std::max<qint64>(1, roundMs(width / p * 1000.0));
        const qint64 e = std::min(a + d, inputs.clipLength);
        // Reversal swaps the ends: the tile's later edge e gives the lower output time, so lo
        // stays below hi.
        const qint64 lo = inputs.reversed ? inputs.inPoint + inputs.clipLength - e : inputs.inPoint + a;
        const qint64 hi = inputs.reversed ? inputs.inPoint + inputs.clipLength - a : inputs.inPoint + e;
        const qint64 s0 = live ? speed.mediaTime(lo) : lo;
        // The end is exclusive, so the last millisecond inside is mapped and 1 is added back after
        // sorting. Sorting is needed because a speed mapping may return the two ends in descending
        // order.
        const qint64 s1 = live ? speed.mediaTime(hi - 1) : hi - 1;
        const qint64 srcMin = std::min(s0, s1);
        const qint64 srcMax = std::max(s0, s1);
        const qint64 srcEnd = srcMax + 1;
        // With live speed the middle is taken in output time and then mapped, because the midpoint
        // of the source range need not be what plays at the tile's centre. In the example above
        // the middle is 5400, which snaps to 5250.
        qint64 middle = live ? speed.mediaTime((lo + hi) / 2) : srcMin + (srcMax - srcMin + 1) / 2;
        middle = snapped(middle, scale.frameStep);
        // The last 40 ms of a source are never asked for.
        const qint64 frameTime = middle < 0 ? 0 : std::min(middle, std::max<qint64>(0, inputs.sourceDuration - 40));

        TimelineClipTile tile;
        tile.x = x;
        tile.width = width;
        tile.frameTime = frameTime;
        // An audio-only clip leaves frameKey empty, which later means that no thumbnail is looked
        // up. A still image is requested at time 0 for every tile.
        if (!inputs.audioOnly) {
            const TimelineSampleRequest frame = TimelineMedia::sample(source, stillImage ? 0 : frameTime, 0, false);
            tile.frameKey = frame.key;
            plan.requests.append(frame);
        }
        if (inputs.hasAudio) {
            const qint64 window = scale.windowLength;
            // Windows start at multiples of their length rather than at the tile's edge, so
            // neighbouring tiles and later scroll positions ask for the same spans. In the example
            // the only window starts at 4000 and is cut to 1500 ms by the source's end.
            for (qint64 s = snapped(srcMin, window); s < srcEnd && s < inputs.sourceDuration; s += window) {
                const qint64 length = std::min(window, inputs.sourceDuration - s);
                const qint64 visibleStart = std::max(s, srcMin);
                const qint64 visibleEnd = std::min(s + length, srcEnd);
                if (visibleStart >= visibleEnd)
                    continue;
                // The request names the whole window although the tile may show only part of it.
                // Two tiles sharing a window each append it, so plan.requests can hold repeats.
                const TimelineSampleRequest wave = TimelineMedia::sample(source, s, length, true);
                plan.requests.append(wave);
                TimelineWaveSlice slice;
                const qint64 from = clipTime(visibleStart);
                const qint64 to = clipTime(visibleEnd);
                // Under reversal the visible start maps to the later clip position, hence min and
                // abs. In the example 4800 and 5500 map back to 1200 and 500 ms, so the slice
                // starts at pixel 40 and is 56 wide.
                slice.x = stripPixels(qreal(std::min(from, to)), p);
                slice.width = stripPixels(qreal(std::abs(to - from)), p);
                slice.start = s;
                slice.length = length;
                slice.visibleStart = visibleStart;
                slice.visibleEnd = visibleEnd;
                slice.key = wave.key;
                slice.mirrored = mirrored;
                tile.waves.append(slice);
            }
        }
        plan.tiles.append(tile);
    }
    return plan;
}

// Works in clip time alone: inputs.timing and sourceDuration are not used, and no waveforms are
// planned. clipLength must be at least 1, since std::clamp needs its upper bound to be no lower
// than 0.
TimelineClipPlan planAnimationStrip(const TimelineClipInputs& inputs, const TimelineSampleRequest& animation)
{
    TimelineClipPlan plan;
    if (animation.animation.isEmpty())
        return plan;
    const TimelineStripScale scale = timelineStripScale(inputs);
    const qreal p = inputs.pixelsPerSecond;
    for (int i = scale.first; i < scale.end; ++i) {
        const qreal width = scale.tileWidth(i);
        if (width <= 0)
            continue;
        const qreal x = TimelineStripScale::tilePixels * i;
        // Tile 0 at 80 pixels per second has its centre at 600 ms. In a reversed clip of 5000 ms
        // that becomes 4399, counted from the last millisecond, and with inPoint 0 it snaps to
        // 4250.
        qint64 t = std::clamp<qint64>(roundMs((x + width / 2) / p * 1000.0), 0, inputs.clipLength - 1);
        if (inputs.reversed)
            t = inputs.clipLength - 1 - t;
        const qint64 frameTime = snapped(inputs.inPoint + t, scale.frameStep);
        const TimelineSampleRequest frame = TimelineMedia::sample(animation, frameTime, 0, false);
        plan.requests.append(frame);
        TimelineClipTile tile;
        tile.x = x;
        tile.width = width;
        tile.frameKey = frame.key;
        tile.frameTime = frameTime;
        // Names the animation as the place to search for a substitute thumbnail; an empty sourceId
        // would fall back to the strip's own media file.
        tile.sourceId = animation.sourceId;
        plan.tiles.append(tile);
    }
    return plan;
}

namespace {

// One part of a compound clip that has a local source file.
struct Segment {
    // The whole map is kept so that flags, gain and priority can be read on demand. start and
    // length lie on the compound's own timeline, inPoint in the part's file.
    QVariantMap part;
    TimelineSampleRequest source;
    qint64 start = 0;
    qint64 length = 0;
    qint64 inPoint = 0;
    qint64 sourceDuration = 0;
    bool reversed = false;
};

// Parts without a local file path are dropped. The others keep their order, which later decides
// between equal priorities. A key absent from the map reads as 0 or false.
QList<Segment> compositionSegments(const QVariantList& composition, const TimelineSourceLookup& sourceOf)
{
    QList<Segment> segments;
    for (const QVariant& entry : composition) {
        const QVariantMap part = entry.toMap();
        const QUrl url = part.value(QStringLiteral("source")).toUrl();
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (path.isEmpty())
            continue;
        Segment segment;
        segment.part = part;
        segment.source = sourceOf(path);
        segment.start = part.value(QStringLiteral("start")).toLongLong();
        segment.length = part.value(QStringLiteral("length")).toLongLong();
        segment.inPoint = part.value(QStringLiteral("inPoint")).toLongLong();
        segment.sourceDuration = part.value(QStringLiteral("sourceDuration")).toLongLong();
        segment.reversed = part.value(QStringLiteral("reversed")).toBool();
        segments.append(segment);
    }
    return segments;
}

bool flag(const Segment& segment, const char* key)
{
    return segment.part.value(QLatin1String(key)).toBool();
}

} // namespace

// inPoint and clipLength select a stretch of the compound's timeline, and each part maps its
// overlap with a tile to its own file. Strip reversal and part reversal are applied separately.
// Parts play at normal speed here, as inputs.timing is not read.
TimelineClipPlan planCompositionStrip(
    const TimelineClipInputs& inputs, const QVariantList& composition, const TimelineSourceLookup& sourceOf)
{
    TimelineClipPlan plan;
    const QList<Segment> segments = compositionSegments(composition, sourceOf);
    const TimelineStripScale scale = timelineStripScale(inputs);
    const qreal p = inputs.pixelsPerSecond;
    const qint64 window = scale.windowLength;
    for (int i = scale.first; i < scale.end; ++i) {
        const qreal width = scale.tileWidth(i);
        if (width <= 0)
            continue;
        TimelineClipTile tile;
        tile.x = TimelineStripScale::tilePixels * i;
        tile.width = width;
        const qint64 t0 = roundMs(tile.x / p * 1000.0);
        const qint64 t1 = std::min(roundMs((tile.x + width) / p * 1000.0), inputs.clipLength);
        const qint64 start = inputs.reversed ? inputs.inPoint + inputs.clipLength - t1 : inputs.inPoint + t0;
        const qint64 end = inputs.reversed ? inputs.inPoint + inputs.clipLength - t0 : inputs.inPoint + t1;
        const qint64 middle = (start + end) / 2;

        // Points into segments, which is const and outlives the loop, so the pointer stays valid.
        const Segment* chosen = nullptr;
        for (const Segment& segment : segments) {
            const qint64 S = segment.start;
            const qint64 Ln = segment.length;
            // Among parts of equal priority the later one wins.
            if (flag(segment, "video") && S <= middle && middle < S + Ln
                && (!chosen
                    || segment.part.value(QStringLiteral("priority")).toInt()
                        >= chosen->part.value(QStringLiteral("priority")).toInt()))
                chosen = &segment;

            // A part without a gain entry reads as 0 and is silent; the negated comparison also
            // rejects NaN. lo and hi are the overlap of part and tile on the compound's timeline.
            const qreal gain = segment.part.value(QStringLiteral("gain")).toDouble();
            const qint64 lo = std::max(S, start);
            const qint64 hi = std::min(S + Ln, end);
            if (!flag(segment, "audio") || flag(segment, "missing") || !(gain > 0) || lo >= hi)
                continue;
            const qint64 I = segment.inPoint;
            const qint64 D = segment.sourceDuration;
            // For a part with start 2000, length 3000 and inPoint 500, a tile from 2400 to 3600
            // needs source 900 to 2100 when forward and 1900 to 3100 when reversed.
            const qint64 srcLo = segment.reversed ? I + Ln - (hi - S) : I + (lo - S);
            const qint64 srcHi = segment.reversed ? I + Ln - (lo - S) : I + (hi - S);
            for (qint64 s = snapped(srcLo, window); s < std::min(srcHi, D); s += window) {
                const qint64 length = std::min(window, D - s);
                const qint64 N = std::max(srcLo, s);
                const qint64 O = std::min(s + length, srcHi);
                if (N >= O)
                    continue;
                const TimelineSampleRequest wave = TimelineMedia::sample(segment.source, s, length, true);
                plan.requests.append(wave);
                // Maps the visible source range back to the compound's timeline, with Q before P.
                // In the forward case above, source 900 to 2000 lies at 2400 to 3500; in the
                // reversed case, 2000 to 3100 lies there too.
                const qint64 Q = segment.reversed ? S + Ln + I - O : S + (N - I);
                const qint64 P = segment.reversed ? S + Ln + I - N : S + (O - I);
                // When the strip is reversed, the range's end P becomes its left edge.
                const qint64 position = inputs.reversed ? inputs.inPoint + inputs.clipLength - P : Q - inputs.inPoint;
                TimelineWaveSlice slice;
                slice.x = stripPixels(qreal(position), p);
                slice.width = stripPixels(qreal(P - Q), p);
                slice.start = s;
                slice.length = length;
                slice.visibleStart = N;
                slice.visibleEnd = O;
                slice.key = wave.key;
                slice.mirrored = inputs.reversed != segment.reversed;
                slice.gain = gain;
                tile.waves.append(slice);
            }
        }

        // A missing part can still win the tile, which then has no thumbnail; a part beneath it is
        // not shown in its place.
        if (chosen && !flag(*chosen, "missing")) {
            const qint64 I = chosen->inPoint;
            const qint64 S = chosen->start;
            const qint64 Ln = chosen->length;
            // The -1 counts from the last included millisecond. With the part above and a middle
            // of 3000, H is 1500 forward and 2499 reversed.
            const qint64 H = chosen->reversed ? I + Ln - 1 - (middle - S) : I + (middle - S);
            const qint64 frameTime = flag(*chosen, "stillImage")
                ? 0
                : std::clamp<qint64>(snapped(H, scale.frameStep), 0, std::max<qint64>(0, chosen->sourceDuration - 40));
            const TimelineSampleRequest frame = TimelineMedia::sample(chosen->source, frameTime, 0, false);
            plan.requests.append(frame);
            tile.frameKey = frame.key;
            tile.frameTime = frameTime;
            tile.sourceId = chosen->source.sourceId;
        }
        // The tile is kept even with neither picture nor sound, so gaps in the compound still have
        // their cell.
        plan.tiles.append(tile);
    }
    return plan;
}

} // namespace tesk
