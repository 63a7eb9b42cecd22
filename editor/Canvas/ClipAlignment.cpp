/*
 * Aligns or distributes clips by measuring each as an axis-aligned box at the playhead and solving
 * for that box's centre offset. alignClips runs in passes: it checks and measures the clips while
 * writing the shown position into each transform, computes the new x or y, then keys the position
 * tracks that already exist. The order matters, because distribution reads the positions the
 * measuring pass stored. textAlignment shares the box and edge maths for one text clip, but
 * changes nothing and returns the key and value to set.
 */
#include "editor/Canvas/ClipAlignment.h"

#include "editor/Canvas/ClipKeyframeEdit.h"
#include "editor/Selection/ClipTransformEdit.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/Keyframes.h"
#include "render/GraphicRenderer.h"
#include "render/TextRenderer.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tesk {

namespace {

// Text anchors sit on the subtitle line, graphics on the canvas centre.
constexpr double kTextReference = 0.88;
// Both references are fractions of the canvas height. textAlignment subtracts them because a text
// clip's y is an offset from its anchor line, not from the top of the canvas.
constexpr double kGraphicReference = 0.5;

// One selected clip's rotated box on the canvas.
struct Box {
    // Index into project.clips, so later passes can find the clip again, even after sorting.
    int index = 0;
    double width = 0;
    double height = 0;
};

bool horizontal(AlignVerb verb)
{
    return verb == AlignVerb::Left || verb == AlignVerb::CenterX || verb == AlignVerb::Right
        || verb == AlignVerb::DistributeX;
}

QSizeF rotatedBox(double width, double height, double degrees)
{
    // Adds the projections of both sides on each axis. The absolute values keep the result
    // positive for any angle or a negative scale: 200 by 100 at 90 degrees gives about 100 by 200.
    const double a = degrees * M_PI / 180.0;
    return {std::abs(std::cos(a) * width) + std::abs(std::sin(a) * height),
        std::abs(std::sin(a) * width) + std::abs(std::cos(a) * height)};
}

// The centre offset that puts a box of `size` on the edge or centre of a canvas of `canvas`.
double edgeOffset(AlignVerb verb, double size, double canvas)
{
    switch (verb) {
    case AlignVerb::Left:
    case AlignVerb::Top:
        // Offsets are measured from the canvas centre. A box 400 wide on a 1920 canvas gets (400 -
        // 1920) / 2 = -760, which puts its left side at 960 - 760 - 200 = 0; Right mirrors this
        // with +760.
        return (size - canvas) * 0.5;
    case AlignVerb::Right:
    case AlignVerb::Bottom:
        return (canvas - size) * 0.5;
    default:
        return 0;
    }
}

void distribute(Project& project, QList<Box> boxes, bool alongX)
{
    // Returns a reference into the project, so the sort reads and the final loop writes the same
    // field.
    const auto coordinate = [&](const Box& box) -> double& {
        ClipTransform& transform = project.clips[box.index].transform;
        return alongX ? transform.x : transform.y;
    };
    const auto size = [alongX](const Box& box) { return alongX ? box.width : box.height; };
    // The span below is taken from the first and last box, so they must be in order of their
    // centres. Clips with equal centres keep their order in the selection.
    std::stable_sort(
        boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) { return coordinate(a) < coordinate(b); });
    double total = 0;
    for (const Box& box : boxes)
        total += size(box);
    const double start = coordinate(boxes.constFirst()) - size(boxes.constFirst()) * 0.5;
    const double end = coordinate(boxes.constLast()) + size(boxes.constLast()) * 0.5;
    // The gap turns negative when the boxes are wider together than the span, and they then
    // overlap evenly. Sizes 100, 200, 100 centred at 0, 120, 500 span -50 to 550, so the gap is
    // (600 - 400) / 2 = 100 and the middle centre moves to 250, while the outer two stay put.
    const double gap = (end - start - total) / double(boxes.size() - 1);
    double at = start;
    for (const Box& box : boxes) {
        coordinate(box) = at + size(box) * 0.5;
        at += size(box) + gap;
    }
}

} // namespace

std::optional<AlignVerb> alignVerb(const QString& action)
{
    static const QList<QPair<QString, AlignVerb>> verbs = {
        {QStringLiteral("left"), AlignVerb::Left},
        {QStringLiteral("centerX"), AlignVerb::CenterX},
        {QStringLiteral("right"), AlignVerb::Right},
        {QStringLiteral("top"), AlignVerb::Top},
        {QStringLiteral("centerY"), AlignVerb::CenterY},
        {QStringLiteral("bottom"), AlignVerb::Bottom},
        {QStringLiteral("distributeX"), AlignVerb::DistributeX},
        {QStringLiteral("distributeY"), AlignVerb::DistributeY},
    };
    for (const auto& [name, verb] : verbs) {
        if (name == action)
            return verb;
    }
    return std::nullopt;
}

bool alignClips(Project& project, const QList<int>& indices, AlignVerb verb, qint64 playhead)
{
    const double canvasW = project.canvasWidth;
    const double canvasH = project.canvasHeight;
    QList<Box> boxes;
    for (const int index : indices) {
        if (index < 0 || index >= project.clips.size())
            return false;
        Clip& clip = project.clips[index];
        const Asset* asset = project.asset(clip.assetId);
        if (!asset || asset->width <= 0 || asset->height <= 0)
            return false;
        // The keyframe clock is clamped to the clip, so a clip away from the playhead is measured
        // at its nearer end.
        const ClipTransform e = evaluatedTransform(clip.transform, keyframeClockAt(project, index, playhead),
            kTransformReferenceWidth, kTransformReferenceHeight);
        // The clip starts from where it shows at the playhead, keyframes and clip effects applied.
        clip.transform.x = e.x;
        clip.transform.y = e.y;
        // Scale 1 means the asset fits inside the canvas with its aspect kept. A 1080 by 1920
        // asset on a 1920 by 1080 canvas has a fit of 0.5625 and measures 607.5 by 1080.
        const double fit = std::min(canvasH / asset->height, canvasW / asset->width);
        const QSizeF box = rotatedBox(asset->width * fit * e.scaleX, asset->height * fit * e.scaleY, e.rotation);
        boxes.append({index, box.width(), box.height()});
    }
    if (verb == AlignVerb::DistributeX || verb == AlignVerb::DistributeY) {
        // The outer two clips keep their places, so with fewer than three there is nothing to
        // move.
        if (boxes.size() < 3)
            return false;
        distribute(project, boxes, verb == AlignVerb::DistributeX);
    } else {
        for (const Box& box : boxes) {
            ClipTransform& transform = project.clips[box.index].transform;
            if (horizontal(verb))
                transform.x = edgeOffset(verb, box.width, canvasW);
            else
                transform.y = edgeOffset(verb, box.height, canvasH);
        }
    }
    for (const Box& box : boxes) {
        // Outside the clip the clamped clock would put the key at one of the clip's ends, not at
        // the playhead.
        if (!clipSpansTime(project, box.index, playhead))
            continue;
        const qint64 time = keyframeClockAt(project, box.index, playhead);
        ClipTransform& transform = project.clips[box.index].transform;
        QJsonObject keys = keyframesOf(transform.visual);
        const std::pair<QString, double> position[]
            = {{QStringLiteral("x"), transform.x}, {QStringLiteral("y"), transform.y}};
        // Both axes are visited even if the verb moved one, since each now holds the shown
        // position. An axis without a track gets no key and keeps its plain value.
        for (const auto& [key, value] : position) {
            if (keys.contains(key))
                keys.insert(key, withKeyframe(keys.value(key).toArray(), time, value));
        }
        if (!keys.isEmpty())
            storeKeyframes(transform.visual, keys);
    }
    return true;
}

std::optional<TextAlignment> textAlignment(
    const Project& project, const TextClip& clip, AlignVerb verb, qint64 playhead)
{
    if (verb == AlignVerb::DistributeX || verb == AlignVerb::DistributeY)
        return std::nullopt;
    const double canvasW = project.canvasWidth;
    const double canvasH = project.canvasHeight;
    // Text keyframes are clocked from the clip's own start, with no in point and no clamping here.
    const ClipTransform e = evaluatedTransform(
        clip.transform, subTime(playhead, clip.startMs), kTransformReferenceWidth, kTransformReferenceHeight);
    const bool graphic = isGraphic(clip);
    // Text has to be rendered to learn its size; a graphic reports its size directly.
    const QSize raster
        = graphic ? graphicRasterSize(clip) : renderText(clip, project.canvasWidth, project.canvasHeight).size();
    const QSizeF box = rotatedBox(raster.width() * e.scaleX, raster.height() * e.scaleY, e.rotation);
    const double reference = (graphic ? kGraphicReference : kTextReference) * canvasH;
    if (horizontal(verb))
        return TextAlignment{QStringLiteral("x"), edgeOffset(verb, box.width(), canvasW)};
    switch (verb) {
    case AlignVerb::Top:
        return TextAlignment{QStringLiteral("y"), box.height() * 0.5 - reference};
    case AlignVerb::CenterY:
        // On a 1080 canvas this gives 540 - 950.4 = -410.4 for text and 540 - 540 = 0 for a
        // graphic.
        return TextAlignment{QStringLiteral("y"), double(project.canvasHeight / 2) - reference};
    default:
        return TextAlignment{QStringLiteral("y"), canvasH - box.height() * 0.5 - reference};
    }
}

} // namespace tesk
