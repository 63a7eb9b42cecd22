#pragma once

#include "editor/Operations/ClipOperationRegistry.h"

#include <QString>
#include <functional>

namespace tesk {

// Starts waiting clip operations under the fixed limits of each family of kinds: the
// speech and narration services, the vision workers and the re-rendering ffmpeg passes
// are scarce. A "beatReady" operation waits until its own timeline is the current one;
// while one waits elsewhere, one poll at a time is kept pending.
class OperationScheduler {
public:
    // What one pass reads of the editor besides the registry.
    struct Context {
        QString timelineId;
        // The operations the people and the portrait worker work on.
        const ClipOperation* peopleJob = nullptr;
        const ClipOperation* portraitJob = nullptr;
        // Gives a waiting separation its service client.
        std::function<void(const std::shared_ptr<ClipOperation>&)> startSeparation;
    };

    static constexpr int kBeatApplyPollMs = 250;

    // One pass over the six groups in their fixed order. True when the caller is to start
    // the beat-apply poll, which then ends with `beatApplyPollElapsed`.
    bool pump(const ClipOperationRegistry& operations, const Context& context);
    void beatApplyPollElapsed() { m_beatApplyPoll = false; }
    bool beatApplyPollPending() const { return m_beatApplyPoll; }

private:
    // True while the re-run for "beatReady" operations of another timeline is pending.
    bool m_beatApplyPoll = false;
};

} // namespace tesk
