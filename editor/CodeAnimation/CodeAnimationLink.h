#pragma once

#include "codeanimation/CodeAnimationHost.h"

namespace tesk {

class CodeAnimations;

// The code-animation controller the editor makes, and the editor's announcements it follows.
struct CodeAnimationLink {
    // A child of the controller, deleted first when the controller goes.
    CodeAnimations* controller = nullptr;
    CodeAnimationSignals feed;
};

} // namespace tesk
