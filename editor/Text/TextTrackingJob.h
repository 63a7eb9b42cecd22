#pragma once

#include "model/Project.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace tesk {

// The running text tracking as the clip operations see it: its text clip is busy although
// no clip operation is registered for it.
struct TextTrackingJob {
    // Weak: the tracking thread deletes itself when it ends.
    QPointer<QThread> textTrackingThread;
    QString trackedTextId;
    double textTrackingProgress = 0.0;
    // The last notice, as its Chinese source text; translated when shown.
    QString textTrackingNotice;

    bool running() const { return !textTrackingThread.isNull(); }
    // Whether `id` is the text clip being tracked.
    bool busy(const QString& id) const { return running() && id == trackedTextId; }
    // Whether the tracked text clip is among `selectedTextIds`.
    bool selectedIn(const QStringList& selectedTextIds) const
    {
        return running() && selectedTextIds.contains(trackedTextId);
    }
    // The tracked clip's entry of the interface view, by clip id; empty while none runs.
    QVariantMap view() const;
    // Whether `candidate` keeps the tracked text clip of `current` exactly as it is; with no
    // such clip in `current` nothing passes. Always true while no tracking runs.
    bool preserves(const Project& current, const Project& candidate) const;
};

} // namespace tesk
