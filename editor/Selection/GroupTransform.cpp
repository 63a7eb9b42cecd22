/*
 * Computes where selected layers lie on the canvas and transforms them together. Each layer has a
 * size, a reference point and a transform whose x and y are offsets from that point, and
 * layerBounds combines these into a box. selectionBoundsOf unites the boxes,
 * selectionTransformEntries records the starting transforms, and transformedSelection writes new
 * ones relative to a pivot.
 */
#include "editor/Selection/GroupTransform.h"

#include "editor/Canvas/ClipKeyframeEdit.h"

#include "editor/Selection/ClipTransformEdit.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/Keyframes.h"
#include "model/settings/VisualSettings.h"
#include "render/GraphicRenderer.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace tesk {

// The asset is scaled to fit inside the canvas with its proportions kept: 1000 x 1000 on a 1920 x
// 1080 canvas has factors 1.92 and 1.08, and the smaller gives 1080 x 1080. An unknown dimension
// counts as 1, which avoids a division by zero.
QSizeF clipLayerSize(const Project& project, const Asset& asset)
{
    const double w = asset.width > 0 ? asset.width : 1;
    const double h = asset.height > 0 ? asset.height : 1;
    const double fit = std::min(project.canvasWidth / w, project.canvasHeight / h);
    return {w * fit, h * fit};
}

QSizeF textLayerSize(const Project& project, const TextClip& clip)
{
    if (isGraphic(clip))
        return QSizeF(graphicRasterSize(clip));
    const double canvasW = project.canvasWidth;
    const double canvasH = project.canvasHeight;
    const int width = std::max(2, int(canvasW * 0.9));
    QFont font;
    // Font sizes are relative to a canvas 1920 wide: size 64 on a canvas 1080 wide becomes 36
    // pixels. The result never drops below 8.
    font.setPixelSize(std::max(8, int(int(clip.fontSize) * canvasW / 1920.0)));
    font.setWeight(QFont::Weight(700));
    QString text = clip.text;
    // QTextLayout lays out a single paragraph and does not break at a newline character; the
    // Unicode line separator makes it start a new line.
    text.replace(QLatin1Char('\n'), QChar(0x2028));
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Lines wrap 16 pixels short of the layer's width, and the height below gets the same 16:
        // line heights adding up to 85.2 give 85 + 16 = 101, capped at the canvas height.
        line.setLineWidth(std::max(1, width - 16));
        lines += line.height();
    }
    layout.endLayout();
    const double height = std::max(2.0, std::min(canvasH, std::trunc(lines) + 16));
    return {double(width), height};
}

// Plain text hangs from a point 88% down the canvas, 950.4 at a height of 1080; clips and graphics
// use the centre. `graphic` matters only when `text` is set.
QPointF layerReference(const Project& project, bool text, bool graphic)
{
    const double w = project.canvasWidth;
    const double h = project.canvasHeight;
    return text && !graphic ? QPointF(w / 2, 0.88 * h) : QPointF(w / 2, h / 2);
}

QRectF layerBounds(QSizeF size, const ClipTransform& transform, QPointF reference)
{
    // QTransform applies the last call first, so a point is scaled, then rotated, then moved. A
    // 200 x 100 layer turned by 90 degrees around (960, 540) gets a box 100 wide and 200 high,
    // starting at (910, 440).
    QTransform matrix;
    matrix.translate(reference.x() + transform.x, reference.y() + transform.y);
    matrix.rotate(transform.rotation);
    matrix.scale(transform.scaleX, transform.scaleY);
    return matrix.mapRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
}

// "count" and the box include hidden layers and those not under the playhead; "visibleCount"
// counts just the ones showing now. Clips without an asset or with only sound add nothing, and
// with no layers at all the box is all zeros.
QVariantMap selectionBoundsOf(const Project& project, const SelectionLists& lists, qint64 playhead)
{
    QRectF box;
    int count = 0;
    int visible = 0;
    const auto add = [&](const QRectF& rect, bool shown) {
        box = count == 0 ? rect : box.united(rect);
        ++count;
        visible += shown ? 1 : 0;
    };
    for (const int index : lists.clips) {
        if (index < 0 || index >= project.clips.size())
            continue;
        const Clip& clip = project.clips.at(index);
        const Asset* asset = project.asset(clip.assetId);
        if (!asset || asset->audioOnly)
            continue;
        const ClipTransform evaluated = evaluatedTransform(clip.transform, keyframeClockAt(project, index, playhead),
            kTransformReferenceWidth, kTransformReferenceHeight);
        add(layerBounds(clipLayerSize(project, *asset), evaluated, layerReference(project, false, false)),
            clip.enabled && project.track(false, clip.lane).visible && clipSpansTime(project, index, playhead));
    }
    for (const TextClip& text : project.texts) {
        if (!lists.texts.contains(text.id))
            continue;
        // The end is exclusive: a text starting at 1000 and lasting 500 is visible at 1499 but not
        // at 1500.
        add(layerBounds(textLayerSize(project, text), text.transform, layerReference(project, true, isGraphic(text))),
            text.enabled && project.textLaneVisible(text.lane) && text.startMs <= playhead
                && playhead < text.startMs + text.durationMs);
    }
    return {{QStringLiteral("count"), count}, {QStringLiteral("visibleCount"), visible}, {QStringLiteral("x"), box.x()},
        {QStringLiteral("y"), box.y()}, {QStringLiteral("width"), box.width()},
        {QStringLiteral("height"), box.height()}};
}

// Entries carry ids rather than indexes, so transformedSelection finds its targets by id. Text
// entries have time 0 and are never active, since no keyframes are written for them.
QList<SelectionTransformEntry> selectionTransformEntries(
    const Project& project, const SelectionLists& lists, qint64 playhead)
{
    QList<SelectionTransformEntry> entries;
    for (const int index : lists.clips) {
        if (index < 0 || index >= project.clips.size())
            continue;
        const Clip& clip = project.clips.at(index);
        ClipTransform plain = clip.transform;
        // Clip effects animate on top of the layer; the gesture moves the layer itself.
        plain.visual.remove(QStringLiteral("clipEffects"));
        const qint64 time = keyframeClockAt(project, index, playhead);
        entries.append(
            {clip.id, false, evaluatedTransform(plain, time, kTransformReferenceWidth, kTransformReferenceHeight), time,
                clipSpansTime(project, index, playhead)});
    }
    for (const TextClip& text : project.texts) {
        if (lists.texts.contains(text.id))
            entries.append({text.id, true, text.transform, 0, false});
    }
    return entries;
}

// Results are computed from the entries, not from what the project holds now, so repeated calls do
// not add up. A missing target returns false after earlier entries may have been written, so
// callers should pass a copy and drop it on failure.
bool transformedSelection(Project& project, const QList<SelectionTransformEntry>& entries, QPointF pivot, double s,
    double rotation, double dx, double dy)
{
    for (const double value : {s, rotation, dx, dy}) {
        if (!std::isfinite(value))
            return false;
    }
    // A scale of zero would collapse the layers and a negative one would flip them.
    if (s <= 0)
        return false;
    const double theta = rotation * M_PI / 180.0;
    const double cosT = std::cos(theta);
    const double sinT = std::sin(theta);
    for (const SelectionTransformEntry& entry : entries) {
        ClipTransform* target = nullptr;
        bool graphic = false;
        if (entry.text) {
            for (TextClip& text : project.texts) {
                if (text.id == entry.id) {
                    target = &text.transform;
                    graphic = isGraphic(text);
                }
            }
        } else {
            for (Clip& clip : project.clips) {
                if (clip.id == entry.id)
                    target = &clip.transform;
            }
        }
        if (!target)
            return false;
        const QPointF c = layerReference(project, entry.text, graphic);
        const QPointF rel = c + QPointF(entry.transform.x, entry.transform.y) - pivot;
        // The layer's centre is rotated and scaled around the pivot, shifted, and turned back into
        // an offset from its reference. With pivot and reference both at (960, 540), offset (100,
        // 0), 90 degrees, scale 2 and dx 10, the offset becomes (0, 100), then (0, 200), then (10,
        // 200).
        const QPointF moved = QPointF(rel.x() * cosT - rel.y() * sinT, rel.x() * sinT + rel.y() * cosT) * s + pivot
            + QPointF(dx, dy) - c;
        target->x = moved.x();
        target->y = moved.y();
        target->scaleX = entry.transform.scaleX * s;
        target->scaleY = entry.transform.scaleY * s;
        // Keeps the angle between -180 and 180: 170 plus 30 becomes -160.
        target->rotation = std::remainder(entry.transform.rotation + rotation, 360.0);
        // Keyframes are written only for clips under the playhead when the entry was made; the
        // others change just their base values.
        if (entry.text || !entry.active)
            continue;
        QJsonObject keys = target->visual.value(QLatin1String("keys")).toObject();
        // Taken after the five fields are set, so the keyframes below receive the new values.
        const QJsonObject json = transformJson(*target);
        for (const char* name : {"x", "y", "scaleX", "scaleY", "rotation"}) {
            const QString property = QLatin1String(name);
            // Only properties that already have keyframes get one at the entry's time. The others
            // stay unanimated and use the base value.
            if (keys.value(property).isArray())
                keys.insert(property, withKeyframe(keys.value(property).toArray(), entry.time, json.value(property)));
        }
        if (!keys.isEmpty())
            target->visual.insert(QStringLiteral("keys"), keys);
    }
    return true;
}

} // namespace tesk
