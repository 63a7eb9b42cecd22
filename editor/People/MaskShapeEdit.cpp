/*
 * Applies shape edits to the JSON settings of clips and turns a shape into polygons that can be
 * drawn. editMaskShapes runs the same request on each clip in turn and refuses as soon as one clip
 * does. The edits build their keys through scopedMaskKey, so one set of code serves both the
 * clip's mask and the grade's. Nothing is committed here: the caller keeps or drops what was
 * changed.
 */
#include "editor/People/MaskShapeEdit.h"

#include "editor/Canvas/MaskScope.h"
#include "render/MaskShapes.h"

#include <QPointF>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Searches from the end, so the last of several equal ids wins. The string test keeps a record
// without an id from matching an empty one.
qsizetype lastShapeWithId(const QJsonArray& shapes, const QString& id)
{
    for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
        const QJsonValue value = shapes.at(i).toObject().value(QLatin1String("id"));
        if (value.isString() && value.toString() == id)
            return i;
    }
    return -1;
}

QJsonObject newShape(const QString& id, const QString& type)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("type"), type}};
}

// Drops the shape's tracked motion: it was measured on the drawing that changes now.
void dropTracking(QJsonObject& visual, const QString& key, const QString& id)
{
    // Without this test a clip that has no tracking would gain an empty object and count as
    // changed.
    if (!visual.contains(key))
        return;
    QJsonObject tracking = visual.value(key).toObject();
    tracking.remove(id);
    visual.insert(key, tracking);
}

// Every member named prefix + anything, in `object`.
void removePrefixed(QJsonObject& object, const QString& prefix)
{
    // erase already answers the next member, so only the other branch steps on.
    for (auto it = object.begin(); it != object.end();) {
        if (it.key().startsWith(prefix))
            it = object.erase(it);
        else
            ++it;
    }
}

// One clip's part of the edit; false refuses the whole call.
bool editClipShapes(QJsonObject& visual, const MaskShapeRequest& request, QString& result)
{
    const auto scoped = [&request](const QString& key) { return scopedMaskKey(key, request.gradingMask); };
    const QString listKey = scoped(QStringLiteral("maskShapes"));
    QJsonArray shapes = visual.value(listKey).toArray();
    const QString& action = request.action;
    // Any value but "true" switches off and keeps the shapes. Switching on with an empty list adds
    // a rectangle, so there is a shape to show; otherwise the first shape becomes the current one.
    if (action == QLatin1String("enable")) {
        const bool on = request.value == QLatin1String("true");
        visual.insert(scoped(QStringLiteral("maskEnabled")), on);
        if (on && shapes.isEmpty()) {
            shapes.append(newShape(request.newId, QStringLiteral("rect")));
            result = request.newId;
        } else if (!shapes.isEmpty()) {
            result = shapes.first().toObject().value(QLatin1String("id")).toString();
        }
    } else if (action == QLatin1String("add")) {
        // One full clip refuses the addition for the whole call, not just for itself.
        if (shapes.size() >= kMaxMaskShapes)
            return false;
        shapes.append(newShape(request.newId, request.value.isEmpty() ? QStringLiteral("rect") : request.value));
        result = request.newId;
    } else {
        // The shape must exist on each clip of the call.
        const qsizetype found = lastShapeWithId(shapes, request.id);
        if (found < 0)
            return false;
        QJsonObject shape = shapes.at(found).toObject();
        if (action == QLatin1String("remove")) {
            shapes.removeAt(found);
            // The shape that moves into the gap becomes current, or the new last one. From A, B,
            // C, removing B (1) answers C, while removing C (2) gives min(2, 1) = 1 and answers B.
            result = shapes.isEmpty()
                ? QString()
                : shapes.at(std::min(found, shapes.size() - 1)).toObject().value(QLatin1String("id")).toString();
        } else if (action == QLatin1String("type")) {
            shape.insert(QStringLiteral("type"), request.value);
        } else if (action == QLatin1String("invert")) {
            shape.insert(QStringLiteral("inverted"), !shape.value(QLatin1String("inverted")).toBool(false));
        } else if (action == QLatin1String("resetDrawing")) {
            shape.remove(QStringLiteral("strokes"));
            shape.remove(QStringLiteral("points"));
        } else {
            return false;
        }
        // After a removal this index belongs to the next shape or lies past the end, so writing
        // there would be wrong.
        if (action != QLatin1String("remove"))
            shapes.replace(found, shape);
        // Inverting leaves the outline where it was, so the tracked motion still fits.
        if (action != QLatin1String("invert"))
            dropTracking(visual, scoped(QStringLiteral("maskTracking")), request.id);
    }
    // The list was edited as a copy and takes effect only here.
    visual.insert(listKey, shapes);
    if (action == QLatin1String("remove")) {
        // The closing ":" keeps the parameters of a shape whose id merely begins with this one.
        const QString prefix = scoped(QStringLiteral("mask:") + request.id + QLatin1Char(':'));
        QJsonObject keys = visual.value(QLatin1String("keys")).toObject();
        removePrefixed(keys, prefix);
        removePrefixed(visual, prefix);
        // A clip that had no "keys" does not get an empty one.
        if (visual.contains(QLatin1String("keys")) || !keys.isEmpty())
            visual.insert(QStringLiteral("keys"), keys);
    }
    return true;
}

} // namespace

std::optional<QString> editMaskShapes(Project& project, const QList<int>& indices, const MaskShapeRequest& request)
{
    if (indices.isEmpty())
        return std::nullopt;
    // Edits that keep the shape, such as "type" or "invert", answer the id they were given.
    QString result = request.id;
    for (const int index : indices) {
        if (index < 0 || index >= project.clips.size())
            return std::nullopt;
        QJsonObject& visual = project.clips[index].transform.visual;
        if (!editClipShapes(visual, request, result))
            return std::nullopt;
    }
    return result;
}

std::optional<QJsonArray> moveMaskPointIn(QJsonArray shapes, const QString& id, int index, double x, double y)
{
    // std::clamp would let NaN through into the stored points.
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        QJsonObject shape = shapes.at(i).toObject();
        // A shape with the right id but another type is passed over and the search goes on.
        if (shape.value(QLatin1String("id")).toString() != id
            || shape.value(QLatin1String("type")).toString() != QLatin1String("pen"))
            continue;
        QJsonArray points = shape.value(QLatin1String("points")).toArray();
        // The first pen shape with the id decides; a bad index is not tried on a later one.
        if (index < 0 || index >= points.size())
            return std::nullopt;
        points.replace(index, QJsonArray{std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)});
        shape.insert(QStringLiteral("points"), points);
        shapes.replace(i, shape);
        return shapes;
    }
    return std::nullopt;
}

QVariantList maskGuidePolygons(const QJsonObject& shape, const QJsonObject& values, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const QString id = shape.value(QLatin1String("id")).toString();
    const QPainterPath path = maskShapePath(
        readMaskShapeOutline(shape, maskShapeValues(values, id, MaskFamily::Matte)), QSize(width, height));
    QVariantList polygons;
    // A path with several separate parts gives one polygon for each.
    const QList<QPolygonF> parts = path.toSubpathPolygons();
    polygons.reserve(parts.size());
    for (const QPolygonF& polygon : parts) {
        QVariantList points;
        points.reserve(polygon.size());
        for (const QPointF& point : polygon)
            points.append(point);
        // The wrapping QVariant keeps the points together as one entry; appending the bare list
        // would splice them into the outer one.
        polygons.append(QVariant(points));
    }
    return polygons;
}

} // namespace tesk
