#pragma once

#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/Operations/OperationScheduler.h"

namespace tesk {

// The clip operations running or waiting, and the scheduler that starts them in turn.
struct OperationsState {
    ClipOperationRegistry registry;
    OperationScheduler scheduler;
};

} // namespace tesk
