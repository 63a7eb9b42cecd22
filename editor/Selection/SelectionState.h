#pragma once

#include "editor/Selection/GroupTransform.h"

#include <QList>
#include <QPointF>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// Selection transform, marquee and the cached inspector transform.
struct SelectionState {
    // Snapshots of a running group gesture and the box centre it turns about.
    QList<SelectionTransformEntry> groupTransformSnapshots;
    QPointF groupTransformPivot;
    bool marqueeActive = false;
    QList<int> marqueeClipIndices;
    QList<int> marqueeAudioIndices;
    QStringList marqueeTextIds;
    // Rebuilt on the first read after a change; reads are const.
    mutable QVariantMap clipTransformCache;
    mutable bool clipTransformValid = false;
};

} // namespace tesk
