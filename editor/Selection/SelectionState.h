#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// Selection transform, marquee and the cached inspector transform.
struct SelectionState {
    QList<QVariantMap> groupTransformSnapshots;
    bool marqueeActive = false;
    QList<int> marqueeClipIndices;
    QList<int> marqueeAudioIndices;
    QStringList marqueeTextIds;
    // Rebuilt on the first read after a change; reads are const.
    mutable QVariantMap clipTransformCache;
    mutable bool clipTransformValid = false;
};

} // namespace tesk
