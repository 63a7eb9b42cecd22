#include "agent/EditorAgent.h"

namespace tesk {

EditorAgent::EditorAgent(AgentHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

EditorAgent::~EditorAgent() = default;

bool EditorAgent::relocateSessions(const QString&)
{
    // No sessions root is set before the back end exists.
    return m_sessionsRoot.isEmpty();
}

} // namespace tesk
