#pragma once

#include "editor/ClipOperation.h"

#include <QPointer>
#include <QProcess>
#include <memory>

namespace tesk {

// The two long-lived vision workers and the operation each one works on.
struct PeopleState {
    QPointer<QProcess> portraitWorker;
    QPointer<QProcess> peopleWorker;
    std::shared_ptr<ClipOperation> portraitOperation;
    std::shared_ptr<ClipOperation> peopleOperation;

    // Ends `op` at the worker of its kind: a running worker is told to drop the job with
    // its token, and is free again if it was working on it.
    void releaseOperation(const std::shared_ptr<ClipOperation>& op);
};

} // namespace tesk
