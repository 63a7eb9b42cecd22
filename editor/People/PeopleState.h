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
};

} // namespace tesk
