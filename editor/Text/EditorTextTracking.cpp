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

QStringList EditorController::visibleTextIds() const
{
    const Project& shown = visualProject();
    const qint64 time = previewPosition();
    QStringList ids;
    for (const TextClip& clip : shown.texts) {
        if (time >= clip.startMs && time < clip.startMs + clip.durationMs)
            ids.append(clip.id);
    }
    return ids;
}

} // namespace tesk
