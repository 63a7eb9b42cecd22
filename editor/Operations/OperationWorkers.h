#pragma once

#include "editor/ClipOperation.h"

class QObject;

namespace tesk {

// Lets go of the job's worker thread: a running one is asked to stop and deletes itself
// at its own end; one that no longer runs is deleted here.
void releaseOperationThread(ClipOperation& op);
// Stops the workers the operation still holds, each cut off from `receiver` first, so a
// late signal reaches nobody; a killed process takes its partial files with it.
void stopOperationWorkers(ClipOperation& op, QObject* receiver);
// Deletes every file the operation lists as its output.
void removeOperationOutputs(const ClipOperation& op);

} // namespace tesk
