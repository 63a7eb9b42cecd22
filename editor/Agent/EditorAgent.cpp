#include "editor/Agent/EditorAgent.h"

namespace tesk {

EditorAgent::EditorAgent(QObject* parent)
    : QObject(parent)
{
}

EditorAgent::~EditorAgent() = default;

bool EditorAgent::relocateSessions(const QString&)
{
    // No sessions root is set before the back end exists.
    return m_sessionsRoot.isEmpty();
}

} // namespace tesk
