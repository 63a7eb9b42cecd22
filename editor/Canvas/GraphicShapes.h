#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantList>

namespace tesk {

// A free polygon holds at most this many points.
inline constexpr int kMaxGraphicPoints = 128;
// Stickers are sized to fit this square.
inline constexpr int kStickerBox = 480;

// The pen tool and the vertex handles of the canvas.
struct GraphicPenState {
    // The pen tool is active.
    bool drawing = false;
    // The vertex handles of the selected free polygon are shown.
    bool editing = false;
    // The points clicked so far, in fractions of the canvas.
    QList<QPointF> draft;
    // The timeline time the polygon starts at; negative for the playhead when it closes.
    qint64 start = -1;
};

// The Chinese source of a graphic kind's display name; empty for stickers and unknown kinds.
QString graphicKindName(const QString& kind);

// The lowest unlocked text lane that holds only graphics, none of them within a new graphic's
// span at `start`, else a lane appended to `target`; -1 when no lane can be added.
int laneForGraphic(Project& target, qint64 start);

// The shape style of a new graphic of `kind`: the graphic defaults, sized for the kind. A sticker
// whose picture size `sticker` is known fits kStickerBox.
QJsonObject newGraphicStyle(const QString& kind, QSize sticker);

// A new graphic clip of the new-text length at `start` on `lane`, with a new id, holding
// `graphic` and named `name`.
TextClip newGraphicClip(const QJsonObject& graphic, const QString& name, qint64 start, int lane, QSize sticker);

// Whether the pen tool can close `draft` into a polygon: at least three points spanning both
// axes and enclosing an area.
bool draftClosable(const QList<QPointF>& draft);

// Turns `clip` into the closed polygon of `draft` (canvas fractions), with its box and centre
// on a canvas of `canvas` pixels, named `name`.
void makeDraftPolygon(TextClip& clip, const QList<QPointF>& draft, QSize canvas, const QString& name);

// Moves vertex `index` of the free polygon `clip` to (x, y), clamped into its box; false when the
// clip is no free polygon or has no such vertex.
bool moveGraphicVertex(TextClip& clip, int index, double x, double y);

// The draft as the interface reads it ([x, y] lists) and as it may write it: entries that are no
// pair of finite numbers are dropped, coordinates clamped into 0..1, at most kMaxGraphicPoints kept.
QVariantList draftVariants(const QList<QPointF>& draft);
QList<QPointF> draftFromVariants(const QVariantList& values);

} // namespace tesk
