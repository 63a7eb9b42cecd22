#pragma once

#include "editor/Selection/GroupTransform.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// Selection transform, marquee and the cached inspector transform.
struct SelectionState {
    // Snapshots of a running group gesture and the box centre it turns about.
    QList<SelectionTransformEntry> groupTransformSnapshots;
    QPointF groupTransformPivot;
    bool marqueeActive = false;
    // What the band adds to: the committed selection of an additive gesture.
    QList<int> marqueeBaseClipIndices;
    QList<int> marqueeBaseAudioIndices;
    QStringList marqueeBaseTextIds;
    // The live text ids as the text lanes are told them.
    QSet<QString> marqueeTextSet;
    QList<int> marqueeClipIndices;
    QList<int> marqueeAudioIndices;
    QStringList marqueeTextIds;
    // Rebuilt on the first read after a change; reads are const.
    mutable QVariantMap clipTransformCache;
    mutable bool clipTransformValid = false;
};

} // namespace tesk
