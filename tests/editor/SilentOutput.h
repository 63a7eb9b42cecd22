#pragma once

#include "editor/EditorController.h"
#include "media/audio/AudioOutputRoute.h"
#include "platform/NullAudioStream.h"

#include <QTest>
#include <memory>

namespace tesk::test {

// An output that plays timeline sound in real time into nothing, so that playback runs on a
// machine without a sound device.
inline std::shared_ptr<AudioOutputRoute> silentOutput()
{
    return nullAudioRoute(std::make_shared<platform::NullAudioRecord>());
}

// Plays the timeline and waits until its output has started; true while it plays.
inline bool playTimeline(EditorController& editor)
{
    editor.togglePlayback();
    return editor.isPlaying() && QTest::qWaitFor([&editor] { return !editor.waitingForAudioOutput(); }, 60000)
        && editor.isPlaying();
}

} // namespace tesk::test
