#pragma once

#include "editor/ClipOperation.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace tesk {

// The two long-lived vision workers and the operation each one works on.
struct PeopleState {
    QPointer<QProcess> portraitWorker;
    QPointer<QProcess> peopleWorker;
    std::shared_ptr<ClipOperation> portraitOperation;
    std::shared_ptr<ClipOperation> peopleOperation;
    // Standard output received but not yet split into lines.
    QByteArray portraitOutput;
    QByteArray peopleOutput;
    // The end of each worker's error output, all its exit message shows: a worker lives for the
    // whole session and must not pile up everything it ever wrote.
    std::shared_ptr<QByteArray> portraitErrors;
    std::shared_ptr<QByteArray> peopleErrors;
    // Preview folders of running portrait jobs, by operation key; the monitor shows them in
    // place of the clip's portrait matte until the job ends.
    QMap<QString, QString> portraitPreviews;
    // Counts the tracking updates that concern the selected clip, so that cached landmark
    // records are read again; never goes back.
    int beautyTrackingRevision = 0;
    // The faces and bodies picked for beauty editing, as "faces:" or "bodies:" + target id.
    QStringList beautySelection;

    // Ends `op` at the worker of its kind: a running worker is told to drop the job with
    // its token, and is free again if it was working on it; its preview is let go.
    void releaseOperation(const std::shared_ptr<ClipOperation>& op);
};

} // namespace tesk
