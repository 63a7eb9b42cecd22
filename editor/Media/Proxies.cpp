#include "editor/EditorController.h"

namespace tesk {

// Proxy generation hooks in here when it is built.
void EditorController::setupProxy()
{
}

void EditorController::cancelProxy()
{
    if (proxyProcess.state() != QProcess::NotRunning) {
        proxyProcess.kill();
        proxyProcess.waitForFinished(1500);
    }
}

} // namespace tesk
