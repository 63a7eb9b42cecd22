#pragma once

#include "editor/Selection/SelectionModel.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

namespace tesk {

// One selected layer as it was when a group gesture started.
struct SelectionTransformEntry {
    QString id;
    bool text = false;
    // Evaluated at the playhead for clips, as stored for text clips.
    ClipTransform transform;
    // Clip time of the snapshot; 0 for text clips.
    qint64 time = 0;
    // The playhead lay inside the clip; never for text clips.
    bool active = false;
};

// Canvas-pixel size of a layer's rectangle before its transform.
QSizeF clipLayerSize(const Project& project, const Asset& asset);
QSizeF textLayerSize(const Project& project, const TextClip& clip);

// Where a layer's offset is measured from.
QPointF layerReference(const Project& project, bool text, bool graphic);

// The axis-aligned box of a `size` rectangle after the transform.
QRectF layerBounds(QSizeF size, const ClipTransform& transform, QPointF reference);

// {count, visibleCount, x, y, width, height} of the selected visual layers.
QVariantMap selectionBoundsOf(const Project& project, const SelectionLists& lists, qint64 playhead);

// Snapshots of every selected clip, then every selected text clip.
QList<SelectionTransformEntry> selectionTransformEntries(
    const Project& project, const SelectionLists& lists, qint64 playhead);

// Applies the whole gesture so far (scale `s`, `rotation` degrees and a move)
// about `pivot` to the snapshots, writing into `project`. False when a layer
// is gone or an argument is unusable.
bool transformedSelection(Project& project, const QList<SelectionTransformEntry>& entries, QPointF pivot, double s,
    double rotation, double dx, double dy);

} // namespace tesk
