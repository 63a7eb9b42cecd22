#pragma once

#include "../support/PulseNullSink.h"
#include "editor/EditorController.h"
#include "editor/Import/RecordingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <algorithm>

namespace tesk::test {

// A private sound server whose one microphone hears silence, so that a recording really
// starts. Start it before the controller is made: the process's device list comes from the
// first server it sees.
class SilentMicrophone {
public:
    SilentMicrophone() { m_server.addNullMicrophone(); }
    bool start()
    {
        if (!m_server.start())
            return false;
        m_server.useInThisProcess();
        return true;
    }
    QString errorText() const { return m_server.errorText(); }
    // The sound server dies, taking the microphone with it.
    void crash() { m_server.crash(); }

private:
    PulseNullSink m_server;
};

// Starts a recording of the open project; true once the recorder runs.
inline bool startRecording(EditorController& editor)
{
    editor.toggleRecording();
    return editor.isRecording();
}

// Waits until the running take holds sound on disk, so that stopping imports it.
inline bool waitForTake(EditorController& editor)
{
    const QDir folder(recordingsFolder(editor.openProjectPath()));
    return QTest::qWaitFor(
        [&folder] {
            const QFileInfoList takes = folder.entryInfoList(QDir::Files);
            return std::any_of(takes.begin(), takes.end(), [](const QFileInfo& take) { return take.size() > 44; });
        },
        60000);
}

// Stops the recording and waits until the take has been handed to the import.
inline bool stopRecording(EditorController& editor)
{
    editor.toggleRecording();
    return QTest::qWaitFor([&editor] { return !editor.isRecording() && !editor.isBusy(); }, 60000);
}

} // namespace tesk::test
