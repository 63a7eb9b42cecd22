#include "editor/EditorController.h"

namespace tesk {

void EditorController::cancelTextTracking()
{
    QThread* thread = m_text.tracking.textTrackingThread.data();
    m_text.tracking.textTrackingThread.clear();
    if (thread) {
        disconnect(thread, nullptr, this, nullptr);
        thread->requestInterruption();
        thread->wait();
        thread->deleteLater();
    }
    const bool changedState = thread || !m_text.tracking.trackedTextId.isEmpty();
    m_text.tracking.trackedTextId.clear();
    m_text.tracking.textTrackingProgress = 0.0;
    if (changedState)
        emit textTrackingChanged();
}

} // namespace tesk
