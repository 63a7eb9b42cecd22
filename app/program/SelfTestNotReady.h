#pragma once

// The one place where self-test options meet features that are not built yet.
// Each answer below is the option's own "not ready" path, chosen so that a run
// can never pass without testing what the option names: no frame is ever ready,
// no agent is ever connected. Building a feature means
// replacing its entry here by the direct call; nothing here detects members.

#include "editor/EditorController.h"

#include <cstdio>

namespace tesk::selftest_not_ready {

// The interface's clip lists (`clips()`, `musicClips()`) are not built: the counts
// come from the open project itself.
inline int clipCount(const EditorController& editor)
{
    return int(editor.visualProject().clips.size());
}
inline int musicCount(const EditorController& editor)
{
    return int(editor.visualProject().music.size());
}

// The agent's back end is not built: it is never connected.
inline bool agentConnected(const EditorController&)
{
    return false;
}

} // namespace tesk::selftest_not_ready
