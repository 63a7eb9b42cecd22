#pragma once

#include "editor/Agent/AutomationBatch.h"

#include <QtGlobal>

#include <memory>

namespace tesk {

class EditorAgent;

// The editing agent and what its command batches keep between calls.
struct AutomationState {
    // Made by the controller, which it reaches back into; let go of before the project.
    std::unique_ptr<EditorAgent> agent;
    // Every announced change counts, never reset: the agent's edits quote it.
    quint64 revision = 0;
    // The answers of the agent's successful batches, by request id.
    automation::RequestCache requests;
};

} // namespace tesk
