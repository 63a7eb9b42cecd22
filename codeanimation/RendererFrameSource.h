#pragma once

#include "media/CodeAnimationFrames.h"

namespace tesk {

// The code-animation pictures of the timeline thumbnails and of the export's bake, made by code
// hosts: each renderer opened is one CodeAnimationRenderer on the opening thread.
class RendererFrameSource : public CodeAnimationFrameSource {
public:
    std::unique_ptr<CodeAnimationFrames> open(bool background) const override;
};

} // namespace tesk
