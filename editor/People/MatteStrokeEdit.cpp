/*
 * Converts pointer input into stroke records and works out the changed list that has to be stored
 * in a clip's settings. matteStrokePoints checks the raw points, matteReferenceTime finds the
 * source time and matteStroke builds and validates the record. appendMatteStrokeTo then picks the
 * list that the target and tool address and extends it through addMatteStroke or extendPenPath. It
 * works on copies and returns the whole new list as a patch, so a refused stroke leaves the
 * settings untouched.
 */
#include "editor/People/MatteStrokeEdit.h"

#include "editor/People/MaskShapeEdit.h"
#include "model/settings/Matte.h"

#include <algorithm>

namespace tesk {

bool matteTool(const QString& tool)
{
    return tool == QLatin1String("brush") || tool == QLatin1String("erase") || tool == QLatin1String("smartBrush")
        || tool == QLatin1String("smartErase") || tool == QLatin1String("pen");
}

bool smartMatteTool(const QString& tool)
{
    return tool == QLatin1String("smartBrush") || tool == QLatin1String("smartErase");
}

std::optional<QJsonArray> matteStrokePoints(const QVariantList& points)
{
    if (points.isEmpty() || points.size() > kMaxStrokePoints)
        return std::nullopt;
    QJsonArray converted;
    for (const QVariant& entry : points) {
        // One malformed entry rejects the whole list, so a stroke is never stored with points
        // silently left out.
        if (!entry.canConvert<QVariantList>())
            return std::nullopt;
        const QVariantList pair = entry.toList();
        if (pair.size() != 2)
            return std::nullopt;
        bool xOk = false;
        bool yOk = false;
        const double x = pair.at(0).toDouble(&xOk);
        const double y = pair.at(1).toDouble(&yOk);
        if (!xOk || !yOk)
            return std::nullopt;
        converted.append(QJsonArray{x, y});
    }
    return converted;
}

qint64 matteReferenceTime(const Clip& clip, qint64 clipStart, qint64 playhead)
{
    const qint64 elapsed = playhead - clipStart;
    const qint64 time = clip.reversed ? clip.outMs - 1 - elapsed : clip.inMs + elapsed;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: with in and out both at 1000 the bounds would otherwise be 1000 and 999.
    return std::clamp(time, clip.inMs, std::max(clip.inMs, clip.outMs - 1));
}

std::optional<QJsonObject> matteStroke(const QString& tool, const QJsonArray& points, double size, qint64 referenceTime)
{
    const QJsonObject stroke{{QStringLiteral("referenceTime"), referenceTime}, {QStringLiteral("points"), points},
        {QStringLiteral("size"), size},
        {QStringLiteral("erase"), tool == QLatin1String("erase") || tool == QLatin1String("smartErase")},
        {QStringLiteral("smart"), tool.startsWith(QLatin1String("smart"))}};
    // The settings check takes a stroke list, so the single record is wrapped in an array to be
    // held to the same rules as stored strokes.
    if (!validMatteValue(QStringLiteral("cutoutStrokes"), QJsonArray{stroke}))
        return std::nullopt;
    return stroke;
}

bool addMatteStroke(QJsonArray& strokes, const QJsonObject& stroke, bool restart, bool sameTime)
{
    const QJsonArray points = stroke.value(QLatin1String("points")).toArray();
    if (restart && !strokes.isEmpty()) {
        QJsonObject last = strokes.last().toObject();
        QJsonArray lastPoints = last.value(QLatin1String("points")).toArray();
        // Strokes that are smart or carry a mask are never extended. The values are compared as
        // raw JSON, so a last stroke lacking "erase" does not match one that holds false. The
        // length test counts points before repeats are dropped: 4096 plus 1 is refused even if the
        // new point equals the last.
        const bool continues = !last.value(QLatin1String("smart")).toBool(false)
            && !last.contains(QLatin1String("mask"))
            && last.value(QLatin1String("erase")) == stroke.value(QLatin1String("erase"))
            && last.value(QLatin1String("size")) == stroke.value(QLatin1String("size"))
            && (!sameTime || last.value(QLatin1String("referenceTime")) == stroke.value(QLatin1String("referenceTime")))
            && lastPoints.size() + points.size() <= kMaxStrokePoints;
        if (continues) {
            for (const QJsonValue& point : points) {
                // A continued stroke usually starts where the last one ended: A, B followed by B,
                // C becomes A, B, C.
                if (lastPoints.isEmpty() || lastPoints.last() != point)
                    lastPoints.append(point);
            }
            last.insert(QStringLiteral("points"), lastPoints);
            strokes.replace(strokes.size() - 1, last);
            return true;
        }
    }
    // This test comes after the continuation, so a list of 512 strokes still lets its last stroke
    // grow.
    if (strokes.size() >= kMaxMatteStrokes)
        return false;
    strokes.append(stroke);
    return true;
}

QJsonArray extendPenPath(const QJsonArray& path, const QJsonArray& points, bool restart)
{
    // Here `restart` discards the old path, whereas in addMatteStroke it allows the last stroke to
    // be continued. Points past the limit are dropped without a failure: 250 plus 10 keeps the
    // first 6 new ones.
    QJsonArray extended = restart ? QJsonArray() : path;
    for (const QJsonValue& point : points) {
        if (extended.size() >= kMaxPenPoints)
            break;
        extended.append(point);
    }
    return extended;
}

std::optional<MatteStrokePatch> appendMatteStrokeTo(
    const QJsonObject& view, const QString& target, const QString& tool, const QJsonObject& stroke, bool restart)
{
    // The pen goes to the mask shapes whatever the target, so with "cutout" as target it is
    // refused unless a shape has that id.
    if (target != QLatin1String("cutout") || tool == QLatin1String("pen")) {
        if (!view.value(QLatin1String("maskEnabled")).toBool(false))
            return std::nullopt;
        QJsonArray shapes = view.value(QLatin1String("maskShapes")).toArray();
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            QJsonObject shape = shapes.at(i).toObject();
            if (shape.value(QLatin1String("id")).toString() != target)
                continue;
            const QString type = shape.value(QLatin1String("type")).toString();
            if (tool == QLatin1String("pen") && type == QLatin1String("pen")) {
                shape.insert(QStringLiteral("points"),
                    extendPenPath(shape.value(QLatin1String("points")).toArray(),
                        stroke.value(QLatin1String("points")).toArray(), restart));
            } else if (type == QLatin1String("cutout")) {
                QJsonArray strokes = shape.value(QLatin1String("strokes")).toArray();
                // Strokes of a shape may join across reference times, while those of the clip's
                // own cut-out below join only when drawn at the same source time.
                if (!addMatteStroke(strokes, stroke, restart, false))
                    return std::nullopt;
                shape.insert(QStringLiteral("strokes"), strokes);
            } else {
                return std::nullopt;
            }
            // Shape and stroke list are value copies, so each has to be put back into its
            // container before the patch is built.
            shapes.replace(i, shape);
            return MatteStrokePatch{QStringLiteral("maskShapes"), shapes, false};
        }
        return std::nullopt;
    }
    if (!view.value(QLatin1String("cutoutEnabled")).toBool(false))
        return std::nullopt;
    QJsonArray strokes = view.value(QLatin1String("cutoutStrokes")).toArray();
    if (!addMatteStroke(strokes, stroke, restart, true))
        return std::nullopt;
    return MatteStrokePatch{QStringLiteral("cutoutStrokes"), strokes, true};
}

} // namespace tesk
