#include "editor/EditorController.h"

#include "editor/Import/RecordingFile.h"
#include "editor/Selection/PlacementPlanner.h"

#include <QDir>

namespace tesk {

void EditorController::toggleRecording()
{
    if (recording) {
        // The state handler imports the file once the recorder has stopped.
        recorder.stop();
        return;
    }
    if (busy || !editing || exportJob.running())
        return;
    const QAudioDevice device = Preferences::inputDevice();
    if (device.isNull()) {
        emit error(QStringLiteral("没有可用的麦克风。"));
        return;
    }
    if (projectPath.isEmpty())
        return;
    const QString folder = recordingsFolder(projectPath);
    if (!QDir().mkpath(folder))
        return;
    stopPlayback();
    importState.recordingStart = timelinePosition;
    audioInput = new QAudioInput(device, this);
    captureSession.setAudioInput(audioInput);
    recorder.setMediaFormat(recordingFormat());
    recorder.setAudioSampleRate(kRecordingSampleRate);
    recorder.setAudioChannelCount(kRecordingChannels);
    recorder.setOutputLocation(QUrl::fromLocalFile(folder + QLatin1Char('/') + recordingFileName()));
    recording = true;
    recorder.record();
    // A recorder that fails at once has run the error handler already.
    if (recording)
        setStatus(QStringLiteral("录音中 · 再次点击麦克风结束"));
}

bool EditorController::generateMedia(const QString&)
{
    // "freeze" runs the freeze-frame clip operation, which is not built yet:
    // until then the job refuses to start.
    return false;
}

void EditorController::finishGeneratedMedia(Project* target)
{
    if (importState.pendingMediaKind.isEmpty() || importBatch.openingProject)
        return;
    int index = -1;
    for (int i = 0; i < target->assets.size(); ++i) {
        if (target->assets.at(i).path == importState.pendingMediaPath)
            index = i;
    }
    if (index >= 0 && importState.pendingMediaKind == QLatin1String("record")) {
        // A new track below all tracks, at the time the recording began. The
        // planner changes its copy even when it refuses, so it plans on one.
        Project placed = *target;
        const QVariantMap plan = planPlacement(&placed, {index}, false, importState.recordingStart,
            kInsertLaneBase + int(placed.orderedTracks().size()), true);
        if (plan.value(QStringLiteral("valid")).toBool())
            *target = placed;
    }
    importState.pendingMediaKind.clear();
}

} // namespace tesk
