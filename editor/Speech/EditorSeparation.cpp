#include "editor/EditorController.h"

#include "services/SeparationClient.h"

namespace tesk {

void EditorController::setupSeparation()
{
    setupClipExports();
}

// Gives the operation its speech-service client; the client runs nothing until it is started.
void EditorController::startSeparation(const std::shared_ptr<ClipOperation>& op)
{
    if (!op || m_operations.value(op->key) != op || op->separation)
        return;
    op->separation = new SeparationClient(this);
}

void EditorController::cancelSeparation()
{
    const QList<std::shared_ptr<ClipOperation>> all = m_operations.values();
    for (const std::shared_ptr<ClipOperation>& op : all) {
        if (op->kind == QLatin1String("vocals") || op->kind == QLatin1String("instrumental"))
            finishClipOperation(op, {}, false);
    }
}

} // namespace tesk
