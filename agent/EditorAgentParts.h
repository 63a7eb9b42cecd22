#pragma once

#include <QJsonObject>
#include <QLoggingCategory>

// What the files of the agent object's bodies and its Codex client share among themselves; for no other user.
namespace tesk::agentparts {

// The agent protocol's trace lines, shown with TESK_AGENT_TRACE set.
Q_DECLARE_LOGGING_CATEGORY(agentTrace)

// The fixed ids of the provider requests; stop requests count up from 101.
enum RequestId : int {
    initializeId = 1,
    threadStartId = 2,
    turnStartId = 3,
    configReadId = 4,
    accountReadId = 5,
    modelListId = 6,
    setModelId = 7,
    rateLimitsId = 8,
};

} // namespace tesk::agentparts
