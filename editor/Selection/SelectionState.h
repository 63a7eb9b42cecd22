#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk {

// Selection transform, marquee and the cached inspector transform.
struct SelectionState {
    QList<QVariantMap> groupTransformSnapshots;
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
    QVariantMap clipTransformCache;
    bool clipTransformValid = false;
};

} // namespace tesk
