#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace tesk {

// The mask shapes of a clip are the list under "maskShapes" of its visual settings, or under
// "gradeMaskShapes" while the grade's own mask is edited; each shape's parameters sit beside the
// list as "mask:<id>:<name>" ("gradeMask:<id>:<name>"), its keyframes under the same names in
// "keys", and its tracked motion under its id in "maskTracking" ("gradeMaskTracking").

// At most this many shapes in one list.
inline constexpr int kMaxMaskShapes = 16;
// A pen path keeps at most this many points; later ones are dropped.
inline constexpr int kMaxPenPoints = 256;

struct MaskShapeRequest {
    // "enable", "add", "remove", "type", "invert" or "resetDrawing".
    QString action;
    QString id;
    QString value;
    // The id a new shape gets, the same on every clip of the call.
    QString newId;
    bool gradingMask = false;
};

// Applies `request` to the main clips `indices` of `project`, in order. Answers the id of the
// shape to show as current, or none when the call is refused: then `project` is to be dropped,
// it may hold part of the edit.
std::optional<QString> editMaskShapes(Project& project, const QList<int>& indices, const MaskShapeRequest& request);

// `shapes` with point `index` of pen shape `id` moved to (x, y), each clamped to 0..1; none when
// there is no such pen shape or point, or a coordinate is not finite.
std::optional<QJsonArray> moveMaskPointIn(QJsonArray shapes, const QString& id, int index, double x, double y);

// The outline of mask shape `shape` (a record) with the parameters of `values` ("mask:<id>:<name>"
// keys) at a frame of width × height pixels: one list of QPointF per closed polygon. Empty for a
// size that is not positive.
QVariantList maskGuidePolygons(const QJsonObject& shape, const QJsonObject& values, int width, int height);

} // namespace tesk
