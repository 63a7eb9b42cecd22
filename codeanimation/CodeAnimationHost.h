#pragma once

namespace tesk {

// What the code-animation side needs of the open editor, implemented by editor/
// (the controller), which creates CodeAnimations and passes itself in. Same shape
// as AgentHost: synchronous calls here (a draft committed as the clip's document,
// the current timeline and project it must still belong to), announcements as
// signals of CodeAnimations. Members come with the features that call them.
class CodeAnimationHost {
public:
    virtual ~CodeAnimationHost() = default;
};

} // namespace tesk
