#include "editor/EditorController.h"

#include "editor/Import/RecordingFile.h"
#include "editor/Selection/PlacementPlanner.h"

#include <QDir>

namespace tesk {

void EditorController::toggleRecording()
{
    if (m_recording.active) {
        // The state handler imports the file once the recorder has stopped.
        m_recording.recorder.stop();
        return;
    }
    if (m_doc.busy || !m_doc.editing || m_exportJob.running())
        return;
    const QAudioDevice device = Preferences::inputDevice();
    if (device.isNull()) {
        emit error(QStringLiteral("没有可用的麦克风。"));
        return;
    }
    if (m_doc.path.isEmpty())
        return;
    const QString folder = recordingsFolder(m_doc.path);
    if (!QDir().mkpath(folder))
        return;
    stopPlayback();
    m_importState.recordingStart = m_transport.playhead();
    m_recording.active = true;
    if (!m_recording.recorder.start(device, folder + QLatin1Char('/') + recordingFileName(), recordingFormat())) {
        onRecorderError(m_recording.recorder.errorString());
        return;
    }
    setStatus(QStringLiteral("录音中 · 再次点击麦克风结束"));
}

bool EditorController::generateMedia(const QString& kind)
{
    if (kind == QLatin1String("freeze"))
        return generateClipFreeze();
    // The other kinds of generated media are not offered yet: their jobs refuse to start.
    return false;
}

void EditorController::finishGeneratedMedia(Project* target)
{
    if (m_importState.pendingMediaKind.isEmpty() || m_importState.batch.openingProject)
        return;
    int index = -1;
    for (int i = 0; i < target->assets.size(); ++i) {
        if (target->assets.at(i).path == m_importState.pendingMediaPath)
            index = i;
    }
    if (index >= 0 && m_importState.pendingMediaKind == QLatin1String("record")) {
        // A new track below all tracks, at the time the recording began. The
        // planner changes its copy even when it refuses, so it plans on one.
        Project placed = *target;
        const PlacementPlan plan = planPlacement(&placed, {index}, false, m_importState.recordingStart,
            kInsertLaneBase + int(placed.orderedTracks().size()), true);
        if (plan.valid)
            *target = placed;
    }
    m_importState.pendingMediaKind.clear();
}

} // namespace tesk
